/*
 * A fixed-size dialog that starts and stops recognition, appends each recognised phrase to a
 * transcript box, acts on the phrase and saves the transcript after every change. The constructor
 * builds the controls and wires the recognizer's callbacks. runCreation then loads the settings
 * and word list into app::appState(), may start listening and registers F3. Starting goes through
 * startAndFollow; while the model loads, m_starting stays set until the start-finished handler
 * calls finishStart. A failed save sets m_lastChangeUnsaved, and a close or abrupt exit then
 * rescues the text.
 */
#include "voice/RecognitionWindow.h"

#include <cerrno>

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "app/AppState.h"
#include "app/Buttons.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "app/Logging.h"
#include "app/RunDirectoryRule.h"
#include "app/SessionEnd.h"
#include "app/TextOps.h"
#include "app/WindowLook.h"
#include "app/WindowManager.h"
#include "app/WriteFailure.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsWindow.h"
#include "voice/HotkeyFeedbackLabel.h"
#include "voice/PhraseActions.h"
#include "voice/RecognitionRules.h"
#include "voice/SpeechRecognizer.h"
#include "voice/WordListFile.h"

namespace voice {

namespace {

const QString kWindowTitle = QStringLiteral("Marqeth语音识别");
const QString kStartCaption = QStringLiteral("开启(&A)");
const QString kStartingCaption = QStringLiteral("正在开启...");
const QString kStopCaption = QStringLiteral("关闭(&Z)");
const QString kStoppingCaption = QStringLiteral("正在关闭...");

// Reads from the profile at appState().settingsPath, so it gives the right file only after
// runCreation has set that path.
app::GbkText readSetting(const char* key)
{
    return settings::readProfileText(app::appState().settingsPath, settings::stored(settings::kSection),
                                     settings::stored(key));
}

} // namespace

RecognitionWindow::RecognitionWindow(const RecognitionServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    app::makeFixedDialogWindow(this, 339, 254, kWindowTitle);
    buildControls();
    // The factory may be missing or may return null, as the build without a speech library does;
    // every recognizer call in this file checks for that, so the window still works.
    if (m_services.makeRecognizer)
        m_recognizer = m_services.makeRecognizer(this);
    if (m_recognizer) {
        m_recognizer->setRecognizedHandler([this](const app::GbkText& phrase) { phraseRecognized(phrase); });
        // a failed start ends like a successful one: the caption says "关闭(&Z)" and a click stops
        m_recognizer->setStartFinishedHandler([this](bool) {
            // A finish can arrive after a click has already stopped the start; m_starting is false
            // then, and the finish is ignored.
            if (m_starting)
                finishStart();
        });
    }
    runCreation();
    // the display gone: Qt ends the process, and only the text can still be kept
    app::atAbruptExit(this, [this] {
        // Cleared before the rescue, so a later closeEvent does not rescue the same text again.
        if (m_lastChangeUnsaved) {
            m_lastChangeUnsaved = false;
            keepUnsavedTranscript(false);
        }
    });
}

RecognitionWindow::~RecognitionWindow()
{
    // a model still loading is given up without waiting for it
    if ((app::appState().recognitionActive == 1 || m_starting) && m_recognizer)
        m_recognizer->stop();
    m_recognizer.reset();
}

void RecognitionWindow::buildControls()
{
    auto* caption = new QLabel(QStringLiteral("本次识别到："), this);
    caption->setObjectName(QStringLiteral("标签2"));
    caption->setGeometry(16, 16, 104, 16);

    m_autoStartBox = new QCheckBox(QStringLiteral("(&W)隐藏后自动开启语音设置"), this);
    m_autoStartBox->setObjectName(QStringLiteral("选择框1"));
    m_autoStartBox->setGeometry(136, 8, 176, 24);

    m_transcriptBox = new app::TextEditBox(this);
    m_transcriptBox->setObjectName(QStringLiteral("编辑框1"));
    m_transcriptBox->setAccessibleName(QStringLiteral("识别记录"));
    m_transcriptBox->setGeometry(3, 35, 327, 153);
    m_transcriptBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_transcriptBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_transcriptBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_transcriptBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_transcriptBox->setTabChangesFocus(false);
    // White base with black text; the inactive colours below hide the selection.
    QPalette palette = m_transcriptBox->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // No visible selection while the box has no focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    m_transcriptBox->setPalette(palette);

    // Never shown: it exists only as the hotkey's feedback target, and its signal is forwarded to
    // hotkeyPressed.
    m_hotkeyLabel = new HotkeyFeedbackLabel(this);
    m_hotkeyLabel->setObjectName(QStringLiteral("标签1"));
    m_hotkeyLabel->setGeometry(32, 48, 80, 24);
    m_hotkeyLabel->hide();

    m_toggleButton = app::makeButton(this, "按钮1", kStartCaption, {16, 197, 66, 24});
    auto* settingsButton = app::makeButton(this, "按钮2", QStringLiteral("设置(&S)"), {93, 197, 66, 24});
    auto* trainButton = app::makeButton(this, "按钮4", QStringLiteral("训练(&X)"), {168, 196, 56, 25});
    auto* helpButton = app::makeButton(this, "按钮3", QStringLiteral("使用说明(&F)"), {232, 197, 80, 24});

    connect(m_toggleButton, &QPushButton::clicked, this, &RecognitionWindow::toggle);
    connect(settingsButton, &QPushButton::clicked, this, &RecognitionWindow::openSettings);
    connect(trainButton, &QPushButton::clicked, this, &RecognitionWindow::train);
    connect(helpButton, &QPushButton::clicked, this, &RecognitionWindow::showHelp);
    connect(m_autoStartBox, &QCheckBox::clicked, this, &RecognitionWindow::autoStartChoiceClicked);
    // Each content change writes the whole transcript to its file.
    connect(m_transcriptBox, &app::TextEditBox::contentChanged, this, &RecognitionWindow::saveTranscript);
    connect(m_hotkeyLabel, &HotkeyFeedbackLabel::feedback, this, &RecognitionWindow::hotkeyPressed);
}

void RecognitionWindow::runCreation()
{
    app::AppState& state = app::appState();

    state.openingStamp = app::currentDateTimeText();
    // The opening stamp and the run directory decide where this session's transcript is written.
    m_transcript = TranscriptFile(app::runDirectory(), state.openingStamp);

    const std::filesystem::path dbFolder = app::runPath(app::GbkText::fromBytes("db"));
    if (!app::fileExists(dbFolder))
        app::createDirectory(dbFolder);

    // Must be set before the readSetting calls below, because they all read from this path.
    state.settingsPath = app::runDirectory() / "test.ini";

    state.languageCode = readSetting(settings::kLanguageKey);
    state.scopeCode = readSetting(settings::kScopeKey);
    state.autoStartOnShow = readSetting(settings::kStartOnShowKey);
    state.autoPaste = readSetting(settings::kAutoPasteKey);

    // The box reflects the raw word, and only the exact true word ticks it.
    m_autoStartBox->setChecked(isTrueWord(state.autoStartOnShow));

    // The raw words are replaced in place by their codes; for example, any language word but the
    // English one becomes "0".
    state.languageCode = languageCodeOf(state.languageCode);
    state.scopeCode = scopeCodeOf(state.scopeCode);

    state.autoStartOnOpen = readSetting(settings::kStartOnOpenKey);
    // A missing or empty chat setting gives the default command line.
    state.chatCommandLine = chatCommandLineOf(readSetting(settings::kChatCommandKey));

    // The shared state keeps both the file's bytes and its parsed phrases; startListening hands
    // the phrases to the recognizer on each start.
    LoadedWordList wordList = loadWordList(app::runPath(app::GbkText::fromBytes("db/db.txt")));
    state.commandWordsFile = std::move(wordList.fileBytes);
    state.commandWords = std::move(wordList.phrases);

    // Only the exact yes word starts listening as the window opens; otherwise the state is set to
    // inactive explicitly.
    if (isYesWord(state.autoStartOnOpen)) {
        startAndFollow();
    } else {
        state.recognitionActive = 0;
        m_toggleButton->setText(kStartCaption);
    }

    // Flags 0 and virtual key 114 register plain F3. The identifier is not kept, because presses
    // reach hotkeyPressed through the label's signal.
    registerVirtualKeyHotkey(m_services.hotkeys, this, m_hotkeyLabel, 0, kVirtualKeyF3);
}

void RecognitionWindow::startListening()
{
    if (!m_recognizer)
        return;
    const app::AppState& state = app::appState();
    // The settings codes are stored as text, such as "0" or "1", and are turned into integers for
    // the recognizer.
    m_recognizer->start(app::textToInteger(state.languageCode), app::textToInteger(state.scopeCode));
    m_recognizer->setWordList(state.commandWords);
}

void RecognitionWindow::tellOfStandInEngine()
{
    // Queued, so that a start the settings make automatic is never held up by the box: it shows
    // once the window is up and listening, and phrases keep arriving behind it.
    if (app::appState().standInEngineNoticeShown)
        return;
    // Set before the message is queued, so a second start before the box shows queues nothing
    // more.
    app::appState().standInEngineNoticeShown = true;
    QTimer::singleShot(0, this, [this] {
        m_services.host.messageBox(
            QStringLiteral("没有安装中文语音识别引擎，现在由英文引擎识别。\n\n"
                           "添加中文引擎的方法见 README 的“Adding a Mandarin model”一节。"),
            app::kStyleInformation);
    });
}

void RecognitionWindow::startAndFollow()
{
    startListening();
    // With no recognizer, or one that is not loading, the start is complete at once.
    if (!m_recognizer || !m_recognizer->isLoading()) {
        finishStart();
        return;
    }
    // the caption follows when the recognizer says the loading has finished
    m_starting = true;
    m_toggleButton->setText(kStartingCaption);
}

void RecognitionWindow::finishStart()
{
    m_starting = false;
    app::AppState& state = app::appState();
    state.recognitionActive = 1;
    m_toggleButton->setText(kStopCaption);
    // only a recognizer that listens knows which engine it listens with
    if (m_recognizer && app::textToInteger(state.languageCode) == kLanguageChinese &&
        m_recognizer->listensWithStandIn())
        tellOfStandInEngine();
}

void RecognitionWindow::toggle()
{
    app::AppState& state = app::appState();
    // a click while the model loads stops, as a click queued behind a start that held the window did
    if (m_toggleButton->text() != kStopCaption && !m_starting) {
        m_toggleButton->setText(kStartingCaption);
        // Painted now rather than at the next event-loop pass, so the starting caption is seen
        // even if the start keeps the GUI thread busy.
        app::repaintNow(m_toggleButton);
        startAndFollow();
    } else {
        // Clearing the flag makes a start-finished callback that arrives later do nothing.
        m_starting = false;
        m_toggleButton->setText(kStoppingCaption);
        if (m_recognizer)
            m_recognizer->stop();
        // Marked inactive whether or not a recognizer exists.
        state.recognitionActive = 0;
        m_toggleButton->setText(kStartCaption);
    }
}

void RecognitionWindow::phraseRecognized(const app::GbkText& heard)
{
    // a copy: the recognizer's may go if a handler stops it
    const app::GbkText phrase = heard; // NOLINT(performance-unnecessary-copy-initialization)
    app::editAppend(m_transcriptBox, QLatin1Char(' ') + app::toQString(phrase));
    // The phrase is written to the transcript first; then the trigger and paste actions run.
    actOnPhrase(phrase, m_services.host, m_services.keys);
}

app::GbkText RecognitionWindow::transcriptContent() const
{
    return app::gbkFromQString(m_transcriptBox->content());
}

void RecognitionWindow::saveTranscript()
{
    // Cleared so the errno read after a failed save comes from that save, not from an earlier
    // call.
    errno = 0;
    if (m_transcript.save(transcriptContent())) {
        // The title is restored only when it carries the failure note.
        if (m_lastChangeUnsaved)
            setWindowTitle(kWindowTitle);
        m_lastChangeUnsaved = false;
        return;
    }
    const QString reason = app::writeFailureReason(m_transcript.path(), errno);
    qCInfo(lcFiles) << "transcript not saved to" << m_transcript.path().c_str() << ":" << reason;
    // Marks the text as at risk, so closing or an abrupt exit will try to rescue it.
    m_lastChangeUnsaved = true;
    // the title, not a label: no control of the window's layout may move
    setWindowTitle(kWindowTitle + QStringLiteral(" - 记录未保存：") + reason);
}

void RecognitionWindow::keepUnsavedTranscript(bool displayThere)
{
    // at the session's end nobody is left to read a message, and it would hold up the end
    const bool tellTheUser = displayThere && !app::sessionEnding();
    const app::GbkText content = transcriptContent();
    // the user's alone, like what is typed or heard: made 0700, its files 0600
    const app::UserDataLocation data = app::userDataLocation();
    const std::filesystem::path folder = data.folder / "unsaved";
    // A non-empty result is the reason the folder is not used, and it replaces the errno reason in
    // the report.
    const std::string distrust = app::preparePrivateFolder(data.top, folder);
    // never over an earlier rescue: the same rule of free names as in the run directory
    TranscriptFile rescue(folder, app::gbkFromUtf8(m_transcript.path().stem().string()),
                          app::FileAccess::Private);
    // Cleared so a failed rescue save reports its own errno.
    errno = 0;
    if (distrust.empty() && rescue.save(content)) {
        qCInfo(lcFiles) << "unsaved transcript kept in" << rescue.path().c_str();
        if (!tellTheUser)
            return;
        m_services.host.messageBox(QStringLiteral("本次识别的记录没能保存到 %1。\n\n它已另存为 %2。")
                                       .arg(QString::fromStdString(m_transcript.path().string()),
                                            QString::fromStdString(rescue.path().string())),
                                   app::kStyleWarning, QStringLiteral("记录未保存"));
        return;
    }
    // Names why the rescue failed: the folder's problem if there was one, otherwise the write
    // error.
    const QString reason = distrust.empty() ? app::writeFailureReason(rescue.path(), errno)
                                            : QString::fromUtf8(distrust.c_str());
    qCInfo(lcFiles) << "unsaved transcript could not be kept in" << rescue.path().c_str() << ":" << reason;
    // what the file would have held, so the clipboard gives back the same text
    const bool onClipboard = displayThere && m_services.host.setClipboardText(app::toQString(content));
    // At an abrupt exit or a session's end, the log line is all that remains.
    if (!tellTheUser)
        return;
    m_services.host.messageBox(QStringLiteral("本次识别的记录没能保存到 %1，也没能另存为 %2（%3）。\n\n%4")
                                   .arg(QString::fromStdString(m_transcript.path().string()),
                                        QString::fromStdString(rescue.path().string()), reason,
                                        onClipboard ? QStringLiteral("记录已复制到剪贴板，请粘贴到别处保存。")
                                                    : QStringLiteral("也没能把记录复制到剪贴板。")),
                               app::kStyleWarning, QStringLiteral("记录未保存"));
}

void RecognitionWindow::closeEvent(QCloseEvent* event)
{
    if (m_lastChangeUnsaved) {
        // Cleared first so the abrupt-exit hook, if it still fires, does not rescue the text a
        // second time.
        m_lastChangeUnsaved = false;
        keepUnsavedTranscript(true);
    }
    QWidget::closeEvent(event);
}

void RecognitionWindow::train()
{
    // While a model is still loading, recognitionActive is still 0, so training asks the user to
    // start first.
    if (app::appState().recognitionActive != 0) {
        if (m_recognizer)
            m_recognizer->train();
        return;
    }
    m_services.host.messageBox(QStringLiteral("训练前请先开启语音控制!!"), app::kStyleInformation);
}

void RecognitionWindow::showHelp()
{
    m_services.host.messageBox(QStringLiteral("按下F3即可彻底显示/隐藏本程序"), app::kStyleOk);
}

void RecognitionWindow::openSettings()
{
    settings::openSettingsWindow(m_services.host, this);
}

void RecognitionWindow::autoStartChoiceClicked()
{
    settings::writeProfileText(app::appState().settingsPath, settings::stored(settings::kSection),
                               settings::stored(settings::kStartOnShowKey),
                               autoStartWord(m_autoStartBox->isChecked()));
}

void RecognitionWindow::hotkeyPressed()
{
    // Each press flips visibility: a visible window hides, and a hidden one is shown, raised and
    // focused.
    if (isVisible()) {
        hide();
    } else {
        show();
        raise();
        activateWindow();
    }

    app::AppState& state = app::appState();
    // On either press, hiding included, a ticked box starts recognition when nothing is running or
    // loading; a press never stops it.
    if (m_autoStartBox->isChecked() && state.recognitionActive == 0 && !m_starting)
        startAndFollow();
}

void RecognitionWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes like the close box, which destroys the window: a merely hidden window would keep
    // the main window closed to input for ever.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void openRecognitionWindow(const RecognitionServices& services, QWidget* opener)
{
    // Opened through the WindowManager under the name "RecognitionWindow", modal with respect to
    // the opener.
    app::WindowManager::instance().openModal(
        "RecognitionWindow", [&services] { return new RecognitionWindow(services); }, opener);
}

} // namespace voice
