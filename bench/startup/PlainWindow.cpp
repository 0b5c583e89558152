// The anchors for start-up figures: the plainest Qt program that shows what the main window shows
// first, a window of the main window's size and title with one label of 输入汉字 at 56 px in the CJK
// face, and with "bare" the same window empty. Nothing of the program is compiled in or linked, so
// the figure is what Qt, fontconfig and the face cost on this machine and nothing of ours.
#include <cstring>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Marqeth"));
    window.setFixedSize(821, 502); // the main window's client area, inside an outer 827 x 531
    if (argc < 2 || std::strcmp(argv[1], "bare") != 0) {
        QFont face(QStringLiteral("Noto Sans CJK SC"));
        face.setPixelSize(56);
        auto* label = new QLabel(QStringLiteral("输入汉字"), &window);
        label->setFont(face);
        label->setGeometry(24, 8, 232, 56);
    }
    window.show();
    return QApplication::exec();
}
