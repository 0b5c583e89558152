#include "platform/x11/KeyboardMapping.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform::x11 {

namespace {

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

KeyboardMapping::KeyboardMapping(xcb_keycode_t minKeycode, std::size_t keysymsPerKeycode,
                                 std::vector<std::uint32_t> keysyms)
    : m_minKeycode(minKeycode)
    , m_perKeycode(keysymsPerKeycode)
    , m_keysyms(std::move(keysyms))
{
}

KeyboardMapping KeyboardMapping::load(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return {};
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    return KeyboardMapping(setup->min_keycode, reply->keysyms_per_keycode,
                           std::vector<std::uint32_t>(keysyms, keysyms + length));
}

xcb_keycode_t KeyboardMapping::keycodeOf(std::uint32_t keysym) const
{
    if (keysym == 0 || m_perKeycode == 0)
        return 0;
    const std::size_t rows = m_keysyms.size() / m_perKeycode;
    // Column by column, so that a key typing the keysym unshifted wins over one typing it shifted.
    for (std::size_t column = 0; column < m_perKeycode; ++column)
        for (std::size_t row = 0; row < rows; ++row)
            if (m_keysyms[row * m_perKeycode + column] == keysym)
                return xcb_keycode_t(m_minKeycode + row);
    return 0;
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
