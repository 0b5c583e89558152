#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

/** The whole file as bytes; empty when it cannot be read. */
std::string readBytes(const std::filesystem::path& path);

/** Replaces the file's content with the bytes, creating it where missing; false when that failed. */
bool writeBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace testsupport
