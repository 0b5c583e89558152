// The voice subsystem's platform services as this X11 build provides them.
#include "platform/x11/X11HotkeyService.h"
#include "platform/x11/X11KeyInjector.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace voice {

HotkeyService& hotkeyService()
{
    static platform::x11::X11HotkeyService real;
    return real;
}

KeyInjector& keyInjector()
{
    static platform::x11::X11KeyInjector real;
    return real;
}

} // namespace voice
