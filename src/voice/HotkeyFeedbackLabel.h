#pragma once

#include <cstdint>
#include <optional>

#include <QLabel>

class QWidget;

namespace voice {

class HotkeyService;

/** Modifier flags in the numbering the recognition window registers with. */
constexpr std::int32_t kHotkeyCtrl = 1;
constexpr std::int32_t kHotkeyShift = 2;
constexpr std::int32_t kHotkeyAlt = 4;

/** Virtual-key code of F3. */
constexpr std::int32_t kVirtualKeyF3 = 114;

/**
 * The Qt key of a virtual-key code (only its low 8 bits count): letters, digits and F1 to F24;
 * Qt::Key_unknown for any other code.
 */
Qt::Key qtKeyOfVirtualKey(std::int32_t virtualKey);

/**
 * The Qt modifiers of flags in the numbering 1 Ctrl, 2 Shift, 4 Alt. A value with any other bit is
 * taken in the platform's own numbering instead (1 Alt, 2 Ctrl, 4 Shift, 8 Meta; 0x4000, "no
 * repeat", changes nothing); nothing when it holds a bit beyond those, as no key can be had with it.
 */
std::optional<Qt::KeyboardModifiers> qtModifiersOfFlags(std::int32_t flags);

/** A hidden label that receives hotkey feedback: feedback(identifier, 0), raised inside the press. */
class HotkeyFeedbackLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void feedback(std::int32_t identifier, std::int32_t zero);
};

/**
 * Registers a hotkey given as a virtual-key code and modifier flags with the service, for the
 * window, making the label the target of the feedback of every registered key (the last
 * registration names it). Returns the identifier, or 0 when the key cannot be had (also for a code
 * or flags without a Qt counterpart); the identifier is used up either way. Once the label is gone
 * a press raises nothing.
 */
std::int32_t registerVirtualKeyHotkey(HotkeyService& service, QWidget* window,
                                      HotkeyFeedbackLabel* feedbackTarget, std::int32_t modifierFlags,
                                      std::int32_t virtualKey);

} // namespace voice
