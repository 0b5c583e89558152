#include "TemporaryFolder.h"

#include <cerrno>
#include <stdlib.h>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    // under /tmp rather than TMPDIR: tests that drop to the user nobody must still reach it
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // a test may have made the folder or anything in it read-only; links are skipped, as their
    // targets are not ours
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

} // namespace testsupport
