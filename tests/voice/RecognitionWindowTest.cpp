/*
 * Drives voice::RecognitionWindow through recording fakes and checks its layout, how it reads
 * settings, how it saves transcripts, its trigger words, hotkey, message boxes and modal opening.
 * Each test gets a fresh temporary run folder. init points the application's run directory and
 * XDG_DATA_HOME there, resets the shared app state, and builds new host, key and hotkey fakes plus
 * a factory that makes FakeRecognizers writing into m_journal. Windows are opened through
 * openWindow and held in a QPointer, so explicit deletes, WA_DeleteOnClose and cleanup all see
 * when a window is gone; cleanup deletes every window before it removes the folder.
 */
#include "voice/RecognitionWindow.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Bytes.h"
#include "FakeRecognizer.h"
#include "Gbk.h"
#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "VoiceFakes.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/TextOps.h"
#include "app/WindowManager.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsWindow.h"
#include "voice/HotkeyFeedbackLabel.h"
#include "voice/HotkeyService.h"
#include "voice/RecognitionRules.h"
#include "voice/WordList.h"
#include "voice/WordListFile.h"

namespace fs = std::filesystem;
using testsupport::bytesOf;
using testsupport::gbk;
using testsupport::gbkBytes;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

/** Remembers the caption each time the button is painted. */
class PaintWatcher : public QObject
{
public:
    // Returns false so every event, paints included, still reaches the button; the cast relies on
    // the filter being installed on push buttons only.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPushButton*>(watched)->text());
        return false;
    }
    // Captions in paint order, so a test can tell that a caption really reached the screen between
    // two recognizer calls, not only that it was set.
    QStringList painted;
};

/** The process's peak resident set so far (VmHWM), in kB; 0 when it cannot be read. */
long peakResidentKilobytes()
{
    // A line reads like "VmHWM:   123456 kB"; substr(6) leaves the spaces, the number and the
    // unit, and std::stol skips the leading blanks and stops at the first non-digit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

using voice::RecognitionWindow;

// Qt Test runs init and cleanup around each private slot, and each _data slot feeds rows to the
// slot of the same name.
class RecognitionWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAndKeys();
    void creationReadsTheSettings_data();
    void creationReadsTheSettings();
    void creationRunsInOrderAndRegistersTheHotkeyLast();
    void dbFolderIsCreatedOnlyWhenMissing();
    void phrasesAreAppendedAndSavedByteForByte();
    void typingRewritesTheTranscript();
    void anUnwritableTranscriptIsRetriedAtTheNextChange();
    void closingWithTheLastChangeUnsavedKeepsTheText_data();
    void closingWithTheLastChangeUnsavedKeepsTheText();
    void filesThatAreNoFilesCountAsMissing();
    void aHugeWordListIsReadOnlyAsFarAsItIsUsed();
    void aSecondOpeningInTheSameSecondKeepsTheFirstTranscript();
    void triggerWordsStartTheChatProgram_data();
    void triggerWordsStartTheChatProgram();
    void launchComesAfterTheSaveAndBeforeThePaste();
    void aMissingChatProgramFailsSilently();
    void stopInsideThePhraseHandlerEndsTheDelivery();
    void toggleShowsItsCaptions();
    void messageBoxes();
    void aStandInForChineseIsToldOncePerRun_data();
    void aStandInForChineseIsToldOncePerRun();
    void settingsWindowOpensOnceAndBothStayUsable();
    void checkBoxWritesItsSettingOnEveryClick();
    void hotkeyFlipsVisibilityAndStartsWhenTicked();
    void hotkeyOnlyFlipsWhenUntickedOrListening();
    void destructionStopsOnlyARunningRecognizer();
    void aLoadingStartKeepsTheWindowUsable_data();
    void aLoadingStartKeepsTheWindowUsable();
    void withoutRecognizerTheWindowStillWorks();
    void mnemonicsClickTheButtons();
    void modalOpeningLocksTheOtherWindowsUntilDestroyed_data();
    void modalOpeningLocksTheOtherWindowsUntilDestroyed();

private:
    // Built anew at every opening, so a factory replaced during a test, as in
    // withoutRecognizerTheWindowStillWorks, takes effect at the next openWindow.
    voice::RecognitionServices services() const
    {
        return {.host = *m_host, .hotkeys = *m_hotkeys, .keys = *m_keys, .makeRecognizer = m_makeRecognizer};
    }
    RecognitionWindow* openWindow();
    void writeSettings(const QString& utf8Lines);
    QPushButton* button(const char* name) const;
    QCheckBox* autoStartBox() const;
    app::TextEditBox* transcriptBox() const;
    /** The transcript box's content as the transcript file holds it: GBK bytes. */
    std::string transcriptBytes() const;
    // Null once the window destroyed its recognizer or when none was made; the tests that call
    // hear() rely on the window having made one.
    voicetest::FakeRecognizer* recognizer() const { return m_journal.live; }

    std::unique_ptr<testsupport::TemporaryFolder> m_runFolder;
    // Kept for building file names; the folder it names is removed at cleanup.
    fs::path m_runDir;
    // Handed to both the host fake and the key fake, so runs, clipboard writes, key chords and
    // message boxes from both can be checked in one ordered list.
    voicetest::CallLog m_log;
    voicetest::RecognizerJournal m_journal;
    std::unique_ptr<voicetest::RecordingHost> m_host;
    std::unique_ptr<voicetest::RecordingKeys> m_keys;
    std::unique_ptr<voicetest::RecordingHotkeys> m_hotkeys;
    std::vector<std::string> m_callsBeforeHotkey; // what the recognizer had been asked at the registration
    voice::RecognizerFactory m_makeRecognizer;
    // The QPointer turns null however the window dies, so delete m_window.data() is a no-op on an
    // already deleted window.
    QPointer<voice::RecognitionWindow> m_window;
};

void RecognitionWindowTest::init()
{
    m_runFolder = std::make_unique<testsupport::TemporaryFolder>("marqeth-recowin");
    m_runDir = m_runFolder->path();
    // Set before any window opens, so that test.ini, db/db.txt and the transcripts are looked for
    // in the fresh folder, as creationReadsTheSettings checks through settingsPath.
    app::useRunDirectory(m_runDir);
    // rescued transcripts go here, never into the real user's folder
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((m_runDir / "data").string()));
    // The app state is shared by every window; without this reset, one test's codes, stamp or
    // recognitionActive would carry over into the next.
    app::resetAppStateForTesting();
    m_log.clear();
    // The journal is cleared in place, so the reference that a FakeRecognizer keeps to it stays
    // valid.
    m_journal = {};
    m_host = std::make_unique<voicetest::RecordingHost>(m_log);
    m_keys = std::make_unique<voicetest::RecordingKeys>(m_log);
    m_callsBeforeHotkey.clear();
    m_hotkeys = std::make_unique<voicetest::RecordingHotkeys>();
    // Copies the recognizer calls made before the hotkey registration, which lets a test show that
    // the start and the word list came first.
    m_hotkeys->onRegister = [this] { m_callsBeforeHotkey = m_journal.calls; };
    // Each window gets a new FakeRecognizer bound to the same journal, so made and calls add up
    // over all windows in a test.
    m_makeRecognizer = [this](QWidget*) { return std::make_unique<voicetest::FakeRecognizer>(m_journal); };
}

void RecognitionWindowTest::cleanup()
{
    // Cleared first: the onCall lambdas capture locals of the finished test, and deleting the
    // window below still records "stop" and "destroyed".
    m_journal.onCall = nullptr;
    delete m_window.data();
    // Guarded pointers, because deleting one top-level window can take another with it; the later
    // entry then reads null and delete does nothing.
    QList<QPointer<QWidget>> leftOver;
    for (QWidget* window : QApplication::topLevelWidgets())
        leftOver << window;
    for (const QPointer<QWidget>& window : leftOver)
        delete window.data();
    app::resetAppStateForTesting();
    // Removed last, once no window is left that could write a transcript or settings into it.
    m_runFolder.reset();
}

// Overwrites m_window; a window still alive from an earlier opening is then reached only by
// cleanup's sweep of top-level widgets.
RecognitionWindow* RecognitionWindowTest::openWindow()
{
    m_window = new RecognitionWindow(services());
    m_window->show();
    return m_window;
}

void RecognitionWindowTest::writeSettings(const QString& utf8Lines)
{
    // Writes the text in GBK bytes, exactly as given; the rows use both \r\n and bare \n line
    // ends.
    writeBytes(m_runDir / "test.ini", gbk(utf8Lines));
}

QPushButton* RecognitionWindowTest::button(const char* name) const
{
    // Finds a control by object name, the same names that layoutAndKeys checks.
    return m_window->findChild<QPushButton*>(QString::fromUtf8(name));
}

QCheckBox* RecognitionWindowTest::autoStartBox() const
{
    return m_window->findChild<QCheckBox*>(QStringLiteral("选择框1"));
}

std::string RecognitionWindowTest::transcriptBytes() const
{
    // Converts the box's text back to GBK, so it compares byte for byte with the transcript file.
    return app::gbkFromQString(transcriptBox()->content()).bytes();
}

app::TextEditBox* RecognitionWindowTest::transcriptBox() const
{
    return m_window->findChild<app::TextEditBox*>(QStringLiteral("编辑框1"));
}

void RecognitionWindowTest::layoutAndKeys()
{
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Marqeth语音识别"));
    // The size is fixed at 333 by 225, and the minimum equals the maximum, so the window cannot be
    // resized.
    QCOMPARE(m_window->size(), QSize(339 - 6, 254 - 29));
    QVERIFY(m_window->minimumSize() == m_window->maximumSize());
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));

    struct Place
    {
        const char* name;
        QRect rect;
        QString text;
    };
    // The text is compared only when the control is a button or a QLabel; for any other control,
    // such as the edit box, only the geometry is checked.
    const Place places[] = {
        {"标签2", {16, 16, 104, 16}, QStringLiteral("本次识别到：")},
        {"选择框1", {136, 8, 176, 24}, QStringLiteral("(&W)隐藏后自动开启语音设置")},
        {"编辑框1", {3, 35, 327, 153}, QString()},
        {"标签1", {32, 48, 80, 24}, QString()},
        {"按钮1", {16, 197, 66, 24}, QStringLiteral("开启(&A)")},
        {"按钮2", {93, 197, 66, 24}, QStringLiteral("设置(&S)")},
        {"按钮4", {168, 196, 56, 25}, QStringLiteral("训练(&X)")},
        {"按钮3", {232, 197, 80, 24}, QStringLiteral("使用说明(&F)")},
    };
    for (const Place& place : places) {
        auto* control = m_window->findChild<QWidget*>(QString::fromUtf8(place.name));
        QVERIFY2(control, place.name);
        QCOMPARE(control->geometry(), place.rect);
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(b->text(), place.text);
        else if (auto* l = qobject_cast<QLabel*>(control))
            QCOMPARE(l->text(), place.text);
    }
    // 标签1 exists but stays hidden; it only carries hotkey feedback, as the later tests show.
    auto* hotkeyLabel = m_window->findChild<voice::HotkeyFeedbackLabel*>(QStringLiteral("标签1"));
    QVERIFY(hotkeyLabel && !hotkeyLabel->isVisible());
    QVERIFY(transcriptBox()->isVisible() && !transcriptBox()->isReadOnly());
    QCOMPARE(transcriptBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(transcriptBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // No button is default or auto-default, so Enter anywhere in the window clicks nothing.
    for (QPushButton* b : m_window->findChildren<QPushButton*>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));

    // Enter on a button neither clicks it nor moves the focus; in the transcript it breaks the line.
    m_window->activateWindow();
    // Key clicks reach the focus widget only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    button("按钮3")->setFocus();
    QTest::keyClick(button("按钮3"), Qt::Key_Return);
    QTest::keyClick(button("按钮3"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), button("按钮3"));
    // An empty log shows that Enter did not click 按钮3, whose click would log a message box.
    QVERIFY(m_log.empty());
    autoStartBox()->setFocus();
    // Return on the check box neither ticks it nor moves the focus.
    QTest::keyClick(autoStartBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), autoStartBox());
    QVERIFY(!autoStartBox()->isChecked());
}

void RecognitionWindowTest::creationReadsTheSettings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QByteArray>("languageCode");
    QTest::addColumn<QByteArray>("scopeCode");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("calls");

    const QString stopped = QStringLiteral("开启(&A)");
    const QString listening = QStringLiteral("关闭(&Z)");
    QTest::newRow("no settings file")
        << QString() << QByteArray("0") << QByteArray("0") << false << stopped << QStringList();
    // 英文 with 程序本身 gives codes 1 and 1; sfzdyx=是的 then starts at once, and the word list is empty
    // because no db.txt exists.
    QTest::newRow("english, program, both switches on")
        << QStringLiteral("[sys]\r\nsbfs=英文\r\nsbqy=程序本身\r\nsfzdyx=是的\r\nzdzt=真\r\nsxhzdkq=真\r\n")
        << QByteArray("1") << QByteArray("1") << true << listening << QStringList{"start 1 1", "words 0"};
    QTest::newRow("chinese, system, switches off")
        << QStringLiteral("[sys]\r\nsbfs=中文\r\nsbqy=系统\r\nsfzdyx=不好\r\nzdzt=假\r\nsxhzdkq=假\r\n")
        << QByteArray("0") << QByteArray("0") << false << stopped << QStringList();
    // Only the exact words count: English, 程序, 是 and 1 all leave the defaults, so nothing starts
    // and the box stays unticked.
    QTest::newRow("other words count as the defaults")
        << QStringLiteral("[sys]\r\nsbfs=English\r\nsbqy=程序\r\nsfzdyx=是\r\nsxhzdkq=1\r\n")
        << QByteArray("0") << QByteArray("0") << false << stopped << QStringList();
    // Only the [sys] section is read; the same keys under another section change nothing.
    QTest::newRow("keys in another section")
        << QStringLiteral("[other]\r\nsbfs=英文\r\nsfzdyx=是的\r\nsxhzdkq=真\r\n") << QByteArray("0")
        << QByteArray("0") << false << stopped << QStringList();
    // Bare \n line ends work too; sfzdyx=是的 alone starts with both codes at 0.
    QTest::newRow("auto-start alone, chinese shared")
        << QStringLiteral("[sys]\nsfzdyx=是的\n") << QByteArray("0") << QByteArray("0") << false << listening
        << QStringList{"start 0 0", "words 0"};
}

void RecognitionWindowTest::creationReadsTheSettings()
{
    QFETCH(QString, ini);
    QFETCH(QByteArray, languageCode);
    QFETCH(QByteArray, scopeCode);
    QFETCH(bool, ticked);
    QFETCH(QString, caption);
    QFETCH(QStringList, calls);

    // An empty ini marks the row without a settings file, so none is written.
    if (!ini.isEmpty())
        writeSettings(ini);
    openWindow();

    const app::AppState& state = app::appState();
    QCOMPARE(QByteArray::fromStdString(state.languageCode.bytes()), languageCode);
    QCOMPARE(QByteArray::fromStdString(state.scopeCode.bytes()), scopeCode);
    QCOMPARE(autoStartBox()->isChecked(), ticked);
    QCOMPARE(button("按钮1")->text(), caption);
    // recognitionActive is 1 exactly in the rows where an automatic start is expected.
    QCOMPARE(state.recognitionActive, calls.isEmpty() ? 0 : 1);
    QStringList made;
    for (const std::string& call : m_journal.calls)
        made << QString::fromStdString(call);
    QCOMPARE(made, calls);
    QCOMPARE(state.settingsPath, m_runDir / "test.ini");
    // No db.txt was written, so every row ends with an empty command word list.
    QCOMPARE(bytesOf(state.commandWords), std::vector<std::string>());
    // Reading creates no settings file.
    QCOMPARE(fs::exists(m_runDir / "test.ini"), !ini.isEmpty());
}

void RecognitionWindowTest::creationRunsInOrderAndRegistersTheHotkeyLast()
{
    writeSettings(QStringLiteral("[sys]\r\nsbfs=英文\r\nsfzdyx=是的\r\nzdzt=真\r\nsxhzdkq=假\r\n"
                                 "ltcx=/usr/local/bin/chat --quiet\r\n"));
    fs::create_directory(m_runDir / "db");
    // Three lines, one of them empty; the expected list keeps the empty one as an empty phrase and
    // drops the \r\n ends.
    const std::string words = gbk(QStringLiteral("打开 记事本\r\n\r\ngo forward\r\n"));
    writeBytes(m_runDir / "db" / "db.txt", words);

    // The stamp is taken while the window opens, so it matches one of the two readings around
    // openWindow even when a second boundary falls between them.
    const app::GbkText before = app::currentDateTimeText();
    openWindow();
    const app::GbkText after = app::currentDateTimeText();

    const app::AppState& state = app::appState();
    QVERIFY(state.openingStamp == before || state.openingStamp == after);
    // The transcript file is named after the opening stamp plus .txt, passed through nativeName.
    QCOMPARE(m_window->transcriptPath(), m_runDir / app::nativeName(state.openingStamp + gbkBytes(".txt")));
    QCOMPARE(state.autoPaste.bytes(), gbk(QStringLiteral("真")));
    QCOMPARE(state.autoStartOnShow.bytes(), gbk(QStringLiteral("假")));
    QCOMPARE(state.autoStartOnOpen.bytes(), gbk(QStringLiteral("是的")));
    QCOMPARE(state.chatCommandLine.bytes(), std::string("/usr/local/bin/chat --quiet"));
    QCOMPARE(state.commandWordsFile, words);
    const std::vector<std::string> expected{gbk(QStringLiteral("打开 记事本")), "", "go forward"};
    QCOMPARE(bytesOf(state.commandWords), expected);

    // The recognizer started with the codes and got the list; only then the hotkey was registered.
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"start 1 0", "words 3"}));
    QCOMPARE(m_journal.wordLists.front(), expected);
    // Exactly one hotkey: F3 without modifiers, registered for the window itself.
    QCOMPARE(m_hotkeys->keys, std::vector<Qt::Key>{Qt::Key_F3});
    QCOMPARE(m_callsBeforeHotkey, m_journal.calls);
    QCOMPARE(m_hotkeys->window, static_cast<QWidget*>(m_window.data()));
    QCOMPARE(m_hotkeys->modifiers, Qt::KeyboardModifiers());
    // Nothing changed yet: no transcript file.
    QVERIFY(!fs::exists(m_window->transcriptPath()));

    // A press reaches the hidden label "标签1" as its feedback: the identifier and 0.
    QSignalSpy feedback(m_window->findChild<voice::HotkeyFeedbackLabel*>(QStringLiteral("标签1")),
                        &voice::HotkeyFeedbackLabel::feedback);
    // The identifier passes through unchanged: kFirstHotkeyId + 1 arrives as the first value, with
    // 0 as the second.
    m_hotkeys->pressed(voice::kFirstHotkeyId + 1);
    QCOMPARE(feedback.size(), 1);
    QCOMPARE(feedback.front(), (QVariantList{voice::kFirstHotkeyId + 1, 0}));
}

void RecognitionWindowTest::dbFolderIsCreatedOnlyWhenMissing()
{
    openWindow();
    // With no db in the run folder, opening creates it as a directory.
    QVERIFY(fs::is_directory(m_runDir / "db"));
    // Without an ltcx entry, the chat command line is the default one.
    QCOMPARE(app::appState().chatCommandLine, voice::defaultChatCommandLine());
    delete m_window.data();

    // A file called "db" stays as it is; the word list is then empty.
    fs::remove(m_runDir / "db");
    // A plain file named db is left untouched; db/db.txt cannot be read through it, and the empty
    // list still goes to the recognizer.
    writeBytes(m_runDir / "db", "not a folder");
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\nltcx=\r\n"));
    openWindow();
    QCOMPARE(readBytes(m_runDir / "db"), std::string("not a folder"));
    QCOMPARE(bytesOf(app::appState().commandWords), std::vector<std::string>());
    QCOMPARE(m_journal.wordLists.back(), std::vector<std::string>());
    // An empty ltcx= falls back to the default command line as well.
    QCOMPARE(app::appState().chatCommandLine, voice::defaultChatCommandLine());
}

void RecognitionWindowTest::phrasesAreAppendedAndSavedByteForByte()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    const fs::path file = m_window->transcriptPath();
    QCOMPARE(file.filename(), app::nativeName(app::appState().openingStamp + gbkBytes(".txt")));

    // Each phrase is appended after one space, and the file is rewritten at once: "first" and
    // "second" give " first second".
    recognizer()->hear({"first", "second"});
    QCOMPARE(transcriptBytes(), std::string(" first second"));
    QCOMPARE(readBytes(file), std::string(" first second"));

    // An empty phrase still adds its space, which gives a trailing blank and then a double space
    // before the next phrase.
    recognizer()->hear({""});
    QCOMPARE(readBytes(file), std::string(" first second "));

    const std::string chinese = gbk(QStringLiteral("打开记事本"));
    recognizer()->hear({chinese});
    // The file holds GBK bytes, while the box shows the decoded text.
    QCOMPARE(readBytes(file), " first second  " + chinese);
    QCOMPARE(transcriptBox()->toPlainText(), QStringLiteral(" first second  打开记事本"));
    QVERIFY(m_log.empty()); // no launch, no paste
}

void RecognitionWindowTest::typingRewritesTheTranscript()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    transcriptBox()->setFocus();
    // Each keystroke saves: after "ab" the file already holds ab.
    QTest::keyClicks(transcriptBox(), "ab");
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string("ab"));
    // Return inserts a line break that the file stores as \r\n, and the focus stays in the box.
    QTest::keyClick(transcriptBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), transcriptBox());
    QTest::keyClicks(transcriptBox(), "c");
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string("ab\r\nc"));

    recognizer()->hear({"go"});
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string("ab\r\nc go"));

    // Ctrl+Home and Delete remove the first character, so the whole text is rewritten at each
    // change, not only appended.
    QTest::keyClick(transcriptBox(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(transcriptBox(), Qt::Key_Delete);
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string("b\r\nc go"));
}

void RecognitionWindowTest::anUnwritableTranscriptIsRetriedAtTheNextChange()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    recognizer()->hear({"zero"});
    const fs::path file = m_window->transcriptPath();
    QCOMPARE(readBytes(file), std::string(" zero"));
    // The geometry of every child is recorded, to show that the unsaved notice changes only the
    // title and moves no control.
    QList<QRect> layout;
    for (const QWidget* control : m_window->findChildren<QWidget*>())
        layout << control->geometry();
    // something in the way of the name the opening has taken: no file can be written there
    fs::remove(file);
    // A directory under the transcript's name makes every write of it fail.
    fs::create_directory(file);
    recognizer()->hear({"one"});
    // The box keeps the phrase although the save failed; the title gains 记录未保存 and
    // lastChangeUnsaved reports it.
    QCOMPARE(transcriptBytes(), std::string(" zero one"));
    QVERIFY(fs::is_directory(file));
    QVERIFY2(m_window->windowTitle().contains(QStringLiteral("记录未保存")),
             qPrintable(m_window->windowTitle()));
    QVERIFY(m_window->lastChangeUnsaved());
    QList<QRect> layoutWhileUnsaved;
    for (const QWidget* control : m_window->findChildren<QWidget*>())
        layoutWhileUnsaved << control->geometry();
    QCOMPARE(layoutWhileUnsaved, layout);

    // Once the directory is gone, the next change writes the whole text, the unsaved "one"
    // included, and the title returns to the plain one.
    fs::remove(file);
    recognizer()->hear({"two"});
    QCOMPARE(readBytes(file), std::string(" zero one two"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Marqeth语音识别"));

    // While the file is read-only "three" is not written; once write permission is back, "four"
    // saves everything, "three" included.
    fs::permissions(file, fs::perms::owner_read);
    recognizer()->hear({"three"});
    QCOMPARE(readBytes(file), std::string(" zero one two"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    recognizer()->hear({"four"});
    QCOMPARE(readBytes(file), std::string(" zero one two three four"));
}

void RecognitionWindowTest::closingWithTheLastChangeUnsavedKeepsTheText_data()
{
    QTest::addColumn<bool>("dataFolderUsable");
    QTest::newRow("kept in the user's data folder") << true;
    QTest::newRow("even that fails: on the clipboard") << false;
}

void RecognitionWindowTest::closingWithTheLastChangeUnsavedKeepsTheText()
{
    QFETCH(bool, dataFolderUsable);
    const fs::path unsavedFolder = m_runDir / "data" / "marqeth" / "unsaved";
    // A plain file where the unsaved folder would go means the rescue folder cannot be made, so
    // the clipboard is used instead.
    if (!dataFolderUsable) {
        fs::create_directories(unsavedFolder.parent_path());
        writeBytes(unsavedFolder, "a file where the folder should be");
    }
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    const fs::path file = m_window->transcriptPath();
    const std::string chinese = gbk(QStringLiteral("一句话"));
    recognizer()->hear({"saved"});
    fs::permissions(file, fs::perms::owner_read); // refused from now on, also for root
    recognizer()->hear({chinese});
    QCOMPARE(readBytes(file), std::string(" saved"));
    m_log.clear();

    m_window->setAttribute(Qt::WA_DeleteOnClose); // as the window manager opens it
    m_window->close();
    // QTRY_VERIFY keeps the event loop running until the deferred delete that WA_DeleteOnClose
    // posts has happened.
    QTRY_VERIFY2(m_window.isNull(), "the window did not close");
    const std::string text = " saved " + chinese;
    const fs::path rescue = unsavedFolder / file.filename();
    QCOMPARE(m_log.empty(), false);
    // The last logged call is the message box that tells where the text went.
    const std::string message = m_log.back();
    QVERIFY2(message.rfind("message ", 0) == 0, message.c_str());
    // The rescue file keeps the transcript's file name under data/marqeth/unsaved, holds all of "
    // saved " plus the GBK phrase, and the message is the only logged call.
    if (dataFolderUsable) {
        QCOMPARE(readBytes(rescue), text);
        QVERIFY2(message.find(gbk(rescue.string())) != std::string::npos, message.c_str());
        QCOMPARE(m_log.size(), size_t(1));
        // what was typed or heard is the user's alone, whatever the umask
        QCOMPARE(fs::status(unsavedFolder).permissions(), fs::perms::owner_all);
        QCOMPARE(fs::status(rescue).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    } else {
        // Without a rescue folder, the whole text is put on the clipboard first, and the message
        // mentions 剪贴板.
        QVERIFY(!fs::exists(rescue));
        QCOMPARE(m_log.front(), "clipboard " + text);
        QVERIFY2(message.find(gbk(QStringLiteral("剪贴板"))) != std::string::npos, message.c_str());
    }

    // an opening whose last change was saved closes without a word
    m_log.clear();
    openWindow();
    recognizer()->hear({"fine"});
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->close();
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(m_log.empty());
}

void RecognitionWindowTest::filesThatAreNoFilesCountAsMissing()
{
    // a FIFO opened for reading waits for a writer: the window must not
    fs::create_directory(m_runDir / "db");
    // Both the word list and the settings file are FIFOs, readable and writable by the owner only.
    for (const fs::path& fifo : {m_runDir / "db" / "db.txt", m_runDir / "test.ini"})
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> opened = false;
    std::atomic<bool> blocked = false;
    // The watchdog runs on its own thread, because a constructor blocked on a FIFO would also
    // block this thread until a writer appears.
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!opened && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // release every blocked reader, so that the test fails instead of hanging
        while (!opened) {
            blocked = true;
            for (const char* name : {"db/db.txt", "test.ini"}) {
                // Opening a FIFO for writing with O_NONBLOCK succeeds only while a reader waits,
                // so each open and close lets one stuck read finish; blocked is already set once
                // 20 s passed without the constructor returning.
                const int writer = ::open((m_runDir / name).c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Constructed directly and never shown, so only the reading of the files is under test.
    m_window = new RecognitionWindow(services());
    opened = true;
    watchdog.join();
    QVERIFY2(!blocked, "opening the window waited for a writer of a FIFO");
    // FIFOs count as missing files: the word list is empty, and with the settings unread nothing
    // starts.
    QCOMPARE(bytesOf(app::appState().commandWords), std::vector<std::string>());
    QCOMPARE(button("按钮1")->text(), QStringLiteral("开启(&A)"));
}

void RecognitionWindowTest::aHugeWordListIsReadOnlyAsFarAsItIsUsed()
{
    // 100 MB of phrases: far more than a grammar can use, and more memory than the window may take
    fs::create_directory(m_runDir / "db");
    {
        std::string block;
        // Lines "open file 0", "open file 1" and so on until the block reaches 1 << 20 bytes; 100
        // copies make about 100 MB.
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += "open file " + std::to_string(i) + "\r\n";
        std::ofstream out(m_runDir / "db" / "db.txt", std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out << block;
    }
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    // VmHWM never falls, so the difference is the peak added by the opening; dividing kilobytes by
    // 1024 gives whole megabytes.
    const long peakBefore = peakResidentKilobytes();
    openWindow();
    const long grownMegabytes = (peakResidentKilobytes() - peakBefore) / 1024;

    QVERIFY2(grownMegabytes < 100,
             qPrintable(QStringLiteral("the window took %1 MB more").arg(grownMegabytes)));
    QCOMPARE(m_journal.wordLists.size(), size_t(1));
    const std::vector<std::string>& words = m_journal.wordLists.back();
    QVERIFY(!words.empty());
    // At most kMaxWordListPhrases phrases reach the recognizer, starting at the file's first line,
    // each without its \r.
    QVERIFY(words.size() <= voice::kMaxWordListPhrases);
    QCOMPARE(words.front(), std::string("open file 0"));
    for (const std::string& phrase : words)
        QVERIFY2(phrase.rfind("open file ", 0) == 0 && phrase.find('\r') == std::string::npos,
                 phrase.c_str());
    // At most kMaxWordListBytes of the file are kept in the state.
    QVERIFY(app::appState().commandWordsFile.size() <= voice::kMaxWordListBytes);
}

void RecognitionWindowTest::aSecondOpeningInTheSameSecondKeepsTheFirstTranscript()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    // Two openings fall into the same second nearly always; try again across a second boundary.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Up to five pairs of openings: when the second opening of a pair lands in a new second,
        // it is dropped and the pair is tried again.
        openWindow();
        const app::GbkText firstStamp = app::appState().openingStamp;
        const fs::path firstFile = m_window->transcriptPath();
        recognizer()->hear({"earlier"});
        delete m_window.data();

        openWindow();
        if (app::appState().openingStamp != firstStamp) {
            delete m_window.data();
            continue;
        }
        QCOMPARE(app::appState().openingStamp, firstStamp); // the stamp itself stays plain
        // A second opening within the same second gets "(2)" before .txt, and the first opening's
        // file keeps its own text.
        QCOMPARE(m_window->transcriptPath(), m_runDir / app::nativeName(firstStamp + gbkBytes("(2).txt")));
        recognizer()->hear({"later"});
        QCOMPARE(readBytes(firstFile), std::string(" earlier"));
        QCOMPARE(readBytes(m_window->transcriptPath()), std::string(" later"));
        delete m_window.data();

        // A third opening in the same second would get "(3)"; if the second has changed by then,
        // the name is not checked.
        openWindow();
        if (app::appState().openingStamp == firstStamp) {
            QCOMPARE(m_window->transcriptPath(),
                     m_runDir / app::nativeName(firstStamp + gbkBytes("(3).txt")));
        }
        return;
    }
    // Reached only when all five pairs straddled a second boundary.
    QFAIL("no two openings fell into the same second");
}

void RecognitionWindowTest::triggerWordsStartTheChatProgram_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("launches");
    // 说1, 所以, 说 and 书 launch the program; a phrase with extra spaces, another suffix or a
    // full-width digit does not, so only whole phrases match.
    for (const char* word : {"说1", "所以", "说", "书"})
        QTest::newRow(word) << QString::fromUtf8(word) << true;
    for (const char* nearMiss : {"说 ", " 说", "说话", "所以说", "书1", "说2", "说１"})
        QTest::newRow(nearMiss) << QString::fromUtf8(nearMiss) << false;
}

void RecognitionWindowTest::triggerWordsStartTheChatProgram()
{
    QFETCH(QString, phrase);
    QFETCH(bool, launches);

    const fs::path marker = m_runDir / "chat-started";
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\nltcx=/usr/bin/touch %1\r\n")
                      .arg(QString::fromStdString(marker.string())));
    // With reallyRun the host really starts the program, here touch on a marker file, so the
    // launch can be seen on disk.
    m_host->reallyRun = true;
    openWindow();
    recognizer()->hear({gbk(phrase)});

    // A trigger phrase is still appended to the transcript like any other phrase.
    QCOMPARE(transcriptBytes(), " " + gbk(phrase));
    if (launches) {
        QCOMPARE(m_log, (voicetest::CallLog{"run /usr/bin/touch " + marker.string()}));
        // Gives the started process up to ten seconds to create the marker.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker), 10000);
    } else {
        QCOMPARE(m_log, voicetest::CallLog());
    }
}

void RecognitionWindowTest::launchComesAfterTheSaveAndBeforeThePaste()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\nzdzt=真\r\n"));
    openWindow();
    std::string savedAtLaunch;
    // Reads the file at the moment of the launch, so the test can show it already held the trigger
    // word.
    m_host->onRunProgram = [&] { savedAtLaunch = readBytes(m_window->transcriptPath()); };
    m_host->clipboardWorks = false;
    const std::string word = gbk(QStringLiteral("书"));
    recognizer()->hear({word, "go"});

    QCOMPARE(savedAtLaunch, " " + word);
    // With zdzt=真, every phrase goes to the clipboard and is pasted with Control V; 书 is launched
    // first and then pasted, while "go" is only pasted.
    QCOMPARE(m_log, (voicetest::CallLog{"run " + voice::defaultChatCommandLine().bytes(), "clipboard " + word,
                                        "keys Control V", "clipboard go", "keys Control V"}));
    QCOMPARE(readBytes(m_window->transcriptPath()), " " + word + " go");
}

void RecognitionWindowTest::aMissingChatProgramFailsSilently()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\nltcx=/nonexistent/marqeth-chat\r\n"));
    m_host->reallyRun = true;
    openWindow();
    // A chat program that cannot start logs nothing visible here, the next phrase is still
    // delivered, and the window stays open.
    recognizer()->hear({gbk(QStringLiteral("说")), "after"});
    QCOMPARE(transcriptBytes(), " " + gbk(QStringLiteral("说")) + " after");
    QVERIFY(m_window->isVisible());
}

void RecognitionWindowTest::stopInsideThePhraseHandlerEndsTheDelivery()
{
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    // Clicking the toggle inside the run call stops the recognizer; hear() checks m_started
    // between phrases, so "lost" from the same delivery never arrives.
    m_host->onRunProgram = [this] { button("按钮1")->click(); };
    recognizer()->hear({gbk(QStringLiteral("说")), "lost"});

    QCOMPARE(transcriptBytes(), " " + gbk(QStringLiteral("说")));
    QCOMPARE(readBytes(m_window->transcriptPath()), " " + gbk(QStringLiteral("说")));
    QCOMPARE(m_journal.calls.back(), std::string("stop"));
    QCOMPARE(button("按钮1")->text(), QStringLiteral("开启(&A)"));
    QCOMPARE(app::appState().recognitionActive, 0);
}

void RecognitionWindowTest::toggleShowsItsCaptions()
{
    writeSettings(QStringLiteral("[sys]\r\nsbfs=英文\r\nsbqy=程序本身\r\n"));
    fs::create_directory(m_runDir / "db");
    // Two phrases without a final line break: "left" and "right".
    writeBytes(m_runDir / "db" / "db.txt", "left\r\nright");
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QPushButton* toggle = button("按钮1");
    PaintWatcher watcher;
    toggle->installEventFilter(&watcher);

    QStringList captionsSeen;
    QStringList paintedBeforeStart;
    // Records the toggle's caption at each recognizer call; the "destroyed" recorded during
    // cleanup is ignored.
    m_journal.onCall = [&](const std::string& call) {
        if (call == "destroyed")
            return;
        captionsSeen << QString::fromStdString(call) + " " + toggle->text();
        // At start time, the paints so far must include 正在开启..., which shows the caption was
        // painted before start ran, not only set.
        if (call.rfind("start", 0) == 0)
            paintedBeforeStart = watcher.painted;
    };

    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->text(), QStringLiteral("关闭(&Z)"));
    QCOMPARE(app::appState().recognitionActive, 1);
    QVERIFY2(paintedBeforeStart.contains(QStringLiteral("正在开启...")),
             qPrintable(paintedBeforeStart.join('|')));

    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->text(), QStringLiteral("开启(&A)"));
    QCOMPARE(app::appState().recognitionActive, 0);

    // The caption decides, not the state: a caption that is not "关闭(&Z)" starts.
    app::appState().recognitionActive = 1;
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->text(), QStringLiteral("关闭(&Z)"));

    // Starting shows 正在开启... during both start and the word list; stopping shows 正在关闭... during
    // stop.
    QCOMPARE(captionsSeen, (QStringList{"start 1 1 正在开启...", "words 2 正在开启...", "stop 正在关闭...",
                                        "start 1 1 正在开启...", "words 2 正在开启..."}));
    QCOMPARE(m_journal.wordLists.back(), (std::vector<std::string>{"left", "right"}));
}

void RecognitionWindowTest::messageBoxes()
{
    openWindow();
    // With nothing started, 按钮4 shows a message instead of training, and 按钮3 shows the usage
    // message; both titles are empty.
    button("按钮4")->click();
    button("按钮3")->click();
    QCOMPARE(m_log,
             (voicetest::CallLog{
                 "message " + gbk(QStringLiteral("训练前请先开启语音控制!!")) + " style 64 title ",
                 "message " + gbk(QStringLiteral("按下F3即可彻底显示/隐藏本程序")) + " style 0 title "}));
    QVERIFY(std::find(m_journal.calls.begin(), m_journal.calls.end(), "train") == m_journal.calls.end());

    m_log.clear();
    // Once started, 按钮4 trains without a message.
    button("按钮1")->click();
    button("按钮4")->click();
    QCOMPARE(m_journal.calls.back(), std::string("train"));
    QVERIFY(m_log.empty());

    // A phrase that arrives while a message box is open is appended and saved behind it.
    m_host->onMessageBox = [this] { recognizer()->hear({"behind"}); };
    button("按钮3")->click();
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string(" behind"));
}

void RecognitionWindowTest::aStandInForChineseIsToldOncePerRun_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<QString>("startedBy");
    QTest::addColumn<bool>("told");

    const QString automatic = QStringLiteral("[sys]\r\nsbfs=中文\r\nsfzdyx=是的\r\nsxhzdkq=真\r\n");
    QTest::newRow("chinese, stand-in, automatic start") << automatic << true << "opening" << true;
    QTest::newRow("chinese, stand-in, button")
        << QStringLiteral("[sys]\r\nsbfs=中文\r\n") << true << "button" << true;
    QTest::newRow("no settings, stand-in, hotkey")
        << QStringLiteral("[sys]\r\nsxhzdkq=真\r\n") << true << "hotkey" << true;
    QTest::newRow("chinese engine installed") << automatic << false << "opening" << false;
    QTest::newRow("english asked for")
        << QStringLiteral("[sys]\r\nsbfs=英文\r\nsfzdyx=是的\r\n") << true << "opening" << false;
}

void RecognitionWindowTest::aStandInForChineseIsToldOncePerRun()
{
    QFETCH(QString, ini);
    QFETCH(bool, standIn);
    QFETCH(QString, startedBy);
    QFETCH(bool, told);
    writeSettings(ini);
    m_journal.standIn = standIn;
    // The expected notice text, converted to GBK bytes as the log holds it.
    const std::string notice =
        gbk(QStringLiteral("没有安装中文语音识别引擎，现在由英文引擎识别。\n\n"
                           "添加中文引擎的方法见 README 的“Adding a Mandarin model”一节。"));
    QStringList captionsAtTheBox;
    // Records the toggle's caption as each box opens, to show the start had finished before the
    // notice appeared.
    m_host->onMessageBox = [&] { captionsAtTheBox << button("按钮1")->text(); };

    // Two openings in one run: only the first shows the notice.
    for (int opening = 0; opening < 2; ++opening) {
        m_log.clear();
        captionsAtTheBox.clear();
        openWindow();
        if (startedBy == "button")
            button("按钮1")->click();
        else if (startedBy == "hotkey")
            m_hotkeys->press();
        QVERIFY(recognizer()->isStarted());
        QVERIFY2(m_log.empty(), "the box never holds up a start or the window's opening");
        // the box waits in the event queue behind the start
        QCoreApplication::processEvents();
        const voicetest::CallLog expected = told && opening == 0
                                                ? voicetest::CallLog{"message " + notice + " style 64 title "}
                                                : voicetest::CallLog{};
        QCOMPARE(m_log, expected);
        if (!expected.empty())
            QCOMPARE(captionsAtTheBox, QStringList{QStringLiteral("关闭(&Z)")});
        delete m_window.data();
    }
}

void RecognitionWindowTest::settingsWindowOpensOnceAndBothStayUsable()
{
    openWindow();
    button("按钮2")->click();
    QWidget* settingsWindow = app::WindowManager::instance().window("SettingsWindow");
    QVERIFY(settingsWindow && settingsWindow->isVisible());
    // A second click brings back the same settings window instead of making another.
    button("按钮2")->click();
    QCOMPARE(app::WindowManager::instance().window("SettingsWindow"), settingsWindow);
    int settingsWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        settingsWindows += qobject_cast<settings::SettingsWindow*>(w) ? 1 : 0;
    QCOMPARE(settingsWindows, 1);
    // The settings window is modeless: neither window blocks the other.
    QVERIFY(!app::WindowManager::instance().isBlocked(m_window));
    QVERIFY(!app::WindowManager::instance().isBlocked(settingsWindow));
    QVERIFY(m_window->isVisible() && m_window->isEnabled());
}

void RecognitionWindowTest::checkBoxWritesItsSettingOnEveryClick()
{
    openWindow();
    const fs::path ini = m_runDir / "test.ini";
    // No settings file exists until the first click, which creates it with sxhzdkq under [sys].
    QVERIFY(!fs::exists(ini));
    QTest::mouseClick(autoStartBox(), Qt::LeftButton);
    QVERIFY(autoStartBox()->isChecked());
    QCOMPARE(testsupport::readProfileBytes(ini, "sys", "sxhzdkq"), gbk(QStringLiteral("真")));
    QTest::mouseClick(autoStartBox(), Qt::LeftButton);
    QCOMPARE(testsupport::readProfileBytes(ini, "sys", "sxhzdkq"), gbk(QStringLiteral("假")));
    QTest::mouseClick(autoStartBox(), Qt::LeftButton);
    QCOMPARE(testsupport::readProfileBytes(ini, "sys", "sxhzdkq"), gbk(QStringLiteral("真")));
    // The stored raw value is not refreshed; the hotkey reads the box.
    QCOMPARE(app::appState().autoStartOnShow.bytes(), std::string());
}

void RecognitionWindowTest::hotkeyFlipsVisibilityAndStartsWhenTicked()
{
    writeSettings(QStringLiteral("[sys]\r\nsbfs=英文\r\nsxhzdkq=真\r\n"));
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QStringList captions;
    m_journal.onCall = [&](const std::string&) { captions << button("按钮1")->text(); };

    // With sxhzdkq=真, a single press both hides the shown window and starts.
    m_hotkeys->press();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"start 1 0", "words 0"}));
    QCOMPARE(captions, (QStringList{"开启(&A)", "开启(&A)"})); // no intermediate caption
    QCOMPARE(button("按钮1")->text(), QStringLiteral("关闭(&Z)"));
    QCOMPARE(app::appState().recognitionActive, 1);

    // Hidden, it still listens and saves.
    recognizer()->hear({"hidden"});
    QCOMPARE(readBytes(m_window->transcriptPath()), std::string(" hidden"));

    // The second press shows and activates the window without another start, since recognition is
    // already running.
    m_hotkeys->press();
    QVERIFY(m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QCOMPARE(m_journal.calls.size(), 2u);
}

void RecognitionWindowTest::hotkeyOnlyFlipsWhenUntickedOrListening()
{
    openWindow();
    // With the box unticked, F3 only flips visibility and never calls the recognizer.
    m_hotkeys->press();
    QVERIFY(!m_window->isVisible());
    m_hotkeys->press();
    QVERIFY(m_window->isVisible());
    QVERIFY(m_journal.calls.empty());

    // Ticking takes effect at the next press; while listening, F3 never starts again.
    autoStartBox()->click();
    // Started by the button, so the press right after finds recognition running and adds no calls.
    button("按钮1")->click();
    m_hotkeys->press();
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"start 0 0", "words 0"}));
    // Stopped again, the next press starts again, whichever way it flips the window.
    button("按钮1")->click();
    m_hotkeys->press();
    QCOMPARE(m_journal.calls,
             (std::vector<std::string>{"start 0 0", "words 0", "stop", "start 0 0", "words 0"}));
}

void RecognitionWindowTest::destructionStopsOnlyARunningRecognizer()
{
    openWindow();
    // A window that never started records only the fake's destruction, with no stop.
    delete m_window.data();
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"destroyed"}));
    // A press that still finds the window's handler reaches nothing: the label went with the window.
    m_hotkeys->press();

    m_journal.calls.clear();
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\n"));
    openWindow();
    recognizer()->hear({"go"});
    delete m_window.data();
    // A running recognizer is stopped before it is destroyed.
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"start 0 0", "words 0", "stop", "destroyed"}));
    QCOMPARE(app::appState().recognitionActive, 1); // set again by the next opening
}

void RecognitionWindowTest::aLoadingStartKeepsTheWindowUsable_data()
{
    QTest::addColumn<QString>("howItEnds");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("active");
    QTest::addColumn<QStringList>("calls");
    const QStringList started{"start 1 0", "words 0"};
    QTest::newRow("model loaded") << "loaded"
                                  << "关闭(&Z)" << 1 << started;
    // a start that fails ends as described for any failure inside start
    QTest::newRow("model failed") << "failed"
                                  << "关闭(&Z)" << 1 << started;
    // A click during loading stops it, and the caption goes back to 开启(&A).
    QTest::newRow("click while loading") << "click"
                                         << "开启(&A)" << 0 << (started + QStringList{"stop"});
    // Deleting the window during loading stops and destroys the recognizer; the empty caption is
    // never compared, since the window is gone.
    QTest::newRow("closed while loading") << "close"
                                          << "" << 0 << (started + QStringList{"stop", "destroyed"});
}

void RecognitionWindowTest::aLoadingStartKeepsTheWindowUsable()
{
    QFETCH(QString, howItEnds);
    QFETCH(QString, caption);
    QFETCH(int, active);
    QFETCH(QStringList, calls);
    // start() now only begins loading; each row decides how the loading ends.
    m_journal.loadsInBackground = true;
    writeSettings(QStringLiteral("[sys]\r\nsbfs=英文\r\nsxhzdkq=真\r\n"));
    openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QPushButton* toggle = button("按钮1");
    QTest::mouseClick(toggle, Qt::LeftButton);
    // While loading, the caption stays 正在开启... and recognitionActive stays 0.
    QCOMPARE(toggle->text(), QStringLiteral("正在开启..."));
    QCOMPARE(app::appState().recognitionActive, 0);

    // meanwhile everything works: training asks to start first, F3 hides and shows without a second start
    button("按钮4")->click();
    // One message box: training asks for a start first, because the loading has not finished.
    QCOMPARE(m_log.size(), std::size_t(1));
    m_hotkeys->press();
    QVERIFY(!m_window->isVisible());
    m_hotkeys->press();
    QVERIFY(m_window->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("正在开启..."));

    // finishLoading(true) ends listening and false ends idle; both announce the outcome through
    // raiseStartFinished.
    if (howItEnds == "loaded" || howItEnds == "failed")
        recognizer()->finishLoading(howItEnds == "loaded");
    else if (howItEnds == "click")
        QTest::mouseClick(toggle, Qt::LeftButton);
    else
        delete m_window.data();
    // After "close", m_window is null and toggle points at a deleted button, so the caption is
    // checked only while the window lives.
    if (m_window)
        QCOMPARE(toggle->text(), caption);
    QCOMPARE(app::appState().recognitionActive, active);
    QStringList made;
    for (const auto& call : m_journal.calls)
        made << QString::fromStdString(call);
    QCOMPARE(made, calls);
}

void RecognitionWindowTest::withoutRecognizerTheWindowStillWorks()
{
    // A factory that returns null, so the window must work without any recognizer.
    m_makeRecognizer = [](QWidget*) { return std::unique_ptr<voice::SpeechRecognizer>(); };
    writeSettings(QStringLiteral("[sys]\r\nsfzdyx=是的\r\nsxhzdkq=真\r\n"));
    openWindow();
    // The caption and recognitionActive still follow the settings and the clicks, as if a
    // recognizer were running.
    QCOMPARE(button("按钮1")->text(), QStringLiteral("关闭(&Z)"));
    QCOMPARE(app::appState().recognitionActive, 1);
    button("按钮4")->click(); // training while "started": nothing at all
    QVERIFY(m_log.empty());
    button("按钮1")->click();
    QCOMPARE(button("按钮1")->text(), QStringLiteral("开启(&A)"));
    // F3 with the box ticked "starts" again.
    m_hotkeys->press();
    QCOMPARE(button("按钮1")->text(), QStringLiteral("关闭(&Z)"));
    button("按钮1")->click();
    // Two clicks: a stop and then a start.
    button("按钮1")->click();
    QCOMPARE(button("按钮1")->text(), QStringLiteral("关闭(&Z)"));
    delete m_window.data();
    // made stays 0, because the null factory never built a FakeRecognizer.
    QCOMPARE(m_journal.made, 0);
}

void RecognitionWindowTest::mnemonicsClickTheButtons()
{
    openWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QPushButton* toggle = button("按钮1");

    // Alt plus the letter after & in each caption clicks the control; QTRY keeps the event loop
    // running until the shortcut has taken effect.
    QTest::keyClick(m_window, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(toggle->text(), QStringLiteral("关闭(&Z)"));
    QTest::keyClick(m_window, Qt::Key_Z, Qt::AltModifier);
    QTRY_COMPARE(toggle->text(), QStringLiteral("开启(&A)"));
    QCOMPARE(m_journal.calls, (std::vector<std::string>{"start 0 0", "words 0", "stop"}));

    // Alt+W ticks the check box and writes sxhzdkq=真, just as a mouse click does.
    QTest::keyClick(m_window, Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(autoStartBox()->isChecked());
    QTRY_COMPARE(testsupport::readProfileBytes(m_runDir / "test.ini", "sys", "sxhzdkq"),
                 gbk(QStringLiteral("真")));

    QTest::keyClick(m_window, Qt::Key_X, Qt::AltModifier);
    // Alt+X (training without a start) and Alt+F (usage) each add one message box.
    QTRY_COMPARE(m_log.size(), 1u);
    QTest::keyClick(m_window, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(m_log.size(), 2u);
    QVERIFY(m_log[0].find(gbk(QStringLiteral("训练前"))) != std::string::npos);
    QVERIFY(m_log[1].find(gbk(QStringLiteral("按下F3"))) != std::string::npos);

    QTest::keyClick(m_window, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(app::WindowManager::instance().window("SettingsWindow"));
}

void RecognitionWindowTest::modalOpeningLocksTheOtherWindowsUntilDestroyed_data()
{
    QTest::addColumn<bool>("focusInTranscript");
    QTest::newRow("focus on a button") << false;
    QTest::newRow("focus in the transcript") << true;
}

void RecognitionWindowTest::modalOpeningLocksTheOtherWindowsUntilDestroyed()
{
    QFETCH(bool, focusInTranscript);
    app::WindowManager& manager = app::WindowManager::instance();
    QWidget* mainStandIn = manager.openModeless("MainStandIn", [] { return new QWidget; });
    QVERIFY(mainStandIn);

    // The main window's clock goes on while the recognition window is open.
    int clockTicks = 0;
    // A 20 ms timer counts ticks, to show the event loop keeps running while the modal window is
    // open.
    QTimer clock;
    connect(&clock, &QTimer::timeout, this, [&] { ++clockTicks; });
    clock.start(20);

    bool checkedInside = false;
    QPointer<QWidget> opened;
    // A zero-delay single shot fires only once events are processed, which here means inside the
    // loop that openRecognitionWindow runs.
    QTimer::singleShot(0, this, [&] {
        opened = manager.window("RecognitionWindow");
        QVERIFY(opened);
        QVERIFY(manager.isBlocked(mainStandIn));
        const int ticksAtOpening = clockTicks;
        // More than two ticks since the opening: the other windows' timers go on.
        QTRY_VERIFY(clockTicks > ticksAtOpening + 2);
        auto* label = opened->findChild<voice::HotkeyFeedbackLabel*>(QStringLiteral("标签1"));
        // Emitting the label's feedback signal acts like a hotkey press: the first hides the
        // window, the second shows it again.
        emit label->feedback(33001, 0);
        QVERIFY(!opened->isVisible());
        QVERIFY(manager.isBlocked(mainStandIn)); // hidden, still modal
        emit label->feedback(33001, 0);
        QVERIFY(opened->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(opened));
        QWidget* focus = focusInTranscript ? static_cast<QWidget*>(opened->findChild<app::TextEditBox*>())
                                           : static_cast<QWidget*>(opened->findChild<QPushButton*>());
        focus->setFocus();
        checkedInside = true;
        // Esc must destroy the window whether the focus is on a button or in the transcript box.
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    // If Esc does not destroy the window, the watchdog deletes it after 10 s, so
    // openRecognitionWindow returns and the test fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] { delete opened.data(); });
    watchdog.start(10000);
    // Returns only once the recognition window has been destroyed.
    voice::openRecognitionWindow(services());
    // An inactive single-shot watchdog means it has already fired.
    const bool timedOut = !watchdog.isActive();
    watchdog.stop();

    QVERIFY(checkedInside);
    QVERIFY2(!timedOut, "Esc did not destroy the recognition window");
    QVERIFY(!opened);
    QVERIFY(!manager.isBlocked(mainStandIn));
    QVERIFY(!manager.window("RecognitionWindow"));
    delete mainStandIn;
}

// Generates main, which creates the application object and runs the slots above.
QTEST_MAIN(RecognitionWindowTest)
#include "RecognitionWindowTest.moc"
