/*
 * Turns a failed write into a Chinese reason. It first inspects the path with stat, looking for a
 * directory, a file that is not regular, or a read-only file, and only then falls back to the
 * given errno. That errno is mapped to a short phrase, or to the system's own text.
 */
#include "app/WriteFailure.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

QString reasonForError(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    case ENAMETOOLONG:
        return QStringLiteral("路径太长");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("所在的文件夹不存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        // Other error numbers fall back to strerror, decoded from the locale encoding.
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

} // namespace

QString writeFailureReason(const std::filesystem::path& path, int errorNumber)
{
    struct stat st = {};
    // stat follows links; a missing path goes straight to the error number.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return reasonForError(EISDIR);
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("这不是一个普通文件");
        // root passes access(), yet a file without any write bit is still left alone
        const bool readOnly = ::geteuid() == 0 ? (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
                                               : ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
        if (readOnly)
            return QStringLiteral("文件是只读的");
    }
    if (errorNumber != 0)
        return reasonForError(errorNumber);
    // This is reached when errno is 0 and the file check found nothing.
    return QStringLiteral("无法写入");
}

} // namespace app
