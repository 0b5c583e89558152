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
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/BackgroundFlusher.h"
#include "app/GbkCodec.h"
#include "app/Logging.h"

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

mode_t newFileMode()
{
    return 0666 & ~kUmaskAtStart;
}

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

} // namespace

const fs::path& runDirectory()
{
    return runDirectoryStorage();
}

void useRunDirectory(const fs::path& directory)
{
    runDirectoryStorage() = directory;
}

fs::path userDataDirectory()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute())
        return fs::path(dataHome) / "marqeth";
    fs::path home;
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        home = variable;
    else if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        home = entry->pw_dir;
    return home / ".local" / "share" / "marqeth";
}

fs::path nativeName(const Text& gbkName)
{
    return fs::path(gbkToUtf8(gbkName));
}

fs::path runPath(const Text& gbkRelativeName)
{
    return runDirectory() / nativeName(gbkRelativeName);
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
    // Opening a device can act on it, and opening a FIFO waits for a writer: look before opening,
    // and open without blocking in case the name was swapped in between.
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        qCInfo(lcFiles) << path.c_str() << "is not a regular file; taken as missing";
        result.status = ReadStatus::NotRegular;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        if (result.status == ReadStatus::Unreadable)
            qCDebug(lcFiles) << "cannot open" << path.c_str() << "for reading:" << std::strerror(errno);
        return result;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        qCInfo(lcFiles) << path.c_str() << "is not a regular file; taken as missing";
        ::close(fd);
        result.status = ReadStatus::NotRegular;
        return result;
    }
    const std::size_t size = std::size_t(std::max<off_t>(st.st_size, 0));
    result.status = size > maxBytes ? ReadStatus::Cut : ReadStatus::Read;
    result.content.resize(std::min(size, maxBytes));
    std::size_t filled = 0;
    while (filled < result.content.size()) {
        const ssize_t got = ::read(fd, result.content.data() + filled, result.content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            qCDebug(lcFiles) << "cannot read" << path.c_str() << ":" << std::strerror(errno);
            result.status = ReadStatus::Unreadable;
            filled = 0;
            break;
        }
        if (got == 0)
            break;
        filled += size_t(got);
    }
    result.content.resize(filled);
    ::close(fd);
    return result;
}

ByteBlock readFile(const fs::path& path)
{
    return readRegularFile(path, std::numeric_limits<std::size_t>::max()).content;
}

bool writeFile(const fs::path& path, const ByteBlock& content)
{
    return writeFile(path, {content});
}

bool writeFile(const fs::path& path, std::initializer_list<ByteBlock> blocks)
{
    if (path.empty())
        return false;

    fs::path target = path;
    struct stat link = {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code error;
        target = fs::weakly_canonical(path, error);
        if (error)
            return notWritten(path, "its link cannot be followed", error.value());
    }

    struct stat existing = {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return notWritten(target, "it is no regular file");
    if (exists && !modeAllowsWriting(existing, target))
        return notWritten(target, "it is read-only");

    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporaryPrefix = ".";
    temporaryPrefix += target.filename().string();
    temporaryPrefix += ".marqeth-";
    std::string temporary = (directory / (temporaryPrefix + "XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int error = errno;
        // A folder we may not create files in can still hold a file we may rewrite.
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target, blocks) || notWritten(target, "rewriting it in place failed", errno);
        return notWritten(target, "no temporary file can be created beside it", error);
    }

    bool ok = writeBlocks(fd, blocks);
    if (ok && exists) {
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
        if (::geteuid() == 0)
            (void)!::fchown(fd, existing.st_uid, existing.st_gid);
    } else if (ok) {
        ok = ::fchmod(fd, newFileMode()) == 0;
    }
    // A rename alone keeps the file whole when the process dies; after a power loss or a system
    // crash only what was flushed is there. The content reaches the disk before the rename, except
    // in a burst of saves to one file, where it is flushed right after (see flushBeforeRename).
    const bool flushFirst = flushBeforeRename(target);
    ok = ok && (!flushFirst || ::fdatasync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return notWritten(target, "writing, flushing or renaming the temporary file failed", error);
    }
    // The rename itself lives in the folder, flushed right after on another thread: waiting for it
    // here doubles the cost of a save, and a transcript is saved at every phrase. Until it is done a
    // power loss gives back the previous content, whole.
    if (!flushFirst)
        BackgroundFlusher::instance().flush(target);
    BackgroundFlusher::instance().flush(directory);
    removeStaleTemporaries(directory, temporaryPrefix);
    return true;
}

} // namespace app
