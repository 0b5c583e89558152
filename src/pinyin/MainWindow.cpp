#include "pinyin/MainWindow.h"

#include <array>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include "app/AppState.h"
#include "app/Buttons.h"
#include "app/EditBoxes.h"
#include "app/GbkCodec.h"
#include "app/TextOps.h"
#include "app/WindowLook.h"
#include "pinyin/GlyphPlacedLabel.h"
#include "pinyin/PronunciationDictionary.h"
#include "skins/SkinSwitcher.h"
#include "speech/ReadingControls.h"
#include "speech/SpeechVoice.h"
#include "voice/RecognitionWindow.h"

namespace pinyin {

namespace {

constexpr int kSkinCount = 33;
constexpr int kStartupSkin = 23;

struct SkinButtonPlace
{
    int left, top, width, height;
};

// Three rows inside the group box "皮肤切换".
constexpr std::array<SkinButtonPlace, kSkinCount> kSkinButtonPlaces{{
    {8, 16, 56, 24},   {72, 16, 56, 24},  {136, 16, 72, 24}, {200, 16, 72, 24}, {264, 16, 56, 24},
    {320, 16, 56, 24}, {376, 16, 64, 24}, {432, 16, 64, 24}, {488, 16, 56, 24}, {544, 16, 64, 24},
    {608, 16, 72, 24}, {672, 16, 72, 24}, {736, 16, 64, 24}, {8, 48, 56, 16},   {80, 48, 64, 16},
    {144, 48, 64, 16}, {208, 48, 56, 16}, {264, 48, 56, 16}, {320, 48, 64, 16}, {384, 48, 56, 16},
    {448, 48, 64, 16}, {504, 48, 56, 16}, {568, 48, 56, 16}, {632, 48, 56, 16}, {696, 48, 56, 16},
    {760, 48, 56, 16}, {8, 72, 56, 16},   {72, 72, 56, 16},  {136, 72, 64, 16}, {208, 72, 56, 16},
    {272, 72, 56, 16}, {328, 72, 64, 16}, {392, 72, 56, 16},
}};

// Colours and fonts of the layout are set per widget, so that no skin's rules can override them.
QString fixedLook(const QString& colour, const QString& background, int pixelSize, bool bold,
                  const QString& families = QStringLiteral("\"Noto Sans CJK SC\", \"WenQuanYi Micro Hei\""))
{
    return QStringLiteral(
               "color: %1; background-color: %2; font-family: %3; font-size: %4px; font-weight: %5;")
        .arg(colour, background, families)
        .arg(pixelSize)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

// Labels are decoration: a click on one goes to the control beneath it, where several overlap.
template <class Label = QLabel>
Label* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect place,
                 Qt::Alignment alignment, const QString& look)
{
    auto* label = new Label(parent);
    label->setText(caption);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    label->setStyleSheet(look);
    return label;
}

app::LineEditBox* makeCyanBox(QWidget* parent, const char* name, QRect place, const QString& look)
{
    auto* box = new app::LineEditBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    box->setAlignment(Qt::AlignCenter);
    // A dark sunken edge: on a light skin the cyan face alone hardly stands out from the window.
    box->setStyleSheet(QStringLiteral("QLineEdit { %1 border: 2px inset rgb(64, 64, 64); }").arg(look));
    return box;
}

} // namespace

MainWindow::MainWindow(const voice::RecognitionServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    app::makeFixedDialogWindow(this, 827, 531, QStringLiteral("Marqeth"));
    buildControls();

    // Creation: the skin, then the voices, then the clock, whose first tick comes a second later.
    skins::applySkin(kStartupSkin);
    // Polished now rather than at the first show: the font the style sheets give the voice list would
    // otherwise reach it after the list is filled, and make it lay out every voice again.
    ensurePolished();
    m_reading->fillVoiceList();
    m_clockTimer->start(1000);
}

void MainWindow::buildControls()
{
    const QString sans = QStringLiteral("\"Noto Sans CJK SC\", \"WenQuanYi Micro Hei\"");
    const QString serif = QStringLiteral("\"Noto Serif CJK SC\", \"AR PL UMing CN\"");
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;

    // 56 px glyphs are 54 px high in our CJK face: 8 px more than the form's 48, into the free gap
    // above 标签2, show them whole.
    makeLabel<GlyphPlacedLabel>(this, "标签1", QStringLiteral("输入汉字"), {24, 8, 232, 56}, left,
                                fixedLook("rgb(255, 255, 0)", "rgb(0, 0, 0)", 56, false, sans));
    m_input = makeCyanBox(this, "编辑框1", {264, 8, 184, 48},
                          fixedLook("rgb(0, 0, 0)", "rgb(0, 255, 255)", 12, false, sans));
    m_input->setAccessibleName(QStringLiteral("输入框"));
    auto* lookUpButton = app::makeButton(this, "按钮1", QStringLiteral("获取拼音"), {472, 8, 152, 48});
    auto* clearButton = app::makeButton(this, "按钮2", QStringLiteral("清空数据"), {632, 8, 152, 48});

    makeLabel(this, "标签2", QStringLiteral("汉字发音"), {8, 72, 208, 176}, left,
              fixedLook("rgb(255, 255, 0)", "rgb(0, 0, 0)", 48, true, sans));
    m_output = makeCyanBox(this, "编辑框2", {216, 72, 672, 176},
                           fixedLook("rgb(0, 0, 0)", "rgb(0, 255, 255)", 56, true, sans));
    m_output->setAccessibleName(QStringLiteral("拼音输出"));

    auto* voiceList = new QComboBox(this);
    voiceList->setObjectName(QStringLiteral("组合框1"));
    voiceList->setGeometry(32, 264, 248, 20);
    voiceList->setEditable(true);
    voiceList->setInsertPolicy(QComboBox::NoInsert);
    // the list and its edit field both: a screen reader meets either first
    voiceList->setAccessibleName(QStringLiteral("语音库"));
    voiceList->lineEdit()->setAccessibleName(QStringLiteral("语音库"));
    auto* applyVoice = app::makeButton(this, "按钮3", QStringLiteral("语音库"), {288, 264, 64, 24});

    makeLabel(this, "透明标签1", QStringLiteral("字数输入次数"), {392, 232, 488, 120}, left,
              fixedLook("rgb(255, 0, 0)", "transparent", 48, true, sans));
    auto* readText = app::makeButton(this, "按钮5", QStringLiteral("读文本"), {40, 304, 80, 32});
    auto* stopReading = app::makeButton(this, "按钮4", QStringLiteral("停止朗读"), {136, 304, 80, 32});
    // Black in the plain look; under a skin it takes the skin's text colour, or a dark skin would hide it.
    makeLabel(this, "标签3", QStringLiteral("语速"), {248, 336, 72, 32}, Qt::AlignCenter,
              fixedLook("palette(window-text)", "transparent", 14, false, serif));

    auto* rate = new QSlider(Qt::Horizontal, this);
    rate->setObjectName(QStringLiteral("滑块条1"));
    rate->setGeometry(16, 344, 232, 40);
    rate->setRange(0, 10);
    rate->setValue(2);
    rate->setTickPosition(QSlider::TicksBelow);
    rate->setTickInterval(1);
    rate->setPageStep(5);
    rate->setAccessibleName(QStringLiteral("语速"));

    // The 56 px digits are 43 px high: the label reaches 4 px higher than the form's 40, over the
    // transparent 透明标签1 rather than down into the clock.
    m_counter =
        makeLabel<GlyphPlacedLabel>(this, "透明标签2", QString(), {392, 332, 352, 44}, Qt::AlignCenter,
                                    fixedLook("rgb(255, 0, 0)", "transparent", 56, true, sans));
    // Red text of this size reads (4.5:1) only on black: on white it reaches 4.0:1 and on the skins'
    // middle tones far less. Its background is the window's choice, so it is the black of 标签1.
    m_clock = makeLabel(this, "标签4", QString(), {600, 376, 216, 32}, left,
                        QStringLiteral("color: rgb(255, 0, 0); background-color: rgb(0, 0, 0);"));
    // Our CJK face has wider digits than the form was drawn with: a pixel and a half less between letters
    // keeps "2026年12月15日17时18分20秒" inside its 216 pixels.
    QFont clockFont = app::chineseFont(16);
    clockFont.setLetterSpacing(QFont::AbsoluteSpacing, -1.5);
    m_clock->setFont(clockFont);
    auto* openRecognition =
        app::makeButton(this, "按钮6", QStringLiteral("进入语音识别"), {24, 384, 272, 24});
    m_counterPrefix = makeLabel(this, "透明标签3", QString(), {8, 400, 184, 48}, Qt::AlignCenter,
                                fixedLook("rgb(255, 0, 0)", "transparent", 27, false, sans));

    buildSkinButtons();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("时钟3"));
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::clockTick);

    connect(lookUpButton, &QPushButton::clicked, this, &MainWindow::lookUp);
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::clearOutput);
    connect(openRecognition, &QPushButton::clicked, this,
            [this] { voice::openRecognitionWindow(m_services, this); });

    m_reading = new speech::ReadingControls({voiceList, applyVoice, readText, stopReading, rate, m_output},
                                            app::appState().speechVoice.get(), m_services.host, this);
}

void MainWindow::buildSkinButtons()
{
    auto* group = new QGroupBox(QStringLiteral("皮肤切换"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(0, 408, 824, 96);
    for (int n = 1; n <= kSkinCount; ++n) {
        const SkinButtonPlace& place = kSkinButtonPlaces[size_t(n - 1)];
        auto* button = new QRadioButton(QStringLiteral("皮肤%1").arg(n), group);
        button->setObjectName(QStringLiteral("单选框%1").arg(n));
        button->setGeometry(place.left, place.top, place.width, place.height);
        connect(button, &QRadioButton::clicked, this, [n] { skins::applySkin(n); });
    }
}

void MainWindow::lookUp()
{
    for (const app::GbkText& reading : allReadings(app::gbkFromQString(m_input->text())))
        m_output->append(app::toQString(reading) + QStringLiteral("  "));

    // in the code page, a text of characters it leaves out (a zero-width space...) counts as empty
    const auto holdsText = [](const app::LineEditBox* box) {
        return !app::gbkFromQString(box->content()).empty();
    };
    if (holdsText(m_input) && holdsText(m_output)) {
        app::AppState& state = app::appState();
        ++state.conversionCount;
        m_counter->setText(m_counterPrefix->text() + app::toQString(app::decimalText(state.conversionCount)));
    }
}

void MainWindow::clearOutput()
{
    m_output->setContent({});
    m_counter->clear();
    m_counterPrefix->clear();
    if (m_output->content().isEmpty())
        m_counter->setText(QStringLiteral("0"));
}

void MainWindow::clockTick()
{
    m_clock->setText(app::toQString(app::currentDateTimeText()));
}

} // namespace pinyin
