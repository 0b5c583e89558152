/*
 * Drives the sphinx recognizer end to end through the Rig from RecognizerRig.h: each test builds a
 * recognizer on a host window with a fake microphone, starts it with a language and scope code,
 * plays recorded or synthesized speech into the microphone and checks what reaches the recognized
 * handler. OpeningGate and GatedSource wrap the Rig's audio factory so a test can hold the
 * microphone's open call on another thread until it lets that open succeed or fail. Tests that
 * stop a recognizer drain SessionRetirement before checking files or handlers, because a stopped
 * session ends on its own thread. initTestCase runs first and fills m_goForward, which several
 * tests play.
 */
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include "RecognizerRig.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"
#include "WaitFor.h"
#include "platform/sphinx/SessionRetirement.h"
#include "platform/sphinx/SphinxSpeechRecognizer.h"
#include "voice/training/TrainingDialog.h"

using namespace platform::sphinx;
using namespace sphinxtest;
using testsupport::waitFor;
using testsupport::WhileWaiting;

namespace {

// What a window manager does when the user clicks into another program.
void focusAnotherProgram()
{
    // Activating no window makes the application lose the focus; flushing delivers the event now
    // instead of on the next event loop pass, and callers then wait for applicationState to leave
    // ApplicationActive.
    QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// The transcript goforward.raw decodes to; tests compare the handler's GBK bytes against it
// directly, which works because the text is plain ASCII.
constexpr auto kGoForward = "go forward ten meters";

// Holds every connection to the microphone until the test lets it end, opened or refused, as a
// sound server that is slow to answer does.
struct OpeningGate
{
    // Guards all three flags: pass runs on whichever thread opens the microphone, while wasEntered
    // and release run on the test thread, and pass must not run on the test thread since it blocks
    // until release.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    // Never reset once set, so after a release every later pass returns at once with whatever
    // opens holds then.
    bool released = false;
    bool opens = false;

    bool wasEntered()
    {
        std::lock_guard guard(lock);
        return entered;
    }
    // The flags change under the lock and the waiters are woken after it is dropped. Calling
    // release(false) and then release(true) turns every later open into a success, which is how
    // the "refused, then opened on a retry" row lets the retry through.
    void release(bool open)
    {
        {
            std::lock_guard guard(lock);
            released = true;
            opens = open;
        }
        changed.notify_all();
    }
    // The predicate form of wait also covers a release that came before pass was reached, and
    // spurious wakeups.
    bool pass()
    {
        std::unique_lock guard(lock);
        entered = true;
        changed.wait(guard, [this] { return released; });
        return opens;
    }
};

struct GatedSource : AudioSource
{
    GatedSource(std::unique_ptr<AudioSource> inner, std::shared_ptr<OpeningGate> gate)
        : inner(std::move(inner))
        , gate(std::move(gate))
    {
    }
    // The gate is passed first; when it refuses, && skips inner->open, so the shared microphone is
    // never opened by that attempt.
    bool open(std::int32_t rate) override { return gate->pass() && inner->open(rate); }
    bool read(std::span<std::int16_t> samples) override { return inner->read(samples); }
    std::unique_ptr<AudioSource> inner;
    std::shared_ptr<OpeningGate> gate;
};

} // namespace

// Qt Test runs the private slots as test functions in declaration order; each _data slot supplies
// the rows for the slot of the same name.
class RecognizerTest : public QObject
{
    Q_OBJECT

private:
    std::vector<std::int16_t> m_goForward;

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase stops the whole run, so missing test data or a missing
        // model package ends everything once instead of failing each test.
        m_goForward = readSamples((kTestData / "goforward.raw").string());
        QVERIFY2(!m_goForward.empty(), "pocketsphinx-testdata's goforward.raw is missing");
        QVERIFY2(!englishEngines().empty(), "pocketsphinx-en-us is not installed");
    }

    // Language and scope codes just outside 0 and 1, the values the other tests start with; each
    // row must be refused.
    void refusedCodesCreateNothing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("scope");
        QTest::newRow("language 2") << 2 << 0;
        QTest::newRow("language -1") << -1 << 0;
        QTest::newRow("scope -1") << 1 << -1;
        QTest::newRow("scope 2") << 0 << 2;
    }
    void refusedCodesCreateNothing()
    {
        QFETCH(int, language);
        QFETCH(int, scope);
        // Counting calls to the engines function and the audio factory proves a refused code is
        // rejected before any engine lookup or microphone request.
        int enginesAsked = 0;
        Rig rig([&] {
            ++enginesAsked;
            return englishEngines();
        });
        QVERIFY(!rig.recognizer->start(language, scope));
        QVERIFY(!rig.recognizer->isStarted());
        QCOMPARE(enginesAsked, 0);
        QCOMPARE(rig.factoryCalls, 0);
    }

    void operationsFollowTheStates()
    {
        // Gives the recognizer the real training dialog so train() has something to show once
        // started.
        Rig rig(englishEngines, {}, [](SphinxSpeechRecognizer::Options& options) {
            options.training = voice::training::runTrainingDialog;
        });
        auto& r = *rig.recognizer;
        // Before start, setWordList, stop and train are all refused.
        QVERIFY(!r.setWordList(words({"open file"})));
        QVERIFY(!r.stop());
        QVERIFY(!r.train());

        QVERIFY(r.start(1, 0));
        QVERIFY(r.isStarted());
        QVERIFY(r.setWordList(words({"open file"})));
        QVERIFY(r.hasWordList());
        QVERIFY(!r.start(0, 1)); // a second start never restarts
        QVERIFY(r.isStarted());
        QVERIFY(r.hasWordList());
        // hasWordList holds both before and after the model loads, so a list set while loading is
        // not lost when loading finishes.
        QVERIFY2(r.waitUntilLoaded(std::chrono::seconds(30)), "the model did not load");
        QVERIFY(r.hasWordList());
        QCOMPARE(r.currentEngine()->description.bytes(), std::string("English Recognizer"));
        // train() shows the modal training dialog and returns true once it is closed
        {
            // train() blocks until the modal dialog closes, so the watchdog closes it as soon as
            // it appears; gaveUp reports that it never got to.
            testsupport::ModalWatchdog closeDialog([](QWidget* dialog) { dialog->close(); });
            QVERIFY(r.train());
            QVERIFY2(!closeDialog.gaveUp(), "the training dialog was not shown, or did not close");
        }

        // an item nothing can say (no letter-to-sound here) is skipped; the others stay
        QVERIFY(r.setWordList(words({"open file", "zzqxv", "close window"})));
        // setWordList returns before the list is applied, so the test waits before counting: three
        // phrases minus the unsayable "zzqxv" gives 2.
        QVERIFY(r.waitForWordList(std::chrono::seconds(10)));
        QVERIFY(r.hasWordList());
        QCOMPARE(r.wordListSize(), std::size_t(2));
        QVERIFY(r.isStarted());
        // An empty word list is accepted while started.
        QVERIFY(r.setWordList(words({})));

        QVERIFY(r.stop());
        QVERIFY(!r.isStarted());
        // A second stop is refused, and after stop the word list and training are refused just as
        // before the first start.
        QVERIFY(!r.stop());
        QVERIFY(!r.setWordList(words({"open file"})));
        QVERIFY(!r.train());

        QVERIFY(r.start(1, 0));
        QVERIFY2(!r.hasWordList(), "the word list is not remembered across stop");
    }

    // The window says "listening" when the start finishes: not before the microphone is open, or
    // the first words said after it would be lost; a refused microphone still ends the start (the
    // retries follow), and a start stopped meanwhile is never reported.
    void startFinishesOnceTheMicrophoneWasTried_data()
    {
        // Rows: the microphone opens at the first try; the first open is refused and a retry is
        // let through; the recognizer is stopped while the open is held.
        QTest::addColumn<bool>("stopWhileOpening");
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << false << true;
        QTest::newRow("refused, then opened on a retry") << false << false;
        QTest::newRow("stopped while opening") << true << true;
    }
    void startFinishesOnceTheMicrophoneWasTried()
    {
        QFETCH(bool, stopWhileOpening);
        QFETCH(bool, opens);
        auto gate = std::make_shared<OpeningGate>();
        Rig rig(englishEngines, {}, [gate](SphinxSpeechRecognizer::Options& options) {
            // The Rig's own factory is captured by value as plain, so factoryCalls still counts
            // and every source still reads the shared microphone, now behind the gate.
            options.audio = [gate, plain = options.audio]() -> std::unique_ptr<AudioSource> {
                return std::make_unique<GatedSource>(plain(), gate);
            };
        });
        std::vector<bool> finished;
        rig.recognizer->setStartFinishedHandler([&](bool listening) { finished.push_back(listening); });
        QVERIFY(rig.recognizer->start(1, 0));
        // The long timeout leaves room for the model to load before the microphone is asked for.
        QVERIFY2(waitFor([&] { return gate->wasEntered(); }, 60000), "the microphone was never opened");
        // Runs any start-finished notification already queued, so a report made too early would
        // show up in finished.
        QCoreApplication::processEvents();
        QVERIFY2(finished.empty(), "the start was reported over while the microphone was still opening");
        QVERIFY(rig.recognizer->isLoading());
        if (stopWhileOpening) {
            // Stop first, then let the held open succeed: the open ends inside a session already
            // stopped. Draining waits for that session to end and processEvents delivers anything
            // it queued, so an empty finished proves no report was made.
            QVERIFY(rig.recognizer->stop());
            gate->release(true);
            SessionRetirement::instance().drain();
            QCoreApplication::processEvents();
            QVERIFY2(finished.empty(), "a stopped start was reported");
            QVERIFY(!rig.recognizer->isStarted());
            return;
        }
        // With opens false the first open fails, yet the start must still finish once, reporting
        // true and leaving the recognizer started.
        gate->release(opens);
        QVERIFY2(waitFor([&] { return !finished.empty(); }), "the start never finished");
        QCOMPARE(finished, std::vector<bool>{true});
        QVERIFY(!rig.recognizer->isLoading());
        QVERIFY(rig.recognizer->isStarted());
        // Because released stays true, this switches every later open to success, so the
        // recognizer's next retry reaches the microphone.
        if (!opens)
            gate->release(true);
        // Speech played after the start finished must be heard, which shows the microphone really
        // was live.
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }, 60000), "nothing was recognised");
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
    }

    void dictationReachesTheHandler()
    {
        Rig rig;
        QVERIFY(rig.recognizer->start(1, 0));
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "nothing was recognised");
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
    }

    void wordListIsGoneAfterRestart()
    {
        // espeak-ng speech; empty when espeak-ng or sox is missing.
        const auto speech = synthesize("open file");
        QVERIFY(!speech.empty());
        Rig rig;
        QVERIFY(rig.recognizer->start(1, 0));
        // The list's own spelling, "Open File", is what the handler receives, not the lower-case
        // words that were spoken.
        QVERIFY(rig.recognizer->setWordList(words({"Open File"})));
        QVERIFY(rig.recognizer->waitForWordList(std::chrono::seconds(10)));
        rig.mic->play(utterance(speech));
        QVERIFY2(waitFor([&] { return rig.heard.size() == 1; }), "the phrase was not recognised");
        QCOMPARE(rig.heard.back(), std::string("Open File"));

        QVERIFY(rig.recognizer->stop());
        QVERIFY(rig.recognizer->start(1, 0));
        rig.mic->play(utterance(speech));
        // After a restart with no list set the phrase still arrives, through dictation, but not in
        // the list's spelling.
        QVERIFY2(waitFor([&] { return rig.heard.size() == 2; }), "dictation did not hear the phrase");
        QVERIFY2(rig.heard.back() != "Open File", "the word list survived stop");
    }

    void phrasesArriveInOrderAndStopEndsTheDelivery_data()
    {
        QTest::addColumn<bool>("stopInHandler");
        QTest::newRow("all delivered") << false;
        QTest::newRow("handler stops") << true;
    }
    void phrasesArriveInOrderAndStopEndsTheDelivery()
    {
        QFETCH(bool, stopInHandler);
        const auto speech = synthesize("open file");
        QVERIFY(!speech.empty());
        Rig rig;
        // Replaces the Rig's handler; with stopInHandler the handler stops the recognizer from
        // inside its first delivery.
        rig.recognizer->setRecognizedHandler([&](const app::GbkText& phrase) {
            rig.heard.push_back(phrase.bytes());
            if (stopInHandler)
                rig.recognizer->stop();
        });
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY(rig.recognizer->setWordList(words({"Open File"})));
        QVERIFY(rig.recognizer->waitForWordList(std::chrono::seconds(10)));
        // goforward followed by "open file", each padded with quiet, so the decoder produces two
        // phrases in that order.
        auto both = utterance(m_goForward);
        const auto second = utterance(speech);
        both.insert(both.end(), second.begin(), second.end());
        rig.mic->play(both);
        // let both phrases queue up before the GUI thread looks at its notifications
        QVERIFY2(waitFor([&] { return rig.recognizer->pendingPhrases() == 2; }, 20000, WhileWaiting::Sleep),
                 "two phrases did not queue up");
        // Delivers the queued phrases on the test thread right away; a stop inside the first
        // delivery must leave the second undelivered.
        rig.recognizer->deliverPending();
        if (stopInHandler)
            QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
        else
            QCOMPARE(rig.heard, (std::vector<std::string>{kGoForward, "Open File"}));
        // the queued notifications find nothing more to deliver
        QCoreApplication::processEvents();
        // The notifications queued for the two phrases find nothing left, so the count does not
        // change.
        QCOMPARE(rig.heard.size(), stopInHandler ? 1u : 2u);
    }

    void programScopeHearsOnlyWithTheFocus()
    {
        Rig rig;
        // Program scope needs the host window active before start, or nothing would be heard at
        // all.
        rig.host->show();
        rig.host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.host.get()));
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // Scope 1: phrases are kept only while this application is active.
        QVERIFY(rig.recognizer->start(1, 1));

        focusAnotherProgram();
        QVERIFY(waitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
        rig.mic->play(utterance(m_goForward));
        // The microphone's queue emptying shows the unfocused utterance was read and dropped
        // before the focus comes back.
        QVERIFY(waitFor([&] { return rig.mic->pending() == 0; }));

        rig.host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.host.get()));
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "nothing heard with the focus");
        // Waiting for the queue to empty before stopping gives a second phrase, if one were made,
        // time to arrive and fail the comparison below.
        QVERIFY(waitFor([&] { return rig.mic->pending() == 0; }));
        QVERIFY(rig.recognizer->stop());
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward}); // once: the unfocused one was dropped
    }

    void systemScopeHearsWithoutTheFocus()
    {
        Rig rig;
        rig.host->show();
        rig.host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.host.get()));
        focusAnotherProgram();
        QVERIFY(waitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
        // Scope 0 is started while another program has the focus.
        QVERIFY(rig.recognizer->start(1, 0));
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "scope 0 did not hear without the focus");
    }

    void noMicrophoneIsNotAFailureAndIsRetried()
    {
        Rig rig;
        // Every open fails, yet start succeeds and the recognizer counts as started.
        rig.mic->setAvailable(false);
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY(rig.recognizer->isStarted());
        // Three opens show the recognizer retrying at the Rig's 50 ms retry interval instead of
        // giving up.
        QVERIFY2(waitFor([&] { return rig.mic->openCount() >= 3; }), "capture did not try again");
        rig.mic->setAvailable(true);
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "nothing heard once the microphone came");
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
    }

    void noModelIsAFailure()
    {
        // An engine whose files all exist but are empty, so it looks complete until the model is
        // loaded.
        const testsupport::TemporaryFolder folder("sphinx-empty-model");
        const auto empty = folder.path();
        std::filesystem::create_directories(empty / "am");
        for (const char* name : {"words.dic", "lm.bin"})
            std::ofstream(empty / name) << "";
        Engine broken;
        broken.description = app::GbkText::fromBytes("English Recognizer");
        broken.languageId = 0x409;
        broken.acousticModel = empty / "am";
        broken.dictionary = empty / "words.dic";
        broken.languageModel = empty / "lm.bin";
        broken.isDefault = true;
        {
            // With no engines at all, start fails at once and nothing is started.
            Rig rig([] { return std::vector<Engine>{}; });
            QVERIFY(!rig.recognizer->start(1, 0));
            QVERIFY(!rig.recognizer->isStarted());
        }
        // a model is only known to be broken once loading it has failed: the start ends idle
        Rig rig([broken] { return std::vector<Engine>{broken}; });
        std::vector<bool> finished;
        rig.recognizer->setStartFinishedHandler([&](bool listening) { finished.push_back(listening); });
        // The broken engine passes start; loading it then fails, the start finishes reporting
        // false, no engine is kept and the microphone factory is never called.
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY(rig.recognizer->waitUntilLoaded(std::chrono::seconds(30)));
        QCOMPARE(finished, std::vector<bool>{false});
        QVERIFY(!rig.recognizer->isStarted());
        QVERIFY(!rig.recognizer->currentEngine());
        QCOMPARE(rig.factoryCalls, 0);
    }

    void lastMatchingEngineWinsAndDefaultStandsIn()
    {
        auto engines = englishEngines();
        // A copy of the first engine, appended last with another language id and not default;
        // start(1, 0) must pick this copy, the last match.
        engines.push_back(engines.front());
        engines.back().languageId = 0x809;
        engines.back().isDefault = false;
        Rig rig([engines] { return engines; });
        QVERIFY(rig.recognizer->start(1, 0));
        QCOMPARE(rig.recognizer->currentEngine()->languageId, 0x809);
        QVERIFY(!rig.recognizer->listensWithStandIn());
        QVERIFY(rig.recognizer->stop());
        QVERIFY(rig.recognizer->start(0, 0)); // no Chinese engine here: the default one
        QCOMPARE(rig.recognizer->currentEngine()->languageId, 0x409);
        QVERIFY2(!rig.recognizer->listensWithStandIn(), "it does not listen before its model is loaded");
        QVERIFY(rig.recognizer->waitUntilLoaded(std::chrono::seconds(30)));
        QVERIFY(rig.recognizer->listensWithStandIn());
        QVERIFY(rig.recognizer->stop());
        QVERIFY(!rig.recognizer->listensWithStandIn());
    }

    void hostWindowGoingFirstStopsEverything()
    {
        Rig rig;
        QVERIFY(rig.recognizer->start(1, 0));
        // The host is destroyed right after the speech starts playing: the recognizer stops with
        // it, refuses stop and start, and no phrase reaches the handler, not even after
        // processEvents.
        rig.mic->play(utterance(m_goForward));
        rig.host.reset();
        QVERIFY(!rig.recognizer->isStarted());
        QVERIFY(!rig.recognizer->stop());
        QVERIFY(!rig.recognizer->start(1, 0));
        QCoreApplication::processEvents();
        QVERIFY(rig.heard.empty());
    }

    void stopDoesNotWaitForADecodeInProgress()
    {
        // a long utterance ends in a long decoding pass; stop must not sit it out
        const auto speech = unbrokenSpeech(29);
        QVERIFY(!speech.empty());
        Rig rig;
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY(rig.recognizer->setWordList(words({"open file", "close window"})));
        QVERIFY(rig.recognizer->waitForWordList(std::chrono::seconds(10)));
        rig.mic->play(utterance(speech));
        // the worker decodes instead of reading: the microphone's queue stands still (on a loaded
        // machine the worker may lag the microphone by seconds when the 30 s cut starts that decode)
        std::size_t last = SIZE_MAX;
        QElapsedTimer still;
        still.start();
        QVERIFY2(waitFor(
                     [&] {
                         const auto pending = rig.mic->pending();
                         if (pending != last) {
                             last = pending;
                             still.restart();
                         }
                         // Unread samples whose count has not moved for 100 ms mean the worker is
                         // decoding instead of reading.
                         return pending > 0 && still.elapsed() > 100;
                     },
                     60000, WhileWaiting::Sleep),
                 "the microphone never stood still after the speech");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(rig.recognizer->stop());
        const auto took = timer.elapsed();
        // A phrase already heard would mean the decode finished before stop, and the timing would
        // measure nothing.
        QVERIFY2(rig.heard.empty(), "the decode was over before stop: nothing was measured");
        // stopping hands the session over and waits for nothing: 200 ms is the promise, and stop
        // returns in far less even on a loaded machine under the sanitizer
        QVERIFY2(took < 200, qPrintable(QStringLiteral("stop waited %1 ms").arg(took)));
        QVERIFY(!rig.recognizer->isStarted());
        // the pass gives up or ends without delivering anything to the stopped recognizer
        SessionRetirement::instance().drain();
        QCoreApplication::processEvents();
        QVERIFY(rig.heard.empty());
    }

    void whatWasLearntOfTheMicrophoneIsKeptPerEngine()
    {
        const testsupport::TemporaryFolder folder("sphinx-recognizer-mean");
        // The mean file lives in a temporary folder, so both Rigs below share it and nothing
        // outlives the test.
        const auto file = folder.path() / "recognizer-mean.txt";
        {
            Rig rig(englishEngines, file);
            QVERIFY(rig.recognizer->start(1, 0));
            rig.mic->play(utterance(m_goForward));
            QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "nothing was recognised");
            QVERIFY(rig.recognizer->stop());
        }
        // the mean is stored once the stopped session has ended
        SessionRetirement::instance().drain();
        std::ifstream in(file);
        std::string engine;
        std::vector<float> mean;
        in >> engine;
        for (float value = 0; in >> value;)
            mean.push_back(value);
        QVERIFY2(!engine.empty(), "no mean was stored");
        // The model's mean has 13 values; a stored line with any other count does not fit.
        QCOMPARE(mean.size(), std::size_t(13));

        // a mean that does not fit the model is ignored: listening starts from the model's default
        std::ofstream(file) << engine << " 1 2 3\nother-engine 4 5 6\n";
        Rig rig(englishEngines, file);
        QVERIFY(rig.recognizer->start(1, 0));
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }), "nothing was recognised");
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
        QVERIFY(rig.recognizer->stop());
        SessionRetirement::instance().drain();
        std::ifstream again(file);
        const std::string text((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
        QVERIFY2(text.find("other-engine 4 5 6\n") != std::string::npos, "another engine's mean was lost");
        // After the second session this engine's line has been rewritten while the other engine's
        // line is kept as it was.
        QVERIFY2(text.find(engine + " 1 2 3") == std::string::npos, "the misfit mean was not replaced");
    }

    void destructionWhileListeningReleasesEverything()
    {
        // Twice, so the second recognizer starts after the first was destroyed while listening.
        for (int i = 0; i < 2; ++i) {
            Rig rig;
            QVERIFY(rig.recognizer->start(1, 0));
            QVERIFY(rig.recognizer->setWordList(words({"open file"})));
            QVERIFY(rig.recognizer->waitUntilLoaded(std::chrono::seconds(30)));
            rig.mic->play(utterance(m_goForward));
            QVERIFY(
                waitFor([&] { return rig.recognizer->pendingPhrases() == 1; }, 20000, WhileWaiting::Sleep));
        } // destroyed with a phrase and its notification pending
        // Runs the notification left behind by the destroyed recognizer.
        QCoreApplication::processEvents();
    }
};

// Builds the QApplication the widgets need and runs the slots.
QTEST_MAIN(RecognizerTest)
#include "RecognizerTest.moc"
