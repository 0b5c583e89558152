/*
 * Drives the espeak-ng engine end to end through createEngine and a capturing sink, checking the
 * voice list and its cache, voice changes, rates, markup, queue order, purging and the one-engine
 * limit. Engine gives the engine a sink factory that records the sample rate and hands every sink
 * the same CaptureSink::Shared, so tests read the audio back under its mutex. Texts are numbered
 * from 0 in the order speak is called on an engine, and waitForText blocks until finishText has
 * been called for that number. Because synthesis is not bit-exact, results are compared by sample
 * counts and peaks within tolerances.
 */
#include "platform/espeak/EspeakEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "TemporaryFolder.h"
#include "platform/espeak/VoiceListCache.h"

namespace platform::espeak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/** Keeps every text's samples in memory; optionally stops taking them after a number of samples. */
class CaptureSink : public speech::AudioSink
{
public:
    // State shared by the test and every sink the engine makes. Every member is read and written
    // under mutex, and changed is notified on each finishText, each purge and each block.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        // Samples per text number. submit creates the entry with operator[] before it checks
        // firstKept, so a text that was only refused still gets an empty entry.
        std::map<std::uint64_t, std::vector<std::int16_t>> samples;
        std::vector<std::uint64_t> order; // the text of every submit, in order
        // Text numbers for which finishText was called; waitForText waits for its number to appear
        // here.
        std::set<std::uint64_t> finished;
        // Lowest text number still wanted, as set by purge. Submits of lower numbers are refused.
        std::uint64_t firstKept = 0;
        std::size_t blockAfter = SIZE_MAX; // a full buffer: the first text's submit waits here until a purge
        // Set once text 0's submit reaches blockAfter, so the purge test knows synthesis is now
        // stalled in the sink.
        bool blocked = false;
        // Rate handed to the sink factory, in samples per second.
        int sampleRate = 0;
    };

    explicit CaptureSink(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    // Appends the samples and records the order of submits, and returns false for any text below
    // firstKept. Only text 0 can block: once it already holds blockAfter samples, the call waits
    // until a purge raises firstKept above 0, then refuses.
    bool submit(std::span<const std::int16_t> samples, std::uint64_t text) override
    {
        std::unique_lock lock(m_shared->mutex);
        auto& kept = m_shared->samples[text];
        // The check runs before appending, so text 0 can end up holding up to one block more than
        // blockAfter.
        if (text == 0 && kept.size() >= m_shared->blockAfter) {
            m_shared->blocked = true;
            m_shared->changed.notify_all();
            // Waiting releases the mutex, so purge can take it and set firstKept. The predicate
            // guards against spurious wakeups.
            m_shared->changed.wait(lock, [&] { return text < m_shared->firstKept; });
        }
        // This also refuses texts that arrive after a purge without ever having blocked.
        if (text < m_shared->firstKept)
            return false;
        kept.insert(kept.end(), samples.begin(), samples.end());
        m_shared->order.push_back(text);
        return true;
    }
    void finishText(std::uint64_t text) override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->finished.insert(text);
        m_shared->changed.notify_all();
    }
    void purge(std::uint64_t firstKept) override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->firstKept = firstKept;
        m_shared->changed.notify_all();
    }

private:
    std::shared_ptr<Shared> m_shared;
};

struct Engine
{
    // The factory captures this, so an Engine must stay at its address while engine lives. shared
    // is built by its member initializer before this body runs, so it is ready if createEngine
    // calls the factory at once.
    explicit Engine(const std::filesystem::path& voiceCache = {})
    {
        engine = createEngine(
            [this](int rate) {
                shared->sampleRate = rate;
                return std::make_unique<CaptureSink>(shared);
            },
            {}, voiceCache);
    }

    /** Waits until the text has been synthesised to its end; its samples. */
    std::vector<std::int16_t> waitForText(std::uint64_t text)
    {
        std::unique_lock lock(shared->mutex);
        // Twenty seconds bounds the wait. On a timeout the failure is recorded, and whatever
        // samples arrived are still returned.
        const bool done =
            shared->changed.wait_for(lock, 20s, [&] { return shared->finished.count(text) > 0; });
        EXPECT_TRUE(done) << "text " << text << " was never synthesised to its end";
        // If nothing was submitted, operator[] gives an empty vector.
        return shared->samples[text];
    }

    // An unknown description records a test failure and returns an empty token.
    speech::VoiceToken voiceNamed(const std::string& description)
    {
        const auto voices = engine->voices();
        for (const auto& voice : *voices)
            if (voice.description == description)
                return voice;
        ADD_FAILURE() << "no voice " << description;
        return {};
    }

    std::shared_ptr<CaptureSink::Shared> shared = std::make_shared<CaptureSink::Shared>();
    std::unique_ptr<speech::SpeechEngine> engine;
};

// Synthesis is not bit-exact from one text to the next, but another voice says a text at another length.
bool similarLength(const std::vector<std::int16_t>& samples, const std::vector<std::int16_t>& reference)
{
    // True when the lengths differ by less than 3% of the reference. For a 44100-sample reference
    // the limit is 1323, so 45000 samples (900 off) pass and 46000 (1900 off) do not.
    return std::abs(double(samples.size()) - double(reference.size())) < 0.03 * double(reference.size());
}

int peak(const std::vector<std::int16_t>& samples)
{
    // Widening each sample to int before abs keeps -32768 from overflowing.
    int highest = 0;
    for (std::int16_t s : samples)
        highest = std::max(highest, std::abs(int(s)));
    return highest;
}

TEST(EspeakEngineTest, ListsEveryVoiceWithTheMandarinPinyinVoiceFirst)
{
    Engine e;
    ASSERT_TRUE(e.engine) << "espeak-ng did not start";
    const auto voices = e.engine->voices();
    ASSERT_TRUE(voices);
    ASSERT_GT(voices->size(), 100u);
    // The Mandarin Pinyin voice must come first, and the count below checks that it appears only
    // there.
    EXPECT_EQ(voices->front().description, std::string(kMandarinPinyinVoice));
    std::set<std::string> descriptions;
    for (const auto& voice : *voices) {
        ASSERT_TRUE(voice.description) << voice.id;
        EXPECT_FALSE(voice.description->empty()) << voice.id;
        // insert returns false in second for a description already seen, which catches duplicates.
        EXPECT_TRUE(descriptions.insert(*voice.description).second) << "twice: " << *voice.description;
    }
    EXPECT_EQ(std::count_if(voices->begin(), voices->end(),
                            [](const auto& v) { return v.description == std::string(kMandarinPinyinVoice); }),
              1);
    // An unknown voice id must be refused.
    EXPECT_FALSE(e.engine->setVoice({"no/such-voice", "Nobody"}));
}

bool sameVoices(const std::vector<speech::VoiceToken>& a, const std::vector<speech::VoiceToken>& b)
{
    // Equal only for the same length and the same id and description at every position, so order
    // counts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.id == y.id && x.description == y.description;
    });
}

TEST(EspeakEngineTest, KeepsTheVoiceListAndTakesItFromTheCacheWhileTheVoiceFilesStayAsTheyWere)
{
    testsupport::TemporaryFolder folder;
    // The cache folder does not exist yet, so the first engine must create it.
    const auto file = folder.path() / "cache" / "espeak-voices";
    std::vector<speech::VoiceToken> listed;
    {
        Engine e(file);
        ASSERT_TRUE(e.engine);
        listed = *e.engine->voices();
    }
    {
        Engine uncached;
        ASSERT_TRUE(uncached.engine);
        EXPECT_TRUE(sameVoices(*uncached.engine->voices(), listed)) << "the same list either way";
    }
    std::ifstream kept(file);
    std::string header, fingerprint;
    // The kept file starts with a header line and a fingerprint line. The fingerprint is read back
    // so that a list can be forged that the engine should trust.
    ASSERT_TRUE(std::getline(kept, header) && std::getline(kept, fingerprint)) << "the list was kept";
    const auto fromCache = readVoiceList(file, fingerprint);
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->size(), listed.size());

    // A made-up two-voice list under the real fingerprint. If the engine reports it, the list came
    // from the cache and not from the voice files. It is expected back with the Mandarin voice
    // moved first.
    const std::vector<speech::VoiceToken> planted = {{"gmw/en", "English (Great Britain)"},
                                                     {"sit/cmn-Latn-pinyin", kMandarinPinyinVoice}};
    ASSERT_TRUE(writeVoiceList(file, fingerprint, planted));
    {
        Engine e(file);
        ASSERT_TRUE(e.engine);
        EXPECT_TRUE(sameVoices(*e.engine->voices(), {planted[1], planted[0]})) << "read from the cache";
    }

    // A file that no longer parses must make the engine list the voices again and write the cache
    // afresh.
    std::ofstream(file) << "damaged";
    {
        Engine e(file);
        ASSERT_TRUE(e.engine);
        EXPECT_TRUE(sameVoices(*e.engine->voices(), listed)) << "listed again";
    }
    const auto rewritten = readVoiceList(file, fingerprint);
    ASSERT_TRUE(rewritten) << "and kept again";
    EXPECT_EQ(rewritten->size(), listed.size());
}

// Runs the free phonemes function on a second thread while the engine speaks in the Mandarin
// voice, then checks by length that neither the voice nor its speech changed.
TEST(EspeakEngineTest, LetterToSoundBesideSpeechLeavesTheVoiceAndItsSpeechAlone)
{
    Engine e;
    ASSERT_TRUE(e.engine);
    ASSERT_TRUE(e.engine->setVoice(e.voiceNamed(kMandarinPinyinVoice)));
    const std::string text = "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\xad\xe5\x9b\xbd"; // 你好中国
    // the first text after a voice change sounds a little different from the ones after it
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    // Texts 0 and 1 are the two speaks above. Text 1 is the reference because the first text after
    // a voice change differs.
    const auto alone = e.waitForText(1);
    ASSERT_FALSE(alone.empty());

    // English letter-to-sound on another thread, over and over, while the same text is spoken again
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread recognizer([&] {
        while (!done)
            answered += phonemes("Marqeth", "en-us") == "m 'A@ k @ T";
    });
    // On a loaded machine the thread may not have run yet: the speech below must overlap its calls.
    const auto deadline = Clock::now() + 20s;
    while (answered == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    std::vector<std::vector<std::int16_t>> during;
    // Texts 2 to 4 are the three speaks made while the thread runs.
    for (std::uint64_t t = 2; t <= 4; ++t)
        during.push_back(e.waitForText(t));
    done = true;
    recognizer.join();
    EXPECT_GT(answered, 0);
    const auto sameVoice = [&](const std::vector<std::int16_t>& samples) {
        return similarLength(samples, alone);
    };
    for (const auto& samples : during)
        EXPECT_TRUE(sameVoice(samples)) << "the Mandarin voice was disturbed: " << samples.size()
                                        << " samples, " << alone.size() << " alone";
    // and after it, too; the English voice itself would not pass for it
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    // Text 5 is the first speak after the thread has stopped.
    EXPECT_TRUE(sameVoice(e.waitForText(5)));
    // Texts 6 and 7 are spoken in the English voice. Text 7, the second after the change, is
    // compared just as the Mandarin reference was.
    ASSERT_TRUE(e.engine->setVoice(e.voiceNamed("English (America)")));
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    const auto english = e.waitForText(7);
    EXPECT_FALSE(sameVoice(english)) << english.size() << " samples in English, " << alone.size()
                                     << " in Mandarin";
    // An unknown voice name gives a result that tests false.
    EXPECT_FALSE(phonemes("word", "no-such-voice"));
}

TEST(EspeakEngineTest, PinyinIsSpokenAsMandarinAndFasterAtHigherRates)
{
    Engine e;
    ASSERT_TRUE(e.engine);
    ASSERT_TRUE(e.engine->setVoice(e.voiceNamed(kMandarinPinyinVoice)));
    // Three pinyin syllables, each followed by two spaces.
    const std::string pinyin = "xing  hang  heng  ";
    // The rate set before each speak applies to that text, so texts 0, 1 and 2 are at 175, 449 and
    // 80.
    ASSERT_TRUE(e.engine->setRate(175));
    ASSERT_TRUE(e.engine->speak(pinyin, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->setRate(449));
    ASSERT_TRUE(e.engine->speak(pinyin, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->setRate(80));
    ASSERT_TRUE(e.engine->speak(pinyin, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->setVoice(e.voiceNamed("English (Great Britain)")));
    ASSERT_TRUE(e.engine->setRate(175));
    ASSERT_TRUE(e.engine->speak(pinyin, speech::TextKind::Plain));

    const auto normal = e.waitForText(0);
    const auto fastest = e.waitForText(1);
    const auto slowest = e.waitForText(2);
    const auto english = e.waitForText(3);
    // The rate is checked first, since it then turns the normal text's sample count into seconds.
    EXPECT_EQ(e.shared->sampleRate, 22050);
    const double seconds = double(normal.size()) / e.shared->sampleRate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 5.0);
    EXPECT_GT(peak(normal), 3000) << "silent";
    // At 449 the text must take under 60% of its length at 175, and at 80 more than 150% of it.
    EXPECT_LT(double(fastest.size()), 0.6 * double(normal.size()));
    EXPECT_GT(double(slowest.size()), 1.5 * double(normal.size()));
    // Three syllables in Mandarin; an English voice spells out what it cannot pronounce.
    EXPECT_NE(normal.size(), english.size());
}

TEST(EspeakEngineTest, MarkupIsInterpretedNotRead)
{
    Engine e;
    ASSERT_TRUE(e.engine);
    e.engine->speak("hello", speech::TextKind::Plain);
    e.engine->speak("<speak>hello</speak>", speech::TextKind::Markup);
    e.engine->speak("<speak>hello</speak>", speech::TextKind::Plain);
    const auto plain = e.waitForText(0);
    const auto markup = e.waitForText(1);
    const auto readOut = e.waitForText(2);
    // Markup read as markup stays close to the plain word, under 1.3 times its length. The same
    // string taken as plain text has its tags spoken too, so it must run over 1.5 times as long.
    EXPECT_LT(double(markup.size()), 1.3 * double(plain.size()));
    EXPECT_GT(double(readOut.size()), 1.5 * double(plain.size()));
}

TEST(EspeakEngineTest, TextsAreSynthesisedInTheOrderQueued)
{
    Engine e;
    ASSERT_TRUE(e.engine);
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    e.waitForText(2);
    std::lock_guard lock(e.shared->mutex);
    // order holds one entry per submit, so being sorted shows that no submit of an earlier text
    // came after a later text's.
    EXPECT_TRUE(std::is_sorted(e.shared->order.begin(), e.shared->order.end()));
    // All three texts must be finished once text 2 is.
    EXPECT_EQ(e.shared->finished, (std::set<std::uint64_t>{0, 1, 2}));
}

TEST(EspeakEngineTest, PurgeStopsALongSynthesisAndDropsTheQueue)
{
    Engine e;
    ASSERT_TRUE(e.engine);
    // 22050 samples is one second at the engine's rate. Text 0's next submit after that blocks in
    // the sink.
    e.shared->blockAfter = 22050; // one second of audio, then the sink is full
    std::string longText;
    for (int i = 0; i < 2000; ++i)
        longText += "this sentence is long enough to take a while. ";
    e.engine->speak(longText, speech::TextKind::Plain);
    e.engine->speak("queued behind it", speech::TextKind::Plain);
    {
        std::unique_lock lock(e.shared->mutex);
        ASSERT_TRUE(e.shared->changed.wait_for(lock, 20s, [&] { return e.shared->blocked; }))
            << "synthesis never filled the sink";
    }
    const auto start = Clock::now();
    // The sink releases the blocked submit only when its own purge is called with a number above
    // 0.
    EXPECT_TRUE(e.engine->purge());
    // The text had minutes of speech left: only a purge that waits for synthesis takes a second.
    EXPECT_LT(Clock::now() - start, 1s);

    e.engine->speak("after the purge", speech::TextKind::Plain);
    // The new text is numbered 2, because the purged text 1 still used up its number.
    const auto after = e.waitForText(2);
    EXPECT_GT(peak(after), 1000);
    std::lock_guard lock(e.shared->mutex);
    EXPECT_EQ(e.shared->samples.count(1), 0u) << "a purged text was synthesised";
    // Text 0 may hold one block past the 22050 samples at which it stalled, but not another second
    // of audio.
    EXPECT_LT(e.shared->samples[0].size(), 2u * 22050u) << "synthesis went on after the purge";
}

TEST(EspeakEngineTest, WithoutDataThereIsNoEngine)
{
    // createEngine gets a folder holding only an empty espeak-ng-data. It must fail before it ever
    // asks for a sink.
    const testsupport::TemporaryFolder temporary("marqeth-no-espeak-data");
    const auto folder = temporary.path();
    std::filesystem::create_directories(folder / "espeak-ng-data");
    bool sinkMade = false;
    auto engine = createEngine(
        [&](int) {
            sinkMade = true;
            return std::unique_ptr<speech::AudioSink>();
        },
        folder.string());
    EXPECT_FALSE(engine);
    EXPECT_FALSE(sinkMade);
}

// A second engine is refused while the first lives. Once the first is destroyed, a new one starts
// and speaks.
TEST(EspeakEngineTest, OnlyOneEngineAtATime)
{
    Engine first;
    ASSERT_TRUE(first.engine);
    Engine second;
    EXPECT_FALSE(second.engine);
    first.engine.reset();
    Engine third;
    ASSERT_TRUE(third.engine);
    third.engine->speak("again", speech::TextKind::Plain);
    // A peak over 1000 shows the text was actually voiced, not silence.
    EXPECT_GT(peak(third.waitForText(0)), 1000);
}

TEST(EspeakEngineTest, ATextThatNamesNoVoiceIsSpokenInEnglishWhateverTheEngineBeforeUsed)
{
    const std::string text = "hello world";
    std::vector<std::int16_t> mandarin;
    {
        // An earlier engine left on the Mandarin voice when destroyed. The next engine's default
        // voice must not carry it over.
        Engine before;
        ASSERT_TRUE(before.engine);
        ASSERT_TRUE(before.engine->setVoice(before.voiceNamed(kMandarinPinyinVoice)));
        ASSERT_TRUE(before.engine->speak(text, speech::TextKind::Plain));
        mandarin = before.waitForText(0);
    }
    Engine e;
    ASSERT_TRUE(e.engine);
    // Text 0 is spoken before any setVoice on this engine.
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    ASSERT_TRUE(e.engine->setVoice(e.voiceNamed("English (Great Britain)")));
    ASSERT_TRUE(e.engine->speak(text, speech::TextKind::Plain));
    const auto unnamed = e.waitForText(0);
    const auto english = e.waitForText(1);
    ASSERT_FALSE(english.empty());
    // each the first text in its voice
    EXPECT_TRUE(similarLength(unnamed, english))
        << unnamed.size() << " samples unnamed, " << english.size() << " in English";
    // The Mandarin length is a baseline that proves lengths do tell these two voices apart.
    EXPECT_FALSE(similarLength(mandarin, english)) << "the Mandarin voice says it like the English one";
}

} // namespace
} // namespace platform::espeak
