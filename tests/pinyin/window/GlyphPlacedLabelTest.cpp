// The label that centres its glyphs rather than its line: the text is drawn once, whole, and where
// the glyphs of the face say, whatever the height of the box.
#include "pinyin/GlyphPlacedLabel.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "app/WindowLook.h"

namespace {

const QString kText = QStringLiteral("输入汉字");

/** The rows that hold ink (any channel over half) and the number of inked pixels. */
struct Ink
{
    int top = -1;
    int bottom = -1;
    int pixels = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128) {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ++ink.pixels;
            }
    return ink;
}

/** White on black, as the main window's 标签1 draws it. */
void paintWhiteOnBlack(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

class GlyphPlacedLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheTextOnceWithItsGlyphsCentred_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("the main window's 56 px box") << 56;
        QTest::newRow("a box twice the glyphs' height") << 112;
    }

    void drawsTheTextOnceWithItsGlyphsCentred()
    {
        QFETCH(int, height);
        const QFont font = app::chineseFont(56);
        const QFontMetrics metrics(font);
        const QRect glyphs =
            metrics.tightBoundingRect(kText).united(metrics.tightBoundingRect(QStringLiteral("0123456789")));

        pinyin::GlyphPlacedLabel label;
        label.setFont(font);
        label.setText(kText);
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        paintWhiteOnBlack(label);
        label.resize(metrics.horizontalAdvance(kText) + 16, height);
        const Ink drawn = inkOf(label.grab().toImage());

        // the same text drawn once, by itself, with room all round
        QImage alone(label.width(), 3 * height, QImage::Format_RGB32);
        alone.fill(Qt::black);
        {
            QPainter painter(&alone);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QPoint(0, height - glyphs.top()), kText);
        }
        const Ink once = inkOf(alone);

        QVERIFY2(drawn.top > 0 && drawn.bottom < height - 1, "the glyphs are cut off by the box");
        QVERIFY2(std::abs(drawn.pixels - once.pixels) <= once.pixels / 50,
                 qPrintable(QStringLiteral("%1 inked pixels where the text drawn once has %2")
                                .arg(drawn.pixels)
                                .arg(once.pixels)));
        QCOMPARE(drawn.bottom - drawn.top, once.bottom - once.top);
        // what is centred is the text's glyphs together with the digits'
        const int glyphsTop = drawn.top - (once.top - height);
        QVERIFY2(std::abs(glyphsTop - (height - glyphs.height()) / 2) <= 1,
                 qPrintable(QStringLiteral("the glyphs start at row %1 of %2").arg(glyphsTop).arg(height)));
    }
};

QTEST_MAIN(GlyphPlacedLabelTest)
#include "GlyphPlacedLabelTest.moc"
