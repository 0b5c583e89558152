#pragma once

#include <cstdint>
#include <optional>

namespace platform::x11 {

/** The X keysym a virtual-key code stands for (only its low 8 bits count); 0 when it stands for none. */
std::uint32_t keysymOfVirtualKey(std::int32_t virtualKey);

/** The virtual-key code of the key whose unshifted keysym this is; 0 when no virtual key matches. */
std::int32_t virtualKeyOfKeysym(std::uint32_t keysym);

/** The keysym that a text byte types; 0 for bytes no key types (GBK lead bytes among them). */
std::uint32_t keysymOfByte(unsigned char byte);

/** A keyboard layout as far as turning characters into keys needs it. */
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;
    /** The unshifted keysym of the key that types the keysym (under any shift level); 0 when no key does. */
    virtual std::uint32_t baseKeysymOf(std::uint32_t keysym) const = 0;
};

/** The US layout, taken when there is no X server to ask. */
class UsKeyboardLayout : public KeyboardLayout
{
public:
    std::uint32_t baseKeysymOf(std::uint32_t keysym) const override;
};

/**
 * The virtual-key code of the key that types the byte under the layout, shift state dropped ('A' and
 * 'a' both give 65). 255 when the layout has no key for it: the "no key" result cut to its low 8 bits.
 */
std::int32_t virtualKeyOfByte(unsigned char byte, const KeyboardLayout& layout);

/**
 * X modifier masks for the platform's modifier flags (1 Alt, 2 Ctrl, 4 Shift, 8 Super; 0x4000, "no
 * repeat", is accepted and has no effect). Nothing when other bits are set: such a key cannot be had.
 */
std::optional<std::uint16_t> xModifiersOf(std::int32_t platformFlags);

} // namespace platform::x11
