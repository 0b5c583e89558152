#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "VoiceFakes.h"
#include "app/AppState.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "voice/PhraseActions.h"
#include "voice/RecognitionRules.h"
#include "voice/TranscriptFile.h"
#include "voice/WordList.h"

namespace fs = std::filesystem;
using app::Text;
using app::TextArray;

namespace {

Text gbk(const char* utf8)
{
    return app::utf8ToGbk(utf8);
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/marqeth-voice-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// ---- word list ----

struct WordListCase
{
    const char* name;
    std::string bytes;
    TextArray words;
};

void PrintTo(const WordListCase& c, std::ostream* out)
{
    *out << c.name;
}

class WordListTest : public testing::TestWithParam<WordListCase>
{
};

TEST_P(WordListTest, SplitsTheFileAtCrLfAndLoneLf)
{
    EXPECT_EQ(voice::readWordList(GetParam().bytes), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WordListTest,
    testing::Values(
        WordListCase{
            "ThreeLinesWithEmptyMiddle", gbk("打开\r\n\r\n关闭 窗口"), {gbk("打开"), "", gbk("关闭 窗口")}},
        WordListCase{"TrailingLineEndAddsNothing", "go\r\nstop\r\n", {"go", "stop"}},
        WordListCase{"TwoTrailingLineEndsKeepOneEmptyEntry", "go\r\n\r\n", {"go", ""}},
        WordListCase{"LoneLineFeedEndsALineToo", "go\nhome\r\nstop", {"go", "home", "stop"}},
        WordListCase{"LineFeedFile", gbk("说1\nQQ\n\n打开"), {gbk("说1"), "QQ", "", gbk("打开")}},
        WordListCase{"TrailingLineFeedAddsNothing", "go\nstop\n", {"go", "stop"}},
        WordListCase{"CarriageReturnBeforeTheLastLineEndIsPartOfIt", "go\r\r\nstop\r", {"go\r", "stop\r"}},
        WordListCase{"LoneCarriageReturnStaysInsideThePhrase", "go\rhome", {"go\rhome"}},
        WordListCase{"ZeroByteEndsTheText", std::string("go\r\nstop\0\r\nlost", 15), {"go", "stop"}},
        WordListCase{"LeadingZeroByteGivesNothing", std::string("\0go", 3), {}},
        // A UTF-16 file is cut at its first zero byte, right after the byte-order mark and "g".
        WordListCase{
            "Utf16FileIsCutAtItsFirstZeroByte", std::string("\xFF\xFEg\0o\0\r\0\n\0", 10), {"\xFF\xFEg"}},
        WordListCase{"EmptyOrMissingFile", "", {}}, WordListCase{"OnlyALineEnd", "\r\n", {""}},
        // The second byte of a double-byte character is never taken for the start of a line end.
        WordListCase{"GbkTrailByteIsNotALineEnd", gbk("说") + "\r\n" + gbk("书"), {gbk("说"), gbk("书")}}),
    [](const testing::TestParamInfo<WordListCase>& info) { return info.param.name; });

// ---- settings words ----

TEST(RecognitionRules, CodesAndSwitchesComeOnlyFromTheExactWords)
{
    EXPECT_EQ(voice::languageCodeOf(gbk("英文")), "1");
    EXPECT_EQ(voice::scopeCodeOf(gbk("程序本身")), "1");
    EXPECT_TRUE(voice::isYesWord(gbk("是的")));
    EXPECT_TRUE(voice::isTrueWord(gbk("真")));

    for (const Text& other :
         {Text(), gbk("中文"), gbk("系统"), gbk("英文 "), gbk(" 英文"), Text("1"), gbk("英"),
          gbk("程序本身 "), gbk("不好"), gbk("假"), gbk("是的的"), gbk("真 ")}) {
        SCOPED_TRACE(app::gbkToUtf8(other));
        EXPECT_EQ(voice::languageCodeOf(other), "0");
        EXPECT_EQ(voice::scopeCodeOf(other), "0");
        EXPECT_FALSE(voice::isYesWord(other));
        EXPECT_FALSE(voice::isTrueWord(other));
    }
    EXPECT_EQ(voice::autoStartWord(true), gbk("真"));
    EXPECT_EQ(voice::autoStartWord(false), gbk("假"));
}

TEST(RecognitionRules, TriggerWordsMatchOnlyAsAWhole)
{
    for (const char* word : {"说1", "所以", "说", "书"})
        EXPECT_TRUE(voice::isTriggerWord(gbk(word))) << word;
    for (const char* nearMiss :
         {"说 ", " 说", "说说", "说2", "说1 ", "所", "所以然", "书本", "", "1", "说１"})
        EXPECT_FALSE(voice::isTriggerWord(gbk(nearMiss))) << nearMiss;
    // The same characters in UTF-8 are other bytes: no match.
    EXPECT_FALSE(voice::isTriggerWord("说"));
}

TEST(RecognitionRules, ChatCommandLineFallsBackToTheDefaultOnlyWhenEmpty)
{
    EXPECT_EQ(voice::defaultChatCommandLine(), gbk("D:\\聊天工具\\赛博QQ\\CyboQQ-v2.4\\CyboQQ\\CyboQQ.exe"));
    EXPECT_EQ(voice::chatCommandLineOf(""), voice::defaultChatCommandLine());
    EXPECT_EQ(voice::chatCommandLineOf("/usr/bin/chat --room 1"), "/usr/bin/chat --room 1");
}

// ---- transcript file ----

const Text kStamp = gbk("2021年6月1日8时5分9秒");

fs::path named(const fs::path& folder, const char* utf8Name)
{
    return folder / fs::path(std::string(utf8Name));
}

TEST(TranscriptFile, TakesTheStampNameAndWritesNothingBeforeTheFirstSave)
{
    TempFolder folder;
    const voice::TranscriptFile file(folder.path(), kStamp);
    EXPECT_EQ(file.path(), named(folder.path(), "2021年6月1日8时5分9秒.txt"));
    EXPECT_TRUE(fs::is_empty(folder.path()));

    ASSERT_TRUE(file.save(" " + gbk("你好") + " go"));
    EXPECT_EQ(readBytes(file.path()), " " + gbk("你好") + " go");
    ASSERT_TRUE(file.save("a\r\nb"));
    EXPECT_EQ(readBytes(file.path()), "a\r\nb");
    ASSERT_TRUE(file.save(""));
    EXPECT_EQ(readBytes(file.path()), "");
}

TEST(TranscriptFile, NeverTakesTheNameOfAnExistingEntry)
{
    TempFolder folder;
    const fs::path plain = named(folder.path(), "2021年6月1日8时5分9秒.txt");
    const fs::path second = named(folder.path(), "2021年6月1日8时5分9秒(2).txt");
    const fs::path third = named(folder.path(), "2021年6月1日8时5分9秒(3).txt");
    const fs::path fourth = named(folder.path(), "2021年6月1日8时5分9秒(4).txt");

    writeBytes(plain, "earlier opening");
    const voice::TranscriptFile afterFile(folder.path(), kStamp);
    EXPECT_EQ(afterFile.path(), second);
    ASSERT_TRUE(afterFile.save("later opening"));

    fs::create_directory(third);
    fs::create_symlink(folder.path() / "nowhere", fourth);
    const voice::TranscriptFile afterAll(folder.path(), kStamp);
    EXPECT_EQ(afterAll.path(), named(folder.path(), "2021年6月1日8时5分9秒(5).txt"));
    ASSERT_TRUE(afterAll.save("third opening"));

    EXPECT_EQ(readBytes(plain), "earlier opening");
    EXPECT_EQ(readBytes(second), "later opening");
    EXPECT_TRUE(fs::is_directory(third));
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));

    // The name stays with the opening: a later save goes to the same file even though it now exists.
    ASSERT_TRUE(afterFile.save("later opening, more"));
    EXPECT_EQ(readBytes(second), "later opening, more");
}

TEST(TranscriptFile, AFailedSaveKeepsTheOldContentAndTheNextOneTriesAgain)
{
    TempFolder folder;
    const voice::TranscriptFile file(folder.path(), kStamp);
    ASSERT_TRUE(file.save("one"));
    fs::permissions(file.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(file.save("one two"));
    EXPECT_EQ(readBytes(file.path()), "one");
    fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(file.save("one two three"));
    EXPECT_EQ(readBytes(file.path()), "one two three");
}

TEST(TranscriptFile, MissingFolderFailsWithoutCreatingIt)
{
    TempFolder folder;
    const voice::TranscriptFile file(folder.path() / "gone", kStamp);
    EXPECT_FALSE(file.save("text"));
    EXPECT_FALSE(fs::exists(folder.path() / "gone"));
}

// ---- what a phrase does ----

struct PhraseCase
{
    const char* name;
    Text phrase;
    Text autoPaste;
    bool clipboardWorks;
    voicetest::CallLog calls;
};

void PrintTo(const PhraseCase& c, std::ostream* out)
{
    *out << c.name;
}

class PhraseActionsTest : public testing::TestWithParam<PhraseCase>
{
protected:
    void SetUp() override { app::resetAppStateForTesting(); }
    void TearDown() override { app::resetAppStateForTesting(); }

    voicetest::CallLog m_log;
    voicetest::RecordingHost m_host{m_log};
    voicetest::RecordingKeys m_keys{m_log};
};

TEST_P(PhraseActionsTest, LaunchesThenPastesInThatOrder)
{
    app::appState().chatCommandLine = "/opt/chat/bin/chat -x";
    app::appState().autoPaste = GetParam().autoPaste;
    m_host.clipboardWorks = GetParam().clipboardWorks;
    voice::actOnPhrase(GetParam().phrase, m_host, m_keys);
    EXPECT_EQ(m_log, GetParam().calls);
}

const Text kShuo = gbk("说");

INSTANTIATE_TEST_SUITE_P(
    Phrases, PhraseActionsTest,
    testing::Values(
        PhraseCase{"PlainPhraseWithoutPaste", "go forward", "", true, {}},
        PhraseCase{"TriggerWordStartsTheChatProgram", kShuo, "", true, {"run /opt/chat/bin/chat -x"}},
        PhraseCase{"TriggerWithTrailingSpaceDoesNot", kShuo + " ", "", true, {}},
        PhraseCase{"PasteWhenTrue", "go", gbk("真"), true, {"clipboard go", "keys 17 86 0"}},
        PhraseCase{"TriggerThenPaste",
                   gbk("所以"),
                   gbk("真"),
                   true,
                   {"run /opt/chat/bin/chat -x", "clipboard " + gbk("所以"), "keys 17 86 0"}},
        PhraseCase{
            "KeystrokeEvenWhenTheClipboardFails", "go", gbk("真"), false, {"clipboard go", "keys 17 86 0"}},
        PhraseCase{"EmptyPhraseIsPastedAsEmpty", "", gbk("真"), true, {"clipboard ", "keys 17 86 0"}},
        PhraseCase{"FalseWordDoesNotPaste", "go", gbk("假"), true, {}},
        PhraseCase{"TrueWithSpaceDoesNotPaste", "go", gbk("真 "), true, {}},
        PhraseCase{"UnconvertedWordDoesNotPaste", "go", "真", true, {}}),
    [](const testing::TestParamInfo<PhraseCase>& info) { return info.param.name; });

TEST(PhraseActions, MissingChatProgramFailsSilently)
{
    app::resetAppStateForTesting();
    voicetest::CallLog keystrokes;
    voicetest::RecordingKeys keys{keystrokes};
    app::appState().chatCommandLine = "/nonexistent/marqeth-chat";
    EXPECT_NO_FATAL_FAILURE(voice::actOnPhrase(gbk("书"), app::hostServices(), keys));
    app::appState().chatCommandLine = voice::defaultChatCommandLine();
    EXPECT_NO_FATAL_FAILURE(voice::actOnPhrase(gbk("书"), app::hostServices(), keys));
    app::resetAppStateForTesting();
}

} // namespace
