/*
 * Checks a library file through one open descriptor and loads that same descriptor only when every
 * check passes. loadVerifiedLibrary opens the file, reads its status with fstat, asks whyUntrusted
 * for a reason to refuse it, compares its bytes with holdsExactly when expected bytes are given,
 * then passes the descriptor's /proc/self/fd path to dlopen; the first failing step decides the
 * outcome and reason returned.
 */
#include "skins/EngineLoader.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Files.h"
#include "app/TrustedPlaces.h"

namespace skins {

namespace {

using Outcome = LoadedLibrary::Outcome;

LoadedLibrary refused(std::string why)
{
    return {Outcome::Refused, nullptr, std::move(why)};
}

// Size first: a file of another size is not the one expected and is never read.
bool holdsExactly(int fd, const struct stat& st, std::span<const unsigned char> expected)
{
    if (std::size_t(st.st_size) != expected.size())
        return false;
    // The buffer is one byte larger than expected, so a file that grew after fstat fills past
    // expected.size() and fails the final comparison.
    app::ByteBlock content(expected.size() + 1, '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        // pread at an explicit offset leaves the descriptor's position untouched; EINTR retries,
        // while end of file (zero) or any other error stops the loop.
        const ssize_t got = ::pread(fd, content.data() + filled, content.size() - filled, off_t(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += std::size_t(got);
    }
    return filled == expected.size() && std::memcmp(content.data(), expected.data(), expected.size()) == 0;
}

std::string whyUntrusted(const struct stat& st)
{
    // The rules are tried in this order, so only the first broken one is reported; an empty string
    // means all three hold.
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (!app::isTrustedOwner(st.st_uid))
        return "the file belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write the file";
    return {};
}

} // namespace

LoadedLibrary loadVerifiedLibrary(const std::filesystem::path& file, std::span<const unsigned char> expected,
                                  int openFlags)
{
    // O_NONBLOCK: a FIFO of that name is opened without waiting for a writer, then refused
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Missing is kept apart from Refused so a caller can look for the library elsewhere; a
        // symbolic link makes O_NOFOLLOW fail with ELOOP.
        if (errno == ENOENT)
            return {Outcome::Missing, nullptr, "the file is missing"};
        if (errno == ELOOP)
            return refused("the file is a symbolic link");
        return refused(std::strerror(errno));
    }
    LoadedLibrary result;
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        result = refused(std::strerror(errno));
    else if (std::string why = whyUntrusted(st); !why.empty())
        result = refused(std::move(why));
    else if (!expected.empty() && !holdsExactly(fd, st, expected))
        result = refused("the file is not the program's own skin engine");
    else if (void* module = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), openFlags))
        result = {Outcome::Loaded, module, {}};
    else if (const char* message = ::dlerror())
        result = {Outcome::LoadFailed, nullptr, message};
    else
        result = {Outcome::LoadFailed, nullptr, "unknown reason"};
    ::close(fd);
    // The descriptor is closed on every path once open succeeded; a mapping made by dlopen stays
    // valid after the close.
    return result;
}

} // namespace skins
