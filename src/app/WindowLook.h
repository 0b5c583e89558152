#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

namespace app {

/** The 32 × 32 icon all windows of the system carry. */
QIcon windowIcon();

/** Families asked for by name: without them fontconfig draws hanzi with Japanese glyph forms. */
QStringList chineseSansFamilies();

/** The default face for Chinese text at a pixel size. */
QFont chineseFont(int pixelSize, bool bold = false);

/** The small font of standard controls. */
QFont guiFont();

/**
 * A fixed-size window with a title bar, system menu and close box only. Sizes are given as the
 * outer size of a window with a thin fixed border and a title bar; the client area is that less
 * the frame, so that control positions measured from the client area's corner fit.
 */
void makeFixedDialogWindow(QWidget* window, int outerWidth, int outerHeight, const QString& title);

} // namespace app
