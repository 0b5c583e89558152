/*
 * Gives a test a fresh folder under /tmp for the lifetime of one TemporaryFolder. The constructor
 * makes it with mkdtemp; the destructor first adds owner rights to every entry, then removes the
 * whole tree, ignoring errors.
 */
#pragma once

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace fault {

/** A fresh folder under /tmp, removed with everything in it (whatever its permissions) at the end. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix = "marqeth-fault")
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        // mkdtemp fills in the six X's in place, so the pattern's buffer must be writable.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // Without these rights, remove_all could not empty a folder a test left unwritable or
        // unsearchable.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted so two objects never remove the same folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace fault
