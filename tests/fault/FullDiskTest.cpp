// Writes onto a full disk report false, crash nothing and leave the old files whole; once there is
// room again they succeed.
// The disk is a 64 KiB tmpfs mounted in a private mount namespace of this test process. Where the
// machine refuses that (no CAP_SYS_ADMIN, as in many containers), a file-size limit of 0 bytes
// (RLIMIT_FSIZE, with SIGXFSZ ignored) makes every non-empty write fail the same way instead.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QString>

#include "ProfileBytes.h"
#include "TemporaryFolder.h"
#include "app/Files.h"
#include "app/WriteFailure.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

class FullDiskTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_disk = m_folder.path() / "disk";
        fs::create_directory(m_disk);
        m_tmpfs = ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("tmpfs", m_disk.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!m_tmpfs)
            std::cout << "no tmpfs here (" << std::strerror(errno)
                      << "): a file-size limit stands in for a full disk\n";
    }
    void TearDown() override
    {
        makeRoom();
        if (m_tmpfs)
            ::umount(m_disk.c_str());
    }

    /** Fills the disk: a filler file up to ENOSPC on tmpfs, a file-size limit of 0 elsewhere. */
    void fill()
    {
        if (!m_tmpfs) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, RLIM_INFINITY};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
            return;
        }
        const int fd = ::open((m_disk / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte = "f";
        while (::write(fd, byte.data(), 1) > 0) {
        }
        ::close(fd);
    }

    void makeRoom()
    {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::error_code ignored;
        fs::remove(m_disk / "filler", ignored);
    }

    /** Entries of the disk other than the filler. */
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_disk))
            if (entry.path().filename() != "filler")
                names.insert(entry.path().filename().string());
        return names;
    }

    testsupport::TemporaryFolder m_folder{"marqeth-fault"};
    fs::path m_disk;
    bool m_tmpfs = false;
};

TEST_F(FullDiskTest, WritesFailAndOldFilesStayWhole)
{
    const fs::path transcript = m_disk / "transcript.txt";
    const fs::path settingsFile = m_disk / "test.ini";
    const std::string oldTranscript = " old phrase";
    const std::string oldSettings = "[sys]\r\nsbfs=x\r\nzdzt=y\r\n";
    ASSERT_TRUE(app::writeFile(transcript, oldTranscript));
    ASSERT_TRUE(app::writeFile(settingsFile, oldSettings));
    fill();

    EXPECT_FALSE(app::writeFile(transcript, std::string(20000, 'n')));
    EXPECT_FALSE(app::writeFile(transcript, " old phrase new phrase"));
    EXPECT_FALSE(app::writeFile(m_disk / "new.txt", " a phrase"));
    EXPECT_FALSE(testsupport::writeProfileBytes(settingsFile, "sys", "zdzt", std::string(5000, 'v')));
    EXPECT_FALSE(testsupport::writeProfileBytes(settingsFile, "sys", "sbqy", "z"));
    EXPECT_FALSE(testsupport::writeProfileBytes(m_disk / "other.ini", "sys", "zdzt", "z"));

    EXPECT_EQ(app::readFile(transcript), oldTranscript);
    EXPECT_EQ(app::readFile(settingsFile), oldSettings);
    EXPECT_EQ(testsupport::readProfileBytes(settingsFile, "sys", "zdzt"), "y");
    EXPECT_EQ(entries(), (std::set<std::string>{"test.ini", "transcript.txt"}))
        << "a failed write leaves no new or temporary file behind";

    // The next change tries again, and succeeds once there is room.
    makeRoom();
    EXPECT_TRUE(app::writeFile(transcript, " old phrase new phrase"));
    EXPECT_EQ(app::readFile(transcript), " old phrase new phrase");
    EXPECT_TRUE(testsupport::writeProfileBytes(settingsFile, "sys", "zdzt", "z"));
    EXPECT_EQ(testsupport::readProfileBytes(settingsFile, "sys", "zdzt"), "z");
}

TEST_F(FullDiskTest, TheUserIsToldTheDiskIsFull)
{
    const fs::path settingsFile = m_disk / "test.ini";
    const std::string oldSettings = "[sys]\r\nsbfs=x\r\n";
    ASSERT_TRUE(app::writeFile(settingsFile, oldSettings));
    fill();

    errno = 0;
    EXPECT_FALSE(testsupport::writeProfileBytes(
        settingsFile, "sys", {{"sbfs", "y"}, {"sbqy", "y"}, {"sfzdyx", "y"}, {"zdzt", "y"}}));
    const QString reason = app::writeFailureReason(settingsFile, errno);
    // the stand-in for a full disk fails writes with EFBIG instead of ENOSPC
    const QString expected = m_tmpfs ? QStringLiteral("磁盘已满") : QStringLiteral("文件超过了允许的大小");
    EXPECT_EQ(reason, expected) << reason.toStdString();
    EXPECT_EQ(app::readFile(settingsFile), oldSettings) << "none of the four values may be written alone";
}

} // namespace
