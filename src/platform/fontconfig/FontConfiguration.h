#pragma once

#include <thread>

namespace platform::fontconfig {

/**
 * Reads fontconfig's configuration and font list on a thread of its own. The first font any window
 * needs otherwise pays for it on the main thread (a quarter of the start's work there), after Qt has
 * connected to the display; started first, it overlaps that connection. Join it before the first
 * window is built: the two would otherwise both read it, one copy being thrown away.
 */
std::jthread loadFontConfiguration();

} // namespace platform::fontconfig
