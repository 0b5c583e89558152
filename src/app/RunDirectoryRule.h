#pragma once

#include <filesystem>
#include <string>

namespace app {

/** Where the installed program lives: fixed at build time. */
struct InstallLayout
{
    std::filesystem::path prefix;
    std::filesystem::path bin;
    /** The folder of the installed program's own libraries, the skin engine among them. */
    std::filesystem::path privateLibraries;
};

/**
 * The installed program's layout, absolute paths fixed at build time. Only in builds with tests,
 * MARQETH_TEST_INSTALL_PREFIX replaces the prefix, so that a tree installed with DESTDIR counts as
 * installed; the program a release build makes (the package's) has no such seam.
 */
InstallLayout installLayout();

/** Where the program keeps its files, or why that folder cannot be had. */
struct RunDirectoryChoice
{
    std::filesystem::path directory;
    /** Empty when the directory can be used; otherwise a sentence naming the folder and the reason. */
    std::string failure;
    /** True for the installed program: only it may fall back to the installed private libraries. */
    bool installed = false;
};

/**
 * Decides the run directory for the executable at the given path. An executable in the installed bin
 * folder keeps its files in the user's own data folder (userDataDirectory), created with mode 0700,
 * missing parents included, so that nothing is ever written under the prefix, not even by root; a
 * data folder inside the prefix is refused. Any other executable keeps them in its own folder,
 * whether or not that folder can be written; nothing is created then. Either way the folder, and for
 * the installed program every folder from the home or XDG_DATA_HOME down to it, must be trusted
 * (folderDistrust): a folder others may write, or another user's, or a link, is a failure.
 */
RunDirectoryChoice chooseRunDirectory(const std::filesystem::path& executable, const InstallLayout& layout);

/**
 * Makes the folder below top (and the folders between) with mode 0700 where missing, checking each
 * one from top down before anything is made inside it. Empty when the folder can be used; otherwise
 * the failure naming the folder and the reason.
 */
std::string preparePrivateFolder(const std::filesystem::path& top, const std::filesystem::path& folder);

/**
 * Records the choice the start-up made. installedPrivateLibraries then gives the installed program's
 * private library folder, and any other program nothing.
 */
void rememberRunDirectoryChoice(const RunDirectoryChoice& choice);
std::filesystem::path installedPrivateLibraries();

} // namespace app
