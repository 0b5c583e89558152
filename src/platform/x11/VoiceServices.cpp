// The voice subsystem's platform services as this X11 build provides them.
#include "platform/x11/KeyTables.h"
#include "platform/x11/KeyboardMapping.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotkeyService.h"
#include "platform/x11/X11KeyInjector.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace voice {

std::int32_t platformModifiers(std::int32_t flags)
{
    switch (flags) {
    case kHotkeyCtrl:
        return 2;
    case kHotkeyShift:
        return 4;
    case kHotkeyCtrl | kHotkeyShift:
        return 6;
    case kHotkeyAlt:
        return 1;
    case kHotkeyCtrl | kHotkeyAlt:
        return 3;
    case kHotkeyShift | kHotkeyAlt:
        return 5;
    default:
        return flags;
    }
}

HotkeyService& hotkeyService()
{
    static platform::x11::X11HotkeyService real;
    return real;
}

std::int32_t virtualKeyOfText(const app::Text& text)
{
    if (text.empty())
        return 0;
    const auto byte = static_cast<unsigned char>(text.front());
    const platform::x11::X11Connection x = platform::x11::qtConnection();
    if (x.connection) {
        const auto mapping = platform::x11::KeyboardMapping::load(x.connection);
        if (!mapping.isEmpty())
            return platform::x11::virtualKeyOfByte(byte, mapping);
    }
    return platform::x11::virtualKeyOfByte(byte, platform::x11::UsKeyboardLayout());
}

KeyInjector& keyInjector()
{
    static platform::x11::X11KeyInjector real;
    return real;
}

} // namespace voice
