#pragma once

#include <cstdint>
#include <optional>

#include <Qt>

namespace platform::x11 {

/**
 * The X keysym of a Qt key: printable ASCII (a letter as the lower-case keysym its key types
 * unshifted), F1 to F35, and the editing, cursor, lock and modifier keys (a modifier as its
 * left-hand key); 0 for any other key.
 */
std::uint32_t keysymOfQtKey(Qt::Key key);

/**
 * X modifier masks for Qt modifiers (Ctrl, Shift, Alt as Mod1, Meta as Mod4). Nothing when another
 * modifier (keypad, group switch) is among them: such a key cannot be had.
 */
std::optional<std::uint16_t> xModifiersOf(Qt::KeyboardModifiers modifiers);

} // namespace platform::x11
