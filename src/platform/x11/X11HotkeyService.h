#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include "voice/HotkeyService.h"

struct xcb_connection_t;

namespace platform::x11 {

/**
 * Global hotkeys on X11: the key is grabbed on the root window once for every state of the lock
 * modifiers (none, CapsLock, NumLock, both), so it reaches us whatever program has the focus. A
 * press calls the last registration's handler, synchronously, from Qt's native event filter on the
 * GUI thread (also inside a message box's loop). The grabs of a window are released when the
 * window is destroyed, and its handler is dropped with them.
 */
class X11HotkeyService : public voice::HotkeyService, private QAbstractNativeEventFilter
{
public:
    X11HotkeyService() = default;
    ~X11HotkeyService() override;

    std::int32_t registerHotkey(QObject* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                voice::HotkeyHandler pressed) override;

private:
    struct Grab
    {
        std::uint32_t root;
        std::uint16_t modifiers;
    };
    struct Registration
    {
        std::int32_t id;
        const QObject* window; // compared only, never used: it may be gone
        std::uint8_t keycode;
        std::uint16_t modifiers;
        std::uint16_t numLockMask;
        std::vector<Grab> grabs;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    /** Grabs the key for every lock state; on any refusal releases what it got and returns false. */
    static bool grab(xcb_connection_t* connection, std::uint32_t root, Registration& registration);
    void releaseWindow(const QObject* window);
    void watchWindow(QObject* window);
    void installFilter();

    QObject m_context; // owns the connections to the windows' destroyed signals
    voice::HotkeyHandler m_pressed;
    const QObject* m_pressedWindow = nullptr; // compared only: the window m_pressed came with
    std::int32_t m_lastSequence = 0;
    std::vector<Registration> m_registrations;
    std::vector<const QObject*> m_watchedWindows;
    QPointer<QCoreApplication> m_filteredApp;
};

} // namespace platform::x11
