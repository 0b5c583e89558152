#include "voice/TranscriptFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <unistd.h>

#include "app/Files.h"
#include "app/TextOps.h"

namespace voice {

namespace {

// Any entry counts as taken, a dangling symbolic link too. An entry that cannot even be looked at
// counts as free: the save into it fails the same way, so nothing can be overwritten through it.
bool isTaken(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

std::filesystem::path numberedName(const std::filesystem::path& folder, const app::GbkText& stamp,
                                   std::int32_t n)
{
    const auto ascii = [](const char* text) { return app::GbkText::fromBytes(text); };
    return folder / app::nativeName(n < 2 ? stamp + ascii(".txt")
                                          : stamp + ascii("(") + app::decimalText(n) + ascii(").txt"));
}

} // namespace

TranscriptFile::TranscriptFile(const std::filesystem::path& folder, const app::GbkText& stamp,
                               app::FileAccess access)
    : m_folder(folder)
    , m_stamp(stamp)
    , m_access(access)
{
    m_path = numberedName(folder, stamp, 1);
    for (std::int32_t n = 2; isTaken(m_path) && n < std::numeric_limits<std::int32_t>::max(); ++n)
        m_path = numberedName(folder, stamp, n);
}

// Created with O_EXCL, which also refuses any link of that name, dangling or not: between looking
// for a free name and writing into it, another opening may have taken it.
bool TranscriptFile::claimName()
{
    const mode_t mode = m_access == app::FileAccess::Private       ? 0600
                        : m_access == app::FileAccess::OwnerWrites ? 0644
                                                                   : 0666;
    for (std::int32_t n = 1; n < std::numeric_limits<std::int32_t>::max(); ++n) {
        const std::filesystem::path candidate = numberedName(m_folder, m_stamp, n);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            m_path = candidate;
            m_claimed = true;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TranscriptFile::save(const app::GbkText& content)
{
    if (m_path.empty() || (!m_claimed && !claimName()))
        return false;
    return app::writeFile(m_path, app::textToBytes(content));
}

} // namespace voice
