// A bare Qt window with the same title as the main window, as the anchor for start-up figures.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Marqeth"));
    window.resize(827, 531);
    window.show();
    return QApplication::exec();
}
