// Writes the program's desktop icons, which are also its window icon: a scalable SVG and PNGs at the
// hicolor sizes, all drawn from one outline (a red rounded square with a yellow bold 拼).
// The glyph is stored as an outline so that the SVG looks the same without the CJK font.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/WindowLook.h"

namespace {

// Outlines are built in a 32-unit square; the SVG uses it as its viewBox and each PNG scales it,
// so the 256 pixel icon is drawn at a factor of 8.
constexpr int kDesignSize = 32;
const QColor kBackground(200, 30, 40);
const QColor kGlyph(255, 230, 0);
const QString kIconName = QStringLiteral("org.marqeth.Marqeth");

QPainterPath backgroundOutline()
{
    QPainterPath path;
    // Leaves a 1-unit transparent margin on every side of the 32-unit square, with corners of
    // radius 6.
    path.addRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    return path;
}

// Placed as QPainter::drawText with Qt::AlignCenter places it in the window icon.
QPainterPath glyphOutline()
{
    const QFont font = app::chineseFont(22, true);
    const QFontMetricsF metrics(font);
    const QString glyph = QStringLiteral("拼");
    // Centers the glyph's advance width horizontally; an advance of 22 gives x = (32 - 22) / 2 =
    // 5.
    const qreal x = (kDesignSize - metrics.horizontalAdvance(glyph)) / 2;
    // Centers the font's line height vertically, then adds the ascent to move from the top of that
    // line to the baseline that addText expects.
    const qreal baseline = (kDesignSize - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, glyph);
    return path;
}

QString svgPathData(const QPainterPath& path)
{
    QString data;
    // Three decimals keep the SVG coordinates close to the outline without long float output.
    auto number = [](qreal value) { return QString::number(value, 'f', 3); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            data += QStringLiteral("M%1 %2").arg(number(element.x), number(element.y));
        } else if (element.isLineTo()) {
            data += QStringLiteral("L%1 %2").arg(number(element.x), number(element.y));
        } else if (element.isCurveTo()) {
            // A curve is stored as three elements: this one holds the first control point and the
            // next two hold the second control point and the end point, so they are read here and
            // skipped by the index step below.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                        .arg(number(element.x), number(element.y), number(c2.x), number(c2.y), number(end.x),
                             number(end.y));
            i += 2;
        }
    }
    return data;
}

bool writeSvg(const QString& fileName, const QPainterPath& background, const QPainterPath& glyph)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The same size fills width, height and viewBox, so the path coordinates are used unchanged as
    // SVG user units.
    const QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                                       "viewBox=\"0 0 %1 %1\">\n"
                                       "  <path fill=\"%2\" d=\"%3\"/>\n"
                                       "  <path fill=\"%4\" fill-rule=\"nonzero\" d=\"%5\"/>\n"
                                       "</svg>\n")
                            .arg(QString::number(kDesignSize), kBackground.name(), svgPathData(background),
                                 kGlyph.name(), svgPathData(glyph));
    // Counts as success only if some bytes were written and the flush succeeded; the file is
    // closed when it goes out of scope.
    return file.write(svg.toUtf8()) > 0 && file.flush();
}

bool writePng(const QString& fileName, int size, const QPainterPath& background, const QPainterPath& glyph)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // Starts transparent so the area outside the rounded corners stays clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(size) / kDesignSize, qreal(size) / kDesignSize);
    painter.setPen(Qt::NoPen);
    painter.fillPath(background, kBackground);
    painter.fillPath(glyph, kGlyph);
    // Ends painting before the image is saved.
    painter.end();
    return image.save(fileName, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    // Created before the argument check, since fonts and painting need a GUI application.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ICON_THEME_FOLDER\n", argv[0]);
        // Exit code 2 marks wrong usage, while 1 marks a failed write.
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    const QPainterPath background = backgroundOutline();
    const QPainterPath glyph = glyphOutline();
    const QString scalable = QStringLiteral("scalable/apps");
    // ok is chained with &&, so after the first failed folder or file the remaining sizes are
    // skipped.
    bool ok = theme.mkpath(scalable) &&
              writeSvg(theme.filePath(scalable + "/" + kIconName + ".svg"), background, glyph);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        ok = ok && theme.mkpath(folder) &&
             writePng(theme.filePath(folder + "/" + kIconName + ".png"), size, background, glyph);
    }
    if (!ok) {
        std::fprintf(stderr, "could not write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
