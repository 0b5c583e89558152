#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Text.h"

namespace app {

/**
 * Splits a command line the way the platform's process creation reads it: a quoted or unquoted
 * program, then arguments separated by blanks, where double quotes group and backslashes escape
 * quotes. Each part is converted from GBK to UTF-8, as the process creation takes it. Empty when there is no
 * program.
 */
std::vector<std::string> parseCommandLine(const GbkText& commandLine);

/**
 * Starts a program directly, without a shell, looking a bare name up in PATH. With wait, blocks
 * until it ends; otherwise returns at once. The show mode (1..6, default 2) is accepted and means
 * nothing here. False when the program cannot be started.
 */
bool runProgram(const GbkText& commandLine, bool wait, std::int32_t showMode = 2);

} // namespace app
