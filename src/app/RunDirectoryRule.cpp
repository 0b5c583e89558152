/*
 * Decides where the program keeps its files and prepares that folder. chooseRunDirectory first
 * asks whether the executable sits in the installed bin folder. A program run from anywhere else
 * uses its own folder as found. The installed one uses the user's data folder: it is refused when
 * relative or under the install prefix, and otherwise built top down by preparePrivateFolder, with
 * folderDistrust judging each level. The start-up passes the choice to rememberRunDirectoryChoice;
 * until then, and for a program that is not installed, installedPrivateLibraries gives an empty
 * path.
 */
#include "app/RunDirectoryRule.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "app/Files.h"
#include "app/TrustedPlaces.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// Compares the folders by identity, not by spelling, so links or ".." in either path still match.
// An empty bin path, or a folder that cannot be reached, counts as not installed.
bool isInstalledExecutable(const fs::path& executable, const fs::path& installedBin)
{
    std::error_code error;
    return !installedBin.empty() && fs::equivalent(executable.parent_path(), installedBin, error) && !error;
}

bool isInside(const fs::path& folder, const fs::path& prefix)
{
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(folder, error);
    // Both paths are resolved as far as they exist, so a data folder not yet made is still
    // compared by its real location.
    const fs::path outer = fs::weakly_canonical(prefix, error);
    if (outer.empty())
        return false;
    // Components are compared, not characters. With prefix /usr, the folder /usr/share/x is inside
    // and /usr itself counts too, while /usrlocal is not.
    const auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

bool& installedStorage()
{
    static bool installed = false;
    return installed;
}

std::string cannotCreate(const fs::path& folder, const char* reason)
{
    return "Marqeth 无法创建文件夹 " + folder.string() + "：" + reason + "。";
}

} // namespace

InstallLayout installLayout()
{
    fs::path prefix = MARQETH_INSTALL_PREFIX;
#ifdef MARQETH_TEST_SEAMS
    if (const char* testPrefix = std::getenv("MARQETH_TEST_INSTALL_PREFIX"); testPrefix && *testPrefix)
        prefix = testPrefix;
#endif
    return {prefix, prefix / MARQETH_INSTALL_BINDIR, prefix / MARQETH_PRIVATE_LIBDIR};
}

// Like `mkdir -p -m 0700` from top down, as OpenSSH and GnuPG treat their folders: each folder is
// checked before anything is made in it, so that nothing lands where another user could swap it.
// Folders that already exist keep the mode their owner gave them.
std::string preparePrivateFolder(const fs::path& top, const fs::path& folder)
{
    std::error_code error;
    fs::path current = fs::canonical(top, error);
    if (error) {
        // When top cannot be resolved, each level of its path is made from the root down with mode
        // 0700, a level that already exists is accepted as it is, and top is resolved again.
        fs::path partial;
        for (const fs::path& component : top) {
            partial /= component;
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return cannotCreate(folder, std::strerror(errno));
        }
        current = fs::canonical(top, error);
        if (error)
            return cannotCreate(folder, std::strerror(error.value()));
    }
    // Top is judged before anything is made in it. Each lower level is judged right after its
    // mkdir, before the next one is made inside it.
    if (std::string distrust = folderDistrust(current); !distrust.empty())
        return distrust;
    // The folder is walked relative to top. For top /home/u/.local/share and folder
    // /home/u/.local/share/m, this is the single component m, appended to the resolved top.
    for (const fs::path& component : folder.lexically_relative(top)) {
        current /= component;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return cannotCreate(folder, std::strerror(errno));
        if (std::string distrust = folderDistrust(current); !distrust.empty())
            return distrust;
    }
    return {};
}

RunDirectoryChoice chooseRunDirectory(const fs::path& executable, const InstallLayout& layout)
{
    // installed stays false here, so this run never falls back to the private libraries.
    if (!isInstalledExecutable(executable, layout.bin)) {
        const fs::path folder = executable.parent_path();
        return {folder, folderDistrust(folder)};
    }
    const UserDataLocation data = userDataLocation();
    if (!data.folder.is_absolute())
        return {data.folder,
                "Marqeth found no home folder to keep its files in (" + data.folder.string() + ").", true};
    // Keeps the installed program from writing inside its own install tree, even when
    // XDG_DATA_HOME points there.
    if (isInside(data.folder, layout.prefix))
        return {
            data.folder,
            "文件夹 " + data.folder.string() + " 在程序的安装目录 " + layout.prefix.string() +
                " 之内，Marqeth 不在那里存放文件。请把 XDG_DATA_HOME 设为你自己的文件夹，或者取消这个设置。",
            true};
    return {data.folder, preparePrivateFolder(data.top, data.folder), true};
}

void rememberRunDirectoryChoice(const RunDirectoryChoice& choice)
{
    installedStorage() = choice.installed;
}

fs::path installedPrivateLibraries()
{
    return installedStorage() ? installLayout().privateLibraries : fs::path();
}

} // namespace app
