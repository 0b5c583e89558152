#include "pinyin/GlyphPlacedLabel.h"

#include <QPainter>

namespace pinyin {

GlyphPlacedLabel::GlyphPlacedLabel(QWidget* parent)
    : QLabel(parent)
{
}

void GlyphPlacedLabel::paintEvent(QPaintEvent* event)
{
    // QLabel's own painting would draw the text a second time, centred on the line: of it only the
    // frame is wanted
    QFrame::paintEvent(event); // NOLINT(bugprone-parent-virtual-call)
    const QString shown = text();
    if (shown.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const QRect glyphs =
        metrics.tightBoundingRect(shown).united(metrics.tightBoundingRect(QStringLiteral("0123456789")));
    const QRect box = contentsRect();
    const int width = metrics.horizontalAdvance(shown);
    int x = box.left();
    if (alignment() & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (alignment() & Qt::AlignRight)
        x += box.width() - width;
    const int baseline = box.top() + (box.height() - glyphs.height()) / 2 - glyphs.top();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QPoint(x, baseline), shown);
}

} // namespace pinyin
