#pragma once

#include <filesystem>

#include <QString>

namespace app {

/**
 * Why a write of the file failed, in words for the user. errorNumber is errno as the failed write
 * left it (0 when unknown); the file itself is looked at as well, since a write refused before any
 * system call (a read-only file written as root, a folder of that name) leaves no errno.
 */
QString writeFailureReason(const std::filesystem::path& path, int errorNumber);

} // namespace app
