#include "settings/ProfileFile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "app/GbkCodec.h"
#include "settings/SettingsKeys.h"

namespace fs = std::filesystem;
using settings::readProfileText;
using settings::writeProfileText;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

/** GBK bytes of a text written here in UTF-8. */
std::string g(const std::string& utf8)
{
    return app::utf8ToGbk(utf8);
}

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path fixture(const char* name)
{
    return fs::path(MARQETH_TEST_DATA) / "settings" / name;
}

/** A gtest name from a case's description: letters and digits, the rest as "_". */
std::string caseName(const char* description)
{
    std::string name;
    for (const char* c = description; *c; ++c)
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    return name;
}

class TemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "marqeth-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_file = m_folder / "test.ini";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    fs::path m_file;
};

class SettingsProfileFiles : public TemporaryFolder
{
};

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase
{
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsProfileRead : public TemporaryFolder, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SettingsProfileRead, GivesTheStoredValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    spit(m_file, c.file);
    EXPECT_EQ(readProfileText(m_file, c.section, c.key, c.defaultValue), c.expected);
}

const std::string kLongValue(20000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProfileRead,
    ::testing::Values(
        ReadCase{"exact", g("[sys]\r\nsbfs=英文\r\n"), "sys", "sbfs", "", g("英文")},
        ReadCase{"names ignore ASCII case", g("[SyS]\r\nSBFS=英文\r\n"), "sys", "sbfs", "", g("英文")},
        ReadCase{"blanks around names and values", g("  [ sys ]  \r\n\t sbfs \t=  英文 \t\r\n"), "sys",
                 "sbfs", "", g("英文")},
        ReadCase{"request's blanks skipped", g("[sys]\r\nsbfs=英文\r\n"), "  sys", "\tsbfs", "", g("英文")},
        ReadCase{"quotes removed, blanks inside kept", g("[sys]\r\nsbfs=\"  英文 \"\r\n"), "sys", "sbfs", "",
                 g("  英文 ")},
        ReadCase{"only one pair of quotes", g("[sys]\r\nsbfs=\"\"英文\"\"\r\n"), "sys", "sbfs", "",
                 g("\"英文\"")},
        ReadCase{"an opening quote alone stays", g("[sys]\r\nltcx=\"C:\\聊天.exe\" -q\r\n"), "sys", "ltcx",
                 "", g("\"C:\\聊天.exe\" -q")},
        ReadCase{"a lone quote stays", "[sys]\r\nk=\"\r\n", "sys", "k", "", "\""},
        ReadCase{"value holding =", "[sys]\r\nltcx=a=b\r\n", "sys", "ltcx", "", "a=b"},
        ReadCase{"present but empty is not missing", "[sys]\r\nsbfs=\r\n", "sys", "sbfs", "D", ""},
        ReadCase{"comment lines are skipped", g("[sys]\r\n;sbfs=英文\r\n  ; sbfs=英文\r\nsbfs=中文\r\n"),
                 "sys", "sbfs", "", g("中文")},
        ReadCase{"a commented key is missing", g("[sys]\r\n;sbfs=英文\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"first of two keys counts", g("[sys]\r\nsbfs=英文\r\nSBFS=中文\r\n"), "sys", "sbfs", "",
                 g("英文")},
        ReadCase{"key of another section", g("[other]\r\nsbfs=英文\r\n[sys]\r\nsbqy=系统\r\n"), "sys", "sbfs",
                 "D", "D"},
        ReadCase{"key before any section", g("sbfs=英文\r\n[sys]\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"section repeated further down", g("[sys]\r\nsbqy=系统\r\n[x]\r\n[SYS]\r\nsbfs=英文\r\n"),
                 "sys", "sbfs", "", g("英文")},
        ReadCase{"text after the section's ]", g("[sys] ; main\r\nsbfs=英文\r\n"), "sys", "sbfs", "",
                 g("英文")},
        ReadCase{"missing section", g("[other]\r\nsbfs=英文\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"missing key", g("[sys]\r\nsbqy=系统\r\n"), "sys", "sbfs", "", ""},
        ReadCase{"default loses trailing blanks", "", "sys", "sbfs", " D \t", " D"},
        ReadCase{"empty section gives empty, not the default", "[sys]\r\nsbfs=x\r\n", " ", "sbfs", "D", ""},
        ReadCase{"empty key gives empty, not the default", "[sys]\r\nsbfs=x\r\n", "sys", "\t", "D", ""},
        ReadCase{"LF line ends", g("[sys]\nsbfs=英文\nsbqy=程序本身\n"), "sys", "sbqy", "", g("程序本身")},
        ReadCase{"no line end on the last line", g("[sys]\r\nsbfs=英文"), "sys", "sbfs", "", g("英文")},
        ReadCase{"UTF-8 with a byte-order mark reads as GBK", kMark + "[sys]\r\nsbfs=英文\r\n", "sys", "sbfs",
                 "", g("英文")},
        ReadCase{"UTF-8 names after a byte-order mark", kMark + "[设置]\nsbfs=A\n[语言]\r\n键=\"值\"\r\n",
                 g("语言"), g("键"), "", g("值")},
        ReadCase{"UTF-8 without a mark is taken for GBK", "[sys]\r\nsbfs=英文\r\n", "sys", "sbfs", "",
                 "英文" /* the UTF-8 bytes, which no reader takes for the word */},
        // 丄 (81 41) and 乤 (81 61) differ only in a trail byte that looks like "A" / "a"
        ReadCase{"trail bytes are not case-folded in sections", g("[丄]\r\nk=v\r\n"), g("乤"), "k", "D", "D"},
        ReadCase{"trail bytes are not case-folded in keys", g("[sys]\r\n丄=v\r\n"), "sys", g("乤"), "D", "D"},
        ReadCase{"double-byte names match themselves", g("[丄]\r\n乤=v\r\n"), g("丄"), g("乤"), "D", "v"},
        // 乚 is 81 5D: its trail byte looks like "]"
        ReadCase{"a trail byte ] does not end the section name", g("[乚x]\r\nk=v\r\n"), g("乚x"), "k", "D",
                 "v"},
        ReadCase{"value cut to 10239 bytes", "[sys]\r\nltcx=" + kLongValue + "\r\n", "sys", "ltcx", "",
                 kLongValue.substr(0, 10239)},
        ReadCase{"value of exactly 10239 bytes kept", "[sys]\r\nltcx=" + kLongValue.substr(0, 10239) + "\r\n",
                 "sys", "ltcx", "", kLongValue.substr(0, 10239)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return caseName(info.param.name); });

TEST_F(SettingsProfileFiles, MissingOrUnusableFileGivesTheDefault)
{
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs", g("中文")), g("中文"));
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs", ""), "");
    EXPECT_EQ(readProfileText(m_folder, "sys", "sbfs", "D"), "D") << "a folder is no settings file";
    EXPECT_EQ(readProfileText({}, "sys", "sbfs", "D"), "") << "no path at all reads as the empty text";
}

TEST_F(SettingsProfileFiles, FileCarriedFromAnotherMachine)
{
    for (const char* name : {"carried.ini", "carried-utf8-mark.ini"}) {
        SCOPED_TRACE(name);
        const fs::path file = fixture(name);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(readProfileText(file, "sys", "sbfs"), settings::kWordEnglish);
        EXPECT_EQ(readProfileText(file, "sys", "sbqy"), settings::kWordProgramOnly);
        EXPECT_EQ(readProfileText(file, "sys", "sfzdyx"), settings::kWordNo);
        EXPECT_EQ(readProfileText(file, "sys", "zdzt"), settings::kWordTrue);
        EXPECT_EQ(readProfileText(file, "sys", "sxhzdkq"), "");
        EXPECT_EQ(readProfileText(file, "sys", "ltcx"), g("\"C:\\Program Files\\聊天\\chat.exe\" -q"));
        EXPECT_EQ(readProfileText(file, "Window", "LEFT"), "10");
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase
{
    const char* name;
    std::optional<std::string> before; // no file at all when absent
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsProfileWrite : public TemporaryFolder, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(SettingsProfileWrite, ChangesOnlyTheValue)
{
    const WriteCase& c = GetParam();
    if (c.before)
        spit(m_file, *c.before);
    ASSERT_TRUE(writeProfileText(m_file, c.section, c.key, c.value));
    EXPECT_EQ(slurp(m_file), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProfileWrite,
    ::testing::Values(
        WriteCase{"new file", std::nullopt, "sys", "sbfs", g("英文"), g("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"empty file", "", "sys", "sbfs", g("英文"), g("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"value replaced where it stands", g("[sys]\r\nsbfs=中文\r\nsbqy=系统\r\n"), "sys", "sbfs",
                  g("英文"), g("[sys]\r\nsbfs=英文\r\nsbqy=系统\r\n")},
        WriteCase{"key keeps its spelling", g("[SYS]\r\n  SBFS = 中文  \r\n"), "sys", "sbfs", g("英文"),
                  g("[SYS]\r\n  SBFS =英文\r\n")},
        WriteCase{"only the first of two keys", g("[sys]\r\nsbfs=中文\r\nsbfs=中文\r\n"), "sys", "sbfs",
                  g("英文"), g("[sys]\r\nsbfs=英文\r\nsbfs=中文\r\n")},
        WriteCase{"quoted value replaced", g("[sys]\r\nsbfs=\"中文\"\r\n"), "sys", "sbfs", g("英文"),
                  g("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"value written as given", "[sys]\r\n", "sys", "ltcx", " \"a b\" ",
                  "[sys]\r\nltcx= \"a b\" \r\n"},
        WriteCase{"key standing without =", g("[sys]\r\n  sbfs  \r\n"), "sys", "sbfs", g("英文"),
                  g("[sys]\r\n  sbfs=英文\r\n")},
        WriteCase{"empty value", "[sys]\r\nsbfs=x\r\n", "sys", "sbfs", "", "[sys]\r\nsbfs=\r\n"},
        WriteCase{"missing key after the section's last entry",
                  g("[sys]\r\nsbqy=系统\r\n; note\r\n\r\n[other]\r\nx=1\r\n"), "sys", "sbfs", g("英文"),
                  g("[sys]\r\nsbqy=系统\r\nsbfs=英文\r\n; note\r\n\r\n[other]\r\nx=1\r\n")},
        WriteCase{"missing key in an empty section", "[sys]\r\n[other]\r\n", "sys", "zdzt", g("假"),
                  g("[sys]\r\nzdzt=假\r\n[other]\r\n")},
        WriteCase{"commented key is not replaced", g("[sys]\r\n;sbfs=中文\r\n"), "sys", "sbfs", g("英文"),
                  g("[sys]\r\nsbfs=英文\r\n;sbfs=中文\r\n")},
        WriteCase{"missing key on a last line without line end", g("[sys]\r\nsbqy=系统"), "sys", "sbfs",
                  g("英文"), g("[sys]\r\nsbqy=系统\r\nsbfs=英文")},
        WriteCase{"missing section at the end", "[other]\r\nx=1\r\n", "sys", "sbfs", g("英文"),
                  g("[other]\r\nx=1\r\n\r\n[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"missing section after a last line without line end", "; only a comment", "sys", "sbfs",
                  g("英文"), g("; only a comment\r\n\r\n[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"LF file keeps LF", g("[sys]\nsbqy=系统\n"), "sys", "sbfs", g("英文"),
                  g("[sys]\nsbqy=系统\nsbfs=英文\n")},
        WriteCase{"UTF-8 file keeps its mark and encoding", kMark + "; 说明\r\n[sys]\r\nsbfs=中文\r\n", "sys",
                  "sbfs", g("英文"), kMark + "; 说明\r\n[sys]\r\nsbfs=英文\r\n"},
        WriteCase{"UTF-8 file gets a UTF-8 section", kMark + "[a]\r\n", g("语言"), "k", g("值"),
                  kMark + "[a]\r\n\r\n[语言]\r\nk=值\r\n"},
        WriteCase{"trail bytes kept apart", g("[sys]\r\n丄=1\r\n"), "sys", g("乤"), "2",
                  g("[sys]\r\n丄=1\r\n乤=2\r\n")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return caseName(info.param.name); });

TEST_F(SettingsProfileFiles, KeepsEveryOtherLineOfACarriedFile)
{
    for (const char* name : {"carried.ini", "carried-utf8-mark.ini"}) {
        SCOPED_TRACE(name);
        const std::string original = slurp(fixture(name));
        fs::copy_file(fixture(name), m_file, fs::copy_options::overwrite_existing);
        const bool utf8 = original.rfind(kMark, 0) == 0;
        const auto inFile = [&](const std::string& utf8Text) { return utf8 ? utf8Text : g(utf8Text); };

        ASSERT_TRUE(writeProfileText(m_file, "sys", "sbfs", settings::kWordChinese));
        std::string expected = original;
        const std::string oldLine = inFile("SBFS = 英文\r\n");
        expected.replace(expected.find(oldLine), oldLine.size(), inFile("SBFS =中文\r\n"));
        EXPECT_EQ(slurp(m_file), expected);

        ASSERT_TRUE(writeProfileText(m_file, "sys", "sxhzdkq", settings::kWordTrue));
        const std::string lastEntry = inFile("sbfs=中文\r\n\r\n[window]");
        expected.replace(expected.find(lastEntry), lastEntry.size(),
                         inFile("sbfs=中文\r\nsxhzdkq=真\r\n\r\n[window]"));
        EXPECT_EQ(slurp(m_file), expected);
        EXPECT_EQ(readProfileText(m_file, "sys", "sxhzdkq"), settings::kWordTrue);
    }
}

TEST_F(SettingsProfileFiles, GbkValuesRoundTrip)
{
    const std::string values[] = {
        std::string(settings::kWordChinese),
        std::string(settings::kWordEnglish),
        std::string(settings::kWordSystem),
        std::string(settings::kWordProgramOnly),
        std::string(settings::kWordYes),
        std::string(settings::kWordNo),
        std::string(settings::kWordTrue),
        std::string(settings::kWordFalse),
        g("乚]丄A乤a"),
        g("\"C:\\Program Files\\聊天\\chat.exe\" -q /x=1"),
        "",
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(writeProfileText(m_file, "sys", "v", value));
        EXPECT_EQ(readProfileText(m_file, "sys", "v", "D"), value);
    }
    for (const std::string& section : {g("乚段"), g("丄"), std::string("Sys2")}) {
        ASSERT_TRUE(writeProfileText(m_file, section, "k", section));
        EXPECT_EQ(readProfileText(m_file, section, "K"), section);
    }
    EXPECT_EQ(readProfileText(m_file, g("乤"), "k", "D"), "D");
}

struct RefusedCase
{
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsProfileRefusedWrite : public TemporaryFolder, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(SettingsProfileRefusedWrite, LeavesTheFileAsItWas)
{
    const RefusedCase& c = GetParam();
    const std::string before = g("[sys]\r\nsbfs=中文\r\n");
    spit(m_file, before);
    EXPECT_FALSE(writeProfileText(m_file, c.section, c.key, c.value));
    EXPECT_EQ(slurp(m_file), before);
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs"), g("中文"));
    EXPECT_EQ(readProfileText(m_file, "other", "zdzt", "D"), "D");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProfileRefusedWrite,
    ::testing::Values(RefusedCase{"line feed in the value", "sys", "sbfs", "x\n[other]\nzdzt=y"},
                      RefusedCase{"carriage return in the value", "sys", "sbfs", "x\r[other]\rzdzt=y"},
                      RefusedCase{"CRLF in the value", "sys", "sbfs", "x\r\n[other]\r\nzdzt=y"},
                      RefusedCase{"line break in the key", "sys", "sbfs\n[other]\nzdzt", "y"},
                      RefusedCase{"section ending in a lead byte", "sys\xC7", "k", "v"},
                      RefusedCase{"line break in the section", "sys]\r\n[other", "zdzt", "y"},
                      RefusedCase{"zero byte in the value", "sys", "sbfs", std::string("x\0y", 3)},
                      RefusedCase{"empty section", " ", "sbfs", "x"},
                      RefusedCase{"empty key", "sys", "", "x"},
                      RefusedCase{"key that reads as a section", "sys", "[other]", "x"},
                      RefusedCase{"key that reads as a comment", "sys", ";sbfs", "x"},
                      RefusedCase{"key holding =", "sys", "sbfs=x", "y"},
                      RefusedCase{"section holding ]", "sys]x", "sbfs", "y"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return caseName(info.param.name); });

TEST_F(SettingsProfileFiles, FollowsTheFileRules)
{
    // a read-only file stays as it is, also for root
    spit(m_file, "[sys]\r\nsbfs=a\r\n");
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(writeProfileText(m_file, "sys", "sbfs", "b"));
    EXPECT_EQ(slurp(m_file), "[sys]\r\nsbfs=a\r\n");

    // permissions survive the replacement
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeProfileText(m_file, "sys", "sbfs", "b"));
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // a symbolic link is written through and stays a link
    const fs::path link = m_folder / "link.ini";
    fs::create_symlink(m_file, link);
    ASSERT_TRUE(writeProfileText(link, "sys", "sbfs", "c"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(m_file), "[sys]\r\nsbfs=c\r\n");

    // a folder in the file's place is refused
    EXPECT_FALSE(writeProfileText(m_folder, "sys", "sbfs", "x"));
}

// ---------------------------------------------------------------------------------------------
// UTF-16 files, as the desktop's own profile functions read them

/** UTF-16 bytes, with a byte-order mark, of a text written here in UTF-8. */
std::string utf16(const std::string& utf8, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : QString::fromStdString(utf8).toStdU16String()) {
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

class SettingsProfileUtf16 : public TemporaryFolder, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SettingsProfileUtf16, ReadsAndWritesInUtf16Only)
{
    const bool littleEndian = GetParam();
    spit(m_file, utf16("; 说明\r\n[sys]\r\nsbfs=英文\r\nltcx=\"C:\\聊天\\chat.exe\"\r\n", littleEndian));
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs"), settings::kWordEnglish);
    EXPECT_EQ(readProfileText(m_file, "SYS", "ltcx"), g("C:\\聊天\\chat.exe"));

    ASSERT_TRUE(writeProfileText(m_file, "sys", "sbfs", settings::kWordChinese));
    ASSERT_TRUE(writeProfileText(m_file, "sys", "zdzt", settings::kWordTrue));
    ASSERT_TRUE(writeProfileText(m_file, g("其他"), "k", g("值")));
    EXPECT_EQ(slurp(m_file),
              utf16("; 说明\r\n[sys]\r\nsbfs=中文\r\nltcx=\"C:\\聊天\\chat.exe\"\r\nzdzt=真\r\n"
                    "\r\n[其他]\r\nk=值\r\n",
                    littleEndian));
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs"), settings::kWordChinese);
}

TEST_P(SettingsProfileUtf16, BrokenUtf16IsLeftAlone)
{
    const std::string odd = utf16("[sys]\r\nsbfs=英文\r\n", GetParam()) + "x";
    spit(m_file, odd);
    EXPECT_FALSE(writeProfileText(m_file, "sys", "sbfs", settings::kWordChinese));
    EXPECT_EQ(slurp(m_file), odd);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SettingsProfileUtf16, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "LittleEndian" : "BigEndian";
                         });

// ---------------------------------------------------------------------------------------------
// Several values at once, and files that are no settings files

TEST_F(SettingsProfileFiles, SeveralValuesInOneWrite)
{
    spit(m_file, g("; 注\r\n[sys]\r\nsbqy=系统\r\n"));
    const settings::ProfileEntry entries[] = {
        {"sbfs", g("英文")}, {"sbqy", g("程序本身")}, {"sfzdyx", g("不好")}, {"zdzt", g("真")}};
    ASSERT_TRUE(settings::writeProfileTexts(m_file, "sys", entries));
    EXPECT_EQ(slurp(m_file), g("; 注\r\n[sys]\r\nsbqy=程序本身\r\nsbfs=英文\r\nsfzdyx=不好\r\nzdzt=真\r\n"));

    const settings::ProfileEntry withABadOne[] = {{"sbfs", g("中文")}, {"zdzt", "x\r\n[other]"}};
    EXPECT_FALSE(settings::writeProfileTexts(m_file, "sys", withABadOne));
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs"), g("英文")) << "one bad value refuses them all";
}

TEST_F(SettingsProfileFiles, AFifoIsNeitherOpenedNorWaitedFor)
{
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] {
        return std::pair(readProfileText(m_file, "sys", "sbfs", "D"),
                         writeProfileText(m_file, "sys", "sbfs", "x"));
    });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // a writer releases the blocked reader, so the test ends instead of hanging
        const int writer = ::open(m_file.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        FAIL() << "reading a FIFO named test.ini blocked";
    }
    const auto [read, written] = reading.get();
    EXPECT_EQ(read, "D");
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_fifo(m_file));
}

TEST_F(SettingsProfileFiles, AHugeFileIsLeftAlone)
{
    std::string huge = "[sys]\r\nsbfs=" + std::string(settings::kMaxProfileFileBytes, 'x') + "\r\n";
    spit(m_file, huge);
    EXPECT_EQ(readProfileText(m_file, "sys", "sbfs", "D"), "D");
    errno = 0;
    EXPECT_FALSE(writeProfileText(m_file, "sys", "sbfs", "y"));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(fs::file_size(m_file), huge.size());
}

} // namespace
