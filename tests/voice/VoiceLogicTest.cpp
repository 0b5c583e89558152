/*
 * Checks the voice feature's plain logic against fixed inputs: how a word list file is split into
 * phrases and which encoding it is read in, which exact GBK words set codes and switches, how a
 * transcript file picks and claims its name, what a recognised phrase makes the desktop do, and
 * how virtual-key codes and flag bits become Qt keys and modifiers. Texts are written here in
 * UTF-8 and turned into GBK bytes by the support helpers, so every expectation compares raw bytes.
 * Phrase and hotkey tests drive the recording fakes and compare their call log, line by line and
 * in order. Tests that touch the global app state reset it before and after, so no setting leaks
 * into the next test.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Bytes.h"
#include "Gbk.h"
#include "TemporaryFolder.h"
#include "VoiceFakes.h"
#include "app/AppState.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "voice/HotkeyFeedbackLabel.h"
#include "voice/HotkeyService.h"
#include "voice/PhraseActions.h"
#include "voice/RecognitionRules.h"
#include "voice/TranscriptFile.h"
#include "voice/WordList.h"
#include "voice/WordListFile.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::string>;
using testsupport::bytesOf;
using testsupport::gbk;
using testsupport::gbkBytes;
using testsupport::gbkText;
using testsupport::readBytes;
using testsupport::utf8FromGbk;
using testsupport::writeBytes;

namespace {

// ---- word list ----

struct WordListCase
{
    // Printed on failure and used by the name generator as the test's suffix, so it must stay a
    // valid GoogleTest name of letters, digits and underscores.
    const char* name;
    // Raw file content; cases with zero bytes build it with an explicit length so the bytes after
    // the zero are kept in the input.
    std::string bytes;
    // The expected phrases as raw bytes, GBK wherever the file was GBK or was converted from
    // UTF-8.
    Bytes words;
};

// Lets GoogleTest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const WordListCase& c, std::ostream* out)
{
    *out << c.name;
}

class WordListTest : public testing::TestWithParam<WordListCase>
{
};

TEST_P(WordListTest, SplitsTheFileAtCrLfAndLoneLf)
{
    // bytesOf turns the read phrases into plain byte strings so they compare with the expected
    // list.
    EXPECT_EQ(bytesOf(voice::readWordList(GetParam().bytes)), GetParam().words);
}

// Only CR LF or a lone LF ends a line: in "go\r\r\nstop\r" the first CR and the last one stay in
// the phrases. In the 15-byte "go\r\nstop\0\r\nlost" the text ends at the zero, so "lost" never
// appears. The lambda names each test after its case.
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
        WordListCase{"GbkTrailByteIsNotALineEnd", gbk("说") + "\r\n" + gbk("书"), {gbk("说"), gbk("书")}},
        // Well-formed UTF-8 that is not plain ASCII is the text of an editor here.
        WordListCase{"Utf8FileIsReadAsUtf8", "说1\n所以", {gbk("说1"), gbk("所以")}},
        WordListCase{"Utf8MarkIsDropped", "\xEF\xBB\xBFgo\r\nstop", {"go", "stop"}},
        WordListCase{
            "Utf8CharacterOutsideGbkBecomesAQuestionMark", "打开\xF0\x9F\x98\x80", {gbk("打开") + "?"}},
        WordListCase{"Utf8BeforeTheZeroByteDecides", std::string("说\0\xFF", 5), {gbk("说")}},
        // Anything that is not well-formed UTF-8, a broken sequence after a mark included, stays GBK.
        WordListCase{
            "MarkBeforeBrokenUtf8StaysGbk", "\xEF\xBB\xBF" + gbk("打开"), {"\xEF\xBB\xBF" + gbk("打开")}},
        WordListCase{"TruncatedUtf8StaysGbk", "go\r\n\xE6\x89", {"go", "\xE6\x89"}}),
    [](const testing::TestParamInfo<WordListCase>& info) { return info.param.name; });

// The files as the editors of both systems save them: the same phrases from each.
TEST(WordListFile, Utf8AndGbkFilesGiveTheSamePhrases)
{
    // All three fixture files hold these same three phrases, differing only in encoding and mark.
    const Bytes expected = {gbk("打开文件"), gbk("关闭 窗口"), "open QQ"};
    const fs::path data = MARQETH_TEST_DATA "/wordlist";
    // Two UTF-8 files, one with the byte-order mark and one without, and one GBK file.
    for (const char* file : {"utf8.txt", "utf8-mark.txt", "gbk.txt"}) {
        SCOPED_TRACE(file);
        const auto list = voice::loadWordList(data / file);
        EXPECT_EQ(bytesOf(list.phrases), expected);
        // fileBytes is the file exactly as read, mark and encoding untouched, unlike the converted
        // phrases.
        EXPECT_EQ(list.fileBytes, readBytes(data / file)) << "the file's bytes are kept as read";
    }
}

// ---- settings words ----

TEST(RecognitionRules, CodesAndSwitchesComeOnlyFromTheExactWords)
{
    // Each lookup gives its positive answer only for its one exact word.
    EXPECT_EQ(voice::languageCodeOf(gbkText("英文")).bytes(), "1");
    EXPECT_EQ(voice::scopeCodeOf(gbkText("程序本身")).bytes(), "1");
    EXPECT_TRUE(voice::isYesWord(gbkText("是的")));
    EXPECT_TRUE(voice::isTrueWord(gbkText("真")));

    // Empty text, other words, an added space on either side, a prefix, a digit and a doubled
    // character must all fall back to "0" and false.
    for (const std::string& otherBytes :
         {std::string(), gbk("中文"), gbk("系统"), gbk("英文 "), gbk(" 英文"), std::string("1"), gbk("英"),
          gbk("程序本身 "), gbk("不好"), gbk("假"), gbk("是的的"), gbk("真 ")}) {
        SCOPED_TRACE(utf8FromGbk(otherBytes));
        const app::GbkText other = gbkBytes(otherBytes);
        EXPECT_EQ(voice::languageCodeOf(other).bytes(), "0");
        EXPECT_EQ(voice::scopeCodeOf(other).bytes(), "0");
        EXPECT_FALSE(voice::isYesWord(other));
        EXPECT_FALSE(voice::isTrueWord(other));
    }
    // The word written for the auto-start switch is the same word isTrueWord accepts, and its
    // opposite.
    EXPECT_EQ(voice::autoStartWord(true).bytes(), gbk("真"));
    EXPECT_EQ(voice::autoStartWord(false).bytes(), gbk("假"));
}

TEST(RecognitionRules, TriggerWordsMatchOnlyAsAWhole)
{
    // Exactly these four phrases start the chat program.
    for (const char* word : {"说1", "所以", "说", "书"})
        EXPECT_TRUE(voice::isTriggerWord(gbkText(word))) << word;
    // Added spaces, repeats, other digits, prefixes, longer words, an empty phrase and a
    // full-width digit are all rejected.
    for (const char* nearMiss :
         {"说 ", " 说", "说说", "说2", "说1 ", "所", "所以然", "书本", "", "1", "说１"})
        EXPECT_FALSE(voice::isTriggerWord(gbkText(nearMiss))) << nearMiss;
    // The same characters in UTF-8 are other bytes: no match.
    EXPECT_FALSE(voice::isTriggerWord(gbkBytes("说")));
}

TEST(RecognitionRules, ChatCommandLineFallsBackToTheDefaultOnlyWhenEmpty)
{
    // The built-in command line, compared as GBK bytes.
    EXPECT_EQ(voice::defaultChatCommandLine().bytes(),
              gbk("D:\\聊天工具\\赛博QQ\\CyboQQ-v2.4\\CyboQQ\\CyboQQ.exe"));
    // Only an empty setting falls back; any other text is used byte for byte.
    EXPECT_EQ(voice::chatCommandLineOf(gbkBytes("")), voice::defaultChatCommandLine());
    EXPECT_EQ(voice::chatCommandLineOf(gbkBytes("/usr/bin/chat --room 1")).bytes(), "/usr/bin/chat --room 1");
}

// ---- transcript file ----

const app::GbkText kStamp = gbkText("2021年6月1日8时5分9秒");

/** Saves content written in the test as GBK bytes. */
bool save(voice::TranscriptFile& file, const std::string& gbkContent)
{
    // The content is already GBK, so it is wrapped without conversion.
    return file.save(gbkBytes(gbkContent));
}

fs::path named(const fs::path& folder, const char* utf8Name)
{
    // On POSIX fs::path keeps the string's bytes as given, so expected names are compared in their
    // UTF-8 spelling although the stamp is passed in as GBK.
    return folder / fs::path(std::string(utf8Name));
}

TEST(TranscriptFile, TakesTheStampNameAndWritesNothingBeforeTheFirstSave)
{
    testsupport::TemporaryFolder folder{"marqeth-voice"};
    voice::TranscriptFile file(folder.path(), kStamp);
    // The name is the stamp plus ".txt", chosen at construction while the folder is still empty.
    EXPECT_EQ(file.path(), named(folder.path(), "2021年6月1日8时5分9秒.txt"));
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Every save replaces the whole content, so an empty save leaves an empty file.
    ASSERT_TRUE(save(file, " " + gbk("你好") + " go"));
    EXPECT_EQ(readBytes(file.path()), " " + gbk("你好") + " go");
    ASSERT_TRUE(save(file, "a\r\nb"));
    EXPECT_EQ(readBytes(file.path()), "a\r\nb");
    ASSERT_TRUE(save(file, ""));
    EXPECT_EQ(readBytes(file.path()), "");
}

TEST(TranscriptFile, NeverTakesTheNameOfAnExistingEntry)
{
    testsupport::TemporaryFolder folder{"marqeth-voice"};
    const fs::path plain = named(folder.path(), "2021年6月1日8时5分9秒.txt");
    const fs::path second = named(folder.path(), "2021年6月1日8时5分9秒(2).txt");
    const fs::path third = named(folder.path(), "2021年6月1日8时5分9秒(3).txt");
    const fs::path fourth = named(folder.path(), "2021年6月1日8时5分9秒(4).txt");

    // A file already under the plain name makes the next opening choose "(2)".
    writeBytes(plain, "earlier opening");
    voice::TranscriptFile afterFile(folder.path(), kStamp);
    EXPECT_EQ(afterFile.path(), second);
    ASSERT_TRUE(save(afterFile, "later opening"));

    // A directory and a dangling link both count as taken, so with "(2)" now saved the first free
    // name is "(5)".
    fs::create_directory(third);
    fs::create_symlink(folder.path() / "nowhere", fourth);
    voice::TranscriptFile afterAll(folder.path(), kStamp);
    EXPECT_EQ(afterAll.path(), named(folder.path(), "2021年6月1日8时5分9秒(5).txt"));
    ASSERT_TRUE(save(afterAll, "third opening"));

    EXPECT_EQ(readBytes(plain), "earlier opening");
    EXPECT_EQ(readBytes(second), "later opening");
    EXPECT_TRUE(fs::is_directory(third));
    // The link's target was never created, so choosing a name did not follow the link.
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));

    // The name stays with the opening: a later save goes to the same file even though it now exists.
    ASSERT_TRUE(save(afterFile, "later opening, more"));
    EXPECT_EQ(readBytes(second), "later opening, more");
}

// Two openings in the same second choose the same free name; the one that saves first keeps it.
TEST(TranscriptFile, TheNameIsClaimedAtTheFirstSaveAgainstAnyOtherOpeningOrLink)
{
    // Each case puts something under the chosen name between construction and the first save.
    const struct
    {
        const char* what;
        void (*before)(const fs::path& chosen); // runs after the name was chosen, before the save
        const char* otherContent;               // what stands under the chosen name afterwards
    } cases[] = {
        {"another opening of this process",
         [](const fs::path& chosen) {
             // Built in the same folder and second, it chooses the same free name and claims it
             // first by saving.
             voice::TranscriptFile other(chosen.parent_path(), kStamp);
             ASSERT_TRUE(save(other, "other opening"));
         },
         "other opening"},
        {"an opening in another process",
         [](const fs::path& chosen) {
             // The child makes its own opening and saves; _exit skips the child's exit handlers,
             // so it ends without running the parent's test teardown.
             const pid_t child = ::fork();
             if (child == 0) {
                 voice::TranscriptFile other(chosen.parent_path(), kStamp);
                 ::_exit(save(other, "other process") ? 0 : 1);
             }
             int status = 0;
             // The parent waits and requires that the child's save succeeded before this opening
             // saves.
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         },
         "other process"},
        {"a link planted under the name",
         [](const fs::path& chosen) { fs::create_symlink(chosen.parent_path() / "notes.txt", chosen); },
         nullptr},
    };
    // A fresh folder per case, with a notes file that the planted link points at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TemporaryFolder folder{"marqeth-voice"};
        const fs::path notes = folder.path() / "notes.txt";
        writeBytes(notes, "the user's notes");
        voice::TranscriptFile file(folder.path(), kStamp);
        const fs::path chosen = file.path();
        c.before(chosen);
        ASSERT_TRUE(save(file, "this opening"));
        // Having lost the plain name, the file moves to "(2)" at its first save and path() reports
        // the new name.
        EXPECT_EQ(file.path(), named(folder.path(), "2021年6月1日8时5分9秒(2).txt"));
        EXPECT_EQ(readBytes(file.path()), "this opening");
        if (c.otherContent) {
            EXPECT_EQ(readBytes(chosen), c.otherContent);
        }
        // In every case the notes stay unchanged, so the save never wrote through the link.
        EXPECT_EQ(readBytes(notes), "the user's notes");
        // Later saves stay with "(2)" rather than choosing again.
        ASSERT_TRUE(save(file, "this opening, more"));
        EXPECT_EQ(readBytes(file.path()), "this opening, more");
    }
}

TEST(TranscriptFile, AFailedSaveKeepsTheOldContentAndTheNextOneTriesAgain)
{
    testsupport::TemporaryFolder folder{"marqeth-voice"};
    voice::TranscriptFile file(folder.path(), kStamp);
    ASSERT_TRUE(save(file, "one"));
    // With every write bit removed, the save must fail and the earlier content must stay complete.
    fs::permissions(file.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(save(file, "one two"));
    EXPECT_EQ(readBytes(file.path()), "one");
    // Giving write back is enough: a failed save leaves no state that blocks the next one.
    fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(save(file, "one two three"));
    EXPECT_EQ(readBytes(file.path()), "one two three");
}

TEST(TranscriptFile, MissingFolderFailsWithoutCreatingIt)
{
    testsupport::TemporaryFolder folder{"marqeth-voice"};
    // A folder that does not exist: saving fails and does not create it.
    voice::TranscriptFile file(folder.path() / "gone", kStamp);
    EXPECT_FALSE(save(file, "text"));
    EXPECT_FALSE(fs::exists(folder.path() / "gone"));
}

// ---- what a phrase does ----

struct PhraseCase
{
    const char* name;
    std::string phrase;
    // The auto-paste setting's bytes; only the exact GBK word for true pastes.
    std::string autoPaste;
    // What the fake clipboard answers, to show the keystroke does not depend on it.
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
    // The phrase code reads the global settings, so each case starts and ends with them reset.
    void SetUp() override { app::resetAppStateForTesting(); }
    void TearDown() override { app::resetAppStateForTesting(); }

    // The log is declared before the fakes holding references to it, so it is built first; both
    // fakes write to it, so the order of launch, clipboard and keys is checked.
    voicetest::CallLog m_log;
    voicetest::RecordingHost m_host{m_log};
    voicetest::RecordingKeys m_keys{m_log};
};

TEST_P(PhraseActionsTest, LaunchesThenPastesInThatOrder)
{
    // A fixed command line makes the "run" line predictable.
    app::appState().chatCommandLine = gbkBytes("/opt/chat/bin/chat -x");
    app::appState().autoPaste = gbkBytes(GetParam().autoPaste);
    m_host.clipboardWorks = GetParam().clipboardWorks;
    voice::actOnPhrase(gbkBytes(GetParam().phrase), m_host, m_keys);
    EXPECT_EQ(m_log, GetParam().calls);
}

const std::string kShuo = gbk("说");

// "TriggerThenPaste" logs the run first, then the clipboard with the phrase's GBK bytes, then
// Ctrl+V. "UnconvertedWordDoesNotPaste" passes the UTF-8 bytes of the true word, which do not
// match.
INSTANTIATE_TEST_SUITE_P(
    Phrases, PhraseActionsTest,
    testing::Values(
        PhraseCase{"PlainPhraseWithoutPaste", "go forward", "", true, {}},
        PhraseCase{"TriggerWordStartsTheChatProgram", kShuo, "", true, {"run /opt/chat/bin/chat -x"}},
        PhraseCase{"TriggerWithTrailingSpaceDoesNot", kShuo + " ", "", true, {}},
        PhraseCase{"PasteWhenTrue", "go", gbk("真"), true, {"clipboard go", "keys Control V"}},
        PhraseCase{"TriggerThenPaste",
                   gbk("所以"),
                   gbk("真"),
                   true,
                   {"run /opt/chat/bin/chat -x", "clipboard " + gbk("所以"), "keys Control V"}},
        PhraseCase{
            "KeystrokeEvenWhenTheClipboardFails", "go", gbk("真"), false, {"clipboard go", "keys Control V"}},
        PhraseCase{"EmptyPhraseIsPastedAsEmpty", "", gbk("真"), true, {"clipboard ", "keys Control V"}},
        PhraseCase{"FalseWordDoesNotPaste", "go", gbk("假"), true, {}},
        PhraseCase{"TrueWithSpaceDoesNotPaste", "go", gbk("真 "), true, {}},
        PhraseCase{"UnconvertedWordDoesNotPaste", "go", "真", true, {}}),
    [](const testing::TestParamInfo<PhraseCase>& info) { return info.param.name; });

TEST(PhraseActions, MissingChatProgramFailsSilently)
{
    // This test uses the real host services, so the runs reach the real program runner.
    app::resetAppStateForTesting();
    voicetest::CallLog keystrokes;
    voicetest::RecordingKeys keys{keystrokes};
    app::appState().chatCommandLine = gbkBytes("/nonexistent/marqeth-chat");
    // A command line naming no program must return without a fatal failure.
    EXPECT_NO_FATAL_FAILURE(voice::actOnPhrase(gbkText("书"), app::hostServices(), keys));
    app::appState().chatCommandLine = voice::defaultChatCommandLine();
    // The default command line is tried as well and must also return without one.
    EXPECT_NO_FATAL_FAILURE(voice::actOnPhrase(gbkText("书"), app::hostServices(), keys));
    app::resetAppStateForTesting();
}

// ---- the hotkey in virtual-key codes and modifier flags ----

TEST(VirtualKeyHotkey, ModifierFlagsBecomeQtModifiers)
{
    const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier), shift(Qt::ShiftModifier),
        alt(Qt::AltModifier), meta(Qt::MetaModifier);
    // Values 0 to 7 use their own three bits; larger ones use the platform numbering. For example,
    // 9 is 8 plus 1, Meta with Alt; 0x4002 drops the 0x4000 bit and keeps 2, Ctrl; 16 and -1 have
    // no known bit and give no modifiers.
    const std::vector<std::pair<std::int32_t, std::optional<Qt::KeyboardModifiers>>> cases{
        {0, none},
        {1, ctrl},
        {2, shift},
        {3, ctrl | shift},
        {4, alt},
        {5, ctrl | alt},
        {6, shift | alt},
        {7, ctrl | shift | alt},
        // Any other value counts in the platform's numbering: 1 Alt, 2 Ctrl, 4 Shift, 8 Meta.
        {8, meta},
        {9, alt | meta},
        {10, ctrl | meta},
        {0x4002, ctrl}, // "no repeat" changes nothing
        {0x4000, none},
        {16, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [flags, modifiers] : cases)
        EXPECT_EQ(voice::qtModifiersOfFlags(flags), modifiers) << "flags " << flags;
}

TEST(VirtualKeyHotkey, VirtualKeysBecomeQtKeys)
{
    // Codes 0x70 to 0x87 are F1 to F24; 0x100 + 114 keeps its low byte 0x72, F3; digits and
    // capital letters map to themselves; anything else is unknown.
    const std::vector<std::pair<std::int32_t, Qt::Key>> cases{
        {voice::kVirtualKeyF3, Qt::Key_F3},
        {0x70, Qt::Key_F1},
        {0x87, Qt::Key_F24},
        {0x100 + 114, Qt::Key_F3}, // only the low 8 bits count
        {'A', Qt::Key_A},
        {'Z', Qt::Key_Z},
        {'0', Qt::Key_0},
        {'9', Qt::Key_9},
        {0x88, Qt::Key_unknown},
        {'a', Qt::Key_unknown}, // a keypad key's code, not a letter's
        {17, Qt::Key_unknown},
        {0, Qt::Key_unknown},
    };
    for (const auto& [virtualKey, key] : cases)
        EXPECT_EQ(voice::qtKeyOfVirtualKey(virtualKey), key) << "virtual key " << virtualKey;
}

TEST(VirtualKeyHotkey, RegistersTheQtKeyAndGivesBackTheServicesAnswer)
{
    voicetest::RecordingHotkeys service;
    // An arbitrary identifier, to show the service's answer is returned unchanged.
    service.answer = voice::kFirstHotkeyId + 4;
    EXPECT_EQ(voice::registerVirtualKeyHotkey(service, nullptr, nullptr,
                                              voice::kHotkeyCtrl | voice::kHotkeyAlt, 'V'),
              voice::kFirstHotkeyId + 4);
    // Ctrl plus Alt in the three-bit numbering become the matching Qt modifiers.
    EXPECT_EQ(service.modifiers, Qt::ControlModifier | Qt::AltModifier);
    // Flags no key can carry still register, so that the identifier is used up, with no key.
    voice::registerVirtualKeyHotkey(service, nullptr, nullptr, 16, voice::kVirtualKeyF3);
    // Both registrations are recorded in order, the second with no key.
    EXPECT_EQ(service.keys, (std::vector<Qt::Key>{Qt::Key_V, Qt::Key_unknown}));
    // The last registration's handler is kept so press() can call it.
    ASSERT_TRUE(service.pressed);
    service.press(); // without a label a press raises nothing
}

} // namespace
