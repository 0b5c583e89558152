// Stand-ins for the X11 hotkey and key-injection services, used only while the build has no X11
// platform library: a registration that never delivers (0) and an injector that sends nothing.
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace voice {

namespace {

class NoHotkeys : public HotkeyService
{
public:
    std::int32_t registerHotkey(QWidget*, HotkeyFeedbackLabel*, std::int32_t, std::int32_t) override
    {
        return 0;
    }
};

class NoKeys : public KeyInjector
{
public:
    void pressKeys(std::int32_t, std::int32_t, std::int32_t) override {}
};

HotkeyService*& currentHotkeys()
{
    static NoHotkeys none;
    static HotkeyService* current = &none;
    return current;
}

KeyInjector*& currentInjector()
{
    static NoKeys none;
    static KeyInjector* current = &none;
    return current;
}

} // namespace

std::int32_t platformModifiers(std::int32_t flags)
{
    return flags;
}

HotkeyService& hotkeyService()
{
    return *currentHotkeys();
}

void setHotkeyService(HotkeyService* service)
{
    static HotkeyService* none = currentHotkeys();
    currentHotkeys() = service ? service : none;
}

std::int32_t virtualKeyOfText(const app::Text&)
{
    return 0;
}

KeyInjector& keyInjector()
{
    return *currentInjector();
}

void setKeyInjector(KeyInjector* injector)
{
    static KeyInjector* none = currentInjector();
    currentInjector() = injector ? injector : none;
}

} // namespace voice
