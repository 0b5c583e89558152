#pragma once

#include <cstdint>

#include "app/Text.h"

namespace voice {

constexpr std::int32_t kVirtualKeyControl = 17;
constexpr std::int32_t kVirtualKeyV = 86;

/** Sends key chords to whichever program has the keyboard focus. */
class KeyInjector
{
public:
    virtual ~KeyInjector() = default;

    /**
     * Presses the keys (virtual-key codes; only the low 8 bits count; 0 means absent) together,
     * then releases them in the same order: first down, second down, third down, first up,
     * second up, third up. Sends nothing when there is no X server.
     */
    virtual void pressKeys(std::int32_t first, std::int32_t second = 0, std::int32_t third = 0) = 0;
};

/** The virtual-key code of a text's first byte under the current layout; 0 for the empty text. */
std::int32_t virtualKeyOfText(const app::Text& text);

/** The platform's injector; defined by the platform library the program links. */
KeyInjector& keyInjector();

} // namespace voice
