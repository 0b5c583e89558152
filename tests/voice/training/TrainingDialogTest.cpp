// The training dialog offscreen with a fake recorder, and the recognizer's train().
#include "voice/training/TrainingDialog.h"

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "TestAudio.h"
#include "WaitFor.h"
#include "app/Files.h"
#include "platform/sphinx/SphinxSpeechRecognizer.h"

using namespace platform::sphinx;
using namespace platform::sphinx::training;
using namespace voice::training;
using testsupport::waitFor;

namespace {

namespace fs = std::filesystem;

/** Hands out recordings from a script: each start() takes the next one; an empty script means no microphone.
 */
struct ScriptedMicrophone
{
    std::vector<std::vector<std::int16_t>> takes;
    std::size_t next = 0;
    int starts = 0;
    int stops = 0;
};

class FakeRecorder : public Recorder
{
public:
    explicit FakeRecorder(ScriptedMicrophone& mic)
        : m_mic(mic)
    {
    }
    // Refuses when the script has no take left at index next, which the test reads as a missing
    // microphone; the requested rate is ignored, and the take is only consumed later by stop().
    bool start(std::int32_t) override
    {
        if (m_mic.next >= m_mic.takes.size())
            return false;
        ++m_mic.starts;
        return true;
    }
    std::vector<std::int16_t> stop() override
    {
        ++m_mic.stops;
        // Assumes a successful start() came first: stop() hands out the current take and moves the
        // script on, so a redo that records again uses up the following take.
        return m_mic.takes[m_mic.next++];
    }
    // A constant nonzero level, so any level display has something to show without real audio.
    double level() const override { return 0.2; }

private:
    ScriptedMicrophone& m_mic;
};

// A square wave with a period of 40 samples: samples 0 to 19 are +amplitude, 20 to 39 are
// -amplitude, and so on, 16000 samples by default. Giving each take a different amplitude lets the
// test tell with QCOMPARE which take reached the adapter.
std::vector<std::int16_t> tone(std::int16_t amplitude, std::size_t length = 16000)
{
    std::vector<std::int16_t> samples(length);
    for (std::size_t t = 0; t < length; ++t)
        samples[t] = static_cast<std::int16_t>(t % 40 < 20 ? amplitude : -amplitude);
    return samples;
}

Engine englishEngine()
{
    // Dereferences the optional without a check; initTestCase verifies the model is present before
    // calling this.
    return *debianEnglishEngine("/usr/share/pocketsphinx/model/en-us");
}

// Plain ASCII, so each prompt's bytes stay the same as GBK text and compare directly with the
// recordings' prompt bytes.
const std::vector<std::string> kPrompts = {"the birch canoe", "glue the sheet", "rice is often served"};

/** Forwards to a microphone the test keeps, so the recognizer's sources all hear the same one. */
class SharedMicrophone : public AudioSource
{
public:
    explicit SharedMicrophone(std::shared_ptr<SampleAudioSource> mic)
        : m_mic(std::move(mic))
    {
    }
    bool open(std::int32_t rate) override { return m_mic->open(rate); }
    bool read(std::span<std::int16_t> samples) override { return m_mic->read(samples); }

private:
    std::shared_ptr<SampleAudioSource> m_mic;
};

} // namespace

class TrainingDialogTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_run;
    Engine m_engine;
    ScriptedMicrophone m_mic;
    std::vector<Recording> m_adapted;
    int m_adaptCalls = 0;

    // Builds and shows a dialog whose recorders read m_mic. Unless a test supplies its own adapt,
    // the adaptation counts calls, keeps a copy of the recordings it was given, reports every step
    // and reports success with the status "done". The dialog is shown so that isVisible checks and
    // key clicks act on a live window.
    std::unique_ptr<TrainingDialog> makeDialog(TrainingDialog::AdaptFunction adapt = {})
    {
        TrainingDialog::Options options;
        options.recorder = [this] { return std::make_unique<FakeRecorder>(m_mic); };
        for (const std::string& prompt : kPrompts)
            options.prompts.push_back(app::GbkText::fromBytes(prompt)); // ASCII: the same bytes in GBK
        options.adapt = adapt ? adapt
                              : [this](const Engine&, const std::vector<Recording>& recordings,
                                       const ProgressHandler& progress, const std::atomic<bool>&) {
                                    ++m_adaptCalls;
                                    m_adapted = recordings;
                                    // Runs from 0 through kSteps inclusive, so the last report
                                    // leaves the progress bar at its maximum, which the first test
                                    // checks.
                                    for (int step = 0; step <= Adapter::kSteps; ++step)
                                        progress(step, Adapter::kSteps, QStringLiteral("step"));
                                    return AdaptationResult{true, false, QStringLiteral("done")};
                                };
        auto dialog = std::make_unique<TrainingDialog>(m_engine, options);
        dialog->show();
        return dialog;
    }

    static QPushButton* button(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString status(QWidget* dialog)
    {
        // Assumes the dialog has a QLabel named statusLabel; findChild returns null otherwise.
        return dialog->findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
    }
    static QProgressBar* progress(QWidget* dialog)
    {
        return dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    }

    // Puts a stored transform with the content "earlier" in the engine's adaptation folder, so
    // reset has something to remove and the cancel test can check the file is untouched.
    void writeOldTransform()
    {
        fs::create_directories(adaptationFolder(m_engine));
        QVERIFY(app::writeFile(adaptationFolder(m_engine) / "mllr_matrix", "earlier"));
    }

private slots:
    void initTestCase()
    {
        // The run directory lives in the temporary folder, so adaptation folders written by the
        // tests are removed when the test case ends.
        QVERIFY(m_run.isValid());
        app::useRunDirectory(m_run.path().toStdString());
        QVERIFY2(debianEnglishEngine("/usr/share/pocketsphinx/model/en-us"),
                 "pocketsphinx-en-us is not installed");
        m_engine = englishEngine();
    }

    // Each test starts from an empty script, no recorded adaptation and no stored transform,
    // because m_mic, m_adapted and the adaptation folder are shared by all tests.
    void init()
    {
        m_mic = {};
        m_adapted.clear();
        m_adaptCalls = 0;
        resetAdaptation(m_engine);
    }

    // Four takes for three prompts: take 1 is replaced by the redo's take 2, so the adapter should
    // get tone(2000), tone(3000) and tone(4000). The progress bar counts prompts recorded, so it
    // stays at 1 after the redo and reaches 3 before training starts.
    void promptsAdvanceRedoReplacesATakeAndAdaptationGetsEveryPrompt()
    {
        m_mic.takes = {tone(1000), tone(2000), tone(3000), tone(4000)};
        auto dialog = makeDialog();
        auto* record = button(dialog.get(), "recordButton");
        auto* redo = button(dialog.get(), "redoButton");
        auto* next = button(dialog.get(), "nextButton");
        const auto promptText = [&] { return dialog->findChild<QLabel*>("promptLabel")->text(); };

        QCOMPARE(promptText(), QStringLiteral("the birch canoe"));
        QVERIFY2(!next->isEnabled(), "a prompt not yet read cannot be skipped");
        record->click();
        QVERIFY(dialog->isRecording());
        QVERIFY(!next->isEnabled());
        record->click();
        QVERIFY(!dialog->isRecording());
        QCOMPARE(progress(dialog.get())->value(), 1);
        QVERIFY(redo->isEnabled());
        // Redo starts recording at once, without a separate press of the record button.
        redo->click(); // reads the first prompt again: take 2 replaces take 1
        QVERIFY(dialog->isRecording());
        record->click();
        QCOMPARE(progress(dialog.get())->value(), 1);
        next->click();
        QCOMPARE(dialog->currentPrompt(), 1);
        QCOMPARE(promptText(), QStringLiteral("glue the sheet"));
        record->click();
        record->click();
        next->click();
        record->click();
        record->click();
        QCOMPARE(progress(dialog.get())->value(), 3);
        // On the last prompt the next button turns into the button that starts training.
        QCOMPARE(next->text(), QStringLiteral("开始训练(&T)"));
        next->click();
        QVERIFY(waitFor([&] { return !dialog->isAdapting(); }));

        QCOMPARE(m_adaptCalls, 1);
        QCOMPARE(m_adapted.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i)
            QCOMPARE(m_adapted[i].prompt.bytes(), kPrompts[i]);
        QCOMPARE(m_adapted[0].samples, tone(2000));
        QCOMPARE(m_adapted[2].samples, tone(4000));
        // Once adaptation has run, the bar measures adaptation steps rather than prompts.
        QCOMPARE(progress(dialog.get())->maximum(), Adapter::kSteps);
        QCOMPARE(progress(dialog.get())->value(), Adapter::kSteps);
        QCOMPARE(status(dialog.get()), QStringLiteral("done"));
        QCOMPARE(button(dialog.get(), "cancelButton")->text(), QStringLiteral("关闭"));
    }

    void silenceAndMissingMicrophoneAskTheUserToTryAgain()
    {
        // A take that holds only the value 2 must be judged silence, so the prompt is not counted
        // and next stays disabled.
        m_mic.takes = {std::vector<std::int16_t>(16000, 2)};
        auto dialog = makeDialog();
        button(dialog.get(), "recordButton")->click();
        button(dialog.get(), "recordButton")->click();
        QVERIFY2(status(dialog.get()).contains(QStringLiteral("没有听到声音")),
                 qPrintable(status(dialog.get())));
        QVERIFY(!button(dialog.get(), "nextButton")->isEnabled());
        QVERIFY(button(dialog.get(), "recordButton")->isEnabled());

        // the script is used up: the next start finds no microphone
        button(dialog.get(), "recordButton")->click();
        QVERIFY(!dialog->isRecording());
        QVERIFY2(status(dialog.get()).contains(QStringLiteral("麦克风")), qPrintable(status(dialog.get())));
    }

    void failedAdaptationIsShownAndCanBeRetried()
    {
        // Each of the three rounds records, stops and presses next; the third press of next starts
        // training, which this adapter always fails.
        m_mic.takes = {tone(1000), tone(1000), tone(1000)};
        int calls = 0;
        auto dialog = makeDialog([&](const Engine&, const std::vector<Recording>&, const ProgressHandler&,
                                     const std::atomic<bool>&) {
            ++calls;
            return AdaptationResult{false, false, QStringLiteral("bw 运行失败")};
        });
        for (int i = 0; i < 3; ++i) {
            button(dialog.get(), "recordButton")->click();
            button(dialog.get(), "recordButton")->click();
            button(dialog.get(), "nextButton")->click();
        }
        QVERIFY(waitFor([&] { return calls == 1 && !dialog->isAdapting(); }));
        QCOMPARE(status(dialog.get()), QStringLiteral("bw 运行失败"));
        QVERIFY2(button(dialog.get(), "nextButton")->isEnabled(), "training can be started again");
        // After a failure the cancel button keeps its cancel text, where a success turns it into
        // close.
        QCOMPARE(button(dialog.get(), "cancelButton")->text(), QStringLiteral("取消"));
    }

    void cancellingARunningAdaptationKillsItAndLeavesNothing()
    {
        writeOldTransform();
        QTemporaryDir tools;
        QTemporaryDir temp;
        const QString slowTool = tools.path() + "/bw";
        {
            std::ofstream script(slowTool.toStdString());
            script << "#!/bin/sh\nexec sleep 60\n";
        }
        // owner_all includes the execute bit, so the script can be run.
        fs::permissions(slowTool.toStdString(), fs::perms::owner_all);
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // Points TMPDIR at a folder the test owns, so it can check afterwards that the adapter
        // left no work folder there.
        qputenv("TMPDIR", temp.path().toLocal8Bit());

        m_mic.takes = {tone(3000), tone(3000), tone(3000)};
        Tools slow;
        slow.baumWelch = slowTool.toStdString();
        auto dialog =
            makeDialog([slow](const Engine& e, const std::vector<Recording>& r, const ProgressHandler& p,
                              const std::atomic<bool>& c) { return Adapter(slow).run(e, r, p, c); });
        for (int i = 0; i < 3; ++i) {
            button(dialog.get(), "recordButton")->click();
            button(dialog.get(), "recordButton")->click();
            button(dialog.get(), "nextButton")->click();
        }
        // Waits for progress value 2, at which point the slow tool is expected to be running.
        QVERIFY2(waitFor([&] { return progress(dialog.get())->value() == 2; }),
                 "the counts step never began");
        QVERIFY(dialog->isAdapting());
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // Escape must return within 5 seconds, well below the tool's 60-second sleep, so the
        // dialog has to end the tool rather than wait for it.
        QVERIFY2(timer.elapsed() < 5000, "cancel waited for the tool instead of stopping it");
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->isAdapting());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        qputenv("TMPDIR", oldTemp);

        // Cancelling must keep the transform that was stored before training.
        QCOMPARE(app::readFile(adaptationFolder(m_engine) / "mllr_matrix"), app::ByteBlock("earlier"));
        QVERIFY2(fs::is_empty(temp.path().toStdString()), "the work folder was left behind");
    }

    void cancelWhileRecordingStopsTheMicrophone()
    {
        m_mic.takes = {tone(1000)};
        auto dialog = makeDialog();
        button(dialog.get(), "recordButton")->click();
        button(dialog.get(), "cancelButton")->click();
        QVERIFY(!dialog->isVisible());
        // Closing the dialog mid-recording must stop the recorder exactly once and must never
        // start adaptation or store a transform.
        QCOMPARE(m_mic.stops, 1);
        QCOMPARE(m_adaptCalls, 0);
        QVERIFY(!storedTransform(m_engine));
    }

    void resetRemovesTheStoredTransform()
    {
        {
            auto dialog = makeDialog();
            QVERIFY2(!button(dialog.get(), "resetButton")->isEnabled(), "nothing to reset yet");
        }
        writeOldTransform();
        auto dialog = makeDialog();
        QVERIFY(button(dialog.get(), "resetButton")->isEnabled());
        button(dialog.get(), "resetButton")->click();
        QVERIFY(!storedTransform(m_engine));
        QVERIFY(!button(dialog.get(), "resetButton")->isEnabled());
    }

    void recognizerTrainsOnlyWhileStartedAndHearsNothingMeanwhile()
    {
        QWidget host;
        host.show();
        auto mic = std::make_shared<SampleAudioSource>(4.0);
        SphinxSpeechRecognizer::Options options;
        // Recognizer engines come from the installed English model; options.training hands train()
        // the real dialog.
        options.engines = [] { return findEngines("/usr/share/pocketsphinx/model/en-us", "/nonexistent"); };
        options.audio = [mic] { return std::make_unique<SharedMicrophone>(mic); };
        options.training = runTrainingDialog;
        SphinxSpeechRecognizer recognizer(&host, options);
        std::vector<app::GbkText> heard;
        recognizer.setRecognizedHandler([&](const app::GbkText& phrase) { heard.push_back(phrase); });

        // While the recognizer is stopped, train() returns false and creates no dialog at all.
        QVERIFY(!recognizer.train());
        QVERIFY2(!QApplication::activeModalWidget(), "train while idle showed something");
        for (auto* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<TrainingDialog*>(w), "train while idle made a dialog");

        QVERIFY(recognizer.start(1, 0));
        QVERIFY2(recognizer.waitUntilLoaded(std::chrono::seconds(30)), "the model did not load");
        const auto speech =
            sphinxtest::utterance(readSamples((sphinxtest::kTestData / "goforward.raw").string()));
        bool sawDialog = false;
        // The watchdog runs this once a modal widget appears. It plays speech into the shared
        // microphone and waits until all of it has been read, then plays one second of quiet, then
        // closes the dialog. Any phrase recognized from this audio would land in heard.
        testsupport::ModalWatchdog readAPrompt([&](QWidget* modal) {
            auto* dialog = qobject_cast<TrainingDialog*>(modal);
            sawDialog = dialog && dialog->parentWidget() == &host && dialog->isVisible();
            // the user reads a prompt aloud while the dialog is open; it must not become a phrase
            mic->play(speech);
            waitFor([&] { return mic->pending() == 0; });
            mic->play(sphinxtest::quiet(1.0));
            waitFor([&] { return mic->pending() == 0; });
            if (dialog)
                dialog->reject();
        });
        // train() blocks until the modal dialog closes.
        QVERIFY2(recognizer.train(), "train while started returns true once the dialog closed");
        QVERIFY2(!readAPrompt.gaveUp(), "the training dialog was not shown, or did not close");
        QVERIFY2(sawDialog, "no modal training dialog over the host window");
        // Delivers any recognition event still queued before checking that nothing was heard.
        QCoreApplication::processEvents();
        QVERIFY2(heard.empty(), "a prompt read during training reached the handler");

        // afterwards recognition goes on as before
        mic->play(speech);
        QVERIFY2(waitFor([&] { return !heard.empty(); }), "nothing heard after the dialog closed");
        QCOMPARE(heard.front().bytes(), std::string("go forward ten meters"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and the modal dialog need.
QTEST_MAIN(TrainingDialogTest)
#include "TrainingDialogTest.moc"
