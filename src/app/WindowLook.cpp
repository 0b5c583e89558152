#include "app/WindowLook.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace app {

QIcon windowIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(200, 30, 40));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        painter.setPen(QColor(255, 230, 0));
        QFont font = chineseFont(22, true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("拼"));
        return QIcon(pixmap);
    }();
    return icon;
}

QStringList chineseSansFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans SC")};
}

QStringList chineseSerifFamilies()
{
    return {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
            QStringLiteral("Noto Sans CJK SC")};
}

QFont chineseFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(chineseSansFamilies());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont guiFont()
{
    return chineseFont(12);
}

void makeFixedDialogWindow(QWidget* window, int outerWidth, int outerHeight, const QString& title)
{
    constexpr int kFrameWidth = 6;   // both borders
    constexpr int kFrameHeight = 29; // title bar and both borders
    const int clientWidth = outerWidth - kFrameWidth;
    const int clientHeight = outerHeight - kFrameHeight;
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(clientWidth, clientHeight);
    window->setWindowTitle(title);
    window->setWindowIcon(windowIcon());
    window->setFont(guiFont());
}

} // namespace app
