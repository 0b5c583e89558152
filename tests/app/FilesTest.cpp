/*
 * Runs the file helpers against a fresh temporary folder per test. Writes and reads must
 * round-trip any bytes, and failures must show as an empty block or false. Only regular files are
 * read, so nothing can block. A write must respect read-only files, links and existing modes, and
 * must leave no temporary behind while sweeping a killed writer's stale ones. fileExists,
 * createDirectory, parseCommandLine and runProgram are checked for wildcards, parents, argument
 * splitting and starting programs without a shell.
 */
#include "app/Files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryFolder.h"
#include "app/Processes.h"

namespace fs = std::filesystem;

namespace {

// m_dir is declared after m_folder, so it is initialised from the already constructed temporary
// folder.
class FilesTest : public testing::Test
{
protected:
    testsupport::TemporaryFolder m_folder{"marqeth-files"};
    const fs::path m_dir = m_folder.path();
};

TEST_F(FilesTest, WriteThenReadRoundTripsAnyBytes)
{
    const fs::path file = m_dir / "a.bin";
    // The explicit length 6 keeps the embedded NUL and the bytes after it, so the round trip
    // covers a NUL, a CR LF pair and a high byte.
    const app::ByteBlock bytes("a\0b\r\n\xFF", 6);
    ASSERT_TRUE(app::writeFile(file, bytes));
    EXPECT_EQ(app::readFile(file), bytes);
    // An empty block is valid content: the file must still exist and read back empty, which is how
    // readFile also reports failure.
    ASSERT_TRUE(app::writeFile(file, app::ByteBlock()));
    EXPECT_EQ(app::readFile(file), "");
    EXPECT_TRUE(app::fileExists(file));
}

// readFile has no error channel, so a missing path, an empty path and a directory all read as the
// empty block; writeFile reports false instead.
TEST_F(FilesTest, FailuresGiveEmptyOrFalse)
{
    EXPECT_FALSE(app::writeFile(fs::path(), "x"));
    EXPECT_EQ(app::readFile(m_dir / "missing"), "");
    EXPECT_EQ(app::readFile(fs::path()), "");
    EXPECT_EQ(app::readFile(m_dir), ""); // a directory
    EXPECT_FALSE(app::writeFile(m_dir / "no-such-dir" / "f", "x"));
    EXPECT_FALSE(app::writeFile(m_dir, "x")); // a directory stays a directory
    // The refused write must not have replaced or removed the directory.
    EXPECT_TRUE(fs::is_directory(m_dir));
}

// Each case calls readRegularFile with a byte limit and checks status and content together. Links
// are followed, so a link to the FIFO is refused as NotRegular and a link to the file is read.
// /dev/zero is refused before any read. A path below a regular file counts as Missing. For the
// 10-byte file, limit 10 gives Read with all bytes and limit 4 gives Cut with "0123".
TEST_F(FilesTest, OnlyRegularFilesAreReadAndNothingBlocks)
{
    // a FIFO opened for reading would wait for a writer for ever
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(m_dir / "fifo", m_dir / "link-to-fifo");
    std::ofstream(m_dir / "file", std::ios::binary) << "0123456789";
    fs::create_symlink(m_dir / "file", m_dir / "link-to-file");
    const struct
    {
        fs::path path;
        std::size_t limit;
        app::ReadStatus status;
        app::ByteBlock content;
    } cases[] = {
        {m_dir / "fifo", 100, app::ReadStatus::NotRegular, ""},
        {m_dir / "link-to-fifo", 100, app::ReadStatus::NotRegular, ""},
        {"/dev/zero", 100, app::ReadStatus::NotRegular, ""},
        {m_dir, 100, app::ReadStatus::NotRegular, ""},
        {m_dir / "missing", 100, app::ReadStatus::Missing, ""},
        {m_dir / "file" / "below", 100, app::ReadStatus::Missing, ""},
        {m_dir / "link-to-file", 100, app::ReadStatus::Read, "0123456789"},
        {m_dir / "file", 10, app::ReadStatus::Read, "0123456789"},
        {m_dir / "file", 4, app::ReadStatus::Cut, "0123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " limit " + std::to_string(c.limit));
        const app::FileRead read = app::readRegularFile(c.path, c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.content, c.content);
    }
    // readFile must give the empty block for the FIFO too, rather than waiting for a writer.
    EXPECT_EQ(app::readFile(m_dir / "fifo"), "");
}

// Attribute 1 must make writeFile return false and keep the old content; 0x20 must allow the write
// again.
TEST_F(FilesTest, ReadOnlyFileIsRefusedAndKept)
{
    const fs::path file = m_dir / "ro.txt";
    ASSERT_TRUE(app::writeFile(file, "old"));
    ASSERT_TRUE(app::setFileAttributes(file, 1));
    EXPECT_FALSE(app::writeFile(file, "new"));
    EXPECT_EQ(app::readFile(file), "old");
    ASSERT_TRUE(app::setFileAttributes(file, 0x20)); // archive only: writable again
    EXPECT_TRUE(app::writeFile(file, "new"));
    EXPECT_EQ(app::readFile(file), "new");
}

// Writing through a symbolic link must update the target, keep the link a link and leave the
// target's 0640 mode instead of a new file's default.
TEST_F(FilesTest, KeepsPermissionsAndWritesThroughLinks)
{
    const fs::path file = m_dir / "target.txt";
    ASSERT_TRUE(app::writeFile(file, "one"));
    ::chmod(file.c_str(), 0640);
    const fs::path link = m_dir / "link.txt";
    fs::create_symlink(file, link);
    ASSERT_TRUE(app::writeFile(link, "two"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(app::readFile(file), "two");
    struct stat st
    {
    };
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Five writes of 0 to 4000 bytes to one file must leave exactly one directory entry, so no
// temporary remains beside t.txt.
TEST_F(FilesTest, LeavesNoTemporaryFilesBehind)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app::writeFile(m_dir / "t.txt", std::string(size_t(i) * 1000, 'x')));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// Before writing t.txt, writeFile must delete only the temporaries of t.txt that are an hour old.
// A just-written one may still be in use, and an old one of u.txt is not this write's to remove.
TEST_F(FilesTest, StaleTemporariesOfAKilledWriterAreSweptAway)
{
    const fs::path target = m_dir / "t.txt";
    const fs::path stale = m_dir / ".t.txt.marqeth-AbC123";
    const fs::path recent = m_dir / ".t.txt.marqeth-XyZ789";
    const fs::path otherFiles = m_dir / ".u.txt.marqeth-AbC123";
    for (const fs::path& p : {stale, recent, otherFiles})
        ASSERT_TRUE(app::writeFile(p, "half"));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(stale, old);
    fs::last_write_time(otherFiles, old);

    ASSERT_TRUE(app::writeFile(target, "whole"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(recent)); // might belong to a write still under way
    EXPECT_TRUE(fs::exists(otherFiles));
}

// Only * and ? in the final component are wildcards; createDirectory fails when the directory
// already exists or its parent is missing.
TEST_F(FilesTest, FileExistsMatchesWildcardsInTheLastComponentOnly)
{
    ASSERT_TRUE(app::writeFile(m_dir / "2021.txt", "x"));
    ASSERT_TRUE(app::createDirectory(m_dir / "db"));
    EXPECT_FALSE(app::createDirectory(m_dir / "db"));      // exists already
    EXPECT_FALSE(app::createDirectory(m_dir / "x" / "y")); // parent missing
    EXPECT_TRUE(app::fileExists(m_dir / "db"));
    EXPECT_TRUE(app::fileExists(m_dir / "*.txt"));
    EXPECT_TRUE(app::fileExists(m_dir / "20?1.txt"));
    EXPECT_FALSE(app::fileExists(m_dir / "*.ini"));
    EXPECT_FALSE(app::fileExists(m_dir / "[2]021.txt")); // brackets are literal
    EXPECT_FALSE(app::fileExists(fs::path()));

    // Wildcard characters in a directory's name are literal.
    ASSERT_TRUE(app::createDirectory(m_dir / "a*b"));
    ASSERT_TRUE(app::writeFile(m_dir / "a*b" / "f", "x"));
    EXPECT_TRUE(app::fileExists(m_dir / "a*b" / "f"));
    EXPECT_FALSE(app::fileExists(m_dir / "a?b" / "f"));
}

// Attribute 2 must succeed without touching the mode bits (0644 before and after) and must fail
// for a missing file.
TEST_F(FilesTest, HiddenAttributeLeavesTheFileAsItIs)
{
    const fs::path file = m_dir / "lib";
    ASSERT_TRUE(app::writeFile(file, "x"));
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(app::setFileAttributes(file, 2));
    struct stat st
    {
    };
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(app::setFileAttributes(m_dir / "missing", 2));
}

// Double quotes group spaces, a backslash escapes a following quote, and two backslashes before a
// quote give one backslash and open a quote, so a\\"b c" becomes a\b c. Shell syntax stays
// literal, and blank input gives no arguments.
TEST(CommandLine, ParsesLikeProcessCreation)
{
    using V = std::vector<std::string>;
    const auto parseCommandLine = [](const char* line) {
        return app::parseCommandLine(app::GbkText::fromBytes(line));
    };
    EXPECT_EQ(parseCommandLine("prog a b"), (V{"prog", "a", "b"}));
    EXPECT_EQ(parseCommandLine("\"C:\\Program Files\\x.exe\" -q"), (V{"C:\\Program Files\\x.exe", "-q"}));
    EXPECT_EQ(parseCommandLine("p \"a b\" c"), (V{"p", "a b", "c"}));
    EXPECT_EQ(parseCommandLine("p a\\\"b"), (V{"p", "a\"b"}));
    EXPECT_EQ(parseCommandLine("p a\\\\\"b c\""), (V{"p", "a\\b c"}));
    EXPECT_EQ(parseCommandLine("p $(rm -rf x);echo"), (V{"p", "$(rm", "-rf", "x);echo"}));
    EXPECT_EQ(parseCommandLine(""), V{});
    EXPECT_EQ(parseCommandLine("  "), V{});
}

// The quoted path holding ;$(touch injected) must reach touch as one argument, so a file of
// exactly that name appears and no file named injected does; a missing program or an empty line
// gives false, waiting or not.
TEST_F(FilesTest, RunProgramStartsWithoutAShell)
{
    // Semicolons and $() reach the program as plain arguments: touch creates a file of that name.
    const std::string literal = (m_dir / ";$(touch injected)").string();
    const auto runProgram = [](const std::string& line, bool wait) {
        return app::runProgram(app::GbkText::fromBytes(line), wait);
    };
    ASSERT_TRUE(runProgram("touch \"" + literal + "\"", true));
    EXPECT_TRUE(fs::exists(literal));
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(runProgram("/no/such/program", true));
    EXPECT_FALSE(runProgram("/no/such/program", false));
    EXPECT_FALSE(runProgram("", false));
}

} // namespace
