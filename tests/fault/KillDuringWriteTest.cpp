// kill -9 of a process in the middle of its writes: the file is always one whole version.
// A child process rewrites the file without pause, alternating two versions; the parent kills it at a
// random moment once it is writing, then reads the file. Repeated many times per writer.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "app/Files.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 1000;

using Writer = std::function<void(int version)>;

struct Outcome
{
    int torn = 0;             // kills after which the file was no whole version
    std::string firstTorn;    // the first such content, cut for the message
    int strayTemporaries = 0; // files other than the target left in the folder
};

/**
 * Starts a child that runs write(0), write(1), write(0)... for ever, waits until its first write has
 * finished, kills it with SIGKILL after a random pause of up to maxPauseMicroseconds, and checks the
 * file; `kills` times.
 */
Outcome killRepeatedly(const fs::path& file, const std::set<std::string>& wholeVersions, const Writer& write,
                       int kills, int maxPauseMicroseconds)
{
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pause(0, maxPauseMicroseconds);
    Outcome outcome;
    for (int round = 0; round < kills; ++round) {
        int ready[2];
        if (::pipe(ready) != 0)
            ADD_FAILURE() << "pipe failed";
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a parent that died first
            ::close(ready[0]);
            for (int version = 0;; version ^= 1) {
                write(version);
                if (ready[1] >= 0) {
                    (void)!::write(ready[1], "r", 1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char signal = 0;
        const bool started = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        ::usleep(useconds_t(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!started) {
            ADD_FAILURE() << "the writing child ended before its first write";
            break;
        }
        const std::string content = app::readFile(file);
        if (!wholeVersions.count(content)) {
            if (outcome.torn++ == 0)
                outcome.firstTorn =
                    content.substr(0, 80) + "... (" + std::to_string(content.size()) + " bytes)";
        }
    }
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        outcome.strayTemporaries += entry.path() != file ? 1 : 0;
    return outcome;
}

class KillDuringWriteTest : public testing::Test
{
protected:
    testsupport::TemporaryFolder m_folder{"marqeth-fault"};
};

TEST_F(KillDuringWriteTest, TranscriptWritesLeaveOneWholeVersion)
{
    const fs::path file = m_folder.path() / "transcript.txt";
    const std::string initial = " first phrase";
    const std::vector<std::string> versions = {std::string(120000, 'a') + "|end of version a",
                                               std::string(80000, 'b') + "|end of version b"};
    ASSERT_TRUE(app::writeFile(file, initial));

    const Outcome outcome = killRepeatedly(
        file, {initial, versions[0], versions[1]}, [&](int v) { app::writeFile(file, versions[v]); }, kKills,
        3000);
    EXPECT_EQ(outcome.torn, 0) << "first torn content: " << outcome.firstTorn;
    std::cout << "stray temporary files after " << kKills << " kills: " << outcome.strayTemporaries << "\n";
}

TEST_F(KillDuringWriteTest, SettingsWritesLeaveOneWholeVersion)
{
    const fs::path file = m_folder.path() / "test.ini";
    const auto fileWith = [](const std::string& value) {
        return "; written by hand\r\n[sys]\r\nsbfs=\xD6\xD0\xCE\xC4\r\nzdzt=" + value +
               "\r\nsbqy=x\r\n\r\n[other]\r\nk=v\r\n";
    };
    const std::vector<std::string> values = {std::string(9000, 'x'), std::string(6000, 'y')};
    const std::string initial = fileWith("\xBC\xD9");
    ASSERT_TRUE(app::writeFile(file, initial));

    const Outcome outcome = killRepeatedly(
        file, {initial, fileWith(values[0]), fileWith(values[1])},
        [&](int v) { testsupport::writeProfileBytes(file, "sys", "zdzt", values[v]); }, kKills, 1500);
    EXPECT_EQ(outcome.torn, 0) << "first torn content: " << outcome.firstTorn;
    std::cout << "stray temporary files after " << kKills << " kills: " << outcome.strayTemporaries << "\n";
}

// The harness must be able to see a torn file: a writer that truncates and then writes in place
// is caught within a few kills.
TEST_F(KillDuringWriteTest, HarnessSeesAWriterThatIsNotAtomic)
{
    const fs::path file = m_folder.path() / "in-place.txt";
    const std::vector<std::string> versions = {std::string(300000, 'a'), std::string(200000, 'b')};
    ASSERT_TRUE(app::writeFile(file, versions[0]));
    const auto writeInPlace = [&](int v) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
        for (std::size_t at = 0; at < versions[v].size(); at += 4096)
            (void)!::write(fd, versions[v].data() + at, std::min<std::size_t>(4096, versions[v].size() - at));
        ::close(fd);
    };
    const Outcome outcome = killRepeatedly(file, {versions[0], versions[1]}, writeInPlace, 100, 3000);
    EXPECT_GT(outcome.torn, 0);
}

} // namespace
