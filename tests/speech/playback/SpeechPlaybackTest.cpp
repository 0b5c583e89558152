// Speech from the real main window, heard on the monitor of a private PulseAudio null sink that
// this test starts itself.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Control.h"
#include "PulseDaemon.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/HostServices.h"
#include "pinyin/MainWindow.h"
#include "speech/SpeechVoice.h"

namespace {

// Samples per second. It must match parec's --rate in MonitorRecorder::start(), or every duration
// that samplesFor and msFor convert comes out scaled.
constexpr int kRate = 22050;
constexpr int kLoud = 500; // the null sink's silence is exactly 0; speech peaks far above this
// Failure message for when putOutput's wait for silence after the stop click times out.
constexpr const char* kStillSounding = "the sink did not fall silent after 停止朗读";

int samplesFor(int ms)
{
    // Integer arithmetic truncates. For example, samplesFor(200) is 22050*200/1000 = 4410, and
    // samplesFor(300) is 6615. The product stays within int only for ms below about 97000.
    return kRate * ms / 1000;
}
double msFor(std::ptrdiff_t samples)
{
    // The inverse of samplesFor, in floating point: msFor(4410) is 200.0.
    return 1000.0 * double(samples) / kRate;
}

/** Records the sink's monitor as it plays: 16-bit mono samples, one per 1/22050 s. */
class MonitorRecorder
{
public:
    explicit MonitorRecorder()
    {
        // The bytes pile up in m_bytes as long as parec runs. Only start() empties them, so a
        // sample index stays valid until the next start().
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_bytes += m_process.readAllStandardOutput(); });
    }
    ~MonitorRecorder() { stop(); }

    /** Starts recording; true once samples flow. */
    bool start()
    {
        // Restarting drops every earlier sample, so positions taken before a restart mean nothing
        // afterwards.
        m_bytes.clear();
        // Raw signed 16-bit little-endian mono at kRate is the layout that sample() decodes. The
        // 10 ms latency keeps the recording close to real time.
        m_process.start("parec", {"--device=spk.monitor", "--raw", "--format=s16le", "--rate=22050",
                                  "--channels=1", "--latency-msec=10"});
        // The output signal is only handled while qWaitFor spins the event loop. The result is
        // false if more than 4410 samples (200 ms) do not arrive within 5 s.
        return QTest::qWaitFor([this] { return position() > std::size_t(samplesFor(200)); }, 5000);
    }
    void stop()
    {
        // kill() is enough because what was already read sits in m_bytes. The wait lets start() or
        // the destructor follow without a live process.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /** Samples received so far. */
    std::size_t position() const { return std::size_t(m_bytes.size()) / 2; }
    int sample(std::size_t i) const
    {
        // The low byte comes first, and the cast to qint16 restores the sign. For example, bytes
        // 0x18 0xFC give 0xFC18, which is -1000. The index i must be below position().
        return qint16(quint8(m_bytes[qsizetype(2 * i)]) | (quint8(m_bytes[qsizetype(2 * i + 1)]) << 8));
    }
    // A sample counts as loud only when its magnitude exceeds kLoud, so 500 itself does not. The
    // result is nothing when from is at or past position().
    std::optional<std::size_t> firstLoud(std::size_t from) const
    {
        for (std::size_t i = from; i < position(); ++i)
            if (std::abs(sample(i)) > kLoud)
                return i;
        return std::nullopt;
    }
    std::optional<std::size_t> lastLoud(std::size_t from) const
    {
        // Scans backwards from the newest sample down to `from` itself. Any index returned is at
        // least `from`.
        for (std::size_t i = position(); i > from; --i)
            if (std::abs(sample(i - 1)) > kLoud)
                return i - 1;
        return std::nullopt;
    }
    /** Waits until the last `quietMs` heard, all of them after `from`, hold no loud sample. */
    bool waitForSilence(std::size_t from, int quietMs, int timeoutMs)
    {
        // With quietMs 300 the window is 6615 samples.
        const std::size_t span = std::size_t(samplesFor(quietMs));
        return QTest::qWaitFor(
            [&] { return position() >= from + span && !firstLoud(position() - span).has_value(); },
            timeoutMs);
    }
    /** Waits until a sound has started after `from` and then stayed silent for `quietMs`. */
    bool waitForSoundToEnd(std::size_t from, int quietMs, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                // Stays false until something loud has been heard. A sound that never starts uses
                // up the whole timeout.
                const auto last = lastLoud(from);
                // Loud samples arriving during the quiet stretch move `last` forward, so the quiet
                // stretch starts over.
                return last && position() > *last + std::size_t(samplesFor(quietMs));
            },
            timeoutMs);
    }

private:
    QProcess m_process;
    QByteArray m_bytes;
};

/** What the speech category reports, noted as well as printed, while one exists. */
class SpeechLog
{
public:
    // Made in initTestCase: QtTest puts its own message handler in place before that.
    SpeechLog()
    {
        // Turns on the speech category's debug lines so that note() receives them.
        QLoggingCategory::setFilterRules(QStringLiteral("marqeth.speech.debug=true"));
        // The handler that was in place, QtTest's, is kept so that note() can still pass every
        // message on to it.
        s_previous = qInstallMessageHandler(&SpeechLog::note);
    }
    // Puts that handler back, so no message reaches note() once the log is gone.
    ~SpeechLog() { qInstallMessageHandler(s_previous); }

    /** Whether a line since the last clear() begins with `start`. */
    static bool said(const QString& start)
    {
        // Takes the lock because note() may run on whichever thread logs.
        QMutexLocker lock(&s_mutex);
        return std::any_of(s_lines.begin(), s_lines.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    static void clear()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
    }

private:
    static void note(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && qstrcmp(context.category, "marqeth.speech") == 0) {
            QMutexLocker lock(&s_mutex);
            s_lines << message;
        }
        s_previous(type, context, message);
    }
    // The members are static because a message handler is a plain function with no object to
    // reach.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

/** Keeps the desktop's clipboard out of it. */
class QuietHost : public app::HostServices
{
public:
    void clearClipboard() override {}
};

} // namespace

// One main window, recorder, log and sound server serve every test slot in turn. Each reading test
// therefore first calls putOutput so that no sound from an earlier slot leaks into its
// measurements.
class SpeechPlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runDirectory;
    QuietHost m_host;
    std::unique_ptr<SpeechLog> m_speechLog;
    std::unique_ptr<testsupport::PulseDaemon> m_pulse;
    std::unique_ptr<pinyin::MainWindow> m_window;
    MonitorRecorder m_recorder;

    // A missing control ends the whole binary through qFatal in testsupport::control.
    template <class T> T* control(const char* name) { return testsupport::control<T>(m_window.get(), name); }
    app::LineEditBox* output() { return control<app::LineEditBox>("编辑框2"); }
    /** Clicks a button; how long its handler took, in ms. */
    qint64 click(const char* name)
    {
        // The clock covers only mouseClick, which runs the button's handler synchronously. The
        // elapsed time is therefore how long the handler held the window.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
        return clock.elapsed();
    }
    /** Puts text into the output box without reading it (the write reads; the stop silences it). */
    [[nodiscard]] bool putOutput(const char* utf8)
    {
        output()->setContent(QString::fromUtf8(utf8));
        // Recorded before the click, so the silence that is waited for comes after the stop.
        const std::size_t atStop = m_recorder.position();
        click("按钮4");
        // Passes once 300 ms of silence has been heard, and gives up after 10 s.
        return m_recorder.waitForSilence(atStop, 300, 10000);
    }
    /** Reads the output box once with "读文本"; the length of the sound, in samples. */
    std::size_t readOnceSpan()
    {
        const std::size_t from = m_recorder.position();
        // 按钮5 is the read button, as the docstring above readOnceSpan names it.
        click("按钮5");
        if (!m_recorder.waitForSoundToEnd(from, 700, 15000))
            return 0;
        // Both lookups succeed because the wait saw a loud sample. A first loud sample at 1000 and
        // a last at 23050 give 22050 samples, which is 1 s. The result is 0 on a timeout, and also
        // for a sound of a single loud sample.
        return *m_recorder.lastLoud(from) - *m_recorder.firstLoud(from);
    }

private slots:
    void initTestCase()
    {
        app::useRunDirectory(m_runDirectory.path().toStdString());
        m_speechLog = std::make_unique<SpeechLog>();
        // The constructor sets the PULSE_* variables. It must come before the voice and the
        // recorder so that they, and the processes they start, talk to the private server.
        m_pulse = std::make_unique<testsupport::PulseDaemon>();
        QVERIFY2(m_pulse->start(), "could not start PulseAudio");
        // The voice goes into the app state before the window is built.
        app::appState().speechVoice = speech::createSpeechVoice();
        QVERIFY2(app::appState().speechVoice->isAvailable(), "espeak-ng did not start");
        m_window = std::make_unique<pinyin::MainWindow>(voice::RecognitionServices{.host = m_host});
        // Recording starts last, once the daemon has its sink.
        QVERIFY2(m_recorder.start(), "no samples from the sink's monitor");
    }

    void cleanupTestCase()
    {
        // Teardown runs in reverse order: recording stops before its server goes, the window
        // before the voice it uses, and the message handler is restored last.
        m_recorder.stop();
        m_window.reset();
        app::appState().speechVoice.reset();
        m_pulse.reset();
        m_speechLog.reset();
    }

    void theMandarinPinyinVoiceIsListedAndChosenFirst()
    {
        auto* list = control<QComboBox>("组合框1");
        // More than 100 voices listed, with the Pinyin voice preselected at index 0.
        QVERIFY(list->count() > 100);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->itemText(0), QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    }

    void readingTextSoundsOnTheSink()
    {
        QVERIFY2(putOutput("xing  hang  heng  "), kStillSounding);
        const std::size_t from = m_recorder.position();
        QElapsedTimer clock;
        clock.start();
        // Only the handler's own duration. The click-to-sound delay is measured below.
        const qint64 handler = click("按钮5");
        QVERIFY2(QTest::qWaitFor([&] { return m_recorder.firstLoud(from).has_value(); }, 5000),
                 "nothing was heard on the sink after 读文本");
        // The delay after the click includes parec's buffering as well as the speech start-up.
        qInfo("读文本: handler %lld ms, first loud sample heard %lld ms after the click", handler,
              clock.elapsed());
        QVERIFY2(m_recorder.waitForSoundToEnd(from, 700, 15000), "the reading did not end");
        const double seconds =
            msFor(std::ptrdiff_t(*m_recorder.lastLoud(from) - *m_recorder.firstLoud(from))) / 1000;
        // The bounds are wide: only nothing heard, or a reading that runs on, should fall outside
        // them.
        QVERIFY2(seconds > 0.5 && seconds < 6, qPrintable(QString("the reading lasted %1 s").arg(seconds)));
        // A handler that waited for the sound would take at least as long as the reading.
        QVERIFY2(double(handler) < 1000 * seconds,
                 qPrintable(QString("读文本 held the window for %1 ms").arg(handler)));
    }

    void stopSilencesAtOnce()
    {
        // Four times the text of the previous test, so the reading is still going when the stop
        // comes.
        QVERIFY2(putOutput("xing  hang  heng  xing  hang  heng  xing  hang  heng  xing  hang  heng  "),
                 kStillSounding);
        const std::size_t from = m_recorder.position();
        click("按钮5");
        QVERIFY2(QTest::qWaitFor([&] { return m_recorder.firstLoud(from).has_value(); }, 5000), "no speech");
        const std::size_t started = *m_recorder.firstLoud(from);
        // Lets 800 ms of the reading play before stopping it.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_recorder.position() > started + std::size_t(samplesFor(800)); }, 5000));
        // A loud sample within the last 300 ms (6615 samples) shows that speech is still sounding
        // when the stop is clicked.
        QVERIFY2(m_recorder.lastLoud(m_recorder.position() - std::size_t(samplesFor(300))).has_value(),
                 "the reading ended before it could be stopped");

        const std::size_t atStop = m_recorder.position();
        const qint64 handler = click("按钮4");
        // Records 1.5 s after the stop, so sound that keeps playing would be caught.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_recorder.position() > atStop + std::size_t(samplesFor(1500)); }, 5000));
        const auto last = m_recorder.lastLoud(atStop);
        // No loud sample after the stop counts as 0 ms. A last loud sample 4410 samples after
        // atStop is 200 ms.
        const double silencedAfterMs = last ? msFor(std::ptrdiff_t(*last - atStop)) : 0.0;
        qInfo("停止朗读: handler %lld ms, last loud sample %.1f ms after the click (recording latency "
              "included)",
              handler, silencedAfterMs);
        // The text has seconds left when it is stopped: only playing on, or a handler that waits
        // for the end, takes a whole second. How fast the stop is, bench/speech measures.
        QVERIFY2(handler < 1000, qPrintable(QString("停止朗读 held the window for %1 ms").arg(handler)));
        QVERIFY2(silencedAfterMs < 1000,
                 qPrintable(QString("sound went on %1 ms after 停止朗读").arg(silencedAfterMs)));
    }

    void twoClicksReadTwiceInTurn()
    {
        QVERIFY2(putOutput("ni  hao  "), kStillSounding);
        // Measured first, from the same text, so the two-click span has a baseline.
        const std::size_t once = readOnceSpan();
        QVERIFY2(once > 0, "a single reading was not heard");

        const std::size_t from = m_recorder.position();
        click("按钮5");
        // The second click comes while the first reading plays. If one reading is 22050 samples,
        // the check below wants between 39690 and 66150 samples: a restart or an overlap would
        // stay near one reading.
        click("按钮5");
        QVERIFY2(m_recorder.waitForSoundToEnd(from, 700, 15000), "the two readings were not heard");
        const std::size_t twice = *m_recorder.lastLoud(from) - *m_recorder.firstLoud(from);
        qInfo("one reading %.0f ms, two clicks %.0f ms", msFor(std::ptrdiff_t(once)),
              msFor(std::ptrdiff_t(twice)));
        QVERIFY2(twice > 1.8 * double(once) && twice < 3.0 * double(once),
                 qPrintable(QString("two readings took %1 ms, one %2 ms")
                                .arg(msFor(std::ptrdiff_t(twice)))
                                .arg(msFor(std::ptrdiff_t(once)))));
    }

    void aLookUpReadsTheWholeTextOnce()
    {
        // An empty output box, silenced, so the only sound after the look-up click comes from the
        // look-up.
        QVERIFY2(putOutput(""), kStillSounding);
        control<app::LineEditBox>("编辑框1")->setContent(QStringLiteral("行"));
        const std::size_t from = m_recorder.position();
        click("按钮1");
        // Checked straight after the click, so the look-up must fill the output box within its
        // handler.
        QVERIFY2(!output()->content().isEmpty(), "the look-up of 行 gave no reading");
        QVERIFY2(m_recorder.waitForSoundToEnd(from, 700, 15000), "the look-up was not read aloud");
        const std::size_t lookedUp = *m_recorder.lastLoud(from) - *m_recorder.firstLoud(from);
        // From the click's position to the first loud sample, including recording delay.
        const double startMs = msFor(std::ptrdiff_t(*m_recorder.firstLoud(from) - from));
        // Reading the same box once with 读文本 gives the length of one whole reading.
        const std::size_t once = readOnceSpan();
        qInfo("look-up: sound began %.0f ms after the click, lasted %.0f ms; one reading %.0f ms", startMs,
              msFor(std::ptrdiff_t(lookedUp)), msFor(std::ptrdiff_t(once)));
        QVERIFY2(startMs < 3000, "the reading did not start promptly");
        // Reading 0.8 to 1.25 times one whole reading rules out a look-up read twice or cut short.
        QVERIFY2(lookedUp > 0.8 * double(once) && lookedUp < 1.25 * double(once),
                 "the look-up was not read exactly once from its start");
    }

    void withoutSoundServerNothingBlocksAndSpeechComesBack()
    {
        // The recorder stops before its server goes away.
        m_recorder.stop();
        m_pulse->stop();
        // From here on, said() sees only lines logged in this slot.
        SpeechLog::clear();
        output()->setContent("xing  hang  heng  ");
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i) {
            // Each click must return within 1 s even with no server to play on.
            QVERIFY(click("按钮5") < 1000);
            QVERIFY(click("按钮4") < 1000);
            // Appending changes the text between rounds.
            output()->append("xing  ");
        }
        qInfo("15 handlers without a sound server took %lld ms", clock.elapsed());
        // Waits up to 10 s for a speech-category line that begins "no sound server".
        QVERIFY2(QTest::qWaitFor([] { return SpeechLog::said("no sound server"); }, 10000),
                 "nothing reported that the sound server is missing");

        // Restarts in the same folder that the environment still points to.
        QVERIFY2(m_pulse->start(), "could not restart PulseAudio");
        // start() empties the recording, so positions count from zero again.
        QVERIFY2(m_recorder.start(), "no samples from the restarted sink's monitor");
        QVERIFY2(putOutput("ni  hao  "), kStillSounding);
        QVERIFY2(readOnceSpan() > 0, "no speech once the sound server was back");
        QVERIFY2(SpeechLog::said("the sound server is back"),
                 "nothing reported that the sound server is back");
    }
};

QTEST_MAIN(SpeechPlaybackTest)
#include "SpeechPlaybackTest.moc"
