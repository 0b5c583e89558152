// The voice subsystem's platform services as this X11 build provides them.
#include "platform/x11/X11HotkeyService.h"
#include "platform/x11/X11KeyInjector.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace voice {

namespace {

HotkeyService*& currentHotkeyService()
{
    static platform::x11::X11HotkeyService real;
    static HotkeyService* current = &real;
    return current;
}

KeyInjector*& currentKeyInjector()
{
    static platform::x11::X11KeyInjector real;
    static KeyInjector* current = &real;
    return current;
}

} // namespace

HotkeyService& hotkeyService()
{
    return *currentHotkeyService();
}

void setHotkeyService(HotkeyService* service)
{
    static HotkeyService* const real = currentHotkeyService();
    currentHotkeyService() = service ? service : real;
}

KeyInjector& keyInjector()
{
    return *currentKeyInjector();
}

void setKeyInjector(KeyInjector* injector)
{
    static KeyInjector* const real = currentKeyInjector();
    currentKeyInjector() = injector ? injector : real;
}

} // namespace voice
