#pragma once

#include <array>
#include <cstddef>

namespace skins {

inline constexpr int kSkinCount = 33;

/** The size of each built-in skin block, skin 1 first; the text inside is padded to it. */
inline constexpr std::array<std::size_t, kSkinCount> kSkinBlockSizes = {
    15574, 9533,  19786, 19497, 17699, 41098, 12564, 18930, 13192, 24409, 30738,
    8321,  26370, 15733, 12105, 23603, 20863, 16746, 11676, 17997, 12882, 37461,
    30958, 25715, 34523, 28961, 29447, 15562, 20738, 18765, 31134, 44110, 20275,
};

/** The engine library is padded with zero bytes to this size when it is smaller. */
inline constexpr std::size_t kEngineLibrarySize = 88576;

/** The engine's file name in the run directory. */
inline constexpr char kEngineFileName[] = "SkinH_EL.dll";

} // namespace skins
