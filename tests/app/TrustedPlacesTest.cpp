// Files and links of other users are never taken in or written through. Each case runs in a child
// process as root and as the user nobody, against files and links of the runner's own, of root and
// of a stranger (a uid nobody has), so that the rule holds for root too and nothing is decided by
// the permission bits alone.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Bytes.h"
#include "OtherUser.h"
#include "TemporaryFolder.h"
#include "app/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kStranger = 12345;

enum class Owner
{
    Runner,
    Root,
    Stranger
};

struct Case
{
    const char* name;
    Owner fileOwner;
    // the links from the entry read and written to the file, first to last; none: the file itself
    std::vector<Owner> links;
    app::ReadStatus read;
    bool written;
};

const Case kCases[] = {
    {"OwnFile", Owner::Runner, {}, app::ReadStatus::Read, true},
    {"StrangersFile", Owner::Stranger, {}, app::ReadStatus::Foreign, false},
    {"OwnLinkToOwnFile", Owner::Runner, {Owner::Runner}, app::ReadStatus::Read, true},
    {"RootsLinkToOwnFile", Owner::Runner, {Owner::Root}, app::ReadStatus::Read, true},
    // a planted test.ini -> /etc/passwd: never written through, whoever runs
    {"StrangersLinkToOwnFile", Owner::Runner, {Owner::Stranger}, app::ReadStatus::Foreign, false},
    {"OwnLinkToStrangersFile", Owner::Stranger, {Owner::Runner}, app::ReadStatus::Foreign, false},
    {"StrangersLinkInAChain",
     Owner::Runner,
     {Owner::Runner, Owner::Stranger},
     app::ReadStatus::Foreign,
     false},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class TrustedPlacesTest : public testing::TestWithParam<std::tuple<Case, bool>>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_nobody.uid, 0u) << "no user nobody";
        fs::permissions(m_temporary.path(), fs::perms(0755));
    }

    uid_t uidOf(Owner owner, bool asNobody) const
    {
        switch (owner) {
        case Owner::Runner:
            return asNobody ? m_nobody.uid : 0;
        case Owner::Root:
            return 0;
        case Owner::Stranger:
            break;
        }
        return kStranger;
    }

    // Read status and write result in the exit code: status * 2 + written.
    int readAndWriteInChild(const fs::path& entry, bool asNobody)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (asNobody && !testsupport::becomeUser(m_nobody))
                ::_exit(99);
            const app::ReadStatus read = app::readRegularFile(entry, 100).status;
            const bool written = app::writeFile(entry, "new");
            ::_exit(int(read) * 2 + (written ? 1 : 0));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TemporaryFolder m_temporary{"marqeth-trusted"};
    const testsupport::UserIds m_nobody = testsupport::nobodyUser().value_or(testsupport::UserIds{});
};

TEST_P(TrustedPlacesTest, OnlyTheRunnersAndRootsFilesAndLinksAreUsed)
{
    const auto& [c, asNobody] = GetParam();
    // the folder is the runner's: only the owners of the entries decide
    const fs::path folder = m_temporary.path() / "run";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), uidOf(Owner::Runner, asNobody), 0), 0);
    const fs::path file = folder / "file";
    testsupport::writeBytes(file, "old");
    fs::permissions(file, fs::perms(0666)); // the permission bits allow everybody everything
    ASSERT_EQ(::chown(file.c_str(), uidOf(c.fileOwner, asNobody), 0), 0);
    fs::path entry = file;
    for (std::size_t i = c.links.size(); i-- > 0;) {
        const fs::path link = folder / ("link" + std::to_string(i));
        fs::create_symlink(entry.filename(), link);
        ASSERT_EQ(::lchown(link.c_str(), uidOf(c.links[i], asNobody), 0), 0);
        entry = link;
    }

    const int outcome = readAndWriteInChild(entry, asNobody);
    ASSERT_NE(outcome, 99) << "the child could not become nobody";
    EXPECT_EQ(outcome / 2, int(c.read)) << "read status";
    EXPECT_EQ(outcome % 2 == 1, c.written) << "written";
    EXPECT_EQ(testsupport::readBytes(file), c.written ? "new" : "old");
    for (std::size_t i = 0; i < c.links.size(); ++i)
        EXPECT_TRUE(fs::is_symlink(folder / ("link" + std::to_string(i)))) << "a link was replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, TrustedPlacesTest,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Case, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "AsNobody" : "AsRoot");
                         });

} // namespace
