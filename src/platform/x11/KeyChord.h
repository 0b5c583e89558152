#pragma once

#include <cstdint>

namespace platform::x11 {

/** Where key events go: the XTest sender, or a recording fake in tests. */
class KeyEventSink
{
public:
    virtual ~KeyEventSink() = default;
    /** One key going down or up, as a virtual-key code 0..255. */
    virtual void keyEvent(std::uint8_t virtualKey, bool down) = 0;
    /** Hands everything sent so far to the server at once. */
    virtual void flush() = 0;
};

/**
 * Presses the keys together and releases them in the order they were pressed: first down, second
 * down, third down, first up, second up, third up, then one flush. Only the low 8 bits of each code
 * count; the second and third are left out when they are 0, the first never is.
 */
void sendKeyChord(KeyEventSink& sink, std::int32_t first, std::int32_t second, std::int32_t third);

} // namespace platform::x11
