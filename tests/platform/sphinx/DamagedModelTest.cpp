// Damaged and hostile model files, speaker transforms and microphone means: the recognizer must
// neither end, crash nor freeze the GUI thread on any of them, must fall back to what still works,
// and must say why on marqeth.recognizer. Trial loads run the program itself.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QLoggingCategory>
#include <QTest>
#include <QTimer>

#include "RecognizerRig.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"
#include "WaitFor.h"
#include "app/Files.h"
#include "platform/sphinx/training/Adaptation.h"

using namespace platform::sphinx;
using namespace sphinxtest;
using testsupport::waitFor;
namespace fs = std::filesystem;

namespace {

// The transcript expected for goforward.raw.
constexpr auto kGoForward = "go forward ten meters";
// The installed English model. damagedEngine copies its en-us folder.
const fs::path kDebianRoot = "/usr/share/pocketsphinx/model/en-us";

// What reached marqeth.recognizer, from whichever thread.
std::mutex logLock;
// Guarded by logLock, because messages may come from threads other than the GUI thread.
QStringList recognizerLog;
// The handler installed before collectLog. Every message is passed on to it.
QtMessageHandler previousHandler = nullptr;

void collectLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Compares the category by content, since it is a C string.
    if (context.category && std::string_view(context.category) == "marqeth.recognizer") {
        std::lock_guard lock(logLock);
        recognizerLog << text;
    }
    previousHandler(type, context, text);
}

QString logged()
{
    std::lock_guard lock(logLock);
    return recognizerLog.join('\n');
}

// A GUI thread that stops turning ends the test run with a message instead of hanging it.
class FreezeWatchdog
{
public:
    // The timer ticks only while the constructing thread's event loop runs. The watcher thread
    // looks at the count every 100 ms and ends the process once it has stood still longer than
    // limit.
    explicit FreezeWatchdog(std::chrono::seconds limit)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start();
        // The jthread requests stop and joins when it is destroyed. As the last member it is
        // destroyed first, before the timer and the counter it reads.
        m_thread = std::jthread([this, limit](std::stop_token stop) {
            unsigned seen = m_ticks;
            auto since = std::chrono::steady_clock::now();
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (m_ticks != seen) {
                    seen = m_ticks;
                    since = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - since > limit) {
                    std::fprintf(stderr, "FAIL: the GUI thread's clock stood still for %lld s\n",
                                 static_cast<long long>(limit.count()));
                    // _Exit skips destructors and exit handlers, so a frozen GUI thread cannot
                    // keep the process from ending.
                    std::_Exit(1);
                }
            }
        });
    }
    unsigned ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    std::atomic<unsigned> m_ticks{0};
    std::jthread m_thread;
};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Seeded with a fixed 7, so every run writes the same bytes.
std::string randomBytes(std::size_t count)
{
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Writes start, then extends the file with resize_file. The rest reads as zero bytes.
void makeSparse(const fs::path& path, std::uintmax_t size, const std::string& start)
{
    writeBytes(path, start);
    fs::resize_file(path, size);
}

// One way to spoil the copied model for each row of the first test's table. SlowTrialLoad leaves
// the files intact; its probe program is replaced instead.
enum class Damage
{
    RandomAcousticModel,
    AbsurdFilterCount,
    LanguageModelFifo,
    HugeDictionary,
    DeviceAsMeans,
    SlowTrialLoad,
};

// A copy of Debian's English model, added by the user under the same description, then damaged.
Engine damagedEngine(const fs::path& folder, Damage damage)
{
    // Starts from the first installed English engine so the description matches the packaged one.
    // With packaged and isDefault cleared, it counts as added by the user.
    Engine engine = englishEngines().front();
    engine.packaged = false;
    engine.isDefault = false;
    engine.acousticModel = folder / "am";
    fs::copy(kDebianRoot / "en-us", engine.acousticModel);
    switch (damage) {
    case Damage::RandomAcousticModel:
        // what no check short of loading can tell from a model: its feat.params is in order
        for (const auto& entry : fs::directory_iterator(engine.acousticModel))
            if (entry.path().filename() != "feat.params")
                writeBytes(entry.path(), randomBytes(64 << 10));
        break;
    case Damage::AbsurdFilterCount:
        // A well-formed feat.params except for its filter count of 100000.
        writeBytes(engine.acousticModel / "feat.params",
                   "-lowerf 130\n-upperf 6800\n-nfilt 100000\n-transform dct\n-lifter 22\n-feat 1s_c_d_dd\n"
                   "-svspec 0-12/13-25/26-38\n-agc none\n-cmn batch\n-varnorm no\n-model ptm\n");
        break;
    case Damage::LanguageModelFifo:
        engine.languageModel = folder / "lm.bin";
        // With no writer, opening this FIFO for reading blocks.
        mkfifo(engine.languageModel.c_str(), 0600);
        break;
    case Damage::HugeDictionary:
        engine.dictionary = folder / "words.dict";
        // A 100 MiB dictionary whose first line is a real entry.
        makeSparse(engine.dictionary, 100u << 20, "go G OW\n");
        break;
    case Damage::DeviceAsMeans:
        fs::remove(engine.acousticModel / "means");
        // means becomes a link to /dev/zero, which never runs out of bytes.
        fs::create_symlink("/dev/zero", engine.acousticModel / "means");
        break;
    case Damage::SlowTrialLoad:
        break;
    }
    return engine;
}

// A transform for the packaged model's three streams of 13: `value` everywhere, or the identity.
std::string transformText(const std::string& value, int streams = 3, int length = 13)
{
    // The layout is the count 1, the number of streams, then for each stream its length, a
    // length-by-length matrix row by row, a bias line and a variance scale line. An empty value
    // gives the identity matrix, zero bias and unit scale; any other value fills all three. With
    // the defaults that is 3 × (169 + 13 + 13) = 585 values.
    std::ostringstream text;
    text << "1\n" << streams << "\n";
    for (int s = 0; s < streams; ++s) {
        text << length << "\n";
        for (int row = 0; row < length; ++row)
            for (int column = 0; column < length; ++column)
                text << (value.empty() ? (row == column ? "1" : "0") : value)
                     << (column + 1 == length ? "\n" : " ");
        // the bias, then the variance scale
        for (const char* fill : {"0", "1"})
            for (int i = 0; i < length; ++i)
                text << (value.empty() ? fill : value) << (i + 1 == length ? "\n" : " ");
    }
    return text.str();
}

} // namespace

class DamagedModelTest : public QObject
{
    Q_OBJECT

    std::vector<std::int16_t> m_goForward;
    // The run directory before this test case. cleanup restores it after tests that switch it.
    fs::path m_previousRunDirectory;

    // Starts, waits for the loading with the GUI thread turning, and expects the dictation to work.
    void expectDictationWorks(Rig& rig, const FreezeWatchdog& clock)
    {
        // Ticks are counted before start, so a load that ran on the GUI thread would show no new
        // tick.
        const unsigned ticksBefore = clock.ticks();
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY2(waitFor([&] { return !rig.recognizer->isLoading(); }, 120000), "the loading never ended");
        QVERIFY2(clock.ticks() > ticksBefore, "the clock did not tick while the model loaded");
        QVERIFY2(rig.recognizer->isStarted(), qPrintable("no engine was left to listen:\n" + logged()));
        rig.mic->play(utterance(m_goForward));
        QVERIFY2(waitFor([&] { return !rig.heard.empty(); }, 60000), "nothing was recognised");
        // Exactly one result, the whole transcript.
        QCOMPARE(rig.heard, std::vector<std::string>{kGoForward});
    }

private slots:
    void initTestCase()
    {
        m_goForward = readSamples((kTestData / "goforward.raw").string());
        QVERIFY2(!m_goForward.empty(), "pocketsphinx-testdata's goforward.raw is missing");
        QVERIFY2(!englishEngines().empty(), "pocketsphinx-en-us is not installed");
        // Turns on the recognizer's category so that its reasons reach collectLog.
        QLoggingCategory::setFilterRules(QStringLiteral("marqeth.recognizer=true"));
        previousHandler = qInstallMessageHandler(collectLog);
        m_previousRunDirectory = app::runDirectory();
    }
    void init()
    {
        std::lock_guard lock(logLock);
        recognizerLog.clear();
    }
    void cleanup() { app::useRunDirectory(m_previousRunDirectory); }

    void damagedEngineIsLeftOutForThePackagedOne_data()
    {
        QTest::addColumn<int>("damageCode");
        QTest::addColumn<QString>("reason");
        // reason is text the recognizer's log must contain for that damage.
        QTest::newRow("acoustic model of random bytes") << int(Damage::RandomAcousticModel) << "trial load";
        QTest::newRow("feat.params -nfilt 100000") << int(Damage::AbsurdFilterCount) << "-nfilt 100000";
        QTest::newRow("language model that is a FIFO")
            << int(Damage::LanguageModelFifo) << "not a regular file";
        QTest::newRow("dictionary of 100 MB") << int(Damage::HugeDictionary) << "more than";
        QTest::newRow("means that is a device") << int(Damage::DeviceAsMeans) << "not a regular file";
        QTest::newRow("trial load beyond its deadline") << int(Damage::SlowTrialLoad) << "longer than";
    }
    void damagedEngineIsLeftOutForThePackagedOne()
    {
        QFETCH(int, damageCode);
        const auto damage = static_cast<Damage>(damageCode);
        QFETCH(QString, reason);
        const testsupport::TemporaryFolder folder("sphinx-damaged-engine");
        const Engine damaged = damagedEngine(folder.path(), damage);
        const fs::path slowProbe = folder.path() / "slow-probe";
        // A probe that only sleeps. The options below use it only for SlowTrialLoad.
        writeBytes(slowProbe, "#!/bin/sh\nexec sleep 600\n");
        fs::permissions(slowProbe, fs::perms::owner_all);
        FreezeWatchdog clock(std::chrono::seconds(15));
        Rig rig(
            [damaged] {
                auto engines = englishEngines();
                engines.push_back(damaged); // the last with the wanted description would win
                return engines;
            },
            {},
            [&](SphinxSpeechRecognizer::Options& options) {
                // For the other damages the program itself is the probe. SlowTrialLoad gets the
                // sleeping script and a 500 ms deadline.
                options.probeProgram =
                    damage == Damage::SlowTrialLoad ? slowProbe : fs::path(MARQETH_PROGRAM);
                if (damage == Damage::SlowTrialLoad)
                    options.probeDeadline = std::chrono::milliseconds(500);
            });
        expectDictationWorks(rig, clock);
        // A failed QVERIFY in a helper only returns from the helper, so the failure is checked
        // here before going on.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rig.recognizer->currentEngine()->packaged);
        QVERIFY2(logged().contains(reason), qPrintable(logged()));

        // the verdict holds for this opening: no second trial load, the packaged engine at once
        QVERIFY(rig.recognizer->stop());
        // init clears the log for the second start.
        init();
        QVERIFY(rig.recognizer->start(1, 0));
        QVERIFY(rig.recognizer->waitUntilLoaded(std::chrono::seconds(60)));
        QVERIFY(rig.recognizer->currentEngine()->packaged);
    }

    void engineThatLoadsIsTriedOnceAndUsed()
    {
        const testsupport::TemporaryFolder folder("sphinx-added-engine");
        // An undamaged copy as the only engine. It should pass its trial load and be the one used.
        Engine added = englishEngines().front();
        added.packaged = false;
        added.acousticModel = folder.path() / "am";
        fs::copy(kDebianRoot / "en-us", added.acousticModel);
        FreezeWatchdog clock(std::chrono::seconds(15));
        Rig rig([added] { return std::vector<Engine>{added}; }, {},
                [](SphinxSpeechRecognizer::Options& options) { options.probeProgram = MARQETH_PROGRAM; });
        expectDictationWorks(rig, clock);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rig.recognizer->currentEngine()->acousticModel, added.acousticModel);
    }

    void aLoadingGivenUpEndsWithoutWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop") << "stop";
        QTest::newRow("host window closes") << "host";
        QTest::newRow("recognizer destroyed") << "destroy";
    }
    void aLoadingGivenUpEndsWithoutWaiting()
    {
        QFETCH(QString, how);
        const testsupport::TemporaryFolder folder("sphinx-cancelled-engine");
        const Engine added = damagedEngine(folder.path(), Damage::SlowTrialLoad);
        // the probe says when it runs, and as which process
        const fs::path slowProbe = folder.path() / "slow-probe";
        const fs::path running = folder.path() / "probe-pid";
        // The script writes its pid under a temporary name and then renames it, so the test never
        // reads a half-written file. exec keeps that pid for sleep.
        writeBytes(slowProbe, "#!/bin/sh\necho $$ >" + running.string() + ".new\nmv " + running.string() +
                                  ".new " + running.string() + "\nexec sleep 600\n");
        fs::permissions(slowProbe, fs::perms::owner_all);
        auto rig = std::make_unique<Rig>([added] { return std::vector<Engine>{added}; }, fs::path(),
                                         [&](SphinxSpeechRecognizer::Options& options) {
                                             options.probeProgram = slowProbe;
                                             // A deadline of ten minutes, so only the cancellation
                                             // can end the probe within the test.
                                             options.probeDeadline = std::chrono::minutes(10);
                                         });
        int finished = 0;
        // Counts start-finished calls; a loading that was given up must make none.
        rig->recognizer->setStartFinishedHandler([&](bool) { ++finished; });
        QVERIFY(rig->recognizer->start(1, 0));
        QVERIFY(rig->recognizer->isLoading());
        QVERIFY2(waitFor([&] { return fs::exists(running); }, 30000), "the trial load did not begin");
        std::string pid;
        std::ifstream(running) >> pid;
        if (how == "stop") {
            QVERIFY(rig->recognizer->stop());
            QVERIFY(!rig->recognizer->isStarted());
        } else if (how == "host") {
            rig->host.reset();
            QVERIFY(!rig->recognizer->isStarted());
        } else {
            rig->recognizer.reset();
        }
        // the trial load is killed: what was handed over ends long before the probe's deadline
        auto drained = std::async(std::launch::async, [] { SessionRetirement::instance().drain(); });
        // drain runs on another thread so that its wait can be bounded at 20 s.
        QVERIFY2(drained.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
                 "the cancelled loading still runs 20 s later");
        // /proc/<pid> exists as long as that process does.
        QVERIFY2(!fs::exists("/proc/" + pid), "the trial load's process was left running");
        QCoreApplication::processEvents();
        QCOMPARE(finished, 0);
        QCOMPARE(rig->factoryCalls, 0);
    }

    void unfitTransformIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("transform");
        QTest::addColumn<QString>("reason");
        // reason is the text expected in the log. An empty reason means the log must not mention a
        // speaker transform at all.
        QTest::newRow("random bytes") << QByteArray::fromStdString(randomBytes(4096)) << "not used";
        QTest::newRow("NaN everywhere") << QByteArray::fromStdString(transformText("nan")) << "not a finite";
        // Declares a stream length of 581575695, far beyond the 13 the model has.
        QTest::newRow("absurd stream length")
            << QByteArray("1\n3\n581575695\n1 2 3\n") << "stream length differs";
        QTest::newRow("negative stream length") << QByteArray("1\n3\n-10\n") << "stream length differs";
        QTest::newRow("another model's single stream")
            << QByteArray::fromStdString(transformText({}, 1, 39)) << "number of streams";
        // The first 500 characters of a well-formed identity transform.
        QTest::newRow("cut short") << QByteArray::fromStdString(transformText({}).substr(0, 500))
                                   << "too few values";
        QTest::newRow("identity: fits and is used") << QByteArray::fromStdString(transformText({})) << "";
    }
    void unfitTransformIsLeftOut()
    {
        QFETCH(QByteArray, transform);
        QFETCH(QString, reason);
        const testsupport::TemporaryFolder runDirectory("sphinx-damaged-transform");
        // The transform is read from this engine's adaptation folder under the run directory, so a
        // fresh run directory is used and cleanup restores the old one.
        app::useRunDirectory(runDirectory.path());
        const Engine english = englishEngines().front();
        fs::create_directories(training::adaptationFolder(english));
        writeBytes(training::adaptationFolder(english) / "mllr_matrix", transform.toStdString());
        FreezeWatchdog clock(std::chrono::seconds(15));
        Rig rig;
        expectDictationWorks(rig, clock);
        if (QTest::currentTestFailed())
            return;
        if (reason.isEmpty())
            QVERIFY2(!logged().contains("speaker transform"), qPrintable(logged()));
        else
            QVERIFY2(logged().contains("speaker transform") && logged().contains(reason),
                     qPrintable(logged()));
    }

    void implausibleMeanIsIgnoredAndReplaced_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("3.4e38 in every coefficient") << 0 << "no microphone's mean";
        QTest::newRow("1.5 GB file") << 1 << "larger than";
        QTest::newRow("a FIFO") << 2 << "";
    }
    void implausibleMeanIsIgnoredAndReplaced()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const testsupport::TemporaryFolder folder("sphinx-damaged-mean");
        const fs::path file = folder.path() / "recognizer-mean.txt";
        const std::string engine = training::engineId(englishEngines().front());
        // One line: the engine id, then 13 values of 3.4e38, near the largest float.
        std::string line = engine;
        for (int i = 0; i < 13; ++i)
            line += " 3.4e38";
        line += "\n";
        if (kind == 0)
            writeBytes(file, line);
        else if (kind == 1)
            makeSparse(file, 1500000000ull, line);
        else
            mkfifo(file.c_str(), 0600);
        FreezeWatchdog clock(std::chrono::seconds(15));
        {
            Rig rig(englishEngines, file);
            expectDictationWorks(rig, clock);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(logged().contains(reason), qPrintable(logged()));
            QVERIFY(rig.recognizer->stop());
        }
        // Waits for retired sessions, so whatever they write to the mean file is on disk before it
        // is checked.
        SessionRetirement::instance().drain();
        if (kind == 2)
            return; // never opened, and never written through: writes replace regular files only
        // what was learnt replaces what could not be used
        QVERIFY(fs::is_regular_file(fs::symlink_status(file)));
        QVERIFY(fs::file_size(file) < 4096);
        std::ifstream in(file);
        std::string stored;
        in >> stored;
        QCOMPARE(stored, engine);
        int values = 0;
        // Every stored value must be finite and under 1e4 in magnitude, and there must be exactly
        // 13 of them.
        for (float value = 0; in >> value; ++values)
            QVERIFY2(std::isfinite(value) && std::fabs(value) < 1e4, qPrintable(QString::number(value)));
        QCOMPARE(values, 13);
    }
};

QTEST_MAIN(DamagedModelTest)
#include "DamagedModelTest.moc"
