#include "voice/TranscriptFile.h"

#include <cstdint>
#include <limits>
#include <system_error>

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

} // namespace

TranscriptFile::TranscriptFile(const std::filesystem::path& folder, const app::Text& stamp)
{
    m_path = folder / app::nativeName(stamp + ".txt");
    for (std::int32_t n = 2; isTaken(m_path) && n < std::numeric_limits<std::int32_t>::max(); ++n)
        m_path = folder / app::nativeName(stamp + "(" + app::decimalText(n) + ").txt");
}

bool TranscriptFile::save(const app::Text& content) const
{
    if (m_path.empty())
        return false;
    return app::writeFile(m_path, app::textToBytes(content));
}

} // namespace voice
