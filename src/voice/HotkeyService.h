#pragma once

#include <cstdint>

#include <QLabel>

class QWidget;

namespace voice {

/** Modifier flags as callers give them. */
constexpr std::int32_t kHotkeyCtrl = 1;
constexpr std::int32_t kHotkeyShift = 2;
constexpr std::int32_t kHotkeyAlt = 4;

/** Virtual-key code of F3. */
constexpr std::int32_t kVirtualKeyF3 = 114;

/** First identifier the service hands out; each registration takes the next one. */
constexpr std::int32_t kFirstHotkeyId = 0x80E8 + 1;

/** Maps caller flags (1 Ctrl, 2 Shift, 4 Alt) to the platform's (1 Alt, 2 Ctrl, 4 Shift); other values pass unchanged. */
std::int32_t platformModifiers(std::int32_t flags);

/** A hidden label that receives hotkey feedback: feedback(identifier, 0), delivered synchronously. */
class HotkeyFeedbackLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void feedback(std::int32_t identifier, std::int32_t zero);
};

/**
 * Global hotkeys: a registered key pressed in any program raises the feedback of the target label
 * of the last registration, on the GUI thread. A registration lives as long as its window.
 */
class HotkeyService
{
public:
    virtual ~HotkeyService() = default;

    /**
     * Registers the key (caller modifier flags, virtual-key code) for the window and makes the
     * label the feedback target. Returns the new identifier (33001 for the first registration of
     * the process, then 33002, ...), or 0 when the key cannot be had (another client holds it, or
     * there is no X server). The identifier is used up either way.
     */
    virtual std::int32_t registerHotkey(QWidget* window, HotkeyFeedbackLabel* feedbackTarget, std::int32_t modifiers,
                                        std::int32_t virtualKey) = 0;
};

/** The platform's service; defined by the platform library the program links. */
HotkeyService& hotkeyService();

} // namespace voice
