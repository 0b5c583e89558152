#include "app/Buttons.h"

#include <QPushButton>
#include <QStyleOption>
#include <QStylePainter>

namespace app {

namespace {

QString shownCaption(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // "&A" shows "A", "&&" shows "&"
        shown += caption[i];
    }
    return shown;
}

/**
 * A push button that shows a caption wider than its room whole, drawn narrower, rather than cut at
 * both ends: the buttons keep the sizes of their layout, and a skin's font may be wider than the
 * one they were laid out for. The style still draws the caption, in its own font and colours: the
 * painter only squeezes it, since a style sheet's font rule overrides any font handed to it.
 */
class CaptionFittingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // two pixels clear of each edge, where the style would cut it: some glyphs' ink reaches a
        // little beyond their advance
        const int available = room.width() - 4;
        const int wide = option.fontMetrics.horizontalAdvance(shownCaption(option.text));
        if (wide <= available || available <= 0) {
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        QStyleOptionButton face = option;
        face.text.clear();
        painter.drawControl(QStyle::CE_PushButton, face);

        // The caption in a room as wide as itself, squeezed about the button's middle to fit.
        QStyleOptionButton caption = option;
        caption.rect.adjust(-(wide - available) / 2 - 1, 0, (wide - available) / 2 + 1, 0);
        const qreal middle = room.left() + room.width() / 2.0;
        painter.translate(middle, 0);
        painter.scale(qreal(available) / wide, 1);
        painter.translate(-middle, 0);
        painter.drawControl(QStyle::CE_PushButtonLabel, caption);
    }
};

} // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new CaptionFittingButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace app
