/*
 * Checks whether folders and chains of symbolic links belong to the effective user or to root, and
 * explains in Chinese why a folder cannot be used. folderDistrust applies its tests in a fixed
 * order: the entry exists, it is not a link, it is a directory, its owner is trusted, and neither
 * group nor others may write it. The first test that fails gives the message, and an empty string
 * means the folder passes. linksAreTrusted uses lstat and readlink to follow a chain one link at a
 * time.
 */
#include "app/TrustedPlaces.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace app {

namespace {

// the kernel's own limit on links followed in one lookup
constexpr int kMaxLinksFollowed = 40;

// Single quotes around the path make the suggested chown or chmod command paste as one shell
// argument when the path contains spaces.
std::string quoted(const fs::path& folder)
{
    // built by appending: gcc 12 warns (-Wrestrict) on a literal + a temporary string in release builds
    std::string text(1, '\'');
    text += folder.string();
    text += '\'';
    return text;
}

} // namespace

bool isTrustedOwner(uid_t owner)
{
    // uid 0 is root.
    return owner == 0 || owner == ::geteuid();
}

std::string folderDistrust(const fs::path& folder)
{
    struct stat st = {};
    // lstat rather than stat examines the entry itself, so a link is reported as a link instead of
    // being judged by what it points to.
    if (::lstat(folder.c_str(), &st) != 0)
        return "无法使用文件夹 " + folder.string() + "：" + std::strerror(errno) + "。";
    if (S_ISLNK(st.st_mode))
        return "文件夹 " + folder.string() +
               " 是一个符号链接，不是真正的文件夹：它指向的地方可能属于别人。请把它换成一个属于你自己的文件夹"
               "。";
    if (!S_ISDIR(st.st_mode))
        return "无法使用文件夹 " + folder.string() + "：" + std::strerror(ENOTDIR) + "。";
    if (!isTrustedOwner(st.st_uid))
        return "文件夹 " + folder.string() + " 属于另一个用户（uid " + std::to_string(st.st_uid) +
               "），那个用户可以改动其中的文件。请使用属于你自己的文件夹，或者运行 sudo chown " +
               std::to_string(::geteuid()) + " " + quoted(folder) + "。";
    // The three digits come from shifts of 6, 3 and 0, each masked with 7; for example, mode 0775
    // prints as "775".
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "其他用户可以写入文件夹 " + folder.string() + "（权限 " +
               std::to_string((st.st_mode >> 6) & 7) + std::to_string((st.st_mode >> 3) & 7) +
               std::to_string(st.st_mode & 7) + "），他们放进去的文件会被当作你的。请运行 chmod go-w " +
               quoted(folder) + " 后再启动。";
    return {};
}

bool linksAreTrusted(const fs::path& path)
{
    fs::path current = path;
    // The loop allows up to 41 lstat calls, so a longer chain, or a link loop, ends at the final
    // return false.
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        struct stat st = {};
        // A missing entry or a non-link ends the walk as trusted; the owner of the final target is
        // not checked here.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (!isTrustedOwner(st.st_uid))
            return false;
        char target[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned length.
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            return false;
        const fs::path next(std::string(target, size_t(length)));
        // A relative target is resolved against the folder holding the link: /a/b pointing to c
        // becomes /a/c, while an absolute target replaces the path.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return false;
}

} // namespace app
