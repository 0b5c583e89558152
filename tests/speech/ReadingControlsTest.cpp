/*
 * Drives speech::ReadingControls through real Qt widgets and checks the order of engine and
 * clipboard calls that each user action leaves in one shared CallLog. Each test builds a Window,
 * which wires a combo box, three buttons, a slider and a LineEditBox to a SpeechVoice. That voice
 * either gets a FakeSpeechEngine at once or makes one later through a counting factory. Window
 * clears the log after the first fillVoiceList, so a test's log holds only what its own actions
 * caused. Tests that preload text block the output box's signals so that setContent does not
 * itself start a read.
 */
#include "speech/ReadingControls.h"

#include <atomic>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "FakeSpeechEngine.h"
#include "app/EditBoxes.h"
#include "app/HostServices.h"
#include "speech/SpeechVoice.h"

using speech::VoiceToken;
using speech::testing::CallLog;
using speech::testing::FakeSpeechEngine;
using speech::testing::unreadableVoice;
using speech::testing::voice;

// Lets CallLog travel inside a QVariant, the form Qt's metatype system needs for test data and
// signal arguments.
Q_DECLARE_METATYPE(CallLog)

namespace {

/** Records clipboard emptying into the same log as the engine, so their order shows. */
class RecordingHost : public app::HostServices
{
public:
    // Shares the log with the engine, so one sequence shows whether emptying the clipboard came
    // before or after the purge, rate and speak calls.
    explicit RecordingHost(std::shared_ptr<CallLog> log)
        : m_log(std::move(log))
    {
    }
    // Records the request instead of touching the system clipboard, so tests never alter the
    // desktop's clipboard.
    void clearClipboard() override { m_log->push_back("clipboard"); }

private:
    std::shared_ptr<CallLog> m_log;
};

/** The reading controls as the main window holds them, over a recording engine. */
struct Window
{
    // With available false no SpeechVoice is made at all. ReadingControls then gets a null voice
    // pointer, and the host's clipboard call is the only thing any action can still do.
    explicit Window(std::vector<VoiceToken> voices, bool available = true)
    {
        if (available) {
            // The raw pointer is taken before ownership moves into SpeechVoice; it stays valid
            // because SpeechVoice keeps the engine for the Window's lifetime.
            auto owned = std::make_unique<FakeSpeechEngine>(log, std::move(voices));
            engine = owned.get();
            speechVoice = std::make_unique<speech::SpeechVoice>(std::move(owned));
        }
        buildControls();
    }

    /** Over a voice that remembers `remembered` and makes an engine listing `installed` (none: no engine). */
    Window(std::vector<VoiceToken> remembered, std::optional<std::vector<VoiceToken>> installed)
    {
        // The factory runs only when SpeechVoice decides to make the engine. When installed has no
        // value it returns null, an engine that could not be made; otherwise it returns an engine
        // listing those voices.
        speechVoice = std::make_unique<speech::SpeechVoice>(
            [this, installed]() -> std::unique_ptr<speech::SpeechEngine> {
                // Counted atomically because the factory may run on the engine's thread while the
                // test reads made on the GUI thread.
                ++made;
                if (!installed)
                    return nullptr;
                auto owned = std::make_unique<FakeSpeechEngine>(log, *installed);
                engine = owned.get();
                return owned;
            },
            std::move(remembered));
        buildControls();
    }

    // Every widget is a child of root, so root's destruction frees them. The slider starts at
    // position 2, which the tests expect to arrive at the engine as rate 230.
    void buildControls()
    {
        voiceList = new QComboBox(&root);
        voiceList->setEditable(true);
        applyVoice = new QPushButton(&root);
        readText = new QPushButton(&root);
        stopReading = new QPushButton(&root);
        rate = new QSlider(Qt::Horizontal, &root);
        rate->setRange(0, 10);
        rate->setValue(2);
        output = new app::LineEditBox(&root);
        // ReadingControls gets plain pointers to the widgets, the voice and the host, so all three
        // must outlive it; the member order below ensures this.
        controls = new speech::ReadingControls({voiceList, applyVoice, readText, stopReading, rate, output},
                                               speechVoice.get(), host, &root);
        // Filling selects and applies the first voice, which logs voice calls. The clear that
        // follows leaves each test's log holding only its own actions.
        controls->fillVoiceList();
        log->clear();
    }

    // Returns the item texts in list order, so whole lists can be compared in one QCOMPARE.
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < voiceList->count(); ++i)
            texts.append(voiceList->itemText(i));
        return texts;
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // Declared after log because members start in declaration order and the host copies log while
    // being built.
    RecordingHost host{log};
    FakeSpeechEngine* engine = nullptr; ///< set on the engine's thread: read once the voice has it
    std::atomic<int> made{0};
    std::unique_ptr<speech::SpeechVoice> speechVoice;
    // Declared after speechVoice, so it is destroyed first: the widgets and controls go before the
    // voice they point at.
    QWidget root;
    QComboBox* voiceList;
    QPushButton* applyVoice;
    QPushButton* readText;
    QPushButton* stopReading;
    QSlider* rate;
    app::LineEditBox* output;
    speech::ReadingControls* controls;
};

const std::vector<VoiceToken> kVoices = {voice("sit/cmn-Latn-pinyin", "Chinese (Mandarin, latin as Pinyin)"),
                                         voice("gmw/en", "English (Great Britain)"),
                                         voice("roa/fr", "French")};

} // namespace

class ReadingControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void fillingSelectsAndAppliesTheFirstVoice()
    {
        // The engine's Chinese preference picks French here; the list's first item replaces it.
        Window w({voice("gmw/en", "English"), voice("roa/fr", "French chinese")});
        QCOMPARE(w.voiceList->count(), 2);
        QCOMPARE(w.voiceList->itemText(0), QStringLiteral("English"));
        QCOMPARE(w.voiceList->currentIndex(), 0);
        QCOMPARE(w.voiceList->currentText(), QStringLiteral("English"));
        // The engine's last voice is gmw/en. So applying the list's first item came after the
        // creation-time pick of roa/fr.
        QCOMPARE(w.engine->current, std::string("gmw/en"));
    }

    void unreadableFirstVoiceLeavesTheCreationChoice()
    {
        // The first voice's description cannot be read, so it is listed as empty text. Applying
        // that item matches no voice, so sit/yue, picked at creation for its Chinese description,
        // stays current.
        Window w({unreadableVoice("x"), voice("sit/yue", "Chinese (Cantonese)")});
        QCOMPARE(w.voiceList->count(), 2);
        QCOMPARE(w.voiceList->itemText(0), QString());
        QCOMPARE(w.voiceList->currentIndex(), 0);
        QCOMPARE(w.engine->current, std::string("sit/yue"));
    }

    void noVoicesOrNoEngineLeaveTheListEmpty()
    {
        Window none({});
        QCOMPARE(none.voiceList->count(), 0);
        QCOMPARE(none.voiceList->currentIndex(), -1);
        // An engine with no voices gets no setVoice call, so current stays empty.
        QCOMPARE(none.engine->current, std::string());

        Window unavailable({}, false);
        QCOMPARE(unavailable.voiceList->count(), 0);
        QCOMPARE(unavailable.voiceList->currentIndex(), -1);
        // Without a voice the clipboard is still emptied on every change, and nothing else happens.
        QTest::mouseClick(unavailable.readText, Qt::LeftButton);
        QTest::mouseClick(unavailable.applyVoice, Qt::LeftButton);
        unavailable.output->setContent("xing  ");
        QCOMPARE(*unavailable.log, (CallLog{"clipboard"}));
    }

    // The voices the engine listed last time are shown at once; the engine is made at the user's first act.
    void rememberedVoicesAreShownAndTheEngineIsMadeAtTheFirstAct_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("a key") << "key";
        QTest::newRow("a click") << "click";
    }
    void rememberedVoicesAreShownAndTheEngineIsMadeAtTheFirstAct()
    {
        QFETCH(QString, act);
        Window w(kVoices, kVoices);
        QCOMPARE(w.items(),
                 (QStringList{"Chinese (Mandarin, latin as Pinyin)", "English (Great Britain)", "French"}));
        QCOMPARE(w.voiceList->currentIndex(), 0);

        w.root.show();
        // Showing and painting the window must not call the factory; made would reveal any early
        // creation.
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        QCoreApplication::processEvents();
        QCOMPARE(w.made.load(), 0); // shown and drawn, nothing done yet

        if (act == "key")
            QTest::keyClick(w.rate, Qt::Key_Right);
        else
            QTest::mouseClick(w.applyVoice, Qt::LeftButton);
        // rememberedVoices goes empty once the engine exists. QTRY polls because the engine
        // arrives asynchronously.
        QTRY_VERIFY(!w.speechVoice->rememberedVoices()); // the engine is made
        QCOMPARE(w.made.load(), 1);
        // The Chinese preference and the list's first item both name sit/cmn-Latn-pinyin, so
        // either call leaves it current.
        QTRY_COMPARE(w.engine->current, std::string("sit/cmn-Latn-pinyin"));
        QCOMPARE(w.items().size(), 3);
        QCOMPARE(w.voiceList->currentIndex(), 0);
    }

    // The voices changed since they were remembered: the engine's own list replaces them.
    void anEngineListingOtherVoicesFillsTheListAgain_data()
    {
        QTest::addColumn<int>("chosenEarly");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("voice");
        QTest::newRow("the chosen voice kept")
            << 1 << true << QStringList{"French", "English (Great Britain)"} << 1 << "gmw/en";
        QTest::newRow("the chosen voice gone")
            << 0 << true << QStringList{"French", "English (Great Britain)"} << 0 << "roa/fr";
        QTest::newRow("no engine after all") << 0 << false << QStringList{} << -1 << "";
    }
    void anEngineListingOtherVoicesFillsTheListAgain()
    {
        QFETCH(int, chosenEarly);
        QFETCH(bool, available);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        QFETCH(QString, voice);
        // The engine lists French then English, unlike the three remembered voices, so its arrival
        // must rebuild the list.
        Window w(kVoices, available ? std::optional(std::vector{kVoices[2], kVoices[1]}) : std::nullopt);
        w.voiceList->setCurrentIndex(chosenEarly);
        // The apply click records the early choice against the remembered list. The engine's list
        // then decides the outcome: English kept stays at index 1 and is applied; Chinese gone
        // falls back to index 0, French; no engine empties the list to index -1.
        QTest::mouseClick(w.applyVoice, Qt::LeftButton);
        w.speechVoice->startEngine();
        QTRY_COMPARE(w.items(), items);
        QCOMPARE(w.voiceList->currentIndex(), current);
        if (available)
            QCOMPARE(QString::fromStdString(w.engine->current), voice);
    }

    // A click on 读文本 as the first act: the engine, made then, reads the text.
    void readingBeforeTheEngineIsMadeIsHeard()
    {
        Window w(kVoices, kVoices);
        w.output->blockSignals(true);
        w.output->setContent("ni  hao  ");
        w.output->blockSignals(false);
        QTest::mouseClick(w.readText, Qt::LeftButton);
        // The click itself waits for the engine to be made, so made is already 1 without any
        // polling.
        QCOMPARE(w.made.load(), 1);
        // The voice appears twice: once for the creation-time Chinese preference and once for the
        // item chosen in the list, before the slider's rate and the text.
        QCOMPARE(*w.log, (CallLog{"voice sit/cmn-Latn-pinyin", "voice sit/cmn-Latn-pinyin", "rate 230",
                                  "speak ni  hao  "}));
    }

    void aPickedVoiceAppliesOnlyOnClick()
    {
        Window w(kVoices);
        w.voiceList->setCurrentIndex(2);
        // Changing the selection alone reaches no engine.
        QVERIFY(w.log->empty());
        QTest::mouseClick(w.applyVoice, Qt::LeftButton);
        QCOMPARE(*w.log, (CallLog{"voice roa/fr"}));
    }

    void typedTextIsNeverUsed()
    {
        Window w(kVoices);
        w.voiceList->setCurrentIndex(1);
        w.voiceList->lineEdit()->setText(QStringLiteral("Klingon"));
        // Return in the editable combo must not insert Klingon as a fourth item, and applying
        // still uses index 1's voice.
        QTest::keyClick(w.voiceList->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.voiceList->count(), 3);
        QTest::mouseClick(w.applyVoice, Qt::LeftButton);
        QCOMPARE(*w.log, (CallLog{"voice gmw/en"}));
    }

    void emptyListAppliesNothing()
    {
        Window w({});
        // With nothing listed, typed text that matches a voice description still selects nothing.
        w.voiceList->lineEdit()->setText(QStringLiteral("English"));
        QTest::mouseClick(w.applyVoice, Qt::LeftButton);
        QVERIFY(w.log->empty());
    }

    void readingUsesTheSliderAndQueuesWithoutStopping_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("rate");
        QTest::newRow("normal speed at 0") << 0 << "rate 175";
        QTest::newRow("start position") << 2 << "rate 230";
        QTest::newRow("fastest at 10") << 10 << "rate 449";
    }
    void readingUsesTheSliderAndQueuesWithoutStopping()
    {
        QFETCH(int, position);
        QFETCH(QString, rate);
        Window w(kVoices);
        w.output->blockSignals(true);
        w.output->setContent("xing  hang  ");
        w.output->blockSignals(false);
        w.rate->setValue(position);
        // Two clicks give two rate-and-speak pairs with no purge between them, so the second
        // reading queues behind the first rather than cutting it off.
        QTest::mouseClick(w.readText, Qt::LeftButton);
        QTest::mouseClick(w.readText, Qt::LeftButton);
        const std::string r = rate.toStdString();
        QCOMPARE(*w.log, (CallLog{r, "speak xing  hang  ", r, "speak xing  hang  "}));
    }

    void stopPurges()
    {
        Window w(kVoices);
        // Stop purges even when nothing is being read.
        QTest::mouseClick(w.stopReading, Qt::LeftButton);
        QCOMPARE(*w.log, (CallLog{"purge"}));
    }

    void everyChangeReadsTheWholeBoxAfresh_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("after");
        QTest::newRow("write") << ""
                               << "set"
                               << "xing  ";
        QTest::newRow("same text again") << "xing  "
                                         << "set"
                                         << "xing  ";
        QTest::newRow("append") << "xing  "
                                << "append"
                                << "xing  hang  ";
        QTest::newRow("emptied") << "xing  "
                                 << "set"
                                 << "";
        QTest::newRow("typed") << "xing"
                               << "type"
                               << "xinga";
        QTest::newRow("chinese") << ""
                                 << "set"
                                 << "行";
    }
    void everyChangeReadsTheWholeBoxAfresh()
    {
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(QString, after);
        Window w(kVoices);
        w.output->blockSignals(true);
        w.output->setContent(before);
        w.output->blockSignals(false);
        w.rate->setValue(5);
        if (how == "set")
            w.output->setContent(after);
        else if (how == "append")
            w.output->append(after.mid(before.size()));
        else
            QTest::keyClicks(w.output, after.mid(before.size()));
        // Every kind of change, even identical text or an emptied box, empties the clipboard,
        // purges, sets the rate and speaks the whole content. At slider 5 the rate is 312; emptied
        // gives speak followed by nothing.
        QCOMPARE(*w.log, (CallLog{"clipboard", "purge", "rate 312", "speak " + after.toStdString()}));
    }

    void aLookUpEndsWithTheWholeTextQueuedOnce()
    {
        Window w(kVoices);
        for (const char* reading : {"xing  ", "hang  ", "heng  "})
            w.output->append(reading);
        // Each append restarts the reading with all text so far, so the only speech left queued is
        // the full text, once.
        QCOMPARE(*w.log, (CallLog{"clipboard", "purge", "rate 230", "speak xing  ",       //
                                  "clipboard", "purge", "rate 230", "speak xing  hang  ", //
                                  "clipboard", "purge", "rate 230", "speak xing  hang  heng  "}));
    }
};

// Creates the application object and runs each private slot as a test; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(ReadingControlsTest)
#include "ReadingControlsTest.moc"
