// Writes that fail half way: rename and write are replaced in this binary so a test can make them
// fail on demand; unarmed, they pass every call through to the C library.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "Bytes.h"
#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// While set, the replacement rename below fails each call with EXDEV and never reaches the C
// library; TearDown clears both flags, so one test's arming cannot leak into the next.
bool g_failRename = false;
// Arms a single failing write: the replacement clears the flag on first use, so a test can read it
// afterwards to learn whether a write happened at all.
bool g_failWriteHalfWay = false;

// Looks up the next definition of the symbol after this binary's own with RTLD_NEXT, which is the
// C library's, and casts it to the given function pointer type.
template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    // The static local resolves the real function once, on the first call, and reuses it for later
    // calls.
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (g_failRename) {
        errno = EXDEV;
        return -1;
    }
    return real(from, to);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Passes at most 8 bytes to the real write, then reports ENOSPC even though those bytes
    // landed; for example, a 5000-byte buffer leaves 8 bytes in the file and returns -1. A real
    // write error comes back unchanged.
    if (g_failWriteHalfWay) {
        // the disk fills up after a few bytes
        g_failWriteHalfWay = false;
        const ssize_t written = real(fd, data, size < 8 ? size : 8);
        if (written < 0)
            return written;
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, size);
}

namespace {

class SettingsProfileFailedWrite : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(writeBytes(m_file, m_before)); }
    void TearDown() override { g_failRename = g_failWriteHalfWay = false; }

    /** The folder holds the settings file and nothing else: no temporary file was left behind. */
    void expectUntouched()
    {
        EXPECT_EQ(readBytes(m_file), m_before);
        EXPECT_EQ(testsupport::readProfileBytes(m_file, "sys", "sbfs"), "zh");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
            ++entries;
        // Exactly one entry means test.ini alone: a failed write must remove whatever temporary
        // file it created.
        EXPECT_EQ(entries, 1u) << "a temporary file was left in the folder";
    }

    const std::string m_before = "; kept\r\n[sys]\r\nsbfs=zh\r\nsbqy=sys\r\n[other]\r\nx=1\r\n";
    testsupport::TemporaryFolder m_temporary{"marqeth-settings"};
    const fs::path m_folder = m_temporary.path();
    const fs::path m_file = m_folder / "test.ini";
};

TEST_F(SettingsProfileFailedWrite, FailedRenameKeepsThePreviousFile)
{
    g_failRename = true;
    EXPECT_FALSE(testsupport::writeProfileBytes(m_file, "sys", "sbfs", std::string(5000, 'e')));
    g_failRename = false;
    expectUntouched();
}

TEST_F(SettingsProfileFailedWrite, FullDiskKeepsThePreviousFile)
{
    g_failWriteHalfWay = true;
    EXPECT_FALSE(testsupport::writeProfileBytes(m_file, "sys", "sbfs", std::string(5000, 'e')));
    // A flag still set means write was never called, so the half-way failure this test is about
    // was never exercised.
    EXPECT_FALSE(g_failWriteHalfWay) << "the write never reached the disk";
    expectUntouched();
}

TEST_F(SettingsProfileFailedWrite, NextWriteSucceedsAfterAFailure)
{
    g_failRename = true;
    EXPECT_FALSE(testsupport::writeProfileBytes(m_file, "sys", "sbfs", "en"));
    g_failRename = false;
    // The same write must succeed once rename works again and change only sbfs, so the failed
    // attempt left nothing behind that blocks the next one.
    ASSERT_TRUE(testsupport::writeProfileBytes(m_file, "sys", "sbfs", "en"));
    EXPECT_EQ(readBytes(m_file), "; kept\r\n[sys]\r\nsbfs=en\r\nsbqy=sys\r\n[other]\r\nx=1\r\n");
}

} // namespace
