/*
 * GoogleTest unit tests for SpeechVoice on its own: return codes of 1 or 0, plus the exact engine
 * calls the FakeSpeechEngine records. Fixture hands over a ready engine and clears the log, so the
 * creation-time voice choice is not counted. Other tests build SpeechVoice from a future or from a
 * factory with remembered voices, checking when the engine comes into being and how earlier calls
 * are carried out once it exists. Text goes in as GBK bytes inside app::GbkText and is logged by
 * the fake as UTF-8, so each case also checks that conversion.
 */
#include "speech/SpeechVoice.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include "Bytes.h"
#include "FakeSpeechEngine.h"
#include "Gbk.h"

namespace speech {
namespace {

using testing::CallLog;
using testing::FakeSpeechEngine;
using testing::unreadableVoice;
using testing::voice;

// With the default empty voice list, creation has no voice to choose. The log is still cleared so
// tests that pass voices start from an empty log.
struct Fixture
{
    explicit Fixture(std::vector<VoiceToken> voices = {})
    {
        auto owned = std::make_unique<FakeSpeechEngine>(log, std::move(voices));
        engine = owned.get();
        speechVoice = std::make_unique<SpeechVoice>(std::move(owned));
        log->clear();
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    FakeSpeechEngine* engine = nullptr;
    std::unique_ptr<SpeechVoice> speechVoice;
};

app::GbkText gbkText(const std::string& bytes)
{
    return app::GbkText::fromBytes(bytes);
}

// Writes content into the test temp directory and returns its path, for the cases that speak a
// file.
std::string fileWith(const std::string& name, const std::string& content)
{
    const std::string path = ::testing::TempDir() + name;
    testsupport::writeBytes(path, content);
    return path;
}

TEST(SpeechVoiceTest, SpeakFollowsTheModeTable)
{
    // The file holds GBK bytes and the fake logs UTF-8, so this case shows that file content is
    // converted like direct text.
    const std::string plainFile = fileWith("speech-plain.txt", testsupport::gbk("文件里的字"));
    const std::string markupFile = fileWith("speech-markup.txt", "<speak>hi</speak>");
    const struct
    {
        std::int32_t mode;
        std::string text;
        std::int32_t result;
        std::vector<std::string> calls;
    } cases[] = {
        {0, "xing  hang  ", 1, {"speak xing  hang  "}},
        {0, testsupport::gbk("行"), 1, {"speak 行"}},
        {0, "", 1, {"speak "}},
        {0, "<speak>x</speak>", 1, {"markup <speak>x</speak>"}},
        {0, " <speak>x</speak>", 1, {"speak  <speak>x</speak>"}},
        {1, plainFile, 1, {"speak 文件里的字"}},
        {1, markupFile, 1, {"markup <speak>hi</speak>"}},
        {1, ::testing::TempDir() + "speech-no-such-file.txt", 0, {}},
        {1, "", 0, {}},
        {2, "plain words", 1, {"markup plain words"}},
        {3, "anything", 1, {}},
        {4, "anything", 0, {}},
        {-1, "anything", 0, {}},
        {INT_MIN, "anything", 0, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.speechVoice->speak(c.mode, app::GbkText::fromBytes(c.text)), c.result)
            << "mode " << c.mode << " text " << c.text;
        EXPECT_EQ(*f.log, c.calls) << "mode " << c.mode << " text " << c.text;
    }
}

TEST(SpeechVoiceTest, EngineRefusalsAreReportedAsZero)
{
    Fixture f({voice("a", "A")});
    f.engine->accepts = false;
    // Each call that reaches the refusing engine reports 0. kSpeakNothing still reports 1 because
    // it sends nothing, and selectVoice fails because setVoice was refused.
    EXPECT_EQ(f.speechVoice->speak(kSpeakText, gbkText("x")), 0);
    EXPECT_EQ(f.speechVoice->speak(kSpeakNothing, gbkText("x")), 1);
    EXPECT_EQ(f.speechVoice->setRate(3), 0);
    EXPECT_EQ(f.speechVoice->selectVoice(gbkText("A")), 0);
    EXPECT_EQ(f.speechVoice->stopSpeaking(), 0);
}

TEST(SpeechVoiceTest, RatesMapOntoWordsPerMinuteWithinBounds)
{
    const struct
    {
        std::int32_t rate;
        std::int32_t result;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 1, {"rate 175"}},  {1, 1, {"rate 202"}},  {2, 1, {"rate 230"}},  {5, 1, {"rate 312"}},
        {10, 1, {"rate 449"}}, {-1, 1, {"rate 165"}}, {-3, 1, {"rate 146"}}, {-10, 1, {"rate 80"}},
        {11, 0, {}},           {-11, 0, {}},          {INT_MAX, 0, {}},      {INT_MIN, 0, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.speechVoice->setRate(c.rate), c.result) << "rate " << c.rate;
        EXPECT_EQ(*f.log, c.calls) << "rate " << c.rate;
    }
    // Faster on every step up, and never into the engine's band above 449 where speech slows again.
    for (std::int32_t rate = -10; rate < 10; ++rate)
        EXPECT_LT(SpeechVoice::wordsPerMinute(rate), SpeechVoice::wordsPerMinute(rate + 1)) << rate;
}

TEST(SpeechVoiceTest, SelectVoiceTakesTheFirstExactDescription)
{
    // Matching is exact, so case or a trailing space defeats it. The first of duplicate
    // descriptions wins, and an empty readable description can be chosen by empty text.
    const std::vector<VoiceToken> voices = {
        unreadableVoice("unreadable"), voice("english", "English"), voice("dup1", "Twin"),
        voice("dup2", "Twin"),         voice("empty", ""),          voice("han", "普通话"),
    };
    const struct
    {
        std::string text;
        std::int32_t result;
        std::vector<std::string> calls;
    } cases[] = {
        {"English", 1, {"voice english"}},
        {"Twin", 1, {"voice dup1"}},
        {"", 1, {"voice empty"}},
        {testsupport::gbk("普通话"), 1, {"voice han"}},
        {"english", 0, {}},
        {"English ", 0, {}},
        {"Nobody", 0, {}},
    };
    for (const auto& c : cases) {
        Fixture f(voices);
        EXPECT_EQ(f.speechVoice->selectVoice(app::GbkText::fromBytes(c.text)), c.result)
            << "'" << c.text << "'";
        EXPECT_EQ(*f.log, c.calls) << "'" << c.text << "'";
    }
}

TEST(SpeechVoiceTest, UnreadableDescriptionIsListedEmptyAndNeverChosen)
{
    Fixture f({unreadableVoice("unreadable"), voice("english", "English")});
    EXPECT_EQ(f.speechVoice->listVoices(), (app::GbkTexts{gbkText(""), gbkText("English")}));
    // Empty text cannot pick the unreadable voice, and no readable voice here has an empty
    // description, so nothing is chosen and nothing is logged.
    EXPECT_EQ(f.speechVoice->selectVoice(gbkText("")), 0);
    EXPECT_TRUE(f.log->empty());
}

TEST(SpeechVoiceTest, ListVoicesGivesDescriptionsInEngineOrderAsGbk)
{
    Fixture f({voice("b", "Zulu"), voice("a", "Chinese (Mandarin)"), voice("c", "中文")});
    EXPECT_EQ(f.speechVoice->listVoices(), (app::GbkTexts{gbkText("Zulu"), gbkText("Chinese (Mandarin)"),
                                                          gbkText(testsupport::gbk("中文"))}));
}

TEST(SpeechVoiceTest, FailedEnumerationGivesNothing)
{
    Fixture f;
    // Enumeration failing after creation gives the same result as having no voices: an empty list
    // and no possible selection.
    f.engine->installed = std::nullopt;
    EXPECT_TRUE(f.speechVoice->listVoices().empty());
    EXPECT_EQ(f.speechVoice->selectVoice(gbkText("")), 0);

    Fixture none;
    EXPECT_TRUE(none.speechVoice->listVoices().empty());
    EXPECT_EQ(none.speechVoice->selectVoice(gbkText("")), 0);
    EXPECT_TRUE(none.log->empty());
}

TEST(SpeechVoiceTest, CreationPrefersTheFirstChineseVoice)
{
    const struct
    {
        const char* what;
        std::vector<VoiceToken> voices;
        std::string chosen; // empty: the engine keeps its own voice
    } cases[] = {
        {"capitals", {voice("en", "English"), voice("zh", "CHINESE")}, "zh"},
        {"initial capital", {voice("zh", "Chinese (Mandarin, latin as Pinyin)")}, "zh"},
        {"inside a word", {voice("zh", "xxchinesexx")}, "zh"},
        {"the first of two",
         {voice("yue", "Chinese (Cantonese)"), voice("cmn", "Chinese (Mandarin)")},
         "yue"},
        {"the two characters", {voice("en", "English"), voice("zh", "普通话中文女声")}, "zh"},
        {"after a double-byte character", {voice("zh", "中CHINESE")}, "zh"},
        {"unreadable skipped", {unreadableVoice("x"), voice("zh", "chinese")}, "zh"},
        {"none", {voice("en", "English"), voice("fr", "French")}, ""},
        {"split word", {voice("zh", "Chin ese")}, ""},
        {"split characters", {voice("zh", "中 文")}, ""},
        {"other characters", {voice("zh", "汉语")}, ""},
        // 丆 is 0x81 0x43 in GBK: its second byte is "C" and must not be folded into "chinese".
        {"second byte looks like C", {voice("zh", "丆hinese")}, ""},
        {"second byte in capitals", {voice("zh", "丆HINESE")}, ""},
    };
    for (const auto& c : cases) {
        auto log = std::make_shared<CallLog>();
        auto owned = std::make_unique<FakeSpeechEngine>(log, c.voices);
        FakeSpeechEngine* engine = owned.get();
        SpeechVoice speechVoice(std::move(owned));
        EXPECT_EQ(engine->current, c.chosen) << c.what;
        // Exactly one setVoice call when a voice is preferred, and none when the engine keeps its
        // own.
        EXPECT_EQ(log->size(), c.chosen.empty() ? 0u : 1u) << c.what;
    }
}

// The program's voice is made while its engine still starts on another thread.
TEST(SpeechVoiceTest, AnEngineStillComingIsWaitedForByTheFirstCallAndThenChoosesItsVoice)
{
    auto log = std::make_shared<CallLog>();
    std::promise<std::unique_ptr<SpeechEngine>> arrival;
    // The engine arrives later through the future. Every call must wait for it, and the
    // creation-time choice is made once it comes.
    SpeechVoice speechVoice(arrival.get_future());

    std::future<std::int32_t> firstCall =
        std::async(std::launch::async, [&] { return speechVoice.isAvailable(); });
    // it cannot return before the engine exists
    EXPECT_EQ(firstCall.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    auto owned =
        std::make_unique<FakeSpeechEngine>(log, std::vector{voice("en", "English"), voice("zh", "Chinese")});
    FakeSpeechEngine* engine = owned.get();
    arrival.set_value(std::move(owned));
    EXPECT_EQ(firstCall.get(), 1);
    EXPECT_EQ(engine->current, "zh");

    EXPECT_EQ(speechVoice.listVoices(), (app::GbkTexts{gbkText("English"), gbkText("Chinese")}));
    EXPECT_EQ(speechVoice.selectVoice(gbkText("English")), 1);
    EXPECT_EQ(engine->current, "en");

    std::promise<std::unique_ptr<SpeechEngine>> none;
    SpeechVoice unavailable(none.get_future());
    // A null engine from the future leaves the voice unavailable, so its calls return 0 or
    // nothing.
    none.set_value(nullptr);
    EXPECT_EQ(unavailable.isAvailable(), 0);
    EXPECT_TRUE(unavailable.listVoices().empty());
    EXPECT_EQ(unavailable.speak(kSpeakText, gbkText("x")), 0);
}

// The program's voice shows the voices its engine listed last time and makes the engine later.
struct EngineToMake
{
    explicit EngineToMake(std::vector<VoiceToken> installed)
        : installed(std::move(installed))
    {
    }

    // The lambda captures this, so the EngineToMake must outlive the SpeechVoice using it; each
    // test declares it first, so it is destroyed last.
    std::function<std::unique_ptr<SpeechEngine>()> maker()
    {
        return [this] {
            ++made;
            auto owned = std::make_unique<FakeSpeechEngine>(log, installed);
            engine = owned.get();
            return owned;
        };
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<VoiceToken> installed;
    // Atomic because the factory may run on the engine's own thread while the test reads the
    // count.
    std::atomic<int> made{0};
    FakeSpeechEngine* engine = nullptr;
};

TEST(SpeechVoiceTest, RememberedVoicesAreShownAndChosenBeforeTheEngineIsMade)
{
    const std::vector<VoiceToken> voices{voice("en", "English"), voice("zh", "Chinese")};
    EngineToMake toMake(voices);
    SpeechVoice speechVoice(toMake.maker(), voices);

    EXPECT_EQ(speechVoice.rememberedVoices(), (app::GbkTexts{gbkText("English"), gbkText("Chinese")}));
    EXPECT_EQ(speechVoice.selectVoice(gbkText("English")), 1);
    EXPECT_EQ(speechVoice.selectVoice(gbkText("Klingon")), 0) << "not among the remembered voices";
    // While remembered voices exist, listing and choosing use them alone and never call the
    // factory.
    EXPECT_EQ(toMake.made, 0) << "listing and choosing waited for no engine";

    std::atomic<bool> told{false};
    speechVoice.whenEngineMade([&] { told = true; });
    speechVoice.startEngine();
    // A second startEngine must not make a second engine; made stays 1.
    speechVoice.startEngine();
    EXPECT_EQ(speechVoice.isAvailable(), 1);
    EXPECT_EQ(toMake.made, 1);
    EXPECT_TRUE(told);
    // the Chinese preference first, then the voice chosen before the engine was there
    EXPECT_EQ(*toMake.log, (CallLog{"voice zh", "voice en"}));
    EXPECT_EQ(speechVoice.rememberedVoices(), std::nullopt) << "the engine's own list from now on";
}

// A click on 读文本 before the engine was started: the text is spoken once the engine is made.
TEST(SpeechVoiceTest, SpeechAskedForBeforeTheEngineIsStartedStartsItAndIsSpoken)
{
    const std::vector<VoiceToken> voices{voice("zh", "Chinese")};
    for (const bool startedFirst : {false, true}) {
        EngineToMake toMake(voices);
        SpeechVoice speechVoice(toMake.maker(), voices);
        if (startedFirst)
            speechVoice.startEngine(); // still being made when the text comes
        EXPECT_EQ(speechVoice.setRate(0), 1);
        EXPECT_EQ(speechVoice.speak(kSpeakText, gbkText("ni hao")), 1);
        EXPECT_EQ(toMake.made, 1);
        EXPECT_EQ(*toMake.log, (CallLog{"voice zh", "rate 175", "speak ni hao"})) << startedFirst;
    }

    EngineToMake unknown({});
    // Without remembered voices, choosing must ask an engine, so the factory runs at once and
    // finds none.
    SpeechVoice withoutMemory(unknown.maker(), std::nullopt);
    EXPECT_EQ(withoutMemory.rememberedVoices(), std::nullopt);
    EXPECT_EQ(withoutMemory.selectVoice(gbkText("Chinese")), 0) << "asks the engine, which has none";
    EXPECT_EQ(unknown.made, 1);
}

TEST(SpeechVoiceTest, StopSpeakingPurgesEvenWhenIdle)
{
    Fixture f;
    EXPECT_EQ(f.speechVoice->stopSpeaking(), 1);
    EXPECT_EQ(*f.log, (CallLog{"purge"}));
}

TEST(SpeechVoiceTest, UnavailableObjectDoesNothing)
{
    SpeechVoice unavailable(nullptr);
    EXPECT_EQ(unavailable.isAvailable(), 0);
    EXPECT_TRUE(unavailable.listVoices().empty());
    EXPECT_EQ(unavailable.selectVoice(gbkText("")), 0);
    EXPECT_EQ(unavailable.selectVoice(gbkText("English")), 0);
    EXPECT_EQ(unavailable.setRate(0), 0);
    // Unlike with a refusing engine, even mode 3 returns 0 when there is no engine at all.
    for (std::int32_t mode : {0, 1, 2, 3, 4})
        EXPECT_EQ(unavailable.speak(mode, gbkText("x")), 0) << mode;
    EXPECT_EQ(unavailable.stopSpeaking(), 0);

    Fixture available;
    EXPECT_EQ(available.speechVoice->isAvailable(), 1);
}

} // namespace
} // namespace speech
