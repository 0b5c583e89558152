#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

#include "platform/x11/KeyTables.h"

namespace platform::x11 {

/** The server's keyboard mapping (keycode -> keysyms), read afresh so a remapped keyboard is seen. */
class KeyboardMapping : public KeyboardLayout
{
public:
    /** Reads the mapping; an empty mapping when the server does not answer. */
    static KeyboardMapping load(xcb_connection_t* connection);

    bool isEmpty() const { return m_keysyms.empty(); }

    /** The keycode of a key that types the keysym, unshifted keys first; 0 when none does. */
    xcb_keycode_t keycodeOf(std::uint32_t keysym) const;
    std::uint32_t baseKeysymOf(std::uint32_t keysym) const override;

    /** The modifier mask NumLock sets (usually Mod2); 0 when NumLock is on no modifier. */
    std::uint16_t numLockMask(xcb_connection_t* connection) const;

private:
    /** Row and column of the first place the keysym stands, searching column by column. */
    bool find(std::uint32_t keysym, std::size_t& row, std::size_t& column) const;

    xcb_keycode_t m_minKeycode = 0;
    std::size_t m_perKeycode = 0;
    std::vector<std::uint32_t> m_keysyms; // row-major, one row per keycode from m_minKeycode
};

} // namespace platform::x11
