#include "platform/x11/KeyboardMapping.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <memory>

namespace platform::x11 {

namespace {

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

KeyboardMapping KeyboardMapping::load(xcb_connection_t* connection)
{
    KeyboardMapping mapping;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return mapping;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    mapping.m_minKeycode = setup->min_keycode;
    mapping.m_perKeycode = reply->keysyms_per_keycode;
    mapping.m_keysyms.assign(keysyms, keysyms + length);
    return mapping;
}

bool KeyboardMapping::find(std::uint32_t keysym, std::size_t& row, std::size_t& column) const
{
    if (keysym == 0 || m_perKeycode == 0)
        return false;
    const std::size_t rows = m_keysyms.size() / m_perKeycode;
    for (column = 0; column < m_perKeycode; ++column)
        for (row = 0; row < rows; ++row)
            if (m_keysyms[row * m_perKeycode + column] == keysym)
                return true;
    return false;
}

xcb_keycode_t KeyboardMapping::keycodeOf(std::uint32_t keysym) const
{
    std::size_t row = 0, column = 0;
    return find(keysym, row, column) ? xcb_keycode_t(m_minKeycode + row) : 0;
}

std::uint32_t KeyboardMapping::baseKeysymOf(std::uint32_t keysym) const
{
    std::size_t row = 0, column = 0;
    if (!find(keysym, row, column))
        return 0;
    return m_keysyms[row * m_perKeycode];
}

std::uint16_t KeyboardMapping::numLockMask(xcb_connection_t* connection) const
{
    Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply || m_perKeycode == 0)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode < m_minKeycode)
                continue;
            const std::size_t row = keycode - m_minKeycode;
            for (std::size_t column = 0; column < m_perKeycode; ++column) {
                const std::size_t at = row * m_perKeycode + column;
                if (at < m_keysyms.size() && m_keysyms[at] == XK_Num_Lock)
                    return std::uint16_t(1u << modifier);
            }
        }
    }
    return 0;
}

} // namespace platform::x11
