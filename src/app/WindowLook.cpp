#include "app/WindowLook.h"

#include <png.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/Logging.h"

namespace app {

namespace {

// libpng reads the image as Qt's own PNG reader would; QImageReader would first load every image
// plugin installed to ask whether it reads PNG.
QImage decodePng(const QByteArray& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    png.format = PNG_FORMAT_RGBA;
    QImage image(int(png.width), int(png.height), QImage::Format_RGBA8888);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace

QIcon windowIcon()
{
    // The desktop icons tools/icons draws: three small images cost less to decode than the bold CJK
    // face costs to open before the first window shows.
    static const QIcon icon = [] {
        QIcon sizes;
        for (const char* size : {"16x16", "32x32", "64x64"}) {
            QFile file(QStringLiteral(":/icons/%1/apps/org.marqeth.Marqeth.png").arg(QLatin1String(size)));
            const QImage image = file.open(QIODevice::ReadOnly) ? decodePng(file.readAll()) : QImage();
            if (image.isNull())
                qCDebug(lcApp) << "the window icon of" << size << "pixels cannot be read";
            else
                sizes.addPixmap(QPixmap::fromImage(image));
        }
        return sizes;
    }();
    return icon;
}

QStringList chineseSansFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans SC")};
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
