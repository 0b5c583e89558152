#include "platform/x11/KeyTables.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <array>
#include <utility>

namespace platform::x11 {

namespace {

// Named keys; letters and digits are worked out below.
constexpr std::array<std::pair<int, std::uint32_t>, 64> kNamedKeys{{
    {0x08, XK_BackSpace},    {0x09, XK_Tab},          {0x0C, XK_Clear},       {0x0D, XK_Return},
    {0x10, XK_Shift_L},      {0x11, XK_Control_L},    {0x12, XK_Alt_L},       {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},    {0x1B, XK_Escape},       {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},         {0x23, XK_End},          {0x24, XK_Home},        {0x25, XK_Left},
    {0x26, XK_Up},           {0x27, XK_Right},        {0x28, XK_Down},        {0x29, XK_Select},
    {0x2B, XK_Execute},      {0x2C, XK_Print},        {0x2D, XK_Insert},      {0x2E, XK_Delete},
    {0x2F, XK_Help},         {0x5B, XK_Super_L},      {0x5C, XK_Super_R},     {0x5D, XK_Menu},
    {0x60, XK_KP_0},         {0x61, XK_KP_1},         {0x62, XK_KP_2},        {0x63, XK_KP_3},
    {0x64, XK_KP_4},         {0x65, XK_KP_5},         {0x66, XK_KP_6},        {0x67, XK_KP_7},
    {0x68, XK_KP_8},         {0x69, XK_KP_9},         {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},     {0x91, XK_Scroll_Lock},  {0xA0, XK_Shift_L},     {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},    {0xBB, XK_equal},        {0xBC, XK_comma},       {0xBD, XK_minus},
    {0xBE, XK_period},       {0xBF, XK_slash},        {0xC0, XK_grave},       {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},  {0xE2, XK_less},
}};

constexpr int kFirstFunctionKey = 0x70; // F1 .. F24 follow one another
constexpr int kFunctionKeyCount = 24;

} // namespace

std::uint32_t keysymOfVirtualKey(std::int32_t virtualKey)
{
    const int vk = virtualKey & 0xFF;
    if (vk >= '0' && vk <= '9')
        return XK_0 + std::uint32_t(vk - '0');
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + std::uint32_t(vk - 'A');
    if (vk >= kFirstFunctionKey && vk < kFirstFunctionKey + kFunctionKeyCount)
        return XK_F1 + std::uint32_t(vk - kFirstFunctionKey);
    for (const auto& [code, keysym] : kNamedKeys)
        if (code == vk)
            return keysym;
    return 0;
}

std::int32_t virtualKeyOfKeysym(std::uint32_t keysym)
{
    if (keysym >= XK_0 && keysym <= XK_9)
        return std::int32_t('0' + (keysym - XK_0));
    if (keysym >= XK_a && keysym <= XK_z)
        return std::int32_t('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return std::int32_t('A' + (keysym - XK_A));
    if (keysym >= XK_F1 && keysym < XK_F1 + kFunctionKeyCount)
        return std::int32_t(kFirstFunctionKey + (keysym - XK_F1));
    for (const auto& [code, sym] : kNamedKeys)
        if (sym == keysym)
            return code;
    return 0;
}

std::uint32_t keysymOfByte(unsigned char byte)
{
    if (byte >= 0x20 && byte <= 0x7E)
        return byte; // printable ASCII keysyms are the characters themselves
    switch (byte) {
    case 0x08:
    case 0x7F:
        return XK_BackSpace;
    case 0x09:
        return XK_Tab;
    case 0x0A:
    case 0x0D:
        return XK_Return;
    case 0x1B:
        return XK_Escape;
    default:
        return 0;
    }
}

std::uint32_t UsKeyboardLayout::baseKeysymOf(std::uint32_t keysym) const
{
    static constexpr char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    static constexpr char kUnshifted[] = "`1234567890-=[]\\;',./";
    if (keysym >= XK_A && keysym <= XK_Z)
        return XK_a + (keysym - XK_A);
    if ((keysym >= XK_a && keysym <= XK_z) || (keysym >= XK_0 && keysym <= XK_9) || keysym == XK_space)
        return keysym;
    for (std::size_t i = 0; i + 1 < sizeof kShifted; ++i) {
        if (keysym == std::uint32_t(kShifted[i]))
            return std::uint32_t(kUnshifted[i]);
        if (keysym == std::uint32_t(kUnshifted[i]))
            return keysym;
    }
    switch (keysym) {
    case XK_BackSpace:
    case XK_Tab:
    case XK_Return:
    case XK_Escape:
        return keysym;
    default:
        return 0;
    }
}

std::int32_t virtualKeyOfByte(unsigned char byte, const KeyboardLayout& layout)
{
    constexpr std::int32_t kNoKey = 0xFF;
    const std::uint32_t keysym = keysymOfByte(byte);
    if (keysym == 0)
        return kNoKey;
    const std::uint32_t base = layout.baseKeysymOf(keysym);
    const std::int32_t vk = base ? virtualKeyOfKeysym(base) : 0;
    return vk ? vk : kNoKey;
}

std::optional<std::uint16_t> xModifiersOf(std::int32_t platformFlags)
{
    constexpr std::int32_t kAlt = 1, kControl = 2, kShift = 4, kSuper = 8, kNoRepeat = 0x4000;
    if (platformFlags & ~(kAlt | kControl | kShift | kSuper | kNoRepeat))
        return std::nullopt;
    std::uint16_t mask = 0;
    if (platformFlags & kAlt)
        mask |= Mod1Mask;
    if (platformFlags & kControl)
        mask |= ControlMask;
    if (platformFlags & kShift)
        mask |= ShiftMask;
    if (platformFlags & kSuper)
        mask |= Mod4Mask;
    return mask;
}

} // namespace platform::x11
