// Loading the engine: only the engine the program carries is ever loaded. Anything else under its
// name is replaced first; what cannot be replaced ends the process with the fatal error, never a
// crash, and without running a byte of it.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Bytes.h"
#include "TemporaryFolder.h"
#include "app/Files.h"
#include "skins/BuiltinData.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinSwitcher.h"

namespace fs = std::filesystem;
using testsupport::readBytes;

namespace {

class SkinLoading : public ::testing::Test
{
protected:
    void SetUp() override { app::useRunDirectory(m_directory); }

    fs::path enginePath() const { return m_directory / skins::kEngineFileName; }

    void writeEngineFile(const std::string& content) const { testsupport::writeBytes(enginePath(), content); }

    testsupport::TemporaryFolder m_temporary{"marqeth-skins-loading"};
    const fs::path m_directory = m_temporary.path();
};

std::string carriedEngine()
{
    const auto library = skins::skinEngineLibrary();
    return {reinterpret_cast<const char*>(library.data()), library.size()};
}

// Where the last loadable segment of the carried engine ends in the file.
std::size_t lastSegmentEnd()
{
    const std::string engine = carriedEngine();
    Elf64_Ehdr header;
    std::memcpy(&header, engine.data(), sizeof header);
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, engine.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

struct ForeignCase
{
    const char* what;
    std::string content;
};

std::vector<ForeignCase> foreignFiles()
{
    std::string oneByteChanged = carriedEngine();
    oneByteChanged[oneByteChanged.size() / 2] ^= 0x01;
    return {
        {"a text file", "this is no library\n"},
        {"an empty file", ""},
        {"the engine cut inside its headers", carriedEngine().substr(0, 40)},
        {"the engine cut one byte short of its last segment",
         carriedEngine().substr(0, lastSegmentEnd() - 1)},
        {"the engine with one byte changed", oneByteChanged},
        {"another library, whose constructor would run", readBytes(NOT_AN_ENGINE)},
    };
}

TEST_F(SkinLoading, AnythingButOurEngineIsReplacedBeforeLoading)
{
    const fs::path mark = m_directory / "foreign-code-ran";
    ::setenv("SKINS_TEST_RAN_MARK", mark.c_str(), 1);
    for (const ForeignCase& c : foreignFiles()) {
        SCOPED_TRACE(c.what);
        writeEngineFile(c.content);
        fs::permissions(enginePath(), fs::perms::owner_read); // read-only does not keep it either
        EXPECT_EXIT(
            {
                skins::applySkin(23);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(readBytes(enginePath()), carriedEngine());
        EXPECT_FALSE(fs::exists(mark)) << "code of the foreign file ran";
        fs::remove(enginePath());
    }
    ::unsetenv("SKINS_TEST_RAN_MARK");
}

// A byte-identical engine that someone else could patch once it is mapped (another user's file, one
// that group or others may write, a link) is replaced like any foreign file; so is a fresh one
// written under a umask that would leave it open to others. The engine mapped is the one in place.
TEST_F(SkinLoading, AnEngineOthersCouldPatchIsReplacedBeforeLoading)
{
    constexpr uid_t kStranger = 12345;
    const fs::path elsewhere = m_directory / "elsewhere.so";
    const struct
    {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"another user's copy",
         [this] { ASSERT_EQ(::chown(enginePath().c_str(), kStranger, kStranger), 0); }},
        {"a copy the group may write", [this] { fs::permissions(enginePath(), fs::perms(0664)); }},
        {"a copy anybody may write", [this] { fs::permissions(enginePath(), fs::perms(0666)); }},
        {"a link to a copy",
         [&] {
             fs::rename(enginePath(), elsewhere);
             fs::create_symlink(elsewhere, enginePath());
         }},
        {"none, and a umask that gives anybody write",
         [this] {
             fs::remove(enginePath());
             ::umask(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(enginePath());
        writeEngineFile(carriedEngine());
        fs::permissions(enginePath(), fs::perms(0644));
        c.plant();
        const pid_t child = ::fork();
        if (child == 0) {
            skins::applySkin(23);
            // the engine mapped is the file now under the name
            struct stat st = {};
            const std::string maps = readBytes("/proc/self/maps");
            const bool mapped = ::stat(enginePath().c_str(), &st) == 0 &&
                                maps.find(" " + std::to_string(st.st_ino) + " ") != std::string::npos;
            ::_exit(mapped ? 0 : 2);
        }
        ::umask(022);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        struct stat st = {};
        ASSERT_EQ(::lstat(enginePath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << std::oct << st.st_mode;
        EXPECT_EQ(readBytes(enginePath()), carriedEngine());
        fs::remove(elsewhere);
    }
}

// The swap an attacker makes: an inotify loop that renames another library, padded to the engine's
// size, over the engine the moment it is opened for its check. Whatever the timing, the library
// mapped is the one whose bytes were checked; the other one's constructor never runs.
TEST_F(SkinLoading, ALibraryRenamedOverTheEngineDuringItsCheckIsNeverLoaded)
{
    constexpr int kStarts = 300;
    const fs::path mark = m_directory / "foreign-code-ran";
    const fs::path foreign = m_directory / "foreign.so";
    const fs::path genuine = m_directory / "genuine.so";
    std::string padded = readBytes(NOT_AN_ENGINE);
    ASSERT_LT(padded.size(), carriedEngine().size());
    padded.resize(carriedEngine().size(), '\0');
    testsupport::writeBytes(genuine, carriedEngine());

    int stopSwapping[2];
    ASSERT_EQ(::pipe(stopSwapping), 0);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        ::close(stopSwapping[1]);
        const int watch = ::inotify_init1(0);
        if (watch < 0 || ::inotify_add_watch(watch, m_directory.c_str(), IN_OPEN) < 0)
            ::_exit(2);
        pollfd waits[2] = {{watch, POLLIN, 0}, {stopSwapping[0], POLLIN, 0}};
        alignas(inotify_event) char events[4096];
        while (::poll(waits, 2, -1) > 0 && !(waits[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::strcmp(event->name, skins::kEngineFileName) == 0)
                    ::rename(foreign.c_str(), enginePath().c_str()); // fails once used: nothing to swap
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::_exit(0);
    }
    ::close(stopSwapping[0]);

    ::setenv("SKINS_TEST_RAN_MARK", mark.c_str(), 1);
    int foreignLoads = 0;
    int loaded = 0;
    for (int start = 0; start < kStarts; ++start) {
        // put in place by renames, which the swapper does not react to
        fs::copy_file(genuine, m_directory / "engine.tmp", fs::copy_options::overwrite_existing);
        fs::rename(m_directory / "engine.tmp", enginePath());
        testsupport::writeBytes(m_directory / "foreign.tmp", padded);
        fs::rename(m_directory / "foreign.tmp", foreign);
        const pid_t loader = ::fork();
        if (loader == 0) {
            skins::applySkin(23);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(loader, &status, 0), loader);
        loaded += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        if (fs::exists(mark)) {
            ++foreignLoads;
            fs::remove(mark);
        }
    }
    ::unsetenv("SKINS_TEST_RAN_MARK");
    ::close(stopSwapping[1]);
    ASSERT_EQ(::waitpid(swapper, nullptr, 0), swapper);
    EXPECT_EQ(foreignLoads, 0) << "the swapped-in library's code ran in " << foreignLoads << " of " << kStarts
                               << " starts (" << loaded << " loaded an engine)";
}

TEST_F(SkinLoading, AForeignFileThatCannotBeReplacedIsFatalAndNeverLoaded)
{
    const fs::path mark = m_directory / "foreign-code-ran";
    ::setenv("SKINS_TEST_RAN_MARK", mark.c_str(), 1);
    const std::string foreign = readBytes(NOT_AN_ENGINE);
    writeEngineFile(foreign);
    // the run directory is root's and open to others for reading only
    fs::permissions(m_directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const bool asRoot = ::geteuid() == 0;
    if (!asRoot)
        fs::permissions(m_directory, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EXIT(
        {
            if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::exit(3);
            skins::applySkin(23);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "SkinH_EL\\.dll could not be loaded:\n.*not the program's own skin engine");
    fs::permissions(m_directory, fs::perms::owner_all);
    EXPECT_EQ(readBytes(enginePath()), foreign);
    EXPECT_FALSE(fs::exists(mark)) << "code of the foreign file ran";
    ::unsetenv("SKINS_TEST_RAN_MARK");
}

// A file the user may write in a folder the user may not: the engine is never written into it in
// place, since another process may have it mapped; the start ends instead.
TEST_F(SkinLoading, AnEngineIsNeverRewrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make the file nobody's";
    const std::string foreign = readBytes(NOT_AN_ENGINE);
    writeEngineFile(foreign);
    ASSERT_EQ(::chown(enginePath().c_str(), 65534, 65534), 0);
    fs::permissions(m_directory, fs::perms(0755));
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::exit(3);
            skins::applySkin(23);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "SkinH_EL\\.dll could not be loaded:\n.*cannot be replaced");
    EXPECT_EQ(readBytes(enginePath()), foreign);
}

TEST_F(SkinLoading, AnEngineThatCannotBeWrittenSaysWhy)
{
    const struct
    {
        const char* what;
        std::function<void()> obstacle;
        const char* reason;
    } cases[] = {
        {"no room for the file",
         [] {
             const rlimit noRoom{4096, 4096};
             ::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &noRoom);
         },
         "File too large"},
        // last: the folder is gone for good
        {"a run directory that is gone", [this] { fs::remove(m_directory); }, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                c.obstacle();
                skins::applySkin(23);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1),
            std::string("could not be loaded:\n.*cannot be written: ") + c.reason);
    }
}

TEST_F(SkinLoading, ADirectoryUnderItsNameIsFatalAndStaysADirectory)
{
    fs::create_directory(enginePath());
    EXPECT_EXIT(skins::applySkin(1), ::testing::ExitedWithCode(1), "SkinH_EL\\.dll");
    EXPECT_TRUE(fs::is_directory(enginePath()));
}

TEST_F(SkinLoading, TheCarriedEngineLoadsWithoutAWindowSystem)
{
    // no QApplication here: the engine declines the skin, and the program carries on
    EXPECT_EXIT(
        {
            skins::applySkin(23);
            skins::applySkin(0);
            skins::unloadSkinEngine();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(enginePath()), carriedEngine());
}

} // namespace
