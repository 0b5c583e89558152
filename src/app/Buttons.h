#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace app {

/**
 * A push button at a fixed place in its window, named so tests and scripts find it. It never
 * becomes the window's default button: Enter in an edit box must not click it.
 */
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect place);

} // namespace app
