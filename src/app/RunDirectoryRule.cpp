#include "app/RunDirectoryRule.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "app/Files.h"

namespace fs = std::filesystem;

namespace app {

namespace {

bool isInstalledExecutable(const fs::path& executable, const fs::path& installedBin)
{
    std::error_code error;
    return !installedBin.empty() && fs::equivalent(executable.parent_path(), installedBin, error) && !error;
}

// Like `mkdir -p -m 0700`: the folders created here hold the user's transcripts and are the user's
// alone; folders that already exist keep the mode their owner gave them.
std::string createPrivateDirectory(const fs::path& folder)
{
    fs::path partial;
    for (const fs::path& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        return std::strerror(errno);
    }
    struct stat st = {};
    if (::stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return std::strerror(ENOTDIR);
    return {};
}

} // namespace

fs::path installedBinDirectory()
{
    const char* testPrefix = std::getenv("MARQETH_TEST_INSTALL_PREFIX");
    const fs::path prefix =
        testPrefix && *testPrefix ? fs::path(testPrefix) : fs::path(MARQETH_INSTALL_PREFIX);
    return prefix / MARQETH_INSTALL_BINDIR;
}

RunDirectoryChoice chooseRunDirectory(const fs::path& executable, const fs::path& installedBin)
{
    if (!isInstalledExecutable(executable, installedBin))
        return {executable.parent_path(), {}};
    const fs::path folder = userDataDirectory();
    if (!folder.is_absolute())
        return {folder, "Marqeth found no home folder to keep its files in (" + folder.string() + ")."};
    if (const std::string reason = createPrivateDirectory(folder); !reason.empty())
        return {folder, "Marqeth cannot create its folder " + folder.string() + ": " + reason + "."};
    return {folder, {}};
}

} // namespace app
