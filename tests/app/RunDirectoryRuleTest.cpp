// Where the program keeps its files: beside a copied executable, in the user's own data folder for
// the installed one. Each case runs in a child process with its own environment, as the user nobody
// or as root, so that permissions act as they do for a real start; the parent checks what it left.
#include "app/RunDirectoryRule.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OtherUser.h"
#include "TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// How the child sets XDG_DATA_HOME: unset, the test's absolute data folder, the relative path
// data, or a folder under the install prefix.
enum class DataHome
{
    Unset,
    Absolute,
    Relative,
    InsidePrefix // the private library folder of the installed program: <prefix>/lib
};

// What another user, or a careless mode, left in the way before the start.
enum class Planted
{
    Nothing,
    PortableGroupWritable,    // the copied program's folder 0775
    PortableOpenToAll,        // 1777, like /tmp
    PortableOfAStranger,      // owned by another user
    DataFolderLinkToStranger, // the data folder a link into another user's folder
    DataFolderOpenToAll,      // the data folder 0777
    DataHomeOpenToAll,        // XDG_DATA_HOME 0777
};
// Home is owned by the case's user, owned by root so nobody cannot create .local in it, or has a
// regular file where home/.local/share/marqeth would go.
enum class HomeFolder
{
    Writable,
    NotWritable,
    TakenByFile
};

// One scenario: where the executable sits, who runs it, the environment and home folder, and the
// folder and failure text the choice must give.
struct Case
{
    const char* name;
    const char* executableFolder; // under the test's root; "usr/bin" is the installed bin folder
    bool asNobody;
    DataHome dataHome;
    HomeFolder home;
    const char* expectedFolder;  // under the test's root
    const char* expectedFailure; // empty when the start goes on
    Planted planted = Planted::Nothing;
    const char* folderAtFault = nullptr; // the folder the message names, when not the one expected
};

// Copied executables (portable-*) keep their files beside themselves even in a read-only folder.
// The installed one under usr/bin uses XDG_DATA_HOME/marqeth when that is absolute, and otherwise
// home/.local/share/marqeth, so a relative value is ignored. Refused cases expect the chosen
// folder plus a fragment of the message.
const Case kCases[] = {
    {"PortableWritable", "portable-rw", true, DataHome::Absolute, HomeFolder::Writable, "portable-rw", ""},
    {"PortableNotWritable", "portable-ro", true, DataHome::Unset, HomeFolder::Writable, "portable-ro", ""},
    {"InstalledUserDataHomeUnset", "usr/bin", true, DataHome::Unset, HomeFolder::Writable,
     "home/.local/share/marqeth", ""},
    {"InstalledUserDataHomeAbsolute", "usr/bin", true, DataHome::Absolute, HomeFolder::Writable,
     "data/marqeth", ""},
    {"InstalledUserDataHomeRelative", "usr/bin", true, DataHome::Relative, HomeFolder::Writable,
     "home/.local/share/marqeth", ""},
    {"InstalledRoot", "usr/bin", false, DataHome::Unset, HomeFolder::Writable, "home/.local/share/marqeth",
     ""},
    {"InstalledFolderCannotBeCreated", "usr/bin", true, DataHome::Unset, HomeFolder::NotWritable,
     "home/.local/share/marqeth", "Permission denied"},
    {"InstalledFolderTakenByFile", "usr/bin", true, DataHome::Unset, HomeFolder::TakenByFile,
     "home/.local/share/marqeth", "Not a directory"},
    {"PortableGroupWritable", "portable-rw", true, DataHome::Unset, HomeFolder::Writable, "portable-rw",
     "其他用户可以写入", Planted::PortableGroupWritable},
    {"PortableOpenToAllAsRoot", "portable-rw", false, DataHome::Unset, HomeFolder::Writable, "portable-rw",
     "chmod go-w", Planted::PortableOpenToAll},
    {"PortableOfAStrangerAsRoot", "portable-rw", false, DataHome::Unset, HomeFolder::Writable, "portable-rw",
     "属于另一个用户", Planted::PortableOfAStranger},
    {"InstalledDataFolderLinkToStranger", "usr/bin", true, DataHome::Unset, HomeFolder::Writable,
     "home/.local/share/marqeth", "符号链接", Planted::DataFolderLinkToStranger},
    {"InstalledDataFolderOpenToAllAsRoot", "usr/bin", false, DataHome::Unset, HomeFolder::Writable,
     "home/.local/share/marqeth", "其他用户可以写入", Planted::DataFolderOpenToAll},
    {"InstalledDataHomeOpenToAll", "usr/bin", true, DataHome::Absolute, HomeFolder::Writable, "data/marqeth",
     "其他用户可以写入", Planted::DataHomeOpenToAll, "data"},
    {"InstalledDataHomeInsidePrefixAsRoot", "usr/bin", false, DataHome::InsidePrefix, HomeFolder::Writable,
     "usr/lib/marqeth", "安装目录", Planted::Nothing},
};

// A case expects the start to be refused exactly when its failure text is non-empty.
bool refused(const Case& c)
{
    return *c.expectedFailure != '\0';
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class RunDirectoryRuleTest : public testing::TestWithParam<Case>
{
protected:
    // The nobody user must exist, since the ASSERT ends the test otherwise. The root is set to
    // 0755 so nobody can reach the folders below it. Each executable folder gets a file named
    // marqeth at the executable's path.
    void SetUp() override
    {
        const std::optional<testsupport::UserIds> nobody = testsupport::nobodyUser();
        ASSERT_TRUE(nobody);
        m_nobody = nobody->uid;
        m_nogroup = nobody->gid;
        fs::permissions(m_root, fs::perms(0755));
        for (const char* folder : {"usr/bin", "usr/lib", "portable-rw", "portable-ro", "data"})
            fs::create_directories(m_root / folder);
        for (const char* folder : {"usr/bin", "portable-rw", "portable-ro"})
            std::ofstream(m_root / folder / "marqeth") << "program";
    }
    // Hands the writable folders to the case's user: nobody's ids, or 0 for root cases. Planting
    // runs after these chowns, so a stranger's ownership or a mode it sets is not overwritten.
    void prepare(const Case& c)
    {
        const uid_t owner = c.asNobody ? m_nobody : 0;
        const gid_t group = c.asNobody ? m_nogroup : 0;
        ASSERT_EQ(::chown((m_root / "portable-rw").c_str(), owner, group), 0);
        ASSERT_EQ(::chown((m_root / "data").c_str(), owner, group), 0);
        fs::create_directories(m_root / "home");
        ASSERT_EQ(::chown((m_root / "home").c_str(), c.home == HomeFolder::NotWritable ? 0 : owner, group),
                  0);
        plant(c.planted, owner, group);
        if (c.home == HomeFolder::TakenByFile) {
            fs::create_directories(m_root / "home/.local/share");
            std::ofstream(m_root / "home/.local/share/marqeth") << "not a folder";
            // Only .local is handed to the user; the expected failure is about the file standing
            // where the data folder should be.
            ASSERT_EQ(::chown((m_root / "home/.local").c_str(), owner, group), 0);
        }
    }

    // Sets up the case's hazard once ownership is settled. kStranger is the uid and gid used for
    // another user's folders.
    void plant(Planted planted, uid_t owner, gid_t group)
    {
        constexpr uid_t kStranger = 12345;
        const fs::path dataFolder = m_root / "home/.local/share/marqeth";
        switch (planted) {
        case Planted::Nothing:
            break;
        case Planted::PortableGroupWritable:
            fs::permissions(m_root / "portable-rw", fs::perms(0775));
            break;
        case Planted::PortableOpenToAll:
            fs::permissions(m_root / "portable-rw", fs::perms(01777));
            break;
        case Planted::PortableOfAStranger:
            ASSERT_EQ(::chown((m_root / "portable-rw").c_str(), kStranger, kStranger), 0);
            break;
        // The parents belong to the user and only the data folder itself is a link into the
        // stranger's folder. lchown changes the link's own owner, where chown would follow it to
        // the target.
        case Planted::DataFolderLinkToStranger:
            fs::create_directories(m_root / "stranger");
            ASSERT_EQ(::chown((m_root / "stranger").c_str(), kStranger, kStranger), 0);
            fs::create_directories(dataFolder.parent_path());
            fs::create_directory_symlink(m_root / "stranger", dataFolder);
            for (const fs::path& mine : {m_root / "home/.local", m_root / "home/.local/share"})
                ASSERT_EQ(::chown(mine.c_str(), owner, group), 0);
            ASSERT_EQ(::lchown(dataFolder.c_str(), kStranger, kStranger), 0);
            break;
        case Planted::DataFolderOpenToAll:
            fs::create_directories(dataFolder);
            fs::permissions(dataFolder, fs::perms(0777));
            break;
        // The message for this case must name data, not data/marqeth, which is why the case sets
        // folderAtFault.
        case Planted::DataHomeOpenToAll:
            fs::permissions(m_root / "data", fs::perms(0777));
            break;
        }
    }

    // The choice made in a child process with the case's environment and user: "folder\nfailure".
    std::string chooseInChild(const Case& c)
    {
        // The child sets HOME and XDG_DATA_HOME, becomes nobody when asked, and writes the folder
        // and failure, joined by a newline, down the pipe. The parent reads to end of file and
        // checks the exit status. Forking keeps the environment changes and dropped privileges out
        // of the test process.
        int channel[2];
        EXPECT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        // Exit codes 99 and 98 mark a failed switch to nobody and a short write; the parent
        // reports any non-zero status.
        if (child == 0) {
            ::close(channel[0]);
            ::setenv("HOME", (m_root / "home").c_str(), 1);
            switch (c.dataHome) {
            case DataHome::Unset:
                ::unsetenv("XDG_DATA_HOME");
                break;
            case DataHome::Absolute:
                ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
                break;
            // A relative value, which the installed rule must ignore in favour of the home folder.
            case DataHome::Relative:
                ::setenv("XDG_DATA_HOME", "data", 1);
                break;
            case DataHome::InsidePrefix:
                ::setenv("XDG_DATA_HOME", (m_root / "usr/lib").c_str(), 1);
                break;
            }
            // The user changes after the environment is set and before the choice, so the choice
            // meets the filesystem with nobody's permissions.
            if (c.asNobody && !testsupport::becomeUser({m_nobody, m_nogroup}))
                ::_exit(99);
            const app::RunDirectoryChoice choice =
                app::chooseRunDirectory(m_root / c.executableFolder / "marqeth", layout());
            const std::string answer = choice.directory.string() + "\n" + choice.failure;
            // _exit skips the atexit handlers and static destructors the child inherited from the
            // test process.
            const bool written = ::write(channel[1], answer.data(), answer.size()) == ssize_t(answer.size());
            ::_exit(written ? 0 : 98);
        }
        ::close(channel[1]);
        // The parent closed its write end first, so read returns 0 once the child has exited
        // instead of waiting for ever.
        std::string answer;
        char buffer[512];
        for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, size_t(got));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed, status " << status;
        return answer;
    }

    app::InstallLayout layout() const
    {
        // Prefix usr, bin folder usr/bin and private libraries usr/lib/marqeth under the test
        // root, passed in place of the built layout.
        return {m_root / "usr", m_root / "usr/bin", m_root / "usr/lib/marqeth"};
    }

    testsupport::TemporaryFolder m_temporary{"marqeth-rundir"};
    const fs::path m_root = m_temporary.path();
    // Filled in by SetUp from the nobody user; the test body does not run if that lookup fails.
    uid_t m_nobody = 0;
    gid_t m_nogroup = 0;
};

// The first line of the answer is the chosen folder and the rest the failure text. On refusal, the
// message must name the folder at fault and contain the case's fragment. The folder at fault is
// the expected one unless folderAtFault says otherwise.
TEST_P(RunDirectoryRuleTest, ChoosesTheFolderAndCreatesItOnlyForTheInstalledProgram)
{
    const Case& c = GetParam();
    prepare(c);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::string answer = chooseInChild(c);
    const fs::path expected = m_root / c.expectedFolder;
    // When the child wrote no newline, find gives npos, so folder is the whole answer and npos + 1
    // wraps to 0, making failure the whole answer too.
    const std::string folder = answer.substr(0, answer.find('\n'));
    const std::string failure = answer.substr(answer.find('\n') + 1);
    EXPECT_EQ(folder, expected.string());

    if (refused(c)) {
        const fs::path atFault = c.folderAtFault ? m_root / c.folderAtFault : expected;
        EXPECT_NE(failure.find(atFault.string()), std::string::npos)
            << "the message names no folder: " << failure;
        EXPECT_NE(failure.find(c.expectedFailure), std::string::npos) << failure;
    } else {
        EXPECT_EQ(failure, "");
    }

    // A copied executable creates nothing; the installed one, its folder, the user's own and private.
    const bool installed = std::string(c.executableFolder) == "usr/bin";
    // A folder the installed program creates must be a directory with mode exactly 0700, owned by
    // the user who ran the choice.
    if (installed && !refused(c)) {
        struct stat st = {};
        ASSERT_EQ(::stat(expected.c_str(), &st), 0) << "the folder was not created";
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Masking with 07777 also catches setuid, setgid and sticky bits, not just the permission
        // bits.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, c.asNobody ? m_nobody : 0);
    } else if (!installed) {
        // A copied executable's start must create neither the home data path nor data/marqeth.
        EXPECT_FALSE(fs::exists(m_root / "home/.local"));
        EXPECT_FALSE(fs::exists(m_root / "data/marqeth"));
    }
    // A folder refused is never made, and never used elsewhere: not in the stranger's folder either.
    if (installed && refused(c) && c.home == HomeFolder::Writable) {
        // If the stranger's folder was planted, it must stay empty: nothing was created through
        // the link.
        EXPECT_TRUE(!fs::exists(m_root / "stranger") || fs::is_empty(m_root / "stranger"));
    }
    // The private library folder is never created, not even when XDG_DATA_HOME points at usr/lib
    // and the choice is refused.
    EXPECT_FALSE(fs::exists(m_root / "usr/lib/marqeth"));
    // Nothing is ever written beside the installed executable, not even by root.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "usr/bin"), fs::directory_iterator()), 1);
    // Nor is a marqeth entry made directly inside the prefix.
    EXPECT_FALSE(fs::exists(m_root / "usr/marqeth"));
}

// Each case's name becomes the test name, so names must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RunDirectoryRuleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Without the variable, bin is absolute and ends in bin, and private libraries sit at
// <prefix>/lib/marqeth. With MARQETH_TEST_INSTALL_PREFIX set to /tmp/staging/usr, bin becomes
// /tmp/staging/usr/bin. The variable is removed again so later tests see the built layout.
TEST(InstallLayout, IsThePrefixFixedAtBuildTimeOrTheOneTestsGive)
{
    ::unsetenv("MARQETH_TEST_INSTALL_PREFIX");
    const app::InstallLayout built = app::installLayout();
    EXPECT_TRUE(built.bin.is_absolute()) << built.bin;
    EXPECT_EQ(built.bin.filename(), "bin");
    EXPECT_EQ(built.privateLibraries, built.prefix / "lib/marqeth");
    ::setenv("MARQETH_TEST_INSTALL_PREFIX", "/tmp/staging/usr", 1);
    EXPECT_EQ(app::installLayout().bin, fs::path("/tmp/staging/usr/bin"));
    ::unsetenv("MARQETH_TEST_INSTALL_PREFIX");
}

} // namespace
