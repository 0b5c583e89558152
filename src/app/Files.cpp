#include "app/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/BackgroundFlusher.h"
#include "app/GbkCodec.h"
#include "app/Logging.h"
#include "app/TrustedPlaces.h"

namespace fs = std::filesystem;

namespace app {

namespace {

fs::path& runDirectoryStorage()
{
    static fs::path directory = fs::current_path();
    return directory;
}

bool hasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

bool writeAll(int fd, const ByteBlock& block)
{
    const char* data = block.data();
    size_t left = block.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

bool writeBlocks(int fd, std::initializer_list<ByteBlock> blocks)
{
    for (const ByteBlock& block : blocks)
        if (!writeAll(fd, block))
            return false;
    return true;
}

// Root ignores permission bits, but a file the user marked read-only must still be refused.
bool modeAllowsWriting(const struct stat& st, const fs::path& path)
{
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

// umask can only be read by setting it, and the setting holds for every thread: toggling it while
// the speech and sound threads create files would give theirs the wrong mode. It is read here,
// while the program is loaded, before any thread exists.
const mode_t kUmaskAtStart = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

// A transcript is saved at every phrase, up to a hundred times a second under load, and a flush
// waits for the disk, on a busy machine for a second or more: the window would fall behind. A save
// is flushed before its rename unless the same file was saved less than a second before; such a
// save in a burst is flushed by the background flusher right after its rename, so for that moment
// a power loss on a file system that does not keep a replacing rename behind its data (ext4 does,
// by default) can leave the file short.
bool flushBeforeRename(const fs::path& target)
{
    constexpr auto kBurst = std::chrono::seconds(1);
    static std::mutex mutex;
    static std::map<fs::path, std::chrono::steady_clock::time_point> lastSaved;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    auto [entry, added] = lastSaved.try_emplace(target, now);
    const bool inBurst = !added && now - entry->second < kBurst;
    entry->second = now;
    return !inBurst;
}

// A process killed between creating its temporary file and the rename leaves the temporary behind.
// Ones old enough that no write can still be under way are removed after the next good write.
void removeStaleTemporaries(const fs::path& directory, const std::string& prefix)
{
    constexpr auto kStaleAfter = std::chrono::minutes(10);
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && now - it->last_write_time(ignored) > kStaleAfter)
            fs::remove(it->path(), ignored);
    }
}

bool notWritten(const fs::path& path, const char* why, int error = 0)
{
    qCDebug(lcFiles).noquote() << "not written:" << QString::fromStdString(path.string()) << "-" << why
                               << (error ? QString(": %1").arg(QString::fromLocal8Bit(std::strerror(error)))
                                         : QString());
    // the caller tells the user why from errno, which logging may have changed
    if (error)
        errno = error;
    return false;
}

bool writeInPlace(const fs::path& target, std::initializer_list<ByteBlock> blocks)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = writeBlocks(fd, blocks) && ::fdatasync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

// Opening a device can act on it, and opening a FIFO waits for a writer: look before opening, and
// open without blocking in case the name was swapped in between. A link is followed only when it
// is trusted, and what is opened is used only when its owner is.
int openForReading(const fs::path& path, struct stat& st, ReadStatus& status)
{
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        qCInfo(lcFiles) << path.c_str() << "is not a regular file; taken as missing";
        status = ReadStatus::NotRegular;
        return -1;
    }
    if (!linksAreTrusted(path)) {
        qCInfo(lcFiles) << path.c_str() << "is a link of another user's; not followed";
        status = ReadStatus::Foreign;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        if (status == ReadStatus::Unreadable)
            qCDebug(lcFiles) << "cannot open" << path.c_str() << "for reading:" << std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        qCInfo(lcFiles) << path.c_str() << "is not a regular file; taken as missing";
        status = ReadStatus::NotRegular;
    } else if (!isTrustedOwner(st.st_uid)) {
        qCInfo(lcFiles) << path.c_str() << "belongs to another user (uid" << st.st_uid << "); not used";
        status = ReadStatus::Foreign;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Fills the block up to its size; a file that turned shorter leaves the block shorter.
bool readAll(int fd, ByteBlock& content)
{
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += size_t(got);
    }
    content.resize(filled);
    return true;
}

struct WriteTarget
{
    fs::path path;
    bool exists = false;
    struct stat existing = {};
};

std::optional<WriteTarget> refused(const fs::path& path, const char* why, int error = 0)
{
    notWritten(path, why, error);
    return std::nullopt;
}

// The file a write replaces: what a trusted link points to, and only a regular file of a trusted
// owner that may be written. Nothing when the write must be refused.
std::optional<WriteTarget> writeTarget(const fs::path& path)
{
    WriteTarget target{path};
    struct stat link = {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (!linksAreTrusted(path))
            return refused(path, "its link belongs to another user", EACCES);
        std::error_code error;
        target.path = fs::weakly_canonical(path, error);
        if (error)
            return refused(path, "its link cannot be followed", error.value());
    }
    target.exists = ::stat(target.path.c_str(), &target.existing) == 0;
    if (!target.exists)
        return target;
    if (!S_ISREG(target.existing.st_mode))
        return refused(target.path, "it is no regular file");
    if (!isTrustedOwner(target.existing.st_uid))
        return refused(target.path, "it belongs to another user", EACCES);
    if (!modeAllowsWriting(target.existing, target.path))
        return refused(target.path, "it is read-only");
    return target;
}

mode_t newFileMode(FileAccess access)
{
    switch (access) {
    case FileAccess::Private:
        return 0600;
    case FileAccess::OwnerWrites:
        return 0644 & ~kUmaskAtStart;
    case FileAccess::Shared:
        break;
    }
    return 0666 & ~kUmaskAtStart;
}

struct ReplaceOptions
{
    FileAccess access;
    bool flushFirst;
};

// Writes the temporary file, gives it the target's mode (and, for root, its owner) or a new file's,
// and renames it over the target. A rename alone keeps the file whole when the process dies; after a
// power loss or a system crash only what was flushed is there. The content reaches the disk before
// the rename, except in a burst of saves to one file, where it is flushed right after (see
// flushBeforeRename).
bool fillAndRename(int fd, const std::string& temporary, const WriteTarget& target,
                   std::initializer_list<ByteBlock> blocks, ReplaceOptions options)
{
    bool ok = writeBlocks(fd, blocks);
    if (ok && target.exists) {
        ok = ::fchmod(fd, target.existing.st_mode & 07777) == 0;
        if (::geteuid() == 0)
            (void)!::fchown(fd, target.existing.st_uid, target.existing.st_gid);
    } else if (ok) {
        ok = ::fchmod(fd, newFileMode(options.access)) == 0;
    }
    ok = ok && (!options.flushFirst || ::fdatasync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.path.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return notWritten(target.path, "writing, flushing or renaming the temporary file failed", error);
    }
    return true;
}

} // namespace

const fs::path& runDirectory()
{
    return runDirectoryStorage();
}

void useRunDirectory(const fs::path& directory)
{
    runDirectoryStorage() = directory;
}

namespace {

// $variable/marqeth, or ~/fallback/marqeth when the variable is unset or not absolute
UserDataLocation userLocation(const char* variable, const fs::path& fallback)
{
    const char* base = std::getenv(variable);
    if (base && fs::path(base).is_absolute())
        return {base, fs::path(base) / "marqeth"};
    fs::path home;
    if (const char* homeVariable = std::getenv("HOME"); homeVariable && *homeVariable)
        home = homeVariable;
    else if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
    return {home, home / fallback / "marqeth"};
}

} // namespace

UserDataLocation userDataLocation()
{
    return userLocation("XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path userDataDirectory()
{
    return userDataLocation().folder;
}

fs::path userCacheDirectory()
{
    return userLocation("XDG_CACHE_HOME", ".cache").folder;
}

fs::path nativeName(const GbkText& name)
{
    return fs::path(toUtf8(name));
}

fs::path runPath(const GbkText& relativeName)
{
    return runDirectory() / nativeName(relativeName);
}

bool fileExists(const fs::path& path)
{
    if (path.empty())
        return false;
    const std::string name = path.filename().string();
    if (!hasWildcard(name)) {
        struct stat st = {};
        return ::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0;
    }
    std::error_code error;
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (::fnmatch(name.c_str(), it->path().filename().c_str(), FNM_NOESCAPE) == 0)
            return true;
    }
    return false;
}

bool createDirectory(const fs::path& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool setFileAttributes(const fs::path& path, std::int32_t attributes)
{
    struct stat st = {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    const bool readOnly = (attributes & 0x27 & 0x01) != 0;
    const mode_t mode =
        readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    if ((mode & 07777) == (st.st_mode & 07777))
        return true;
    return ::chmod(path.c_str(), mode & 07777) == 0;
}

FileRead readRegularFile(const fs::path& path, std::size_t maxBytes)
{
    FileRead result;
    if (path.empty())
        return result;
    struct stat st = {};
    const int fd = openForReading(path, st, result.status);
    if (fd < 0)
        return result;
    const std::size_t size = std::size_t(std::max<off_t>(st.st_size, 0));
    result.status = size > maxBytes ? ReadStatus::Cut : ReadStatus::Read;
    result.content.resize(std::min(size, maxBytes));
    if (!readAll(fd, result.content)) {
        qCDebug(lcFiles) << "cannot read" << path.c_str() << ":" << std::strerror(errno);
        result.status = ReadStatus::Unreadable;
        result.content.clear();
    }
    ::close(fd);
    return result;
}

ByteBlock readFile(const fs::path& path)
{
    return readRegularFile(path, std::numeric_limits<std::size_t>::max()).content;
}

bool writeFile(const fs::path& path, const ByteBlock& content, FileAccess access)
{
    return writeFile(path, {content}, access);
}

bool writeFile(const fs::path& path, std::initializer_list<ByteBlock> blocks, FileAccess access)
{
    if (path.empty())
        return false;
    const std::optional<WriteTarget> target = writeTarget(path);
    if (!target)
        return false;
    const fs::path directory = target->path.has_parent_path() ? target->path.parent_path() : fs::path(".");
    std::string temporaryPrefix = ".";
    temporaryPrefix += target->path.filename().string();
    temporaryPrefix += ".marqeth-";
    std::string temporary = (directory / (temporaryPrefix + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int error = errno;
        // A folder we may not create files in can still hold a file we may rewrite.
        if (target->exists && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target->path, blocks) ||
                   notWritten(target->path, "rewriting it in place failed", errno);
        return notWritten(target->path, "no temporary file can be created beside it", error);
    }
    const bool flushedFirst = flushBeforeRename(target->path);
    if (!fillAndRename(fd, temporary, *target, blocks, {access, flushedFirst}))
        return false;
    // The rename itself lives in the folder, flushed right after on another thread: waiting for it
    // here doubles the cost of a save, and a transcript is saved at every phrase. Until it is done a
    // power loss gives back the previous content, whole.
    if (!flushedFirst)
        BackgroundFlusher::instance().flush(target->path);
    BackgroundFlusher::instance().flush(directory);
    removeStaleTemporaries(directory, temporaryPrefix);
    return true;
}

} // namespace app
