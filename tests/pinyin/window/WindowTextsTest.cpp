// Every text the three windows show in a control of fixed size is drawn whole, under every skin.
// Each control is drawn with room around it, twice: with its text and with blanks in its place.
// What differs is the text's ink; ink outside the control's own box is what the window cuts off.
// A push button cuts its text itself, inside its padding: it is drawn at its own size, and ink at
// the edges of that room is text cut there. Controls overlap in places by design; that is not looked
// at here.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

#include "ProgramWindows.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinSwitcher.h"

namespace {

QString textOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

void setTextOf(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

constexpr int kRoom = 40; // pixels of room around a control, for ink that runs past its edge

/**
 * How much room a control can be given without moving its text: a label keeps its text in place
 * with margins (below); check boxes, radio buttons and group box titles start at the left and are
 * centred or set at the top.
 */
QMargins roomFor(QWidget* control)
{
    if (qobject_cast<QLabel*>(control))
        return {kRoom, kRoom, kRoom, kRoom};
    if (qobject_cast<QGroupBox*>(control))
        return {0, 0, kRoom, kRoom};
    return {0, kRoom, kRoom, kRoom};
}

/**
 * The part of a label's room that must stay outside its contents for its text to stay in place:
 * the side it is aligned to, and both sides of a wrapped text's width, which decides its lines.
 * A label cuts what does not fit its contents, so the rest of the room goes to the contents.
 */
QMargins labelMarginsFor(const QLabel* label)
{
    const Qt::Alignment align = label->alignment();
    QMargins kept;
    if (label->wordWrap()) {
        kept.setLeft(kRoom);
        kept.setRight(kRoom);
    } else if (align & Qt::AlignRight) {
        kept.setRight(kRoom);
    } else if (!(align & Qt::AlignHCenter)) {
        kept.setLeft(kRoom);
    }
    if (align & Qt::AlignBottom)
        kept.setBottom(kRoom);
    else if (!(align & Qt::AlignVCenter))
        kept.setTop(kRoom);
    return kept;
}

/** The control drawn with room around it: its own box lies at roomFor(control).left/top. */
QImage drawnWithRoom(QWidget* control)
{
    const QRect place = control->geometry();
    const QMargins margins = control->contentsMargins();
    auto* label = qobject_cast<QLabel*>(control);
    control->setGeometry(place + roomFor(control));
    if (label)
        control->setContentsMargins(margins + labelMarginsFor(label));
    QImage image(control->size(), QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    control->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (label)
        control->setContentsMargins(margins);
    control->setGeometry(place);
    return image;
}

/** The control drawn at its own size and place in the window. */
QImage drawnInPlace(QWidget* control)
{
    QImage image(control->size(), QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    control->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/**
 * A push button cuts its text at the edges of the room inside its border and padding, and draws
 * nothing of it beyond them: text that does not fit leaves ink right at those edges, where text
 * that fits leaves none. Those pixels, as "x,y" pairs.
 */
QStringList inkAtTheEdgesOfTheRoom(QPushButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString own = button->text();
    button->setText(text);
    const QImage with = drawnInPlace(button);
    button->setText(QString(text.size(), QLatin1Char(' ')));
    const QImage without = drawnInPlace(button);
    button->setText(own);

    QStringList edges;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x : {room.left(), room.right()})
            if (with.pixel(x, y) != without.pixel(x, y))
                edges << QStringLiteral("%1,%2").arg(x).arg(y);
    return edges;
}

/** Pixels where the text leaves ink outside the control's own box, as "x,y" pairs; empty when none. */
QStringList inkOutside(QWidget* control, const QString& text)
{
    if (auto* button = qobject_cast<QPushButton*>(control))
        return inkAtTheEdgesOfTheRoom(button, text);
    const QString own = textOf(control);
    setTextOf(control, text);
    const QImage with = drawnWithRoom(control);
    // Blanks of the same count keep a group box's frame where the title puts it.
    setTextOf(control, QString(text.size(), QLatin1Char(' ')));
    const QImage without = drawnWithRoom(control);
    setTextOf(control, own);

    const QRect box(QPoint(roomFor(control).left(), roomFor(control).top()), control->size());
    QStringList outside;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (!box.contains(x, y) && with.pixel(x, y) != without.pixel(x, y))
                outside << QStringLiteral("%1,%2").arg(x - box.left()).arg(y - box.top());
    return outside;
}

} // namespace

class WindowTextsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ProgramWindows> m_program;
    std::vector<QWidget*> m_windows;
    int m_skin = 0;

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<testsupport::ProgramWindows>();
        m_windows = m_program->windows();
        QVERIFY(m_program->show());
    }
    void cleanupTestCase() { m_program.reset(); }

    void noTextRunsPastItsControl_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QWidget*>("control");
        QTest::addColumn<QString>("text");
        // Texts the program puts in later, at their longest.
        const std::map<QString, QStringList> later = {
            {QStringLiteral("Marqeth/透明标签2"), {QStringLiteral("1234567")}},
            {QStringLiteral("Marqeth/标签4"), {QStringLiteral("2026年12月31日23时59分59秒")}},
            {QStringLiteral("设置/标签2"),
             {QStringLiteral("指的是只有在识别程序拥有系统焦点的时候该识别程序才能进行语音识别。")}},
            {QStringLiteral("Marqeth语音识别/按钮1"),
             {QStringLiteral("正在开启..."), QStringLiteral("关闭(&Z)"), QStringLiteral("正在关闭...")}},
        };
        // every skin: each brings its own fonts for buttons and the small controls
        for (int skin = 1; skin <= skins::kSkinCount; ++skin)
            for (QWidget* window : m_windows) {
                for (QWidget* control : window->findChildren<QWidget*>()) {
                    const QString row = window->windowTitle() + "/" + control->objectName();
                    QStringList texts = later.count(row) ? later.at(row) : QStringList{};
                    if (!textOf(control).isEmpty())
                        texts << textOf(control);
                    for (const QString& text : texts)
                        QTest::addRow("skin %d %s %s", skin, qUtf8Printable(row), qUtf8Printable(text))
                            << skin << control << text;
                }
            }
    }
    void noTextRunsPastItsControl()
    {
        QFETCH(int, skin);
        QFETCH(QWidget*, control);
        QFETCH(QString, text);
        if (skin != m_skin) {
            skins::applySkin(skin);
            QCoreApplication::processEvents();
            m_skin = skin;
        }
        const QStringList touched = inkOutside(control, text);
        QVERIFY2(touched.isEmpty(), qPrintable(QStringLiteral("%1 (%2x%3) is cut off at %4")
                                                   .arg(text)
                                                   .arg(control->width())
                                                   .arg(control->height())
                                                   .arg(touched.mid(0, 8).join(' '))));
    }
};

QTEST_MAIN(WindowTextsTest)
#include "WindowTextsTest.moc"
