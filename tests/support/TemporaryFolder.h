#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

/**
 * A fresh folder under /tmp, removed with everything in it at the end, also where a test took
 * permissions away. Throws std::system_error when the folder cannot be made, so a test never runs
 * against a folder that is not there.
 */
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix = "marqeth-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
