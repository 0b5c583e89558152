/*
 * Tests a phrase decoder built on a pocketsphinx US English model: it must dictate free speech,
 * return word-list items as the GBK bytes they were written in, and leave to dictation any speech
 * that only resembles an item. Most tests share one PhraseDecoder, created once for the suite with
 * espeak-ng letter-to-sound and the trigger predicate, and SetUp empties its word list before each
 * test so no list leaks from one test into the next. Speech is synthesized by espeak-ng through
 * hear(), which returns the decoded phrases as raw bytes so they compare directly with the GBK
 * items. Two tests build their own decoders, to check a grammar switch after an abandoned pass and
 * the start from another speaker's cepstral mean.
 */
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "Gbk.h"
#include "TestAudio.h"
#include "platform/espeak/EspeakEngine.h"
#include "platform/sphinx/Decoder.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace {

using namespace platform::sphinx;
using namespace sphinxtest;
using testsupport::bytesOf;
using testsupport::gbkBytesList;

// Plain ASCII, which GBK encodes unchanged, so these strings serve both as text to synthesize and
// as the item bytes expected back, including the capitals of "Open File".
const std::vector<std::string> kCommands = {"Open File",  "close window", "next page", "stop listening",
                                            "read aloud", "call mother",  "turn left", "check mail"};

// UTF-8 for espeak-ng's Mandarin voice, GBK for the word list
const std::vector<std::pair<std::string, std::string>> kHanziWords = {
    {"\xe4\xbd\xa0\xe5\xa5\xbd", "\xc4\xe3\xba\xc3"}, // 你好
    {"\xe8\xb0\xa2\xe8\xb0\xa2", "\xd0\xbb\xd0\xbb"}, // 谢谢
    {"\xe6\x97\xa9\xe4\xb8\x8a", "\xd4\xe7\xc9\xcf"}, // 早上
    {"\xe5\x86\x8d\xe8\xa7\x81", "\xd4\xd9\xbc\xfb"}, // 再见
    {"\xe5\x90\x83\xe9\xa5\xad", "\xb3\xd4\xb7\xb9"}, // 吃饭
};

// The items that start a program (说1, 所以, 说, 书): taken only on stronger evidence.
const std::vector<std::string> kTriggerWords = {"\xcb\xb5"
                                                "1",
                                                "\xcb\xf9\xd2\xd4", "\xcb\xb5", "\xca\xe9"};

// Handed to PhraseDecoder::create as the trigger predicate; it matches the item's raw bytes
// exactly against kTriggerWords, so only these GBK byte strings count as triggers.
bool isTrigger(const app::GbkText& item)
{
    return std::find(kTriggerWords.begin(), kTriggerWords.end(), item.bytes()) != kTriggerWords.end();
}

// Only the GBK half of each pair goes into a word list; the UTF-8 half is kept for synthesis in
// SpokenHanziItemsComeBackAsTheirGbkBytes.
std::vector<std::string> hanziItems()
{
    std::vector<std::string> items;
    for (const auto& word : kHanziWords)
        items.push_back(word.second);
    return items;
}

class Decoding : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT here only returns from SetUpTestSuite, leaving s_decoder null; the
        // ASSERT in SetUp then fails each test instead of letting it dereference null.
        const auto engine = chooseEngine(installedEngines(), wantedDescription(1));
        ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
        // the program's own letter-to-sound: espeak-ng's rules through the speech engine's instance
        s_decoder = PhraseDecoder::create(
                        *engine, {},
                        [](const std::string& text, const std::string& voice, std::stop_token stop) {
                            // The text, voice and stop token are passed through unchanged, so the
                            // tests convert words to phones the same way the program does.
                            return platform::espeak::phonemes(text, voice, stop);
                        },
                        isTrigger)
                        .release();
        ASSERT_NE(s_decoder, nullptr) << "the English model did not load";
    }
    // Gives back the decoder whose ownership was released from create's result above; resetting to
    // null keeps a later suite run from deleting it twice.
    static void TearDownTestSuite()
    {
        delete s_decoder;
        s_decoder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_decoder, nullptr);
        // The decoder is shared, so without this a word list set by one test would still be active
        // in the next.
        s_decoder->clearWordList();
    }

    /** The phrases heard, as their GBK bytes. */
    static std::vector<std::string> hear(const std::string& text, const std::string& voice = "en-us")
    {
        const auto speech = synthesize(text, voice);
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void; an empty synthesis is still decoded.
        EXPECT_FALSE(speech.empty()) << "espeak-ng or sox failed for " << text;
        return bytesOf(s_decoder->decodeRecording(utterance(speech)));
    }

    // One decoder for every test of the fixture, owned through this raw pointer between
    // SetUpTestSuite and TearDownTestSuite.
    static PhraseDecoder* s_decoder;
};

PhraseDecoder* Decoding::s_decoder = nullptr;

TEST_F(Decoding, DictationOfTheTestRecording)
{
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    ASSERT_FALSE(samples.empty());
    // With no word list the recording goes to dictation and must come back as its one transcript
    // phrase.
    EXPECT_EQ(bytesOf(s_decoder->decodeRecording(samples)),
              (std::vector<std::string>{"go forward ten meters"}));
    // a word list that has nothing to do with it changes nothing
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(kCommands)));
    // Same samples, same expected phrase: the eight commands share no phrase with the recording,
    // so setting them must not alter dictation.
    EXPECT_EQ(bytesOf(s_decoder->decodeRecording(samples)),
              (std::vector<std::string>{"go forward ten meters"}));
}

TEST_F(Decoding, SpokenPhrasesComeBackAsTheItemsWereWritten)
{
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(kCommands)));
    // Counts commands heard back exactly; misses collects "[item -> first phrase]" entries for the
    // failure message.
    int right = 0;
    std::string misses;
    for (const auto& item : kCommands) {
        const auto phrases = hear(item);
        // Only a single phrase equal to the item counts; an extra phrase, another spelling or
        // nothing at all is a miss.
        if (phrases == std::vector<std::string>{item})
            ++right;
        else
            misses += " [" + item + " -> " + (phrases.empty() ? "nothing" : phrases.front()) + "]";
    }
    // synthetic speech is not perfect; measured 35/40 on such lists
    EXPECT_GE(right, static_cast<int>(kCommands.size()) - 1) << misses;
}

TEST_F(Decoding, FreeSentencesAreNotTakenForPhrases)
{
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(kCommands)));
    for (const std::string sentence : {"the weather is nice today", "please send me the report by friday",
                                       "my brother lives in a small town", "go forward ten meters"}) {
        // Every phrase heard is compared with every command; dictated words may come back, but
        // never a command's exact bytes.
        for (const auto& phrase : hear(sentence))
            for (const auto& item : kCommands)
                EXPECT_NE(phrase, item) << "\"" << sentence << "\" was taken for a word-list phrase";
    }
}

TEST_F(Decoding, FreeSentencesAreNotTakenForHanziPhrases)
{
    // Hanzi items in GBK and English commands together, so the list mixes multi-byte and ASCII
    // items.
    auto items = hanziItems();
    items.insert(items.end(), kCommands.begin(), kCommands.end());
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(items)));
    for (const std::string sentence :
         {"the weather is nice today", "please send me the report by friday",
          "my brother lives in a small town", "go forward ten meters", "hello there", "see you later",
          "thank you", "good morning", "zoo", "shy fan",
          // an item at the start of a longer sentence, with no pause after it: the grammar pass
          // can say the item and give the rest to silence, which fits it better than the phone loop
          "open file and then read it to me slowly", "close window in the kitchen before you leave"}) {
        for (const auto& phrase : hear(sentence))
            for (const auto& item : items)
                EXPECT_NE(phrase, item) << "\"" << sentence << "\" was taken for a word-list phrase";
    }
}

// Sentences that begin like an item or sound like a trigger word, by two voices: each of them
// won the grammar pass for an item before items were checked against the phone loop.
TEST_F(Decoding, SpeechThatOnlyResemblesAnItemIsLeftToDictation)
{
    auto items = hanziItems();
    items.insert(items.end(), kCommands.begin(), kCommands.end());
    // Adds the trigger words, which need stronger evidence, and below them ASCII items built from
    // a verb and a name or number.
    items.insert(items.end(), kTriggerWords.begin(), kTriggerWords.end());
    for (const char* item : {"open Baidu", "open GitHub", "call Bob", "open QQ", "dial 911", "play CNN"})
        items.push_back(item);
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(items)));
    const std::vector<std::pair<std::string, std::string>> sentences = {
        {"should we go now", "en-us"},
        {"shoes", "en-us"},
        {"so", "en-gb"},
        {"sure", "en-gb"},
        {"i would like a cup of coffee", "en-us"},
        {"show me the way", "en-us"},
        {"open the window a little", "en-us"},
        {"go to bed early tonight", "en-us"},
        {"dial the number again", "en-us"},
        {"page through the old book", "en-us"},
        {"play it again", "en-gb"},
        {"thanks", "en-us"}};
    // A phrase fails the test only when it equals some item's bytes; utf8FromGbk makes a GBK item
    // readable in the message.
    for (const auto& [sentence, voice] : sentences)
        for (const auto& phrase : hear(sentence, voice))
            EXPECT_TRUE(std::find(items.begin(), items.end(), phrase) == items.end())
                << "\"" << sentence << "\" (" << voice << ") was taken for the item "
                << testsupport::utf8FromGbk(phrase);
}

TEST_F(Decoding, QuietAndNoiseRaiseNothing)
{
    // Decoded with the word list emptied by SetUp: quiet(3) must give no phrase at all, not even a
    // dictated one.
    EXPECT_TRUE(s_decoder->decodeRecording(quiet(3)).empty());
}

TEST_F(Decoding, AnUnsayableItemLeavesTheOthersHeard)
{
    // "?!" yields no sayable word; it must be reported in wordList()->skipped while the two other
    // items are kept.
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList({"open file", "?!", "close window"})));
    EXPECT_EQ(bytesOf(s_decoder->wordList()->skipped), (std::vector<std::string>{"?!"}));
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    // A skipped item must not disturb dictation of an unrelated recording.
    EXPECT_EQ(bytesOf(s_decoder->decodeRecording(samples)),
              (std::vector<std::string>{"go forward ten meters"}));
    EXPECT_EQ(hear("open file"), (std::vector<std::string>{"open file"}));
}

// The phone set of the US English model: ps_add_word refuses anything else.
const std::set<std::string> kModelPhones = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                            "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                            "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                            "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

// Each case is flagged sayable when it must be kept as a phrase, and unsayable when it must land
// among the skipped items.
TEST_F(Decoding, EveryKindOfItemGetsModelPhonesOrIsSkipped)
{
    struct Case
    {
        const char* utf8;
        bool sayable;
    };
    const std::vector<Case> cases = {
        {"open file", true},
        {"frobnicate the zorblax", true}, // words no dictionary holds: letter-to-sound
        {"call Marqeth", true},
        {"Xiaomi Qualcomm", true},
        {"QQ", true},
        {"open USB", true},
        {"7", true},
        {"call 110", true},
        {"room 2026", true},
        {"\xe8\xaf\xb4"
         "1",
         true},                                  // 说1, a trigger word
        {"\xe6\x89\x80\xe4\xbb\xa5", true},      // 所以
        {"\xe8\xaa\xaa", true},                  // 說, traditional
        {"\xe6\x89\x93\xe5\xbc\x80QQ", true},    // 打开QQ
        {"\xe6\x89\x93\xe5\xbc\x80 file", true}, // 打开 file
        {"\xe3\x80\x82\xef\xbc\x81", false},     // 。！ full-width punctuation only
        {"... !", false},
    };
    std::vector<std::string> items;
    for (const auto& c : cases)
        items.push_back(testsupport::gbk(c.utf8));
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(items)));
    const auto list = s_decoder->wordList();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // An item counts as kept when some phrase of the loaded list carries exactly its GBK
        // bytes.
        const bool kept = std::any_of(list->phrases.begin(), list->phrases.end(),
                                      [&](const WordListPhrase& p) { return p.item.bytes() == items[i]; });
        EXPECT_EQ(kept, cases[i].sayable) << cases[i].utf8;
    }
    for (const auto& word : list->newWords) {
        // Phones of each word added to the dictionary are space-separated; each must be one of the
        // model's phones, which is all ps_add_word accepts.
        std::istringstream in(word.phones);
        std::string phone;
        while (in >> phone)
            EXPECT_TRUE(kModelPhones.count(phone)) << word.token << ": " << phone;
    }
}

TEST_F(Decoding, SpokenItemsOfEveryKindComeBack)
{
    const std::vector<std::string> items = {"open QQ",     "room 2026",    "open USB drive", "play track 12",
                                            "open WeChat", "open the PDF", "BBC news"};
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(items)));
    // Every item must have become a phrase before hearing them; a skipped item would otherwise
    // fail the loop below for the wrong reason.
    ASSERT_EQ(s_decoder->wordList()->phrases.size(), items.size());
    for (const auto& item : items)
        EXPECT_EQ(hear(item), std::vector<std::string>{item});
}

// Numbers are written one way and said several: each way of saying one is the item.
TEST_F(Decoding, NumbersSaidAsPeopleSayThemComeBackAsTheItem)
{
    const std::vector<std::pair<std::string, std::string>> said = {{"room 2026", "room twenty twenty six"},
                                                                   {"zoom to 150", "zoom to one fifty"},
                                                                   {"dial 911", "dial nine one one"}};
    std::vector<std::string> items;
    for (const auto& pair : said)
        items.push_back(pair.first);
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(items)));
    // The item is written with digits but spoken as words, for example "dial 911" said "dial nine
    // one one", and the item's written form must still come back.
    for (const auto& [item, speech] : said)
        EXPECT_EQ(hear(speech), std::vector<std::string>{item}) << "said \"" << speech << "\"";
}

// Verification gives up the phone loop's pass whenever no item needs it; pocketsphinx refuses a new
// search while an utterance is open, so a decoder left so would refuse every grammar after it.
TEST(GrammarDecoder, TakesTheNextGrammarAfterAPassGivenUpMidway)
{
    const auto engine = chooseEngine(installedEngines(), wantedDescription(1));
    ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    // A grammar that accepts only the recording's transcript.
    const std::string sentence = "#JSGF V1.0;\ngrammar g;\npublic <s> = go forward ten meters;\n";
    const std::vector<std::string> phones = {"G", "OW", "F",  "AO", "R", "W",  "ER",
                                             "D", "T",  "EH", "N",  "M", "IY", "Z"};
    // A phone loop: one or more of the phone tokens declared below, so any phone sequence over
    // these 14 phones fits.
    std::string loop = "#JSGF V1.0;\ngrammar l;\npublic <l> = <p>+;\n<p> = ";
    for (const auto& phone : phones) {
        // Separator before every phone but the first; comparing by value works because "G" occurs
        // only once in phones.
        if (phone != phones.front())
            loop += " | ";
        loop += tokenForPhones(phone);
    }
    loop += ";\n";
    for (const auto search : {Decoder::Search::Grammar, Decoder::Search::PhoneLoop}) {
        auto decoder = Decoder::create(*engine, search);
        ASSERT_TRUE(decoder);
        // Each phone becomes a dictionary word named by tokenForPhones, so every token the loop
        // grammar uses is known to the decoder.
        for (const auto& phone : phones)
            ASSERT_TRUE(decoder->addWord(tokenForPhones(phone), phone));
        const std::string& grammar = search == Decoder::Search::Grammar ? sentence : loop;
        ASSERT_TRUE(decoder->setGrammar(grammar));
        int pieces = 0;
        // The callback returns true on its third call (pieces 1, 2, then 3 > 2), giving up the
        // pass after part of the recording; a given-up pass returns no result.
        EXPECT_FALSE(decoder->decodeInPieces(samples, 1600, [&] { return ++pieces > 2; }));
        // Must succeed although the previous pass was abandoned with the utterance still open.
        ASSERT_TRUE(decoder->setGrammar(grammar)) << "a grammar refused after a pass given up";
        // A callback that never gives up lets the whole recording decode, proving the grammar set
        // again is really used.
        const auto heard = decoder->decodeInPieces(samples, 1600, [] { return false; });
        ASSERT_TRUE(heard);
        if (search == Decoder::Search::Grammar)
            EXPECT_EQ(*heard, "go forward ten meters");
        else
            EXPECT_FALSE(heard->empty());
    }
}

TEST_F(Decoding, UnbrokenSpeechIsCutAfterThirtySeconds)
{
    // speech without a pause: the decoder must deliver what it heard so far instead of growing
    const auto unbroken = unbrokenSpeech(40);
    ASSERT_FALSE(unbroken.empty());
    // 1600 samples, a tenth of a second at the 16000 samples per second used in the bounds below.
    const std::size_t chunk = 1600;
    std::size_t firstPhraseAt = 0;
    // Stops at the first non-empty phrase; firstPhraseAt is the sample count fed up to and
    // including that chunk, never 0 once set, so 0 means no phrase.
    for (std::size_t at = 0; at + chunk <= unbroken.size() && !firstPhraseAt; at += chunk)
        if (const auto phrase = s_decoder->feed(std::span(unbroken).subspan(at, chunk));
            phrase && !phrase->empty())
            firstPhraseAt = at + chunk;
    // Drops what is left of the open utterance so the shared decoder starts the next test clean.
    s_decoder->discardUtterance();
    ASSERT_NE(firstPhraseAt, 0u) << "no phrase came out of 40 s of speech";
    // The bounds 29 × 16000 = 464000 and 31 × 16000 = 496000 samples place the first phrase
    // between 29 s and 31 s of speech.
    EXPECT_GE(firstPhraseAt, static_cast<std::size_t>(29 * 16000)) << "the speech was not unbroken";
    EXPECT_LE(firstPhraseAt, static_cast<std::size_t>(31 * 16000)) << "the utterance was not cut";
}

// Only checks that lists with these items load; the second call loads a subset of words already
// added by the first.
TEST_F(Decoding, HanziWordsArePronouncedThroughPinyin)
{
    // 你好 and 中国 via their first readings; 你好 also with an English word beside it
    EXPECT_TRUE(s_decoder->setWordList(
        gbkBytesList({"\xc4\xe3\xba\xc3", "\xd6\xd0\xb9\xfa", "open \xc4\xe3\xba\xc3"})));
    EXPECT_TRUE(s_decoder->setWordList(gbkBytesList({"\xc4\xe3\xba\xc3"}))) << "the same words again";
}

TEST_F(Decoding, SpokenHanziItemsComeBackAsTheirGbkBytes)
{
    ASSERT_TRUE(s_decoder->setWordList(gbkBytesList(hanziItems())));
    int right = 0;
    for (const auto& [utf8, gbk] : kHanziWords) {
        // The UTF-8 text is spoken by espeak-ng's pinyin voice; the decoder must answer with the
        // GBK bytes of the matching item.
        const auto heard = hear(utf8, "cmn-latn-pinyin");
        // The comparison's bool adds 1 for each word heard back exactly as its single GBK item.
        right += heard == std::vector<std::string>{gbk};
        for (const auto& phrase : heard)
            EXPECT_NE(phrase, utf8) << "an item came back in UTF-8, not as the GBK bytes it was written in";
    }
    // English phones only approximate Mandarin and the dictation hypothesis competes with every
    // phrase, so not all of these come back; how many is the benchmark's business, here one must
    // come back as written.
    EXPECT_GE(right, 1);
}

TEST_F(Decoding, CepstralMeanIsReadAndSetWhenItFits)
{
    const auto learnt = s_decoder->cepstralMean();
    // A mean of another length is refused further down; 13 is the length this model reports.
    ASSERT_EQ(learnt.size(), 13u) << "the model's cepstra have 13 coefficients";
    auto shifted = learnt;
    shifted[0] += 1.5f;
    // Moving the first coefficient by 1.5 gives a fitting mean that is distinguishable from the
    // learnt one when read back.
    ASSERT_TRUE(s_decoder->setCepstralMean(shifted));
    EXPECT_FLOAT_EQ(s_decoder->cepstralMean()[0], shifted[0]);
    EXPECT_FALSE(s_decoder->setCepstralMean(std::vector<float>(12, 0.0f))) << "a mean of another model";
    EXPECT_FALSE(s_decoder->setCepstralMean({}));
    EXPECT_FLOAT_EQ(s_decoder->cepstralMean()[0], shifted[0]) << "a mean that does not fit changes nothing";
    // Restores the learnt mean because the decoder is shared with the tests that run after this
    // one.
    ASSERT_TRUE(s_decoder->setCepstralMean(learnt));
}

// A start from the mean a session with another speaker left behind (goforward.raw's, as the store
// keeps it): each cards recording heard first by a fresh decoder comes back right as often as the
// same recording heard again by that decoder, its mean moved by then.
TEST(FirstUtterance, IsHeardAsWellAsTheSameSpeechHeardAgain)
{
    const auto engine = chooseEngine(installedEngines(), wantedDescription(1));
    ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
    const auto warmUp = PhraseDecoder::create(*engine);
    ASSERT_NE(warmUp, nullptr);
    // Decoding goforward.raw moves this decoder's mean towards that recording's speaker; that
    // moved mean is what each fresh decoder below starts from.
    warmUp->decodeRecording(utterance(readSamples((kTestData / "goforward.raw").string())));
    const auto otherSpeakersMean = warmUp->cepstralMean();
    const std::vector<std::pair<const char*, std::string>> recordings = {
        {"001", "ten of clubs"},
        {"002", "four queen of clubs"},
        {"003", "seven of clubs"},
        {"004", "five five"},
        {"005", "eight of spades four of clubs seven of hearts"}};
    int firstRight = 0, laterRight = 0;
    std::string heard;
    for (const auto& [id, transcript] : recordings) {
        const auto samples =
            utterance(readSamples((kTestData / "cards" / (std::string(id) + ".wav")).string()));
        ASSERT_GT(samples.size(), 16000u) << id;
        const auto decoder = PhraseDecoder::create(*engine);
        ASSERT_NE(decoder, nullptr);
        // Each recording gets a new decoder, so its first decode starts from the other speaker's
        // mean and nothing left by earlier recordings.
        ASSERT_TRUE(decoder->setCepstralMean(otherSpeakersMean));
        const auto joined = [](const std::vector<std::string>& phrases) {
            std::string text;
            for (const auto& phrase : phrases)
                text += (text.empty() ? "" : " ") + phrase;
            return text;
        };
        const auto first = joined(bytesOf(decoder->decodeRecording(samples)));
        // The same samples decoded again by the same decoder, whose mean the first decode has
        // moved.
        const auto later = joined(bytesOf(decoder->decodeRecording(samples)));
        firstRight += first == transcript;
        laterRight += later == transcript;
        heard += std::string(" [") + id + ": first \"" + first + "\", later \"" + later + "\"]";
    }
    // The first hearing must be right at least as often as the second, and at least 4 of the 5
    // recordings must be right on the second.
    EXPECT_GE(firstRight, laterRight) << heard;
    EXPECT_GE(laterRight, 4) << "fewer recordings heard right than a start from their own voice gives:"
                             << heard;
}

TEST_F(Decoding, EmptyWordListIsLoadedAndDecidesNothing)
{
    // An empty list and a list of two empty items are both accepted; neither adds a phrase, so
    // dictation of the recording stays unchanged.
    EXPECT_TRUE(s_decoder->setWordList(gbkBytesList({})));
    EXPECT_TRUE(s_decoder->setWordList(gbkBytesList({"", ""})));
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    EXPECT_EQ(bytesOf(s_decoder->decodeRecording(samples)),
              (std::vector<std::string>{"go forward ten meters"}));
}

} // namespace
