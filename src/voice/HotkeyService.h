#pragma once

#include <cstdint>
#include <functional>

#include <Qt>

class QObject;

namespace voice {

/** First identifier the service hands out; each registration takes the next one. */
constexpr std::int32_t kFirstHotkeyId = 0x80E8 + 1;

/** Runs on the GUI thread, inside the press, with the identifier of the registration whose key was pressed.
 */
using HotkeyHandler = std::function<void(std::int32_t identifier)>;

/**
 * Global hotkeys: a registered key pressed in any program calls the handler of the last
 * registration, synchronously on the GUI thread (also inside a message box's loop). A registration
 * lives as long as its window; so does its handler.
 */
class HotkeyService
{
public:
    virtual ~HotkeyService() = default;

    /**
     * Registers the key with the modifiers for the window and makes the handler the one every
     * registered key calls from now on. Returns the new identifier (33001 for the first
     * registration of the process, then 33002, ...), or 0 when the key cannot be had: another
     * client holds it, the keyboard has no such key (Qt::Key_unknown among them), a modifier has no
     * X11 counterpart, or there is no X server. The identifier is used up either way. The window is
     * only watched for its destruction, which ends its registrations.
     */
    virtual std::int32_t registerHotkey(QObject* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                        HotkeyHandler pressed) = 0;
};

/** The platform's service; defined by the platform library the program links. */
HotkeyService& hotkeyService();

} // namespace voice
