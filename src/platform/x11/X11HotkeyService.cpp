#include "platform/x11/X11HotkeyService.h"

#include <algorithm>
#include <cstdlib>

#include <QKeySequence>

#include "app/Logging.h"
#include "platform/x11/KeyTables.h"
#include "platform/x11/KeyboardMapping.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

X11HotkeyService::~X11HotkeyService()
{
    if (m_filteredApp)
        m_filteredApp->removeNativeEventFilter(this);
}

std::int32_t X11HotkeyService::registerHotkey(QObject* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                              voice::HotkeyHandler pressed)
{
    m_pressed = std::move(pressed);
    m_pressedWindow = window;
    if (window)
        watchWindow(window);
    ++m_lastSequence;
    const std::int32_t id = voice::kFirstHotkeyId - 1 + m_lastSequence;

    const X11Connection x = qtConnection();
    const QString name = QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
    if (!x.connection) {
        qCDebug(lcHotkey).noquote() << "no X11 display: the hot key" << name << "cannot be registered";
        return 0;
    }
    const std::optional<std::uint16_t> mask = xModifiersOf(modifiers);
    if (!mask) {
        qCDebug(lcHotkey).noquote() << "X11 has no modifier for the hot key" << name;
        return 0;
    }
    const KeyboardMapping mapping = KeyboardMapping::load(x.connection);
    const xcb_keycode_t keycode = mapping.keycodeOf(keysymOfQtKey(key));
    if (keycode == 0) {
        qCDebug(lcHotkey).noquote() << "the keyboard has no key for the hot key" << name;
        return 0;
    }
    // The same key held by another registration of ours is as taken as one held by another program.
    for (const Registration& other : m_registrations)
        if (other.keycode == keycode && other.modifiers == *mask)
            return 0;

    Registration registration{id, window, keycode, *mask, mapping.numLockMask(x.connection), {}};
    if (!grab(x.connection, x.root, registration)) {
        qCDebug(lcHotkey).noquote() << "the hot key" << name << "is held by another program";
        return 0;
    }
    installFilter();
    m_registrations.push_back(std::move(registration));
    return id;
}

bool X11HotkeyService::grab(xcb_connection_t* connection, std::uint32_t root, Registration& registration)
{
    std::vector<std::uint16_t> lockStates{0, XCB_MOD_MASK_LOCK};
    const std::uint16_t numLock = registration.numLockMask;
    if (numLock && numLock != XCB_MOD_MASK_LOCK && !(registration.modifiers & numLock)) {
        lockStates.push_back(numLock);
        lockStates.push_back(numLock | XCB_MOD_MASK_LOCK);
    }

    // Grabbing a key another client holds fails with BadAccess; the checked requests let us see
    // that here, before we answer, instead of as a stray error later.
    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (const std::uint16_t locks : lockStates) {
        const Grab grab{root, std::uint16_t(registration.modifiers | locks)};
        requests.emplace_back(grab,
                              xcb_grab_key_checked(connection, 0, root, grab.modifiers, registration.keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (const auto& [grab, cookie] : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            refused = true;
        } else {
            registration.grabs.push_back(grab);
        }
    }
    if (refused) {
        for (const Grab& grab : registration.grabs)
            xcb_ungrab_key(connection, registration.keycode, grab.root, grab.modifiers);
        registration.grabs.clear();
        xcb_flush(connection);
    }
    return !refused;
}

void X11HotkeyService::watchWindow(QObject* window)
{
    if (std::find(m_watchedWindows.begin(), m_watchedWindows.end(), window) != m_watchedWindows.end())
        return;
    m_watchedWindows.push_back(window);
    const QObject* key = window;
    QObject::connect(window, &QObject::destroyed, &m_context, [this, key] { releaseWindow(key); });
}

void X11HotkeyService::releaseWindow(const QObject* window)
{
    m_watchedWindows.erase(std::remove(m_watchedWindows.begin(), m_watchedWindows.end(), window),
                           m_watchedWindows.end());
    const X11Connection x = qtConnection();
    for (const Registration& registration : m_registrations) {
        if (registration.window != window || !x.connection)
            continue;
        for (const Grab& grab : registration.grabs)
            xcb_ungrab_key(x.connection, registration.keycode, grab.root, grab.modifiers);
    }
    if (x.connection)
        xcb_flush(x.connection);
    std::erase_if(m_registrations, [window](const Registration& r) { return r.window == window; });
    if (m_pressedWindow == window) {
        m_pressed = nullptr;
        m_pressedWindow = nullptr;
    }
}

void X11HotkeyService::installFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app == m_filteredApp)
        return;
    app->installNativeEventFilter(this);
    m_filteredApp = app;
}

bool X11HotkeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->event != press->root) // a key for one of our own windows, not a grabbed one
        return false;

    for (const Registration& registration : m_registrations) {
        const std::uint16_t modifiers = press->state & 0xFF & ~(XCB_MOD_MASK_LOCK | registration.numLockMask);
        if (press->detail != registration.keycode || modifiers != registration.modifiers)
            continue;
        const std::int32_t id = registration.id;
        // The handler may destroy windows and so change m_registrations and m_pressed: it runs from
        // a copy, and nothing of them is used after.
        if (const voice::HotkeyHandler pressed = m_pressed)
            pressed(id);
        return true;
    }
    return false;
}

} // namespace platform::x11
