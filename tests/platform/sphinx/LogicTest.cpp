/*
 * Tests the sphinx recognizer support code: pinyin and espeak spellings turned into US English
 * model phones, engine discovery from engine.ini folders (including the ownership checks), engine
 * choice, the cepstral mean file, and the word-list grammar path. The grammar tests follow the
 * data from item text through splitWords and pronounceWord into buildWordList, then matchPhrase
 * and grammarText. fakeSources stands in for an engine: a small dictionary, hanzi readings, the
 * built-in English pinyin table and a one-name letter-to-sound. Each EngineFolder test builds its
 * models tree under its own temporary folder, so no test depends on another's files.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "Gbk.h"
#include "TemporaryFolder.h"
#include "platform/sphinx/CepstralMeanStore.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/LetterToSound.h"
#include "platform/sphinx/ModelFiles.h"
#include "platform/sphinx/PinyinPhones.h"
#include "platform/sphinx/WordListGrammar.h"

namespace {

using namespace platform::sphinx;
using testsupport::bytesOf;
using testsupport::gbkBytes;
using testsupport::gbkBytesList;

// The phone set of the US English model: anything else makes ps_add_word fail at run time.
const std::set<std::string> kEnglishPhones = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                              "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                              "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                              "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

// Covers the spellings that differ most from their letters: zero-initial y/w forms, i after z/c/s
// and zh/ch/sh/r, syllabic n, and the entry written as escaped UTF-8 bytes. For example "ci" gives
// "T S IH" because the phone set above has no single affricate for it, and "bo" gets a W glide,
// giving "B W AO".
TEST(EnglishPinyin, SpellsTheTrickySyllables)
{
    const std::map<std::string, std::string> cases = {
        {"ni", "N IY"},          {"hao", "HH AW"},      {"zhong", "JH UH NG"},  {"shi", "SH ER"},
        {"si", "S IH"},          {"ci", "T S IH"},      {"yi", "IY"},           {"you", "Y OW"},
        {"yu", "Y UW"},          {"yuan", "Y UW EH N"}, {"wei", "W EY"},        {"wu", "W UW"},
        {"ju", "JH Y UW"},       {"xue", "SH Y UW EH"}, {"lue", "L Y UW EH"},   {"er", "ER"},
        {"n", "AH N"},           {"bo", "B W AO"},      {"guang", "G W AA NG"}, {"xiong", "SH Y UH NG"},
        {"l\xc3\xbc", "L Y UW"}, {"ying", "IY NG"},     {"wen", "W AH N"},      {"qu", "CH Y UW"},
    };
    for (const auto& [syllable, phones] : cases)
        EXPECT_EQ(englishPhonesForPinyin(syllable).value_or("<none>"), phones) << syllable;
}

// Every one of these must give an empty optional: the empty string, a capital letter, a tone
// digit, letters that form no syllable, and a syllable split by a space.
TEST(EnglishPinyin, RefusesWhatIsNotPinyin)
{
    for (const std::string text : {"", "Ni", "ni3", "xyz", "zhv", "bx", "ha o"})
        EXPECT_FALSE(englishPhonesForPinyin(text)) << text;
}

// Tries all 24 initials (the empty one included, for bare finals) against all 32 finals, 768
// strings in total, and checks only those the function accepts.
TEST(EnglishPinyin, EveryInitialWithEveryFinalUsesOnlyEnglishPhones)
{
    const char* initials[] = {"",  "b", "p", "m",  "f",  "d",  "t", "n", "l", "g", "k", "h",
                              "j", "q", "x", "zh", "ch", "sh", "r", "z", "c", "s", "y", "w"};
    const char* finals[] = {"a",   "o",  "e",  "ai",  "ei",  "ao",  "ou",  "an",   "en",   "ang", "eng",
                            "ong", "i",  "ia", "ie",  "iao", "iu",  "ian", "in",   "iang", "ing", "iong",
                            "u",   "ua", "uo", "uai", "ui",  "uan", "un",  "uang", "ue",   "uan"};
    // Counts accepted combinations so that a function refusing nearly everything cannot pass the
    // phone check with nothing to check; more than 400 of the 768 must spell.
    int spelled = 0;
    for (const char* initial : initials)
        for (const char* final : finals) {
            const auto phones = englishPhonesForPinyin(std::string(initial) + final);
            if (!phones)
                continue;
            ++spelled;
            // Splits the phone string at whitespace so that each phone is checked on its own
            // against the model's set.
            std::istringstream in(*phones);
            std::string phone;
            while (in >> phone)
                EXPECT_TRUE(kEnglishPhones.count(phone)) << initial << final << " -> " << *phones;
        }
    EXPECT_GT(spelled, 400);
}

// A table file holds one syllable per line followed by its phones; the rest of the line after the
// syllable is returned unchanged, so "ni n i" gives "n i".
TEST(PinyinTableFile, ReadsSyllablesAndIgnoresComments)
{
    const testsupport::TemporaryFolder folder("sphinx-pinyin-table");
    const auto path = folder.path() / "table.txt";
    // The '#' line, the empty line and the line of spaces must add no entries and must not make
    // the read fail.
    std::ofstream(path) << "# syllable phones\nni n i\n\nhao h ao\n  \n";
    const auto table = PinyinPhoneTable::fromFile(path);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->phones("ni").value_or(""), "n i");
    EXPECT_EQ(table->phones("hao").value_or(""), "h ao");
    EXPECT_FALSE(table->phones("ma"));
    // A file whose only content is a comment gives no table at all, the same result as a path that
    // does not exist.
    std::ofstream(path) << "# nothing\n";
    EXPECT_FALSE(PinyinPhoneTable::fromFile(path));
    EXPECT_FALSE(PinyinPhoneTable::fromFile(path.string() + ".missing"));
}

// Builds engine folders under root/models/<name>; findEngines is then given a Debian folder that
// usually does not exist, so only these folders are listed.
class EngineFolder : public ::testing::Test
{
protected:
    // A model folder with the files an engine.ini names.
    std::filesystem::path addModel(const std::string& name, const std::string& ini)
    {
        // Creates the am folder, words.dic and lm.bin that kMandarinIni names, so a valid ini
        // passes the file checks and a case only fails through what it changes.
        const auto folder = m_root / "models" / name;
        std::filesystem::create_directories(folder / "am");
        std::ofstream(folder / "words.dic") << "ni n i\n";
        std::ofstream(folder / "lm.bin") << "lm";
        // The ini text is written exactly as given, so tests can feed CRLF ends, tabs, stray lines
        // or a byte order mark.
        std::ofstream(folder / "engine.ini") << ini;
        return folder;
    }

    // m_temporary is declared before m_root, and members are built in declaration order, so the
    // temporary folder exists when m_root reads its path.
    testsupport::TemporaryFolder m_temporary{"marqeth-sphinx-engines"};
    const std::filesystem::path m_root = m_temporary.path();
};

// The language is hex without a prefix, and the model paths are relative to the engine folder;
// there is no samplerate key, so the 16000 default applies.
const char* kMandarinIni = "[engine]\n"
                           "description = Simplified Chinese Recognizer\n"
                           "language=804\n"
                           "acoustic=am\n"
                           "dictionary=words.dic\n"
                           "languagemodel=lm.bin\n";

// Shows the ini being read: "804" becomes 0x804, relative names are joined to the folder, the ';'
// line is a comment, and an engine with no pinyin key has an empty table. An engine from the
// models folder is never the default.
TEST_F(EngineFolder, ReadsAnEngineIni)
{
    const auto folder = addModel("zh", std::string(kMandarinIni) + "samplerate=8000\n; comment\n");
    // The first argument names a folder that does not exist, so only the models-folder engine is
    // found.
    const auto engines = findEngines(m_root / "no-debian-model", m_root / "models");
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0].description.bytes(), "Simplified Chinese Recognizer");
    EXPECT_EQ(engines[0].languageId, 0x804);
    EXPECT_EQ(engines[0].acousticModel, folder / "am");
    EXPECT_EQ(engines[0].dictionary, folder / "words.dic");
    EXPECT_EQ(engines[0].languageModel, folder / "lm.bin");
    EXPECT_EQ(engines[0].sampleRate, 8000);
    EXPECT_TRUE(engines[0].pinyinTable.empty());
    EXPECT_FALSE(engines[0].isDefault);
}

TEST_F(EngineFolder, DescriptionIsConvertedFromUtf8ToGbk)
{
    // The description is written in UTF-8 and must come back as the GBK bytes noted below.
    addModel("zh", "description=\xe4\xb8\xad\xe6\x96\x87\nlanguage=804\nacoustic=am\ndictionary=words.dic\n"
                   "languagemodel=lm.bin\n");
    const auto engines = findEngines(m_root / "none", m_root / "models");
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0].description.bytes(), "\xd6\xd0\xce\xc4"); // 中文 in GBK
}

// Each broken ini drops only its own folder: no description, a language that is not hex (a later
// key overrides the good one), a missing acoustic folder, a missing dictionary, a sample rate that
// is not a number, and a pinyin table that is not there.
TEST_F(EngineFolder, SkipsBrokenEngineFolders)
{
    const std::string base(kMandarinIni);
    const std::vector<std::string> broken = {
        "language=804\nacoustic=am\ndictionary=words.dic\nlanguagemodel=lm.bin\n", // no description
        base + "language=zz\n",                                                    // bad language id
        "description=x\nlanguage=804\nacoustic=missing\ndictionary=words.dic\nlanguagemodel=lm.bin\n",
        "description=x\nlanguage=804\nacoustic=am\ndictionary=nope.dic\nlanguagemodel=lm.bin\n",
        base + "samplerate=fast\n",
        base + "pinyin=table-that-is-not-there.txt\n",
    };
    // Each broken ini gets its own folder, broken0 to broken5.
    for (std::size_t i = 0; i < broken.size(); ++i)
        addModel("broken" + std::to_string(i), broken[i]);
    // A folder with no engine.ini is skipped without stopping the search.
    std::filesystem::create_directories(m_root / "models" / "no-ini");
    addModel("good", base);
    const auto engines = findEngines(m_root / "none", m_root / "models");
    ASSERT_EQ(engines.size(), 1u);
    // The acoustic path shows which folder was listed, since every case shares the same
    // description.
    EXPECT_EQ(engines[0].acousticModel, m_root / "models" / "good" / "am");
}

// An engine another user planted, or could swap, is never listed or loaded: its description would
// win the choice, and its files would run through pocketsphinx as the user (or root).
TEST_F(EngineFolder, AnotherUsersEngineIsNeitherListedNorLoaded)
{
    // Changing a file to another uid requires the right to chown, so these cases only mean
    // something when the test runs with that right.
    constexpr uid_t kStranger = 12345;
    const struct
    {
        const char* what;
        std::function<void(const std::filesystem::path& folder)> plant;
        // When true, findEngines still lists the engine, and the refusal has to come from
        // modelFileProblem when the engine's files are checked before loading.
        bool listed; // listed, but its files refused before loading
    } cases[] = {
        {"engine.ini of another user",
         [](const std::filesystem::path& folder) {
             ASSERT_EQ(::chown((folder / "engine.ini").c_str(), kStranger, kStranger), 0);
         },
         false},
        {"engine.ini a link of another user's",
         [](const std::filesystem::path& folder) {
             // engine.ini becomes a relative link to real.ini, which keeps the current owner;
             // lchown changes the owner of the link itself only, so only the link is foreign and
             // the check has to look at it rather than at its target.
             std::filesystem::rename(folder / "engine.ini", folder / "real.ini");
             std::filesystem::create_symlink("real.ini", folder / "engine.ini");
             ASSERT_EQ(::lchown((folder / "engine.ini").c_str(), kStranger, kStranger), 0);
         },
         false},
        {"an engine folder others may write",
         [](const std::filesystem::path& folder) {
             // Mode 0777 lets every user write into the folder and so replace its files; an engine
             // in such a folder is not listed.
             std::filesystem::permissions(folder, std::filesystem::perms(0777));
         },
         false},
        {"a dictionary of another user",
         [](const std::filesystem::path& folder) {
             // Here the ini and the folder are in order, so the engine is listed, and only its
             // dictionary is owned by the stranger.
             ASSERT_EQ(::chown((folder / "words.dic").c_str(), kStranger, kStranger), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the tree each round so that a file planted in an earlier case cannot affect the
        // next.
        std::filesystem::remove_all(m_root / "models");
        const auto folder = addModel("planted", kMandarinIni);
        // Sets 0755 so the folder's mode does not depend on the umask; the planted change is then
        // the only difference from a listed engine.
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        c.plant(folder);
        const auto engines = findEngines(m_root / "none", m_root / "models");
        ASSERT_EQ(engines.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            // modelFileProblem returns a message when a file must not be loaded; the test expects
            // the message to name the other owner.
            const auto problem = modelFileProblem(engines[0].dictionary, ModelLimits::kDictionary);
            ASSERT_TRUE(problem.has_value());
            EXPECT_NE(problem->find("another user"), std::string::npos) << *problem;
        }
    }
}

// The Debian layout has an en-us acoustic folder, cmudict-en-us.dict and en-us.lm.bin side by
// side. findEngines builds an English engine from them with language 0x409 and the built-in
// English pinyin spelling. That engine is listed before the models-folder engines and is marked as
// the default.
TEST_F(EngineFolder, DebianEnglishComesFirstAndIsTheDefault)
{
    const auto debian = m_root / "en-us";
    std::filesystem::create_directories(debian / "en-us");
    std::ofstream(debian / "cmudict-en-us.dict") << "a AH\n";
    std::ofstream(debian / "en-us.lm.bin") << "lm";
    addModel("zh", kMandarinIni);
    const auto engines = findEngines(debian, m_root / "models");
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_EQ(engines[0].description.bytes(), "English Recognizer");
    EXPECT_EQ(engines[0].languageId, 0x409);
    EXPECT_TRUE(engines[0].isDefault);
    EXPECT_EQ(engines[0].pinyinTable, "builtin-english");
    EXPECT_EQ(engines[1].description.bytes(), "Simplified Chinese Recognizer");
}

// engine.ini files already written by users, hand-edited or from other editors, must keep reading as
// they do: each row is one way of writing the file and the engine it gives, or "rejected".
TEST_F(EngineFolder, ReadsEveryFormOfEngineIniUsersWrite)
{
    const std::string plain =
        "description=Zh\nlanguage=804\nacoustic=am\ndictionary=words.dic\nlanguagemodel=lm.bin\n";
    const struct
    {
        const char* form;
        std::string ini;
        const char* engine; // description, language, sample rate, pinyin table ("-" for none)
    } cases[] = {
        {"plain", plain, "Zh 804 16000 -"},
        {"section and spaces around '='", kMandarinIni, "Simplified Chinese Recognizer 804 16000 -"},
        {"CRLF line ends",
         "description=Zh\r\nlanguage=804\r\nacoustic=am\r\ndictionary=words.dic\r\n"
         "languagemodel=lm.bin\r\nsamplerate=8000\r\n",
         "Zh 804 8000 -"},
        {"tabs and trailing blanks",
         "\tdescription\t=\tZh \t\nlanguage = 804  \nacoustic= am\n"
         "dictionary =words.dic\t\r\n  languagemodel=lm.bin \r\n",
         "Zh 804 16000 -"},
        {"keys in any case",
         "Description=Zh\nLANGUAGE=804\nAcoustic=am\nDictionary=words.dic\nLanguageModel=lm.bin\n",
         "Zh 804 16000 -"},
        {"comments, sections, blank and stray lines",
         "# comment\n; comment\n   # indented comment\n[engine]\n\nnot a setting\n" + plain + "[other]\n",
         "Zh 804 16000 -"},
        {"a commented-out key stays out", "#description=Old\n" + plain, "Zh 804 16000 -"},
        {"the last of a repeated key wins", plain + "description=Later\n", "Later 804 16000 -"},
        {"'=' inside a value", "description=a=b\n" + plain.substr(plain.find('\n') + 1), "a=b 804 16000 -"},
        {"no line end after the last line", plain.substr(0, plain.size() - 1), "Zh 804 16000 -"},
        {"UTF-8 mark before a section", "\xef\xbb\xbf[engine]\n" + plain, "Zh 804 16000 -"},
        {"language with a leading zero", plain + "language=0804\n", "Zh 804 16000 -"},
        {"language in upper-case hex", plain + "language=40C\n", "Zh 40c 16000 -"},
        {"language with 0x", plain + "language=0x804\n", "rejected"},
        {"lowest sample rate", plain + "samplerate=8000\n", "Zh 804 8000 -"},
        {"highest sample rate", plain + "samplerate = 48000 \n", "Zh 804 48000 -"},
        {"sample rate too low", plain + "samplerate=7999\n", "rejected"},
        {"sample rate too high", plain + "samplerate=48001\n", "rejected"},
        {"empty sample rate", plain + "samplerate=\n", "Zh 804 16000 -"},
        {"built-in English pinyin", plain + "pinyin=builtin-english\n", "Zh 804 16000 builtin-english"},
        {"pinyin table beside the file", plain + "pinyin = pinyin.txt\n", "Zh 804 16000 pinyin.txt"},
        {"empty pinyin", plain + "pinyin=\n", "Zh 804 16000 -"},
        {"empty required value", plain + "dictionary=\n", "rejected"},
        {"key with a space inside",
         "description=Zh\nlanguage=804\nacoustic=am\ndictionary=words.dic\n"
         "language model=lm.bin\n",
         "rejected"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_root / "models");
        const auto folder = addModel("engine", c.ini);
        // pinyin.txt is written into every folder so that the row naming it has a file; the other
        // rows never read it.
        std::ofstream(folder / "pinyin.txt") << "ni n i\n";
        const auto engines = findEngines(m_root / "none", m_root / "models");
        // Each round plants a single folder, so more than one engine would point to a failure in
        // discovery itself.
        ASSERT_LE(engines.size(), 1u) << c.form;
        std::string read = "rejected";
        if (!engines.empty()) {
            const Engine& e = engines[0];
            std::ostringstream summary;
            // The language is printed in hex to match the ini text, so 0x40C prints as "40c";
            // std::dec switches back for the sample rate.
            summary << e.description.bytes() << ' ' << std::hex << e.languageId << std::dec << ' '
                    << e.sampleRate << ' '
                    << (e.pinyinTable.empty()
                            ? std::string("-")
                            : std::filesystem::path(e.pinyinTable).lexically_proximate(folder).string());
            read = summary.str();
            EXPECT_EQ(e.acousticModel, folder / "am") << c.form;
            EXPECT_EQ(e.dictionary, folder / "words.dic") << c.form;
            EXPECT_EQ(e.languageModel, folder / "lm.bin") << c.form;
        }
        EXPECT_EQ(read, c.engine) << c.form;
    }
}

TEST(ChooseEngine, LastExactMatchWinsElseTheDefault)
{
    // The third field, the acoustic model path, doubles as a label, because the test reports
    // chosen->acousticModel.
    Engine english{gbkBytes("English Recognizer"), 0x409, "en", {}, {}, {}, 16000, true, {}};
    Engine first{gbkBytes("Simplified Chinese Recognizer"), 0x804, "zh1", {}, {}, {}, 16000, false, {}};
    Engine second{gbkBytes("Simplified Chinese Recognizer"), 0x804, "zh2", {}, {}, {}, 16000, false, {}};
    Engine lower{gbkBytes("simplified chinese recognizer"), 0x804, "zh3", {}, {}, {}, 16000, false, {}};
    struct Case
    {
        std::vector<Engine> engines;
        app::GbkText wanted;
        std::string expected;
    };
    // The rules the rows check: the last engine whose description matches wanted byte for byte is
    // chosen; without a match, the default engine; with no default, the first engine; with no
    // engines, nothing. wantedDescription(0) must equal the Chinese description exactly, since it
    // picks zh2 and not zh1.
    const std::vector<Case> cases = {
        {{english, first, second}, wantedDescription(0), "zh2"},
        {{english, first, second}, wantedDescription(1), "en"},
        {{english, lower}, wantedDescription(0), "en"}, // compared byte for byte, case included
        {{first, english}, gbkBytes("Some Other Recognizer"), "en"},
        {{first, second}, gbkBytes("Some Other Recognizer"), "zh1"}, // no default installed: the first
        {{}, wantedDescription(1), "<none>"},
    };
    for (const auto& c : cases) {
        const auto chosen = chooseEngine(c.engines, c.wanted);
        EXPECT_EQ(chosen ? chosen->acousticModel.string() : "<none>", c.expected) << c.wanted.bytes();
    }
    // wantedDescription(2) gives empty text.
    EXPECT_EQ(wantedDescription(2).bytes(), "");
}

// The file keeps one line per engine, its name followed by its values, as the "zh-cn 2" line
// written below shows.
TEST(CepstralMeanStore, KeepsOneLinePerEngineAndRefusesWhatDoesNotParse)
{
    const testsupport::TemporaryFolder folder("sphinx-mean-store");
    const auto file = folder.path() / "recognizer-mean.txt";
    const CepstralMeanStore store(file);
    EXPECT_FALSE(store.load("en-us")) << "no file yet";
    // 41.5, -5.25 and 0.125 are exact binary fractions, so the values survive the write and the
    // read and can be compared with ==.
    ASSERT_TRUE(store.store("en-us", {41.5f, -5.25f, 0.125f}));
    ASSERT_TRUE(store.store("zh-cn", {1.0f}));
    ASSERT_TRUE(store.store("en-us", {40.0f, -5.0f, 0.5f})); // replaces its own line only
    EXPECT_EQ(store.load("en-us"), (std::vector<float>{40.0f, -5.0f, 0.5f}));
    EXPECT_EQ(store.load("zh-cn"), (std::vector<float>{1.0f}));
    EXPECT_FALSE(store.load("en")) << "engines match by their whole name";
    // A name that contains a space, or an empty list of values, is refused rather than written.
    EXPECT_FALSE(store.store("two words", {1.0f}));
    EXPECT_FALSE(store.store("en-us", {}));

    // Each bad line makes only its own engine fail to load: a value that is not a number, NaN, an
    // overflowing value, no values at all, or a decimal comma. The valid zh-cn line in the same
    // file still loads.
    for (const std::string line : {"en-us 1 x 3", "en-us 1 nan 3", "en-us 1e999", "en-us", "en-us 1,5"}) {
        std::ofstream(file) << "zh-cn 2\n" << line << "\n";
        EXPECT_FALSE(store.load("en-us")) << line;
        EXPECT_EQ(store.load("zh-cn"), (std::vector<float>{2.0f})) << line;
    }
}

// Runs of spaces count as one gap, leading and trailing spaces give no words, and a string of
// spaces alone gives none.
TEST(SplitWords, SplitsAtSpaces)
{
    EXPECT_EQ(bytesOf(splitWords(gbkBytes("open the file"))),
              (std::vector<std::string>{"open", "the", "file"}));
    EXPECT_EQ(bytesOf(splitWords(gbkBytes("one"))), (std::vector<std::string>{"one"}));
    EXPECT_EQ(bytesOf(splitWords(gbkBytes(" two  words "))), (std::vector<std::string>{"two", "words"}));
    EXPECT_TRUE(splitWords(gbkBytes("   ")).empty());
}

// A dictionary of a few lowercase words, letters and numbers, a hanzi reading table and a
// letter-to-sound that knows one name, standing in for an engine.
PronunciationSources fakeSources()
{
    // The keys are lowercase because pronounceWord looks words up in lowercase. The number words
    // back the number variants, "q" lets capital Q's be spelled letter by letter, and "wei" makes
    // the name Wei already known.
    static const std::map<std::string, std::string> dictionary = {{"open", "OW P AH N"},
                                                                  {"file", "F AY L"},
                                                                  {"close", "K L OW Z"},
                                                                  {"a.m.", "EY EH M"},
                                                                  {"q", "K Y UW"},
                                                                  {"seven", "S EH V AH N"},
                                                                  {"twenty", "T W EH N T IY"},
                                                                  {"one", "W AH N"},
                                                                  {"nasa", "N AE S AH"},
                                                                  {"zero", "Z IY R OW"},
                                                                  {"two", "T UW"},
                                                                  {"five", "F AY V"},
                                                                  {"six", "S IH K S"},
                                                                  {"nine", "N AY N"},
                                                                  {"eleven", "IH L EH V AH N"},
                                                                  {"fifty", "F IH F T IY"},
                                                                  {"hundred", "HH AH N D R AH D"},
                                                                  {"thousand", "TH AW Z AH N D"},
                                                                  {"and", "AH N D"},
                                                                  {"wei", "W EY"}};
    // Static, because sources.pinyin keeps a plain pointer to the table; a local table would be
    // destroyed when the function returns.
    static const auto table = PinyinPhoneTable::english();
    PronunciationSources sources;
    sources.lookup = [](const std::string& w) -> std::optional<std::string> {
        const auto it = dictionary.find(w);
        return it == dictionary.end() ? std::nullopt : std::optional(it->second);
    };
    sources.pinyin = &table;
    // Returns a character's readings in order, and only the first is used. The character with a
    // repeated reading and the one with two readings check that order, and an unknown character
    // gets no reading, which makes its word unsayable.
    sources.readings = [](const app::GbkText& character) -> app::GbkTexts {
        const std::string& c = character.bytes();
        if (c == "\xc4\xe3") // 你
            return gbkBytesList({"ni"});
        if (c == "\xba\xc3") // 好
            return gbkBytesList({"hao", "hao"});
        if (c == "\xd0\xd0") // 行
            return gbkBytesList({"xing", "hang"});
        if (c == "\xcb\xb5" || c == "\xd5\x66") // 说, and 說 (outside GB2312)
            return gbkBytesList({"shuo"});
        return {};
    };
    // Only this exact spelling, capital M included, gets phones; every other word gets none.
    sources.letterToSound = [](const std::string& utf8) -> std::optional<std::string> {
        if (utf8 == "Marqeth")
            return "M AA R K EH TH";
        return std::nullopt;
    };
    return sources;
}

// Matches the pronounce function that buildWordList takes, building fresh sources on each call.
std::optional<WordSpelling> fakePronounce(const app::GbkText& word)
{
    return pronounceWord(word, fakeSources());
}

// The spelling expected for a word given phones of its own. The token is built from the phones: "N
// IY HH AW" gives "PHONESN_IY_HH_AW", as the matchPhrase check further down relies on.
WordSpelling byPhones(const std::string& phones)
{
    return {tokenForPhones(phones), phones};
}

// Three outcomes are checked. A word the dictionary has keeps its lowercase dictionary token with
// empty phones. Any other sayable word gets a phone token. An empty WordSpelling means nothing is
// said, and nullopt means the word cannot be said. A digit next to hanzi is read in Mandarin, so
// "7" then a hanzi gives "CH IY" from qi, while a lone "7" gives the English "seven". "QQ" in
// capitals is spelled letter by letter through "q", while lowercase "qq" is refused.
TEST(PronounceWord, EveryKindOfWordGetsPhonesOrNothing)
{
    struct Case
    {
        const char* name;
        std::string word;
        std::optional<WordSpelling> expected;
    };
    const std::vector<Case> cases = {
        {"dictionary word, case ignored", "Open", WordSpelling{"open", ""}},
        {"dictionary word in capitals", "FILE", WordSpelling{"file", ""}},
        {"capitals that are a word", "NASA", WordSpelling{"nasa", ""}},
        {"hanzi by first reading", "\xc4\xe3\xba\xc3", byPhones("N IY HH AW")},
        {"hanzi with several readings", "\xd0\xd0", byPhones("SH IY NG")},
        {"traditional hanzi", "\xd5\x66", byPhones("SH W AO")},
        {"hanzi then digit: Mandarin",
         "\xcb\xb5"
         "1",
         byPhones("SH W AO IY")},
        {"digit then hanzi: Mandarin", "7\xc4\xe3", byPhones("CH IY N IY")},
        {"lone digit: English", "7", byPhones("S EH V AH N")},
        {"number: English words", "21", byPhones("T W EH N T IY W AH N")},
        {"acronym letter by letter", "QQ", byPhones("K Y UW K Y UW")},
        {"name by letter-to-sound", "Marqeth", byPhones("M AA R K EH TH")},
        {"punctuation around a word", "\"open,\"", byPhones("OW P AH N")},
        {"full-width letters and comma", "\xa3\xd1\xa3\xd1\xa3\xac", byPhones("K Y UW K Y UW")},
        {"hanzi beside Latin letters", "\xc4\xe3QQ", byPhones("N IY K Y UW K Y UW")},
        {"full-width punctuation only", "\xa1\xa3\xa3\xa1", WordSpelling{}},
        {"ASCII punctuation only", "?!", WordSpelling{}},
        {"unknown word, no letter-to-sound", "opne", std::nullopt},
        {"hanzi without a reading", "\xc4\xe3\xc2\xf0", std::nullopt},
        {"lower-case run that is no word", "qq", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fakePronounce(gbkBytes(c.word)), c.expected) << c.name;
}

// Variants are extra pronunciations beside pronounceWord's. Numbers of three or four digits with
// no leading zero get the pair form and the "hundred and" form; "911", for example, also gives
// "nine eleven" and "nine hundred and eleven". A round thousand gets no pair form. Two digits, a
// leading zero or five digits get none at all. A capitalised word the dictionary lacks, if it
// parses as pinyin, gets one pinyin spelling with the fewest syllables, so "Xian" is one syllable.
TEST(PronunciationVariants, NumbersAsPeopleSayThemAndNamesSpelledInPinyin)
{
    using Phones = std::vector<std::string>;
    // Joins each syllable's English phones with single spaces; the dereference relies on every
    // listed syllable being valid pinyin.
    const auto pinyin = [](std::initializer_list<const char*> syllables) {
        std::string phones;
        for (const char* syllable : syllables)
            phones += (phones.empty() ? "" : " ") + *englishPhonesForPinyin(syllable);
        return phones;
    };
    const std::vector<std::tuple<const char*, std::string, Phones>> cases = {
        {"digits, pair, British and",
         "911",
         {"N AY N W AH N W AH N", "N AY N IH L EH V AH N", "N AY N HH AH N D R AH D AH N D IH L EH V AH N"}},
        {"a year in pairs", "2026", {"T UW Z IY R OW T UW S IH K S", "T W EH N T IY T W EH N T IY S IH K S"}},
        {"hundred and",
         "150",
         {"W AH N F AY V Z IY R OW", "W AH N F IH F T IY", "W AH N HH AH N D R AH D AH N D F IH F T IY"}},
        {"round thousands have no pair", "2000", {"T UW Z IY R OW Z IY R OW Z IY R OW"}},
        {"two digits are said one way", "42", {}},
        {"a leading zero is read digit by digit already", "0911", {}},
        {"long runs too", "12345", {}},
        {"a name in pinyin", "Xiaomi", {pinyin({"xiao", "mi"})}},
        {"the fewest syllables", "Xian", {pinyin({"xian"})}},
        {"a name the dictionary knows", "Wei", {}},
        {"not written as a name", "xiaomi", {}},
        {"not pinyin", "Marqeth", {}},
    };
    const auto sources = fakeSources();
    for (const auto& [name, word, expected] : cases)
        EXPECT_EQ(pronunciationVariants(gbkBytes(word), sources), expected) << name;
}

// englishPhonesAsHeard gives the phones the English model tends to hear for a syllable: x as S, h
// as K, ao as "AA OW", and the vowel of zhi, chi, shi and ri as UW. It gives nothing when the
// result would equal the spelled form, when the syllable has no vowel, or when the text is not
// pinyin.
TEST(EnglishPinyin, SyllablesAsTheModelHearsMandarin)
{
    const std::map<std::string, std::string> heard = {
        {"xi", "S IY"},        {"xue", "S Y UW EH"}, {"hai", "K AY"},    {"hao", "K AA OW"},
        {"xiao", "S Y AA OW"}, {"bao", "B AA OW"},   {"yao", "Y AA OW"}, {"ao", "AA OW"},
        {"zhi", "JH UW"},      {"chi", "CH UW"},     {"shi", "SH UW"},   {"ri", "R UW"},
    };
    for (const auto& [syllable, phones] : heard)
        EXPECT_EQ(englishPhonesAsHeard(syllable).value_or("<none>"), phones) << syllable;
    // heard as spelled, vowelless, or no pinyin at all
    for (const std::string syllable : {"ni", "si", "shu", "zhong", "hm", "hng", "ha o", ""})
        EXPECT_FALSE(englishPhonesAsHeard(syllable)) << syllable;
}

// A hanzi word gets a heard variant built from each character's first reading, joined with its
// Mandarin digits or Latin letters. A word whose syllables all sound as spelled gets no variant.
TEST(PronunciationVariants, HanziAsTheEnglishModelHearsThem)
{
    using Phones = std::vector<std::string>;
    const std::vector<std::tuple<const char*, std::string, Phones>> cases = {
        {"h and ao of hao", "\xc4\xe3\xba\xc3", {"N IY K AA OW"}},
        {"x of the first reading only", "\xd0\xd0", {"S IY NG"}},
        {"beside Mandarin digits",
         "\xba\xc3"
         "1",
         {"K AA OW IY"}},
        {"beside Latin letters", "\xba\xc3QQ", {"K AA OW K Y UW K Y UW"}},
        {"heard as spelled", "\xc4\xe3\xcb\xb5", {}},
    };
    const auto sources = fakeSources();
    for (const auto& [name, word, expected] : cases)
        EXPECT_EQ(pronunciationVariants(gbkBytes(word), sources), expected) << name;

    // a table file is the engine's own Mandarin: nothing to make up for
    const testsupport::TemporaryFolder folder("sphinx-heard-pinyin");
    std::ofstream(folder.path() / "table.txt") << "ni n i\nhao h au\n";
    const auto table = PinyinPhoneTable::fromFile(folder.path() / "table.txt");
    ASSERT_TRUE(table);
    auto withFile = sources;
    // The copy keeps the fake dictionary and readings and swaps only the table; the table outlives
    // the call, so the pointer stays valid.
    withFile.pinyin = &*table;
    EXPECT_EQ(pronunciationVariants(gbkBytes("\xc4\xe3\xba\xc3"), withFile), Phones{});
}

// sources.pinyin is left unset, so although every character has the reading "ni", a hanzi or a
// Mandarin digit has no phones and the whole word fails.
TEST(PronounceWord, WithoutATableHanziAndMandarinDigitsAreUnsayable)
{
    PronunciationSources sources;
    sources.lookup = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    sources.readings = [](const app::GbkText&) { return gbkBytesList({"ni"}); };
    EXPECT_FALSE(pronounceWord(gbkBytes("\xc4\xe3"), sources));
    EXPECT_FALSE(pronounceWord(gbkBytes("\xc4\xe3"
                                        "1"),
                               sources));
}

// The lookup is given the lowercase word, so "X+Y" finds "x+y". Because "x+y" is not a plain
// grammar token, the word still gets a phone token, "PHONESEH_K_S", made from the dictionary's
// phones.
TEST(PronounceWord, DictionaryWordsThatAreNotPlainTokensGetTheirPhones)
{
    PronunciationSources sources;
    sources.lookup = [](const std::string& w) -> std::optional<std::string> {
        if (w == "x+y")
            return "EH K S";
        return std::nullopt;
    };
    EXPECT_EQ(pronounceWord(gbkBytes("X+Y"), sources), (WordSpelling{"PHONESEH_K_S", "EH K S"}));
}

// Up to four digits with no leading zero are read as a number; a leading zero or five digits are
// read digit by digit, and empty or non-digit text gives nothing. "105" gives "one hundred five"
// with no "and", and in Mandarin "yi bai ling wu", with ling standing for the empty tens. "12" is
// "shi er" without a leading yi, while "110" keeps "yi shi".
TEST(NumberWords, EnglishAndMandarin)
{
    using Words = std::vector<std::string>;
    const std::vector<std::tuple<std::string, Words, Words>> cases = {
        {"0", {"zero"}, {"ling"}},
        {"7", {"seven"}, {"qi"}},
        {"10", {"ten"}, {"shi"}},
        {"12", {"twelve"}, {"shi", "er"}},
        {"20", {"twenty"}, {"er", "shi"}},
        {"42", {"forty", "two"}, {"si", "shi", "er"}},
        {"105", {"one", "hundred", "five"}, {"yi", "bai", "ling", "wu"}},
        {"110", {"one", "hundred", "ten"}, {"yi", "bai", "yi", "shi"}},
        {"2026", {"two", "thousand", "twenty", "six"}, {"er", "qian", "ling", "er", "shi", "liu"}},
        {"3000", {"three", "thousand"}, {"san", "qian"}},
        {"007", {"zero", "zero", "seven"}, {"ling", "ling", "qi"}},
        {"12345", {"one", "two", "three", "four", "five"}, {"yi", "er", "san", "si", "wu"}},
        {"", {}, {}},
        {"1a", {}, {}},
    };
    for (const auto& [digits, english, mandarin] : cases) {
        EXPECT_EQ(englishNumberWords(digits), english) << digits;
        EXPECT_EQ(mandarinNumberSyllables(digits), mandarin) << digits;
    }
}

// Mnemonics are separated by spaces. The stress marks ' and , carry no phone, a "_:" pause gives
// nothing, and doubled spaces are harmless. Traced through the rows, "A@" gives "AA R", "@L" gives
// "AH L", "n-" gives "AH N" and "?" gives "T". Input with no phoneme, or with one the table does
// not know, gives nullopt.
TEST(LetterToSound, EspeakPhonemesBecomeModelPhones)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"m 'A@ k @ T", "M AA R K AH TH"},            // Marqeth
        {"k j ,u: k j 'u:", "K Y UW K Y UW"},         // QQ
        {"b 'V ? n-", "B AH T AH N"},                 // button
        {"l 'I t# @L", "L IH T AH L"},                // little
        {"_: 'E k s _:", "EH K S"},                   // pauses carry nothing
        {"tS '3: tS  dZ 'V dZ", "CH ER CH JH AH JH"}, // doubled spaces between words
        {"", std::nullopt},
        {"_:", std::nullopt},
        {"b 'Q", std::nullopt}, // a phoneme the table does not know
    };
    for (const auto& [mnemonics, phones] : cases)
        EXPECT_EQ(englishPhonesForEspeak(mnemonics), phones) << mnemonics;
    // every phone the table gives is one the model knows
    std::string all;
    for (const std::string m :
         {"@",  "a",  "A:", "0",  "E",  "I",  "i:", "O:",  "U",  "u:",  "3:",  "eI", "aI",
          "aU", "OI", "oU", "A@", "o@", "e@", "i@", "i@3", "U@", "aI@", "aU@", "@L", "n-",
          "T",  "D",  "S",  "Z",  "N",  "j",  "tS", "dZ",  "h",  "x",   "?",   "t#"})
        all += " " + englishPhonesForEspeak(m).value_or("<none:" + m + ">");
    std::istringstream in(all);
    std::string phone;
    while (in >> phone)
        EXPECT_TRUE(kEnglishPhones.count(phone)) << phone;
}

// Six items give five phrases: the empty item is dropped and is not counted as skipped. The
// punctuated item must use phone tokens, so its words join newWords with the hanzi. newWords lists
// each spelling the engine has to be taught, each only once.
TEST(BuildWordList, ItemsBecomePhrasesOfTheirWords)
{
    const auto list = buildWordList(
        gbkBytesList({"Open file", "", "close", "\xc4\xe3\xba\xc3", "open FILE", "open, file."}),
        fakePronounce);
    ASSERT_EQ(list.phrases.size(), 5u);
    EXPECT_EQ(list.phrases[0].item.bytes(), "Open file");
    EXPECT_EQ(list.phrases[0].tokens, (std::vector<std::string>{"open", "file"}));
    EXPECT_EQ(list.phrases[1].tokens, (std::vector<std::string>{"close"}));
    EXPECT_EQ(list.phrases[2].item.bytes(), "\xc4\xe3\xba\xc3");
    EXPECT_EQ(list.phrases[4].item.bytes(), "open, file.") << "reported exactly as written";
    EXPECT_EQ(list.phrases[4].tokens,
              (std::vector<std::string>{tokenForPhones("OW P AH N"), tokenForPhones("F AY L")}));
    EXPECT_EQ(list.newWords,
              (std::vector<WordSpelling>{byPhones("N IY HH AW"), byPhones("OW P AH N"), byPhones("F AY L")}));
    EXPECT_TRUE(list.skipped.empty());
    // the same words twice: the first item is the one reported
    const WordListPhrase* openFile = matchPhrase(list, {"open", "file"});
    const WordListPhrase* hello = matchPhrase(list, {"PHONESN_IY_HH_AW"});
    ASSERT_TRUE(openFile && hello);
    EXPECT_EQ(openFile->item.bytes(), "Open file");
    EXPECT_EQ(hello->item.bytes(), "\xc4\xe3\xba\xc3");
    EXPECT_FALSE(matchPhrase(list, {"open"}));
    EXPECT_FALSE(matchPhrase(list, {}));
}

TEST(BuildWordList, AnUnsayableItemIsSkippedAndTheRestStays)
{
    const auto list =
        buildWordList(gbkBytesList({"open", "open sesame", "\xa1\xa3", "  ", "close"}), fakePronounce);
    ASSERT_EQ(list.phrases.size(), 2u);
    EXPECT_EQ(list.phrases[0].item.bytes(), "open");
    EXPECT_EQ(list.phrases[1].item.bytes(), "close");
    EXPECT_EQ(bytesOf(list.skipped), (std::vector<std::string>{"open sesame", "\xa1\xa3", "  "}));
}

TEST(BuildWordList, EmptyListsAreValidAndDecideNothing)
{
    // Neither an empty list nor a list of blank items is an error; both simply give no phrases to
    // match.
    for (const std::vector<std::string>& items :
         {std::vector<std::string>{}, std::vector<std::string>{"", ""}, std::vector<std::string>{"  "}}) {
        const auto list = buildWordList(gbkBytesList(items), fakePronounce);
        EXPECT_TRUE(list.phrases.empty());
    }
}

TEST(GrammarText, HypothesisBarelyWeightedBesidePhrases)
{
    const auto list = buildWordList(gbkBytesList({"open file", "close"}), fakePronounce);
    // The hypothesis words become one more alternative with a weight far below the phrases' weight
    // of 1, and each phrase keeps its tokens in order, separated by '|'.
    EXPECT_EQ(grammarText(list, {"go", "forward"}),
              "#JSGF V1.0;\ngrammar wordlist;\n"
              "public <phrase> = /0.0000000000000000000000000000000000000001/ go forward | /1/ open file | "
              "/1/ close;\n");
}

// A plain token may hold letters, an apostrophe, dots, hyphens, underscores and UTF-8 bytes.
// Anything that is empty, or that holds JSGF syntax (|, <>, +, (), ;, /, quotes) or a space, is
// refused and has to be given a phone token.
TEST(PlainToken, KeepsGrammarSyntaxOut)
{
    for (const std::string good : {"go", "don't", "a.", "x-ray", "PHONESN_IY", "\xe4\xbd\xa0"})
        EXPECT_TRUE(isPlainToken(good)) << good;
    for (const std::string bad : {"", "a|b", "<s>", "x+y", "(2)", "a;", "/1/", "\"q\"", "a b"})
        EXPECT_FALSE(isPlainToken(bad)) << bad;
}

} // namespace
