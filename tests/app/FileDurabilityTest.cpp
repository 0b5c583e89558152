// What a write asks of the system: the calls that decide whether a replaced file survives a power
// loss, and whether a write disturbs the file mode of files other threads create meanwhile. This
// program puts its own fsync, fdatasync, rename and umask in front of the C library's, noting every
// call.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TemporaryFolder.h"
#include "app/Files.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_callsMutex;
std::vector<std::string> g_calls; // "flush <path>" and "rename <from> <to>", in order
std::atomic<int> g_umaskCalls{0};

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void note(std::string call)
{
    std::lock_guard lock(g_callsMutex);
    g_calls.push_back(std::move(call));
}

} // namespace

namespace {

void noteFlush(int fd)
{
    std::error_code error;
    note("flush " + fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string());
}

} // namespace

extern "C" int fsync(int fd)
{
    noteFlush(fd);
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    noteFlush(fd);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    note(std::string("rename ") + from + " " + to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" mode_t umask(mode_t mask)
{
    ++g_umaskCalls;
    static const auto real = next<mode_t (*)(mode_t)>("umask");
    return real(mask);
}

namespace {

/** The process's umask as the kernel reports it, read without setting it. */
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    ADD_FAILURE() << "no Umask line in /proc/self/status";
    return 0;
}

class FileDurabilityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_callsMutex);
        g_calls.clear();
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(g_callsMutex);
        return g_calls;
    }
    /** Where `call` stands in the noted calls at or after `from`, or -1. */
    std::ptrdiff_t indexOf(const std::string& call, std::ptrdiff_t from = 0) const
    {
        const auto all = calls();
        const auto it =
            std::find(all.begin() + std::min<std::ptrdiff_t>(from, std::ssize(all)), all.end(), call);
        return it == all.end() ? -1 : it - all.begin();
    }
    /** As indexOf, waiting up to ten seconds for a call another thread makes. */
    std::ptrdiff_t awaited(const std::string& call, std::ptrdiff_t from) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (indexOf(call, from) < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return indexOf(call, from);
    }
    /** The temporary files renamed onto `file`, in order. */
    std::vector<std::string> temporariesRenamedOnto(const fs::path& file) const
    {
        const std::string prefix = "rename ", suffix = " " + file.string();
        std::vector<std::string> temporaries;
        for (const std::string& call : calls())
            if (call.size() > prefix.size() + suffix.size() && call.rfind(prefix, 0) == 0 &&
                call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
                temporaries.push_back(
                    call.substr(prefix.size(), call.size() - prefix.size() - suffix.size()));
        return temporaries;
    }

    testsupport::TemporaryFolder m_folder{"marqeth-durability"};
};

TEST_F(FileDurabilityTest, ALoneWriteIsOnDiskBeforeItsRenameAndTheRenameAfterIt)
{
    const fs::path existing = m_folder.path() / "existing.txt";
    std::ofstream(existing) << "old content";
    for (const fs::path& file : {m_folder.path() / "new.txt", existing}) {
        SCOPED_TRACE(file.string());
        SetUp();
        ASSERT_TRUE(app::writeFile(file, "content"));
        EXPECT_EQ(app::readFile(file), "content");

        const auto temporaries = temporariesRenamedOnto(file);
        ASSERT_EQ(temporaries.size(), 1u) << "the file was not renamed into place once";
        const auto flushed = indexOf("flush " + temporaries[0]);
        const auto renamed = indexOf("rename " + temporaries[0] + " " + file.string());
        EXPECT_NE(flushed, -1) << "the content was never flushed";
        EXPECT_LT(flushed, renamed) << "the content was flushed only after the rename";
        EXPECT_NE(awaited("flush " + m_folder.path().string(), renamed), -1)
            << "the folder's new entry was not flushed after the rename";
    }
}

TEST_F(FileDurabilityTest, EveryWriteOfABurstReachesTheDisk)
{
    const fs::path file = m_folder.path() / "transcript.txt";
    std::string content;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app::writeFile(file, content += " phrase"));
    EXPECT_EQ(app::readFile(file), content);

    const auto temporaries = temporariesRenamedOnto(file);
    ASSERT_EQ(temporaries.size(), 5u);
    for (const std::string& temporary : temporaries) {
        SCOPED_TRACE(temporary);
        const auto renamed = indexOf("rename " + temporary + " " + file.string());
        const auto flushedBefore = indexOf("flush " + temporary);
        const bool before = flushedBefore != -1 && flushedBefore < renamed;
        EXPECT_TRUE(before || awaited("flush " + file.string(), renamed) != -1)
            << "the content was flushed neither before its rename nor after it";
    }
    EXPECT_NE(awaited("flush " + m_folder.path().string(),
                      indexOf("rename " + temporaries.back() + " " + file.string())),
              -1)
        << "the folder's last entry was not flushed";
}

TEST_F(FileDurabilityTest, NewFilesTakeTheUmaskWithoutChangingIt)
{
    const mode_t mask = currentUmask();
    const int umaskCallsBefore = g_umaskCalls;
    for (int i = 0; i < 3; ++i) {
        const fs::path file = m_folder.path() / ("new" + std::to_string(i));
        ASSERT_TRUE(app::writeFile(file, "x"));
        struct stat st = {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
    // Setting the umask, even to put it back, changes it for every thread creating files meanwhile.
    EXPECT_EQ(g_umaskCalls - umaskCallsBefore, 0) << "a write set the process-wide umask";
    EXPECT_EQ(currentUmask(), mask);
}

} // namespace
