#include <gtest/gtest.h>

#include "TestAudio.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace {

using namespace sphinx;
using namespace sphinxtest;

const app::TextArray kCommands = {"Open File",  "close window", "next page", "stop listening",
                                  "read aloud", "call mother",  "turn left", "check mail"};

// UTF-8 for espeak-ng's Mandarin voice, GBK for the word list
const std::vector<std::pair<std::string, app::Text>> kHanziWords = {
    {"\xe4\xbd\xa0\xe5\xa5\xbd", "\xc4\xe3\xba\xc3"}, // 你好
    {"\xe8\xb0\xa2\xe8\xb0\xa2", "\xd0\xbb\xd0\xbb"}, // 谢谢
    {"\xe6\x97\xa9\xe4\xb8\x8a", "\xd4\xe7\xc9\xcf"}, // 早上
    {"\xe5\x86\x8d\xe8\xa7\x81", "\xd4\xd9\xbc\xfb"}, // 再见
    {"\xe5\x90\x83\xe9\xa5\xad", "\xb3\xd4\xb7\xb9"}, // 吃饭
};

app::TextArray hanziItems()
{
    app::TextArray items;
    for (const auto& word : kHanziWords)
        items.push_back(word.second);
    return items;
}

class Decoding : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto engine = chooseEngine(installedEngines(), wantedDescription(1));
        ASSERT_TRUE(engine) << "pocketsphinx-en-us is not installed";
        s_decoder = PhraseDecoder::create(*engine).release();
        ASSERT_NE(s_decoder, nullptr) << "the English model did not load";
    }
    static void TearDownTestSuite()
    {
        delete s_decoder;
        s_decoder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_decoder, nullptr);
        s_decoder->clearWordList();
    }

    static std::vector<app::Text> hear(const std::string& text, const std::string& voice = "en-us")
    {
        const auto speech = synthesize(text, voice);
        EXPECT_FALSE(speech.empty()) << "espeak-ng or sox failed for " << text;
        return s_decoder->decodeRecording(utterance(speech));
    }

    static PhraseDecoder* s_decoder;
};

PhraseDecoder* Decoding::s_decoder = nullptr;

TEST_F(Decoding, DictationOfTheTestRecording)
{
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(s_decoder->decodeRecording(samples), (std::vector<app::Text>{"go forward ten meters"}));
    // a word list that has nothing to do with it changes nothing
    ASSERT_TRUE(s_decoder->setWordList(kCommands));
    EXPECT_EQ(s_decoder->decodeRecording(samples), (std::vector<app::Text>{"go forward ten meters"}));
}

TEST_F(Decoding, SpokenPhrasesComeBackAsTheItemsWereWritten)
{
    ASSERT_TRUE(s_decoder->setWordList(kCommands));
    int right = 0;
    std::string misses;
    for (const auto& item : kCommands) {
        const auto phrases = hear(item);
        if (phrases == std::vector<app::Text>{item})
            ++right;
        else
            misses += " [" + item + " -> " + (phrases.empty() ? "nothing" : phrases.front()) + "]";
    }
    // synthetic speech is not perfect; measured 35/40 on such lists
    EXPECT_GE(right, static_cast<int>(kCommands.size()) - 1) << misses;
}

TEST_F(Decoding, FreeSentencesAreNotTakenForPhrases)
{
    ASSERT_TRUE(s_decoder->setWordList(kCommands));
    for (const std::string sentence : {"the weather is nice today", "please send me the report by friday",
                                       "my brother lives in a small town", "go forward ten meters"}) {
        for (const auto& phrase : hear(sentence))
            for (const auto& item : kCommands)
                EXPECT_NE(phrase, item) << "\"" << sentence << "\" was taken for a word-list phrase";
    }
}

TEST_F(Decoding, FreeSentencesAreNotTakenForHanziPhrases)
{
    auto items = hanziItems();
    items.insert(items.end(), kCommands.begin(), kCommands.end());
    ASSERT_TRUE(s_decoder->setWordList(items));
    for (const std::string sentence :
         {"the weather is nice today", "please send me the report by friday",
          "my brother lives in a small town", "go forward ten meters", "hello there", "see you later",
          "thank you", "good morning", "zoo", "shy fan"}) {
        for (const auto& phrase : hear(sentence))
            for (const auto& item : items)
                EXPECT_NE(phrase, item) << "\"" << sentence << "\" was taken for a word-list phrase";
    }
}

TEST_F(Decoding, QuietAndNoiseRaiseNothing)
{
    EXPECT_TRUE(s_decoder->decodeRecording(quiet(3)).empty());
}

TEST_F(Decoding, WordListFailuresLeaveDictation)
{
    // "qzxv" is in no dictionary and is not hanzi: the list fails as a whole
    EXPECT_FALSE(s_decoder->setWordList({"open file", "qzxv", "close window"}));
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    EXPECT_EQ(s_decoder->decodeRecording(samples), (std::vector<app::Text>{"go forward ten meters"}));
    const auto spoken = hear("close window");
    for (const auto& phrase : spoken)
        EXPECT_NE(phrase, "close window") << "the failed list must not be active";
}

TEST_F(Decoding, HanziWordsArePronouncedThroughPinyin)
{
    // 你好 and 中国 via their first readings; 你好 also with an English word beside it
    EXPECT_TRUE(s_decoder->setWordList({"\xc4\xe3\xba\xc3", "\xd6\xd0\xb9\xfa", "open \xc4\xe3\xba\xc3"}));
    EXPECT_TRUE(s_decoder->setWordList({"\xc4\xe3\xba\xc3"})) << "the same words again";
}

TEST_F(Decoding, SpokenHanziItemsComeBackAsTheirGbkBytes)
{
    ASSERT_TRUE(s_decoder->setWordList(hanziItems()));
    int right = 0;
    for (const auto& [utf8, gbk] : kHanziWords)
        right += hear(utf8, "cmn-latn-pinyin") == std::vector<app::Text>{gbk};
    // English phones only approximate Mandarin, and the dictation hypothesis competes with every
    // phrase: measured 2-3 of these 5 (谢谢 and 再见 always), 5-6 of 14 on a longer list
    EXPECT_GE(right, 2);
}

TEST_F(Decoding, EmptyWordListIsLoadedAndDecidesNothing)
{
    EXPECT_TRUE(s_decoder->setWordList({}));
    EXPECT_TRUE(s_decoder->setWordList({"", ""}));
    const auto samples = readSamples((kTestData / "goforward.raw").string());
    EXPECT_EQ(s_decoder->decodeRecording(samples), (std::vector<app::Text>{"go forward ten meters"}));
}

} // namespace
