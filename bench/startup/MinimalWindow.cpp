// The anchors for start-up figures: a bare Qt window with the same title and size as the main window,
// and with "cjk" the same window showing one label in the main window's Chinese font, which makes it
// pay for loading the CJK fonts as the main window does.
#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "app/WindowLook.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Marqeth"));
    window.resize(827, 531);
    if (argc > 1 && std::strcmp(argv[1], "cjk") == 0) {
        auto* label = new QLabel(QStringLiteral("获取拼音"), &window);
        label->setFont(app::chineseFont(12));
        label->move(20, 20);
    }
    window.show();
    return QApplication::exec();
}
