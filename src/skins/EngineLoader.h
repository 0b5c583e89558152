#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace skins {

/** What loadVerifiedLibrary did. */
struct LoadedLibrary
{
    enum class Outcome
    {
        Loaded,
        Missing,    ///< nothing of that name
        Refused,    ///< something stands there that must not be loaded: never mapped
        LoadFailed, ///< the file was the right one, but the loader could not map it (a noexec mount)
    };
    Outcome outcome = Outcome::Missing;
    void* module = nullptr;
    /** Why it was not loaded; empty when it was. */
    std::string failure;
};

/**
 * Opens the library file once, without following a link, and hands the loader that same open file
 * (through /proc/self/fd), so what was checked is what is mapped, whatever is renamed over the name
 * meanwhile. It is loaded only when it is a regular file owned by the user or root that neither
 * group nor others may write (so nobody else can patch it once mapped) and, when expected is not
 * empty, holds exactly those bytes, read from that descriptor.
 */
LoadedLibrary loadVerifiedLibrary(const std::filesystem::path& file, std::span<const unsigned char> expected,
                                  int openFlags);

} // namespace skins
