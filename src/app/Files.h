#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>

#include "app/Text.h"

namespace app {

/**
 * Fixes the run directory, held as the native path: every name the system builds is joined to it.
 * The program's start-up calls it once with the folder it chose (app::initRunDirectory); a test,
 * which is not the program's executable, calls it with a folder of its own.
 */
void useRunDirectory(const std::filesystem::path& directory);

/** The run directory; the current directory until useRunDirectory has run. */
const std::filesystem::path& runDirectory();

/**
 * The user's own data folder for Marqeth: $XDG_DATA_HOME/marqeth, or ~/.local/share/marqeth when the
 * variable is unset or not absolute. Only computed: nothing is created.
 */
std::filesystem::path userDataDirectory();

/** userDataDirectory, with the folder it lies in that the user chose: XDG_DATA_HOME or the home. */
struct UserDataLocation
{
    std::filesystem::path top;
    std::filesystem::path folder;
};
UserDataLocation userDataLocation();

/**
 * The user's cache folder for Marqeth, for what can be made again from installed files:
 * $XDG_CACHE_HOME/marqeth, or ~/.cache/marqeth. Only computed: nothing is created.
 */
std::filesystem::path userCacheDirectory();

/** A name the system builds (GBK, "/"-separated) joined to the run directory as a native path. */
std::filesystem::path runPath(const GbkText& relativeName);

/** A GBK name converted to a native path component, without any directory. */
std::filesystem::path nativeName(const GbkText& name);

/**
 * True when an entry matches: a file or a directory. Only "*" and "?" in the last component
 * are wildcards; everything else, the directory names included, is literal.
 */
bool fileExists(const std::filesystem::path& path);

/** Creates the last component only. False when it exists, its parent is missing, or on failure. */
bool createDirectory(const std::filesystem::path& path);

/**
 * Applies attributes masked to 0x27: read-only (1) removes write permission, its absence gives
 * the owner write permission back; hidden, system and archive mean nothing here. False when the
 * entry is missing or cannot be changed.
 */
bool setFileAttributes(const std::filesystem::path& path, std::int32_t attributes);

/** What readRegularFile found. */
enum class ReadStatus
{
    Read,       ///< the whole content
    Cut,        ///< the file is longer than the limit: the content holds its first bytes only
    Missing,    ///< nothing of that name
    NotRegular, ///< a folder, FIFO, device or socket: never opened for reading, so nothing can block
    Unreadable, ///< no permission, or an error while reading
    Foreign,    ///< owned by another user than the program's and root, or reached by such a link: unused
};

struct FileRead
{
    ReadStatus status = ReadStatus::Missing;
    ByteBlock content;
};

/**
 * Reads at most maxBytes of a regular file (a symbolic link to one counts). Anything else is
 * refused without being read, with a line on the lcFiles category, so a FIFO or a device
 * under a file's name can never hang the caller. So is a file of another user's, or one reached
 * through another user's link (see TrustedPlaces.h): what others can plant is never taken in.
 */
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

/**
 * The whole content of a regular file; the empty block when it is missing, unreadable, empty or
 * not a regular file (see readRegularFile).
 */
ByteBlock readFile(const std::filesystem::path& path);

/** Who may read and write a file that writeFile creates (an existing file keeps its mode). */
enum class FileAccess
{
    Shared,      ///< 0666 less the umask, as any program creates its files
    OwnerWrites, ///< 0644 less the umask: never writable by others, whatever the umask
    Private,     ///< 0600: the user's alone
};

/**
 * Replaces the file's whole content with the blocks, in order. The file is written to a temporary
 * file beside it and renamed over it, so the old content stays whole when anything fails; the
 * file's permissions and owner are kept and a symbolic link of a trusted owner is written through.
 * A file without write permission is refused (permission bits are checked even for root), and so
 * are a file of another user's and another user's link (see TrustedPlaces.h). Where the directory
 * is not writable but the file is, the file is rewritten in place. False on any failure.
 */
bool writeFile(const std::filesystem::path& path, std::initializer_list<ByteBlock> blocks,
               FileAccess access = FileAccess::Shared);
bool writeFile(const std::filesystem::path& path, const ByteBlock& content,
               FileAccess access = FileAccess::Shared);

} // namespace app
