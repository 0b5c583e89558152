#include "app/FatalError.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>

namespace app {

void fatalError(const QString& message)
{
    std::fprintf(stderr, "marqeth: %s\n", message.toLocal8Bit().constData());
    if (qApp) {
        // The message names paths, which may hold anything, markup included.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Marqeth"), QString(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setText(message);
        box.exec();
    }
    std::_Exit(EXIT_FAILURE);
}

} // namespace app
