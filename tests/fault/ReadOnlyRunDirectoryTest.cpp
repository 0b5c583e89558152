// A run directory that the user may not write: writes report false, nothing crashes, the old files
// stay whole and nothing new appears. Root writes anywhere, so the writes run in a child process
// that has dropped to the unprivileged user "nobody"; the parent (root) then checks the files.
#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "app/Files.h"
#include "app/WriteFailure.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

/**
 * Runs the checks in a child process as the user nobody. Each check is one expectation; the child
 * exits with the number of the first one that failed (0 when all held, 99 when it could not become
 * nobody).
 */
int runAsNobody(const std::vector<bool (*)(const fs::path&)>& checks, const fs::path& runDirectory)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return 99;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 ||
            ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0 || ::geteuid() == 0)
            ::_exit(99);
        for (std::size_t i = 0; i < checks.size(); ++i)
            if (!checks[i](runDirectory))
                ::_exit(int(i) + 1);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

class ReadOnlyRunDirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to hand the folder to another user";
        m_run = m_folder.path() / "run";
        fs::create_directory(m_run);
        ASSERT_TRUE(app::writeFile(m_run / "test.ini", kSettings));
        ASSERT_TRUE(app::writeFile(m_run / "transcript.txt", kTranscript));
        // Readable and searchable by everyone, writable by root only.
        for (const fs::path& p : {m_folder.path(), m_run})
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }

    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_run))
            names.insert(entry.path().filename().string());
        return names;
    }

    static constexpr const char* kSettings = "[sys]\r\nzdzt=old\r\n";
    static constexpr const char* kTranscript = " old phrase";
    testsupport::TemporaryFolder m_folder{"marqeth-fault"};
    fs::path m_run;
};

TEST_F(ReadOnlyRunDirectoryTest, WritesAreRefusedAndFilesStayWhole)
{
    const std::vector<bool (*)(const fs::path&)> checks = {
        [](const fs::path& run) { return !app::writeFile(run / "transcript.txt", " old phrase new phrase"); },
        [](const fs::path& run) { return !app::writeFile(run / "new.txt", " a phrase"); },
        [](const fs::path& run) {
            return !testsupport::writeProfileBytes(run / "test.ini", "sys", "zdzt", "new");
        },
        [](const fs::path& run) {
            return !testsupport::writeProfileBytes(run / "test.ini", "sys", "sbqy", "new");
        },
        [](const fs::path& run) {
            return !testsupport::writeProfileBytes(run / "other.ini", "sys", "zdzt", "new");
        },
        [](const fs::path& run) { return !app::createDirectory(run / "db"); },
        [](const fs::path& run) {
            return testsupport::readProfileBytes(run / "test.ini", "sys", "zdzt") == "old";
        },
        [](const fs::path& run) { return app::readFile(run / "transcript.txt") == " old phrase"; },
    };
    EXPECT_EQ(runAsNobody(checks, m_run), 0) << "the check of that number (from 1) failed as nobody";

    EXPECT_EQ(app::readFile(m_run / "test.ini"), kSettings);
    EXPECT_EQ(app::readFile(m_run / "transcript.txt"), kTranscript);
    EXPECT_EQ(entries(), (std::set<std::string>{"test.ini", "transcript.txt"}));
}

// What the settings window and the recognition window tell the user about such a refusal.
TEST_F(ReadOnlyRunDirectoryTest, TheUserIsToldWhy)
{
    const std::vector<bool (*)(const fs::path&)> checks = {
        [](const fs::path& run) {
            errno = 0;
            return !testsupport::writeProfileBytes(run / "test.ini", "sys", "zdzt", "new") &&
                   app::writeFailureReason(run / "test.ini", errno) == QStringLiteral("文件是只读的");
        },
        [](const fs::path& run) {
            errno = 0;
            return !app::writeFile(run / "new.txt", " a phrase") &&
                   app::writeFailureReason(run / "new.txt", errno) == QStringLiteral("没有写入权限");
        },
    };
    EXPECT_EQ(runAsNobody(checks, m_run), 0) << "the check of that number (from 1) failed as nobody";
}

// A file the user may write, in a folder the user may not: the file is rewritten in place, whole.
TEST_F(ReadOnlyRunDirectoryTest, WritableFileInReadOnlyFolderIsRewrittenWhole)
{
    fs::permissions(m_run / "transcript.txt",
                    fs::perms::all &
                        ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    const std::vector<bool (*)(const fs::path&)> checks = {
        [](const fs::path& run) { return app::writeFile(run / "transcript.txt", " old phrase new phrase"); },
        [](const fs::path& run) { return app::writeFile(run / "transcript.txt", " short"); },
    };
    EXPECT_EQ(runAsNobody(checks, m_run), 0) << "the check of that number (from 1) failed as nobody";
    EXPECT_EQ(app::readFile(m_run / "transcript.txt"), " short");
    EXPECT_EQ(entries(), (std::set<std::string>{"test.ini", "transcript.txt"}));
}

} // namespace
