#pragma once

#include <QLabel>

namespace pinyin {

/**
 * A one-line label for text far larger than its box is high. A CJK face's line is half as high
 * again as its glyphs, so a label that centres the line cuts the glyphs off; this one centres what
 * is drawn: the height of its own glyphs together with the digits', so that a number keeps its
 * place as it changes.
 */
class GlyphPlacedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit GlyphPlacedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pinyin
