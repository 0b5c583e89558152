#pragma once

#include <span>

namespace skins {

/** The engine library's bytes as the program carries them (an ELF shared object, padded). */
std::span<const unsigned char> skinEngineLibrary();

/** The block of built-in skin 1 to 33; empty for any other number. */
std::span<const unsigned char> builtinSkin(int number);

} // namespace skins
