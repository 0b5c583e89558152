/*
 * Converts a virtual-key code and modifier flags into Qt's key and modifiers, and registers the
 * result with a HotkeyService so that presses reach a feedback signal on a label.
 * qtKeyOfVirtualKey and qtModifiersOfFlags do the conversion. registerVirtualKeyHotkey combines
 * them and gives the service a handler that holds the label only through a QPointer, so a press
 * after the label is destroyed emits nothing.
 */
#include "voice/HotkeyFeedbackLabel.h"

#include <QPointer>

#include "voice/HotkeyService.h"

namespace voice {

Qt::Key qtKeyOfVirtualKey(std::int32_t virtualKey)
{
    constexpr int kF1 = 0x70, kFunctionKeyCount = 24;
    // Only the low byte counts, so 0x174 is treated like 0x74 and gives F5.
    const int code = virtualKey & 0xFF;
    // Letters and digits have the codes of their upper-case characters, as Qt's keys do.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return Qt::Key(code);
    // Codes 0x70 to 0x87 map onto F1..F24 in order: 114 (0x72) gives Key_F1 + 2, which is F3.
    if (code >= kF1 && code < kF1 + kFunctionKeyCount)
        return Qt::Key(Qt::Key_F1 + (code - kF1));
    return Qt::Key_unknown;
}

std::optional<Qt::KeyboardModifiers> qtModifiersOfFlags(std::int32_t flags)
{
    constexpr std::int32_t kPlatformAlt = 1, kPlatformControl = 2, kPlatformShift = 4, kPlatformMeta = 8,
                           kPlatformNoRepeat = 0x4000;
    // Values 0..7 use the window's numbering, because 7 is Ctrl|Shift|Alt combined; for example, 5
    // gives Ctrl+Alt.
    if (flags >= 0 && flags <= (kHotkeyCtrl | kHotkeyShift | kHotkeyAlt)) {
        Qt::KeyboardModifiers modifiers;
        modifiers.setFlag(Qt::ControlModifier, flags & kHotkeyCtrl);
        modifiers.setFlag(Qt::ShiftModifier, flags & kHotkeyShift);
        modifiers.setFlag(Qt::AltModifier, flags & kHotkeyAlt);
        return modifiers;
    }
    // Any value from 8 up, and any negative value, uses the platform numbering. A bit outside the
    // five listed, such as 0x10 or the sign bit, gives nothing, while 8 alone gives Meta.
    if (flags & ~(kPlatformAlt | kPlatformControl | kPlatformShift | kPlatformMeta | kPlatformNoRepeat))
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::AltModifier, flags & kPlatformAlt);
    modifiers.setFlag(Qt::ControlModifier, flags & kPlatformControl);
    modifiers.setFlag(Qt::ShiftModifier, flags & kPlatformShift);
    modifiers.setFlag(Qt::MetaModifier, flags & kPlatformMeta);
    return modifiers;
}

std::int32_t registerVirtualKeyHotkey(HotkeyService& service, QWidget* window,
                                      HotkeyFeedbackLabel* feedbackTarget, std::int32_t modifierFlags,
                                      std::int32_t virtualKey)
{
    const std::optional<Qt::KeyboardModifiers> modifiers = qtModifiersOfFlags(modifierFlags);
    // Refused flags still register, with no key: the identifier is used up and the target named,
    // as for any key that cannot be had.
    const Qt::Key key = modifiers ? qtKeyOfVirtualKey(virtualKey) : Qt::Key_unknown;
    // The service may call the handler after the label is gone; the QPointer is null by then, so
    // the press is dropped.
    const QPointer<HotkeyFeedbackLabel> target(feedbackTarget);
    return service.registerHotkey(window, key, modifiers.value_or(Qt::NoModifier),
                                  [target](std::int32_t identifier) {
                                      if (target)
                                          emit target->feedback(identifier, 0);
                                  });
}

} // namespace voice
