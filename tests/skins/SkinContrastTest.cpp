// Every skin readable in every window. Each window is drawn under each skin, and every text and
// every control is measured where it is drawn: the window once with the text (or the control) and
// once without it. The pixels that differ are the text's ink or the control's drawing; the same
// pixels of the second image are what is painted behind it. Contrast is WCAG 2's, from relative
// luminance: 4.5:1 for text (3:1 for large text, 24 px or 19 px bold), 3:1 for the parts of a
// control that show it is there and what state it is in.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOption>
#include <QTest>

#include "ProgramWindows.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinFormat.h"
#include "skins/SkinSwitcher.h"

namespace {

constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;
constexpr double kControlContrast = 3.0;

// Texts the program puts into controls that are empty when the window opens.
const std::map<QString, QString> kLaterTexts = {
    {QStringLiteral("Marqeth/透明标签2"), QStringLiteral("1234567")},
    {QStringLiteral("Marqeth/标签4"), QStringLiteral("2026年12月31日23时59分59秒")},
};
const QString kTypedText = QStringLiteral("打开文件 xing");

skins::Rgb rgbOf(QRgb pixel)
{
    return {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))};
}

double contrast(QRgb first, QRgb second)
{
    return skins::contrastRatio(rgbOf(first), rgbOf(second));
}

/** What the window shows in area (window coordinates), children included. */
QImage drawn(QWidget* window, QRect area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    window->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QRect placeIn(QWidget* window, QWidget* control)
{
    return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

QString rowName(QWidget* window, QWidget* control)
{
    return window->windowTitle() + "/" + control->objectName();
}

/** A control's text: reading it, and putting another in its place without any handler running. */
struct TextAccess
{
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

std::optional<TextAccess> textAccess(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return TextAccess{[label] { return label->text(); },
                          [label](const QString& t) { label->setText(t); }};
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return TextAccess{[button] { return button->text(); },
                          [button](const QString& t) { button->setText(t); }};
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return TextAccess{[group] { return group->title(); },
                          [group](const QString& t) { group->setTitle(t); }};
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (box->isEditable())
            return textAccess(box->lineEdit());
        return TextAccess{[box] { return box->currentText(); },
                          [box](const QString& t) { box->setItemText(box->currentIndex(), t); }};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return TextAccess{[edit] { return edit->text(); },
                          [edit](const QString& t) {
                              const QSignalBlocker quiet(edit);
                              edit->setText(t);
                          }};
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return TextAccess{[edit] { return edit->toPlainText(); },
                          [edit](const QString& t) {
                              const QSignalBlocker quiet(edit);
                              edit->setPlainText(t);
                          }};
    return std::nullopt;
}

/** Blanks as wide as the text's letters, so that nothing around the text moves when it goes. */
QString blanksFor(const QString& text)
{
    QString blanks = text;
    for (QChar& c : blanks)
        c = c.unicode() >= 0x2E80 ? QChar(0x3000) : QLatin1Char(' ');
    return blanks;
}

bool isLargeText(const QWidget* control)
{
    const QFontInfo font(control->font());
    return font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19);
}

/** A measured text or part: its contrast and the contrast it needs. */
struct Measure
{
    QString what;
    double ratio;
    double needed;
};

/**
 * The contrast of a text: the colour of its ink where it stands out most (the text colour itself,
 * not a blend at an edge) against the least contrasting pixel painted behind any of its ink. 1 when
 * the text leaves no ink at all.
 */
double textContrast(const QImage& with, const QImage& without)
{
    QRgb ink = 0;
    double strongest = 0;
    std::vector<QRgb> behind;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (a == b)
                continue;
            behind.push_back(b);
            if (contrast(a, b) > strongest) {
                strongest = contrast(a, b);
                ink = a;
            }
        }
    double weakest = behind.empty() ? 1.0 : 21.0;
    for (QRgb b : behind)
        weakest = std::min(weakest, contrast(ink, b));
    return weakest;
}

std::optional<Measure> measureText(QWidget* window, QWidget* control)
{
    auto access = textAccess(control);
    if (!access)
        return std::nullopt;
    const QString own = access->get();
    QString text = own;
    if (const auto later = kLaterTexts.find(rowName(window, control)); later != kLaterTexts.end())
        text = later->second;
    if (text.isEmpty() && (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)))
        text = kTypedText;
    if (text.isEmpty())
        return std::nullopt;

    const QRect area = placeIn(window, control);
    access->set(text);
    const QImage with = drawn(window, area);
    access->set(blanksFor(text));
    const QImage without = drawn(window, area);
    access->set(own);
    return Measure{rowName(window, control) + " text", textContrast(with, without),
                   isLargeText(control) ? kLargeTextContrast : kTextContrast};
}

/** A part of a control, in the control's coordinates, and how many of its pixels must stand out. */
struct Part
{
    QString name;
    QRegion region;
    int pixelsNeeded;
};

int halfPerimeter(QRect rect)
{
    return rect.width() + rect.height();
}

std::vector<Part> partsOf(QWidget* control)
{
    const QRect whole = control->rect();
    if (qobject_cast<QPushButton*>(control) || qobject_cast<QLineEdit*>(control) ||
        qobject_cast<QPlainTextEdit*>(control))
        return {{QStringLiteral("outline"), whole, halfPerimeter(whole)}};
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.subControls = QStyle::SC_All;
        const QRect arrow =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        return {{QStringLiteral("outline"), whole, halfPerimeter(whole)},
                {QStringLiteral("arrow"), arrow, 8}};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(control) != nullptr;
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
        // half a ring's length, or half a box's edges
        const int half =
            radio ? int(std::lround(std::numbers::pi * indicator.width() / 2)) : halfPerimeter(indicator);
        return {{QStringLiteral("indicator"), indicator, half}};
    }
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.pageStep = slider->pageStep();
        option.singleStep = slider->singleStep();
        option.subControls = QStyle::SC_All;
        const auto rect = [&](QStyle::SubControl part) {
            return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
        };
        const QRect handle = rect(QStyle::SC_SliderHandle);
        const QRect groove = rect(QStyle::SC_SliderGroove);
        const int ticks = (slider->maximum() - slider->minimum()) / slider->tickInterval() + 1;
        // the ticks are drawn below the groove's middle, outside the handle
        const QRect belowGroove(whole.left(), groove.center().y() + 3, whole.width(),
                                whole.bottom() - groove.center().y() - 2);
        return {{QStringLiteral("groove"), QRegion(groove) - handle, groove.width() / 2},
                {QStringLiteral("handle"), handle, halfPerimeter(handle)},
                {QStringLiteral("ticks"), QRegion(belowGroove) - handle, 2 * ticks}};
    }
    return {};
}

/** The contrast that the part's pixelsNeeded best pixels reach against what is behind them. */
double partContrast(const QImage& with, const QImage& without, const Part& part)
{
    std::vector<double> ratios;
    for (const QRect& rect : part.region)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (with.valid(x, y))
                    ratios.push_back(contrast(with.pixel(x, y), without.pixel(x, y)));
    if (int(ratios.size()) < part.pixelsNeeded || part.pixelsNeeded <= 0)
        return 1.0;
    std::nth_element(ratios.begin(), ratios.begin() + (part.pixelsNeeded - 1), ratios.end(),
                     std::greater<>());
    return ratios[size_t(part.pixelsNeeded - 1)];
}

std::vector<Measure> measureControl(QWidget* window, QWidget* control)
{
    const std::vector<Part> parts = partsOf(control);
    if (parts.empty())
        return {};
    // the control without its text: only its own drawing is looked at here
    auto access = textAccess(control);
    const QString own = access ? access->get() : QString();
    if (access)
        access->set(blanksFor(own));
    const QRect area = placeIn(window, control);
    const QImage with = drawn(window, area);
    control->hide();
    const QImage without = drawn(window, area);
    control->show();
    if (access)
        access->set(own);

    std::vector<Measure> measures;
    for (const Part& part : parts)
        measures.push_back({rowName(window, control) + " " + part.name, partContrast(with, without, part),
                            kControlContrast});
    return measures;
}

/** A check box's tick or a radio button's dot: the button drawn checked, against itself unchecked. */
std::optional<Measure> measureMark(QWidget* window, QWidget* control)
{
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || !button->isCheckable() || qobject_cast<QPushButton*>(control))
        return std::nullopt;
    const QRect area = placeIn(window, control);
    const bool exclusive = button->autoExclusive();
    const bool own = button->isChecked();
    const QSignalBlocker quiet(button);
    button->setAutoExclusive(false);
    button->setChecked(true);
    const QImage with = drawn(window, area);
    button->setChecked(false);
    const QImage without = drawn(window, area);
    button->setChecked(own);
    button->setAutoExclusive(exclusive);
    // as many pixels as the indicator is wide: a tick's stroke, a dot's face
    const QRect indicator = partsOf(control).front().region.boundingRect();
    return Measure{rowName(window, control) + " mark",
                   partContrast(with, without, {QStringLiteral("mark"), indicator, indicator.width()}),
                   kControlContrast};
}

std::vector<Measure> measureWindow(QWidget* window)
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    std::vector<Measure> measures;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->objectName().isEmpty())
            continue;
        if (auto text = measureText(window, control))
            measures.push_back(*text);
        for (const Measure& part : measureControl(window, control))
            measures.push_back(part);
        if (auto mark = measureMark(window, control))
            measures.push_back(*mark);
    }
    return measures;
}

QString figure(double ratio)
{
    return QString::number(ratio, 'f', 2) + ":1";
}

} // namespace

class SkinContrastTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ProgramWindows> m_program;
    int m_skin = 0;
    // the weakest text and the weakest control of each window, over all skins
    std::map<QString, std::pair<Measure, Measure>> m_worst;

private slots:
    void initTestCase()
    {
        QApplication::setCursorFlashTime(0);
        m_program = std::make_unique<testsupport::ProgramWindows>();
        QVERIFY(m_program->show());
    }

    void cleanupTestCase()
    {
        for (const auto& [window, worst] : m_worst)
            qInfo("%s: weakest text %s (%s), weakest control %s (%s)", qUtf8Printable(window),
                  qUtf8Printable(figure(worst.first.ratio)), qUtf8Printable(worst.first.what),
                  qUtf8Printable(figure(worst.second.ratio)), qUtf8Printable(worst.second.what));
        m_program.reset();
    }

    void everyTextAndControlStandsOut_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("window");
        for (int skin = 1; skin <= skins::kSkinCount; ++skin)
            for (int window = 0; window < 3; ++window)
                QTest::addRow("skin %d, window %d", skin, window) << skin << window;
    }

    void everyTextAndControlStandsOut()
    {
        QFETCH(int, skin);
        QFETCH(int, window);
        if (skin != m_skin) {
            skins::applySkin(skin);
            QCoreApplication::processEvents();
            m_skin = skin;
        }
        QWidget* shown = m_program->windows()[size_t(window)];
        QStringList faults;
        for (const Measure& measure : measureWindow(shown)) {
            const bool isText = measure.what.endsWith(QStringLiteral(" text"));
            auto& worst = m_worst.try_emplace(shown->windowTitle(), Measure{{}, 21, 0}, Measure{{}, 21, 0})
                              .first->second;
            Measure& kept = isText ? worst.first : worst.second;
            if (measure.ratio < kept.ratio)
                kept = {QStringLiteral("skin %1 ").arg(skin) + measure.what, measure.ratio, measure.needed};
            if (measure.ratio < measure.needed) {
                faults << measure.what;
                qWarning("skin %d: %s %s (needs %s)", skin, qUtf8Printable(measure.what),
                         qUtf8Printable(figure(measure.ratio)), qUtf8Printable(figure(measure.needed)));
            }
        }
        // the list is above, one line each: a message this long would be cut short
        QVERIFY2(faults.isEmpty(),
                 qUtf8Printable(QStringLiteral("skin %1: %2 texts or controls below their contrast")
                                    .arg(skin)
                                    .arg(faults.size())));
    }
};

QTEST_MAIN(SkinContrastTest)
#include "SkinContrastTest.moc"
