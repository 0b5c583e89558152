// What a write asks of the system: the calls that decide whether a replaced file survives a power
// loss, and whether a write disturbs the file mode of files other threads create meanwhile. This
// program puts its own fsync, rename and umask in front of the C library's, noting every call.
#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../fault/FaultSupport.h"
#include "app/Files.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_callsMutex;
std::vector<std::string> g_calls; // "fsync <path>" and "rename <from> <to>", in order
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

extern "C" int fsync(int fd)
{
    std::error_code error;
    note("fsync " + fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string());
    static const auto real = next<int (*)(int)>("fsync");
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
    /** Where `call` stands in the noted calls, or -1. */
    std::ptrdiff_t indexOf(const std::string& call) const
    {
        const auto all = calls();
        const auto it = std::find(all.begin(), all.end(), call);
        return it == all.end() ? -1 : it - all.begin();
    }

    fault::TemporaryFolder m_folder{"marqeth-durability"};
};

TEST_F(FileDurabilityTest, ContentReachesTheDiskBeforeTheRenameAndTheRenameAfterIt)
{
    const fs::path file = m_folder.path() / "a.txt";
    for (const char* content : {"new file", "replaced content"}) {
        SCOPED_TRACE(content);
        SetUp();
        ASSERT_TRUE(app::writeFile(file, content));
        EXPECT_EQ(app::readFile(file), content);

        const std::string prefix = "rename ", suffix = " " + file.string();
        std::string temporary;
        for (const std::string& call : calls())
            if (call.size() > prefix.size() + suffix.size() && call.rfind(prefix, 0) == 0 &&
                call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
                temporary = call.substr(prefix.size(), call.size() - prefix.size() - suffix.size());
        ASSERT_FALSE(temporary.empty()) << "the file was not renamed into place";
        const auto flushed = indexOf("fsync " + temporary);
        const auto renamed = indexOf("rename " + temporary + " " + file.string());
        const auto folderFlushed = indexOf("fsync " + m_folder.path().string());
        EXPECT_NE(flushed, -1) << "the content was never flushed";
        EXPECT_LT(flushed, renamed) << "the content was flushed only after the rename";
        EXPECT_GT(folderFlushed, renamed) << "the folder's new entry was not flushed after the rename";
    }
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
