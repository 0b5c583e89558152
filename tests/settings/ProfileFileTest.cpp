/*
 * Tests reading and writing single values in sectioned settings files through the testsupport
 * helpers, which work on raw bytes: values cross the interface as GBK while the file may be GBK,
 * UTF-8 with a byte-order mark, or UTF-16. Parameterized tables cover reading, in-place writing
 * and refused writes, each case named after its description. Further tests cover carried fixture
 * files, round trips, permissions, links, FIFOs and oversized files. Each test gets a fresh
 * temporary folder from SettingsFolder, and test.ini inside it starts absent.
 */
#include "settings/ProfileFile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "Bytes.h"
#include "Gbk.h"
#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "settings/SettingsKeys.h"

namespace fs = std::filesystem;
using testsupport::gbk;
using testsupport::readBytes;
using testsupport::readProfileBytes;
using testsupport::writeBytes;
using testsupport::writeProfileBytes;

namespace {

// The UTF-8 byte-order mark; the cases below expect a file starting with it to be read and written
// in UTF-8 while values still arrive and leave as GBK.
const std::string kMark = "\xEF\xBB\xBF";

fs::path fixture(const char* name)
{
    // Fixture files live under MARQETH_TEST_DATA/settings, a folder the build supplies.
    return fs::path(MARQETH_TEST_DATA) / "settings" / name;
}

/** A gtest name from a case's description: letters and digits, the rest as "_". */
std::string caseName(const char* description)
{
    // Each byte that is not an ASCII letter or digit becomes "_", including every byte of a
    // multibyte character: "value holding =" becomes "value_holding__". The cast to unsigned char
    // keeps high bytes valid input for isalnum.
    std::string name;
    for (const char* c = description; *c; ++c)
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    return name;
}

/** A fresh folder for each test, with the path of its settings file. */
class SettingsFolder : public ::testing::Test
{
protected:
    // Members initialize in declaration order, so the temporary folder exists before m_folder
    // reads its path and m_file is built from it.
    testsupport::TemporaryFolder m_temporary{"marqeth-settings"};
    const fs::path m_folder = m_temporary.path();
    const fs::path m_file = m_folder / "test.ini";
};

// A fixture of its own name so the plain TEST_F cases are grouped apart from the parameterized
// suites that also derive from SettingsFolder.
class SettingsProfileFiles : public SettingsFolder
{
};

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase
{
    // Readable description, printed by PrintTo and turned into the instance name by caseName.
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    // Passed as the reader's default; several cases use "D" so that a default reply can be told
    // apart from an empty value.
    std::string defaultValue;
    std::string expected;
};

// gtest finds this overload by argument-dependent lookup and prints only the description instead
// of the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsProfileRead : public SettingsFolder, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SettingsProfileRead, GivesTheStoredValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    // The write's result is not checked; a failed setup would show up as a wrong value in the
    // comparison below.
    writeBytes(m_file, c.file);
    EXPECT_EQ(readProfileBytes(m_file, c.section, c.key, c.defaultValue), c.expected);
}

// 20000 bytes, longer than the 10239-byte cut that the last two read cases expect.
const std::string kLongValue(20000, 'x');

// Names compare without ASCII case, blanks around them are skipped, and one pair of enclosing
// quotes is stripped from a value; the default loses its trailing blanks, yet an all-blank section
// or key gives "" rather than the default. GBK trail bytes that look like "A", "a" or "]" are
// neither case-folded nor taken for the end of a section name, and UTF-8 without a mark comes back
// as its raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProfileRead,
    ::testing::Values(
        ReadCase{"exact", gbk("[sys]\r\nsbfs=英文\r\n"), "sys", "sbfs", "", gbk("英文")},
        ReadCase{"names ignore ASCII case", gbk("[SyS]\r\nSBFS=英文\r\n"), "sys", "sbfs", "", gbk("英文")},
        ReadCase{"blanks around names and values", gbk("  [ sys ]  \r\n\t sbfs \t=  英文 \t\r\n"), "sys",
                 "sbfs", "", gbk("英文")},
        ReadCase{"request's blanks skipped", gbk("[sys]\r\nsbfs=英文\r\n"), "  sys", "\tsbfs", "",
                 gbk("英文")},
        ReadCase{"quotes removed, blanks inside kept", gbk("[sys]\r\nsbfs=\"  英文 \"\r\n"), "sys", "sbfs",
                 "", gbk("  英文 ")},
        ReadCase{"only one pair of quotes", gbk("[sys]\r\nsbfs=\"\"英文\"\"\r\n"), "sys", "sbfs", "",
                 gbk("\"英文\"")},
        ReadCase{"an opening quote alone stays", gbk("[sys]\r\nltcx=\"C:\\聊天.exe\" -q\r\n"), "sys", "ltcx",
                 "", gbk("\"C:\\聊天.exe\" -q")},
        ReadCase{"a lone quote stays", "[sys]\r\nk=\"\r\n", "sys", "k", "", "\""},
        ReadCase{"value holding =", "[sys]\r\nltcx=a=b\r\n", "sys", "ltcx", "", "a=b"},
        ReadCase{"present but empty is not missing", "[sys]\r\nsbfs=\r\n", "sys", "sbfs", "D", ""},
        ReadCase{"comment lines are skipped", gbk("[sys]\r\n;sbfs=英文\r\n  ; sbfs=英文\r\nsbfs=中文\r\n"),
                 "sys", "sbfs", "", gbk("中文")},
        ReadCase{"a commented key is missing", gbk("[sys]\r\n;sbfs=英文\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"first of two keys counts", gbk("[sys]\r\nsbfs=英文\r\nSBFS=中文\r\n"), "sys", "sbfs", "",
                 gbk("英文")},
        ReadCase{"key of another section", gbk("[other]\r\nsbfs=英文\r\n[sys]\r\nsbqy=系统\r\n"), "sys",
                 "sbfs", "D", "D"},
        ReadCase{"key before any section", gbk("sbfs=英文\r\n[sys]\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"section repeated further down", gbk("[sys]\r\nsbqy=系统\r\n[x]\r\n[SYS]\r\nsbfs=英文\r\n"),
                 "sys", "sbfs", "", gbk("英文")},
        ReadCase{"text after the section's ]", gbk("[sys] ; main\r\nsbfs=英文\r\n"), "sys", "sbfs", "",
                 gbk("英文")},
        ReadCase{"missing section", gbk("[other]\r\nsbfs=英文\r\n"), "sys", "sbfs", "D", "D"},
        ReadCase{"missing key", gbk("[sys]\r\nsbqy=系统\r\n"), "sys", "sbfs", "", ""},
        ReadCase{"default loses trailing blanks", "", "sys", "sbfs", " D \t", " D"},
        ReadCase{"empty section gives empty, not the default", "[sys]\r\nsbfs=x\r\n", " ", "sbfs", "D", ""},
        ReadCase{"empty key gives empty, not the default", "[sys]\r\nsbfs=x\r\n", "sys", "\t", "D", ""},
        ReadCase{"LF line ends", gbk("[sys]\nsbfs=英文\nsbqy=程序本身\n"), "sys", "sbqy", "",
                 gbk("程序本身")},
        ReadCase{"no line end on the last line", gbk("[sys]\r\nsbfs=英文"), "sys", "sbfs", "", gbk("英文")},
        ReadCase{"UTF-8 with a byte-order mark reads as GBK", kMark + "[sys]\r\nsbfs=英文\r\n", "sys", "sbfs",
                 "", gbk("英文")},
        ReadCase{"UTF-8 names after a byte-order mark", kMark + "[设置]\nsbfs=A\n[语言]\r\n键=\"值\"\r\n",
                 gbk("语言"), gbk("键"), "", gbk("值")},
        ReadCase{"UTF-8 without a mark is taken for GBK", "[sys]\r\nsbfs=英文\r\n", "sys", "sbfs", "",
                 "英文" /* the UTF-8 bytes, which no reader takes for the word */},
        // 丄 (81 41) and 乤 (81 61) differ only in a trail byte that looks like "A" / "a"
        ReadCase{"trail bytes are not case-folded in sections", gbk("[丄]\r\nk=v\r\n"), gbk("乤"), "k", "D",
                 "D"},
        ReadCase{"trail bytes are not case-folded in keys", gbk("[sys]\r\n丄=v\r\n"), "sys", gbk("乤"), "D",
                 "D"},
        ReadCase{"double-byte names match themselves", gbk("[丄]\r\n乤=v\r\n"), gbk("丄"), gbk("乤"), "D",
                 "v"},
        // 乚 is 81 5D: its trail byte looks like "]"
        ReadCase{"a trail byte ] does not end the section name", gbk("[乚x]\r\nk=v\r\n"), gbk("乚x"), "k",
                 "D", "v"},
        ReadCase{"value cut to 10239 bytes", "[sys]\r\nltcx=" + kLongValue + "\r\n", "sys", "ltcx", "",
                 kLongValue.substr(0, 10239)},
        ReadCase{"value of exactly 10239 bytes kept", "[sys]\r\nltcx=" + kLongValue.substr(0, 10239) + "\r\n",
                 "sys", "ltcx", "", kLongValue.substr(0, 10239)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return caseName(info.param.name); });

// A missing file and a folder give the default, but an empty path gives "" even with a default of
// "D".
TEST_F(SettingsProfileFiles, MissingOrUnusableFileGivesTheDefault)
{
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs", gbk("中文")), gbk("中文"));
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs", ""), "");
    EXPECT_EQ(readProfileBytes(m_folder, "sys", "sbfs", "D"), "D") << "a folder is no settings file";
    EXPECT_EQ(readProfileBytes({}, "sys", "sbfs", "D"), "") << "no path at all reads as the empty text";
}

TEST_F(SettingsProfileFiles, FileCarriedFromAnotherMachine)
{
    // The same expectations must hold for both fixtures, one read as GBK and one carrying the
    // UTF-8 mark.
    for (const char* name : {"carried.ini", "carried-utf8-mark.ini"}) {
        SCOPED_TRACE(name);
        const fs::path file = fixture(name);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(readProfileBytes(file, "sys", "sbfs"), settings::kWordEnglish);
        EXPECT_EQ(readProfileBytes(file, "sys", "sbqy"), settings::kWordProgramOnly);
        EXPECT_EQ(readProfileBytes(file, "sys", "sfzdyx"), settings::kWordNo);
        EXPECT_EQ(readProfileBytes(file, "sys", "zdzt"), settings::kWordTrue);
        // The key is absent from the fixtures, as the later write test shows by inserting it, so
        // this checks the reply for a missing key when no default is passed.
        EXPECT_EQ(readProfileBytes(file, "sys", "sxhzdkq"), "");
        EXPECT_EQ(readProfileBytes(file, "sys", "ltcx"), gbk("\"C:\\Program Files\\聊天\\chat.exe\" -q"));
        EXPECT_EQ(readProfileBytes(file, "Window", "LEFT"), "10");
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
    // The whole expected file, byte for byte, after the one write.
    std::string after;
};

// Prints only the description, for the same reason as the ReadCase overload.
void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsProfileWrite : public SettingsFolder, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(SettingsProfileWrite, ChangesOnlyTheValue)
{
    const WriteCase& c = GetParam();
    // With no before text no file is created, so the first case checks that a write creates the
    // file.
    if (c.before)
        writeBytes(m_file, *c.before);
    ASSERT_TRUE(writeProfileBytes(m_file, c.section, c.key, c.value));
    EXPECT_EQ(readBytes(m_file), c.after);
}

// Replacing keeps the line up to and including "=" and writes the value as given after it: "  SBFS
// = 中文  " becomes "  SBFS =英文". A missing key goes right after the section's last entry, ahead of
// comments and blank lines. A missing section is appended after a blank line. Line ends follow the
// file's own, a marked UTF-8 file stays UTF-8, and a line with no line end gets one before
// anything is added after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProfileWrite,
    ::testing::Values(
        WriteCase{"new file", std::nullopt, "sys", "sbfs", gbk("英文"), gbk("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"empty file", "", "sys", "sbfs", gbk("英文"), gbk("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"value replaced where it stands", gbk("[sys]\r\nsbfs=中文\r\nsbqy=系统\r\n"), "sys", "sbfs",
                  gbk("英文"), gbk("[sys]\r\nsbfs=英文\r\nsbqy=系统\r\n")},
        WriteCase{"key keeps its spelling", gbk("[SYS]\r\n  SBFS = 中文  \r\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[SYS]\r\n  SBFS =英文\r\n")},
        WriteCase{"only the first of two keys", gbk("[sys]\r\nsbfs=中文\r\nsbfs=中文\r\n"), "sys", "sbfs",
                  gbk("英文"), gbk("[sys]\r\nsbfs=英文\r\nsbfs=中文\r\n")},
        WriteCase{"quoted value replaced", gbk("[sys]\r\nsbfs=\"中文\"\r\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"value written as given", "[sys]\r\n", "sys", "ltcx", " \"a b\" ",
                  "[sys]\r\nltcx= \"a b\" \r\n"},
        WriteCase{"key standing without =", gbk("[sys]\r\n  sbfs  \r\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[sys]\r\n  sbfs=英文\r\n")},
        WriteCase{"empty value", "[sys]\r\nsbfs=x\r\n", "sys", "sbfs", "", "[sys]\r\nsbfs=\r\n"},
        WriteCase{"missing key after the section's last entry",
                  gbk("[sys]\r\nsbqy=系统\r\n; note\r\n\r\n[other]\r\nx=1\r\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[sys]\r\nsbqy=系统\r\nsbfs=英文\r\n; note\r\n\r\n[other]\r\nx=1\r\n")},
        WriteCase{"missing key in an empty section", "[sys]\r\n[other]\r\n", "sys", "zdzt", gbk("假"),
                  gbk("[sys]\r\nzdzt=假\r\n[other]\r\n")},
        WriteCase{"commented key is not replaced", gbk("[sys]\r\n;sbfs=中文\r\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[sys]\r\nsbfs=英文\r\n;sbfs=中文\r\n")},
        WriteCase{"missing key on a last line without line end", gbk("[sys]\r\nsbqy=系统"), "sys", "sbfs",
                  gbk("英文"), gbk("[sys]\r\nsbqy=系统\r\nsbfs=英文")},
        WriteCase{"missing section at the end", "[other]\r\nx=1\r\n", "sys", "sbfs", gbk("英文"),
                  gbk("[other]\r\nx=1\r\n\r\n[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"missing section after a last line without line end", "; only a comment", "sys", "sbfs",
                  gbk("英文"), gbk("; only a comment\r\n\r\n[sys]\r\nsbfs=英文\r\n")},
        WriteCase{"LF file keeps LF", gbk("[sys]\nsbqy=系统\n"), "sys", "sbfs", gbk("英文"),
                  gbk("[sys]\nsbqy=系统\nsbfs=英文\n")},
        WriteCase{"UTF-8 file keeps its mark and encoding", kMark + "; 说明\r\n[sys]\r\nsbfs=中文\r\n", "sys",
                  "sbfs", gbk("英文"), kMark + "; 说明\r\n[sys]\r\nsbfs=英文\r\n"},
        WriteCase{"UTF-8 file gets a UTF-8 section", kMark + "[a]\r\n", gbk("语言"), "k", gbk("值"),
                  kMark + "[a]\r\n\r\n[语言]\r\nk=值\r\n"},
        WriteCase{"trail bytes kept apart", gbk("[sys]\r\n丄=1\r\n"), "sys", gbk("乤"), "2",
                  gbk("[sys]\r\n丄=1\r\n乤=2\r\n")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return caseName(info.param.name); });

TEST_F(SettingsProfileFiles, KeepsEveryOtherLineOfACarriedFile)
{
    for (const char* name : {"carried.ini", "carried-utf8-mark.ini"}) {
        SCOPED_TRACE(name);
        const std::string original = readBytes(fixture(name));
        fs::copy_file(fixture(name), m_file, fs::copy_options::overwrite_existing);
        // rfind from position 0 is a starts-with test for the byte-order mark.
        const bool utf8 = original.rfind(kMark, 0) == 0;
        // Converts the UTF-8 literals here into the fixture's encoding: kept as they are for the
        // marked file, passed through gbk() otherwise.
        const auto inFile = [&](const std::string& utf8Text) { return utf8 ? utf8Text : gbk(utf8Text); };

        ASSERT_TRUE(writeProfileBytes(m_file, "sys", "sbfs", settings::kWordChinese));
        std::string expected = original;
        const std::string oldLine = inFile("SBFS = 英文\r\n");
        // If the old line is not in the fixture, find gives npos and replace throws, which fails
        // the test instead of comparing the wrong text.
        expected.replace(expected.find(oldLine), oldLine.size(), inFile("SBFS =中文\r\n"));
        EXPECT_EQ(readBytes(m_file), expected);

        ASSERT_TRUE(writeProfileBytes(m_file, "sys", "sxhzdkq", settings::kWordTrue));
        // The new key must land after the section's last entry, ahead of the blank line that
        // precedes [window].
        const std::string lastEntry = inFile("sbfs=中文\r\n\r\n[window]");
        expected.replace(expected.find(lastEntry), lastEntry.size(),
                         inFile("sbfs=中文\r\nsxhzdkq=真\r\n\r\n[window]"));
        EXPECT_EQ(readBytes(m_file), expected);
        // The inserted value must also read back through the reader, not only appear in the bytes.
        EXPECT_EQ(readProfileBytes(m_file, "sys", "sxhzdkq"), settings::kWordTrue);
    }
}

TEST_F(SettingsProfileFiles, GbkValuesRoundTrip)
{
    // Besides the stored words, the list includes "乚]丄A乤a", whose trail bytes look like "]", "A"
    // and "a", a quoted path holding "=", and the empty string, which must read back as "" and not
    // as the default "D".
    const std::string values[] = {
        std::string(settings::kWordChinese),
        std::string(settings::kWordEnglish),
        std::string(settings::kWordSystem),
        std::string(settings::kWordProgramOnly),
        std::string(settings::kWordYes),
        std::string(settings::kWordNo),
        std::string(settings::kWordTrue),
        std::string(settings::kWordFalse),
        gbk("乚]丄A乤a"),
        gbk("\"C:\\Program Files\\聊天\\chat.exe\" -q /x=1"),
        "",
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(writeProfileBytes(m_file, "sys", "v", value));
        EXPECT_EQ(readProfileBytes(m_file, "sys", "v", "D"), value);
    }
    // Section names with look-alike trail bytes; reading with "K" checks that the key still
    // matches without ASCII case.
    for (const std::string& section : {gbk("乚段"), gbk("丄"), std::string("Sys2")}) {
        ASSERT_TRUE(writeProfileBytes(m_file, section, "k", section));
        EXPECT_EQ(readProfileBytes(m_file, section, "K"), section);
    }
    // 乤 differs from 丄 only in a trail byte that looks like "a" rather than "A", so it must not
    // match the section written above.
    EXPECT_EQ(readProfileBytes(m_file, gbk("乤"), "k", "D"), "D");
}

// A write that must fail and leave the file byte for byte as it was.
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

class SettingsProfileRefusedWrite : public SettingsFolder, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(SettingsProfileRefusedWrite, LeavesTheFileAsItWas)
{
    const RefusedCase& c = GetParam();
    const std::string before = gbk("[sys]\r\nsbfs=中文\r\n");
    writeBytes(m_file, before);
    EXPECT_FALSE(writeProfileBytes(m_file, c.section, c.key, c.value));
    EXPECT_EQ(readBytes(m_file), before);
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs"), gbk("中文"));
    // No [other] section may appear, which shows that none of the injected lines reached the file.
    EXPECT_EQ(readProfileBytes(m_file, "other", "zdzt", "D"), "D");
}

// Line breaks or a zero byte in any part could add lines of their own; "sys\xC7" ends in a lead
// byte with no trail byte; blank or empty names, and keys that would read back as a section, a
// comment or a key=value pair, are refused too.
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
    writeBytes(m_file, "[sys]\r\nsbfs=a\r\n");
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::group_read);
    // The write is refused and, as the next check shows, the bytes stay the same.
    EXPECT_FALSE(writeProfileBytes(m_file, "sys", "sbfs", "b"));
    EXPECT_EQ(readBytes(m_file), "[sys]\r\nsbfs=a\r\n");

    // permissions survive the replacement
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeProfileBytes(m_file, "sys", "sbfs", "b"));
    // Masking with perms::all compares only the permission bits, so the replacement file must
    // carry the original's exact mode.
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // a symbolic link is written through and stays a link
    const fs::path link = m_folder / "link.ini";
    fs::create_symlink(m_file, link);
    // Writing through the link must change the target's content and leave link.ini a link, not a
    // regular file.
    ASSERT_TRUE(writeProfileBytes(link, "sys", "sbfs", "c"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(m_file), "[sys]\r\nsbfs=c\r\n");

    // a folder in the file's place is refused
    EXPECT_FALSE(writeProfileBytes(m_folder, "sys", "sbfs", "x"));
}

// ---------------------------------------------------------------------------------------------
// UTF-16 files, as the desktop's own profile functions read them

/** UTF-16 bytes, with a byte-order mark, of a text written here in UTF-8. */
std::string utf16(const std::string& utf8, bool littleEndian)
{
    // The mark is FF FE for little-endian and FE FF for big-endian; each UTF-16 unit then follows
    // as two bytes in that order, so "A" (0x0041) gives 41 00 or 00 41.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : QString::fromStdString(utf8).toStdU16String()) {
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

class SettingsProfileUtf16 : public SettingsFolder, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SettingsProfileUtf16, ReadsAndWritesInUtf16Only)
{
    const bool littleEndian = GetParam();
    writeBytes(m_file,
               utf16("; 说明\r\n[sys]\r\nsbfs=英文\r\nltcx=\"C:\\聊天\\chat.exe\"\r\n", littleEndian));
    // Values read from a UTF-16 file still come back as GBK, and the quotes around ltcx are
    // stripped.
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs"), settings::kWordEnglish);
    EXPECT_EQ(readProfileBytes(m_file, "SYS", "ltcx"), gbk("C:\\聊天\\chat.exe"));

    ASSERT_TRUE(writeProfileBytes(m_file, "sys", "sbfs", settings::kWordChinese));
    ASSERT_TRUE(writeProfileBytes(m_file, "sys", "zdzt", settings::kWordTrue));
    ASSERT_TRUE(writeProfileBytes(m_file, gbk("其他"), "k", gbk("值")));
    // The file stays UTF-16 in the same byte order; the new key follows ltcx and the new section
    // follows a blank line, as in a GBK file.
    EXPECT_EQ(readBytes(m_file),
              utf16("; 说明\r\n[sys]\r\nsbfs=中文\r\nltcx=\"C:\\聊天\\chat.exe\"\r\nzdzt=真\r\n"
                    "\r\n[其他]\r\nk=值\r\n",
                    littleEndian));
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs"), settings::kWordChinese);
}

TEST_P(SettingsProfileUtf16, BrokenUtf16IsLeftAlone)
{
    // One extra byte leaves an odd length that is no whole number of UTF-16 units, so the write
    // must be refused and the file kept as it was.
    const std::string odd = utf16("[sys]\r\nsbfs=英文\r\n", GetParam()) + "x";
    writeBytes(m_file, odd);
    EXPECT_FALSE(writeProfileBytes(m_file, "sys", "sbfs", settings::kWordChinese));
    EXPECT_EQ(readBytes(m_file), odd);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SettingsProfileUtf16, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two instances after their byte order.
                             return info.param ? "LittleEndian" : "BigEndian";
                         });

// ---------------------------------------------------------------------------------------------
// Several values at once, and files that are no settings files

TEST_F(SettingsProfileFiles, SeveralValuesInOneWrite)
{
    // One existing key plus three missing ones, written in a single call.
    writeBytes(m_file, gbk("; 注\r\n[sys]\r\nsbqy=系统\r\n"));
    ASSERT_TRUE(writeProfileBytes(
        m_file, "sys",
        {{"sbfs", gbk("英文")}, {"sbqy", gbk("程序本身")}, {"sfzdyx", gbk("不好")}, {"zdzt", gbk("真")}}));
    // The existing key is replaced in place; the missing ones are appended in the order given.
    EXPECT_EQ(readBytes(m_file),
              gbk("; 注\r\n[sys]\r\nsbqy=程序本身\r\nsbfs=英文\r\nsfzdyx=不好\r\nzdzt=真\r\n"));

    // One value holding a line break refuses the whole batch, so sbfs keeps 英文.
    EXPECT_FALSE(writeProfileBytes(m_file, "sys", {{"sbfs", gbk("中文")}, {"zdzt", "x\r\n[other]"}}));
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs"), gbk("英文")) << "one bad value refuses them all";
}

TEST_F(SettingsProfileFiles, AFifoIsNeitherOpenedNorWaitedFor)
{
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    // Runs on its own thread so that an open blocking on the FIFO shows up as a timeout instead of
    // hanging the test binary.
    auto reading = std::async(std::launch::async, [&] {
        return std::pair(readProfileBytes(m_file, "sys", "sbfs", "D"),
                         writeProfileBytes(m_file, "sys", "sbfs", "x"));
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
    // The FIFO must still be there, not replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(m_file));
}

TEST_F(SettingsProfileFiles, AHugeFileIsLeftAlone)
{
    // The value alone is kMaxProfileFileBytes long, so the file exceeds that limit by the section
    // and key framing.
    std::string huge = "[sys]\r\nsbfs=" + std::string(settings::kMaxProfileFileBytes, 'x') + "\r\n";
    writeBytes(m_file, huge);
    EXPECT_EQ(readProfileBytes(m_file, "sys", "sbfs", "D"), "D");
    // Cleared first so the check below sees the errno set by this write and not a leftover.
    errno = 0;
    EXPECT_FALSE(writeProfileBytes(m_file, "sys", "sbfs", "y"));
    EXPECT_EQ(errno, EFBIG);
    // The size is unchanged, so nothing was rewritten or cut.
    EXPECT_EQ(fs::file_size(m_file), huge.size());
}

} // namespace
