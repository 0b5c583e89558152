#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace platform::x11 {

/** The server's keyboard mapping (keycode -> keysyms), read afresh so a remapped keyboard is seen. */
class KeyboardMapping
{
public:
    KeyboardMapping() = default;
    /** A mapping as the server gives it: keysymsPerKeycode keysyms for each keycode from minKeycode on. */
    KeyboardMapping(xcb_keycode_t minKeycode, std::size_t keysymsPerKeycode,
                    std::vector<std::uint32_t> keysyms);

    /** Reads the mapping; an empty mapping when the server does not answer. */
    static KeyboardMapping load(xcb_connection_t* connection);

    bool isEmpty() const { return m_keysyms.empty(); }

    /** The keycode of a key that types the keysym, unshifted keys first; 0 when none does. */
    xcb_keycode_t keycodeOf(std::uint32_t keysym) const;

    /** The modifier mask NumLock sets (usually Mod2); 0 when NumLock is on no modifier. */
    std::uint16_t numLockMask(xcb_connection_t* connection) const;

private:
    xcb_keycode_t m_minKeycode = 0;
    std::size_t m_perKeycode = 0;
    std::vector<std::uint32_t> m_keysyms; // row-major, one row per keycode from m_minKeycode
};

} // namespace platform::x11
