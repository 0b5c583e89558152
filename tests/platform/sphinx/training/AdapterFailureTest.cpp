// The adapter's failures leave the stored transform as it was, and its prompt handling.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/training/Adaptation.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::sphinx;
using namespace platform::sphinx::training;

// Every case converts both the UTF-8 prompt and its expected words to GBK, so promptWords is
// checked on GBK text. Latin words come back lower-cased, and punctuation and runs of spaces are
// dropped. An apostrophe inside a word stays. Han characters split into one word each, while a
// Latin run among them such as "word" stays whole. Full-width punctuation is dropped, and an empty
// prompt gives no words.
TEST(PromptWords, SplitsAsTheDictionaryHoldsWords)
{
    const struct
    {
        const char* prompt; // UTF-8
        std::vector<const char*> words;
    } cases[] = {
        {"The Birch canoe, slid!", {"the", "birch", "canoe", "slid"}},
        {"  the man's  fall ", {"the", "man's", "fall"}},
        {"今天天气很好，我们去公园。", {"今", "天", "天", "气", "很", "好", "我", "们", "去", "公", "园"}},
        {"打开 word 文档", {"打", "开", "word", "文", "档"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        app::GbkTexts expected;
        for (const char* w : c.words)
            expected.push_back(app::gbkFromUtf8(w));
        // The prompt streamed after the check names the failing row.
        EXPECT_EQ(promptWords(app::gbkFromUtf8(c.prompt)), expected) << c.prompt;
    }
}

// Two calls for the same model must agree, and two different model paths must differ. Neither id
// may hold a slash, a space or a dot, yet the second path carries a space and "..", so those
// characters do reach engineId and must not survive into the id.
TEST(EngineId, StablePerModelAndSafeAsAFolderName)
{
    Engine a;
    a.acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
    Engine b;
    b.acousticModel = "/opt/models/zh cn/../en-us";
    EXPECT_EQ(engineId(a), engineId(a));
    EXPECT_NE(engineId(a), engineId(b));
    for (const auto& id : {engineId(a), engineId(b)})
        EXPECT_EQ(id.find_first_of("/ ."), std::string::npos) << id;
}

// Each test gets a fresh temporary run directory, the installed English engine and a transform
// already stored for it, so every failure case can check that the earlier transform is still there
// byte for byte.
class AdapterFailure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.isValid());
        app::useRunDirectory(m_run.path().toStdString());
        auto engine = debianEnglishEngine("/usr/share/pocketsphinx/model/en-us");
        // An ASSERT in SetUp skips the test body, so a machine without the packaged model fails
        // here with this message rather than inside the adapter.
        ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
        m_engine = *engine;
        // a transform from an earlier training, which every failure must leave alone
        fs::create_directories(adaptationFolder(m_engine));
        ASSERT_TRUE(app::writeFile(adaptationFolder(m_engine) / "mllr_matrix", kOldTransform));
    }

    // Each recording is 16000 samples of a sine of amplitude 6000 whose phase step grows with the
    // index, 0.07 radians per sample for the first and 0.14 for the second. No two recordings are
    // identical and none is near silence. All share the ASCII prompt "the birch canoe", whose
    // bytes are the same in GBK.
    static std::vector<Recording> toneRecordings(int count)
    {
        std::vector<Recording> recordings;
        for (int i = 0; i < count; ++i) {
            std::vector<std::int16_t> samples(16000);
            for (std::size_t t = 0; t < samples.size(); ++t)
                samples[t] = static_cast<std::int16_t>(6000 * std::sin(t * 0.07 * (i + 1)));
            recordings.push_back({app::GbkText::fromBytes("the birch canoe"), samples});
        }
        return recordings;
    }

    // ASSERT_TRUE here returns only from this helper, so a missing transform is reported as a
    // failure while the calling test goes on.
    void expectOldTransformKept()
    {
        const auto stored = storedTransform(m_engine);
        ASSERT_TRUE(stored);
        EXPECT_EQ(app::readFile(*stored), kOldTransform);
    }

    static constexpr const char* kOldTransform = "1\n3\nearlier transform\n";
    QTemporaryDir m_run;
    Engine m_engine;
    // One flag is passed to every run; only the cancelling test ever sets it.
    std::atomic<bool> m_cancel{false};
};

// Two of the three recordings are tones, and the one set to a constant 3 in all 16000 samples is
// enough for the whole run to be refused with the silence message.
TEST_F(AdapterFailure, SilenceIsRefusedBeforeAnyToolRuns)
{
    auto recordings = toneRecordings(3);
    recordings[1].samples.assign(16000, 3); // a dead microphone's near-zero signal
    // The empty progress callback means the adapter must run without one.
    const auto result = Adapter().run(m_engine, recordings, {}, m_cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("静音"))) << result.message.toStdString();
    expectOldTransformKept();
}

// Each row replaces one tool: /bin/false exits with failure, /bin/true exits with success but
// writes nothing, and a nonexistent path cannot start. The message must name the failing program
// or the output that is missing, and cancelled must stay false, so a tool failure is never
// reported as a cancel.
TEST_F(AdapterFailure, FailingOrMissingToolsAreReportedAndChangeNothing)
{
    const struct
    {
        const char* name;
        Tools tools;
        const char* inMessage;
    } cases[] = {
        {"mdef conversion fails", Tools{.mdefConvert = "/bin/false"}, "false"},
        {"mdef conversion writes nothing", Tools{.mdefConvert = "/bin/true"}, "mdef"},
        {"bw fails", Tools{.baumWelch = "/bin/false"}, "false"},
        {"mllr_solve fails", Tools{.mllrSolve = "/bin/false"}, "false"},
        {"mllr_solve writes nothing", Tools{.mllrSolve = "/bin/true"}, "MLLR"},
        {"feature extractor missing", Tools{.featureExtractor = "/nonexistent/sphinx_fe"}, "sphinx_fe"},
    };
    for (const auto& c : cases) {
        // what an earlier row converted would spare the converter its run
        fs::remove_all(adaptationFolder(m_engine) / "base");
        const auto result = Adapter(c.tools).run(m_engine, toneRecordings(2), {}, m_cancel);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.inMessage)))
            << c.name << ": " << result.message.toStdString();
        expectOldTransformKept();
    }
}

// The progress callback records the last step number it was given and raises the flag on reaching
// cancelAt. The run must end cancelled with no later step reported: for cancelAt 2, steps stays 2.
// For cancelAt 0, the adapter must report step 0 before preparing the model.
TEST_F(AdapterFailure, CancellingStopsAtTheNextStepAndChangesNothing)
{
    // 0 while the model is prepared, 1 features, 2 counts, 3 the transform
    for (const int cancelAt : {0, 1, 2, 3}) {
        // The previous round left the flag true, which would cancel this round before its first
        // step.
        m_cancel = false;
        int steps = 0;
        const auto result = Adapter().run(
            m_engine, toneRecordings(2),
            [&](int done, int, const QString&) {
                steps = done;
                if (done == cancelAt)
                    m_cancel = true;
            },
            m_cancel);
        EXPECT_FALSE(result.ok) << cancelAt;
        EXPECT_TRUE(result.cancelled) << cancelAt;
        EXPECT_EQ(steps, cancelAt) << "went on after the cancel";
        expectOldTransformKept();
    }
}

// An empty folder used as the acoustic model holds none of the model's files. The message must
// name mdef as missing, and cancelled stays false since no cancel was asked.
TEST_F(AdapterFailure, IncompleteModelIsNamed)
{
    QTemporaryDir emptyModel;
    ASSERT_TRUE(emptyModel.isValid());
    m_engine.acousticModel = emptyModel.path().toStdString();
    const auto result = Adapter().run(m_engine, toneRecordings(1), {}, m_cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.message.contains(QStringLiteral("缺少文件 mdef"))) << result.message.toStdString();
}

// A made-up word that the dictionary cannot pronounce must be quoted back in the message, and the
// refusal must leave the earlier transform in place.
TEST_F(AdapterFailure, UnpronounceableWordIsNamed)
{
    auto recordings = toneRecordings(1);
    recordings[0].prompt = app::GbkText::fromBytes("the qzxvwk canoe");
    const auto result = Adapter().run(m_engine, recordings, {}, m_cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("qzxvwk"))) << result.message.toStdString();
    expectOldTransformKept();
}

} // namespace

namespace {

// Runs without the fixture, with its own run directory whose "models" entry is a file. The samples
// form a square wave, 20 samples at +5000 then 20 at -5000, so the recording is not silent.
TEST(AdapterStorage, UnwritableRunDirectoryIsReportedAsAWriteFailure)
{
    // "models" taken by a plain file: nothing can be created beneath it, as on a full disk
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    ASSERT_TRUE(app::writeFile(fs::path(run.path().toStdString()) / "models", "not a folder"));
    app::useRunDirectory(run.path().toStdString());
    const auto engine = debianEnglishEngine("/usr/share/pocketsphinx/model/en-us");
    ASSERT_TRUE(engine);
    std::vector<std::int16_t> samples(16000);
    for (std::size_t t = 0; t < samples.size(); ++t)
        samples[t] = static_cast<std::int16_t>(t % 40 < 20 ? 5000 : -5000);
    std::atomic<bool> cancel{false};
    const auto result =
        Adapter().run(*engine, {{app::GbkText::fromBytes("the birch canoe"), samples}}, {}, cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("无法写入"))) << result.message.toStdString();
    // No transform may be found afterwards, since none existed before and none could be written.
    EXPECT_FALSE(storedTransform(*engine));
}

} // namespace
