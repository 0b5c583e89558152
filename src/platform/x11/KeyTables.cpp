#include "platform/x11/KeyTables.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <array>
#include <utility>

namespace platform::x11 {

namespace {

// Keys with names; printable ones and function keys are worked out below.
constexpr std::array<std::pair<Qt::Key, std::uint32_t>, 29> kNamedKeys{{
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Shift, XK_Shift_L},
    {Qt::Key_Control, XK_Control_L},
    {Qt::Key_Alt, XK_Alt_L},
    {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
    {Qt::Key_Super_L, XK_Super_L},
    {Qt::Key_Super_R, XK_Super_R},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Help, XK_Help},
    {Qt::Key_Select, XK_Select},
    {Qt::Key_Execute, XK_Execute},
}};

} // namespace

std::uint32_t keysymOfQtKey(Qt::Key key)
{
    // Printable ASCII keysyms are the characters themselves; Qt names letters by their capitals.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + std::uint32_t(key - Qt::Key_A);
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return std::uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + std::uint32_t(key - Qt::Key_F1);
    for (const auto& [named, keysym] : kNamedKeys)
        if (named == key)
            return keysym;
    return 0;
}

std::optional<std::uint16_t> xModifiersOf(Qt::KeyboardModifiers modifiers)
{
    constexpr Qt::KeyboardModifiers kGrabbable =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modifiers & ~kGrabbable)
        return std::nullopt;
    std::uint16_t mask = 0;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

} // namespace platform::x11
