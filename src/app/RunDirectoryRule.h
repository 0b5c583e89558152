#pragma once

#include <filesystem>
#include <string>

namespace app {

/** Where the program keeps its files, or why that folder cannot be had. */
struct RunDirectoryChoice
{
    std::filesystem::path directory;
    /** Empty when the directory can be used; otherwise a sentence naming the folder and the reason. */
    std::string failure;
};

/**
 * The bin folder of the installed program: the install prefix's bin folder fixed at build time.
 * MARQETH_TEST_INSTALL_PREFIX replaces the prefix; it exists so that tests can install into a
 * temporary root and still be taken for the installed program.
 */
std::filesystem::path installedBinDirectory();

/**
 * Decides the run directory for the executable at the given path. An executable in the installed bin
 * folder keeps its files in the user's own data folder (userDataDirectory), created with mode 0700,
 * missing parents included, so that nothing is ever written under the prefix, not even by root. Any
 * other executable keeps them in its own folder, whether or not that folder can be written; nothing
 * is created then.
 */
RunDirectoryChoice chooseRunDirectory(const std::filesystem::path& executable,
                                      const std::filesystem::path& installedBin);

} // namespace app
