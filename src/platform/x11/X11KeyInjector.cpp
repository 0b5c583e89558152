#include "platform/x11/X11KeyInjector.h"

// clang-format off
// Qt's headers before Xlib's: its macros (Status, Bool) break them.
#include "app/Logging.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include "platform/SystemLibrary.h"
#include "platform/x11/KeyTables.h"
#include "platform/x11/KeyboardMapping.h"
#include "platform/x11/X11Connection.h"

namespace platform::x11 {

namespace {

#define MARQETH_XTEST_FUNCTIONS(F)                                                                           \
    F(XTestQueryExtension)                                                                                   \
    F(XTestFakeKeyEvent)

struct XTestLibrary
{
    MARQETH_XTEST_FUNCTIONS(MARQETH_LIBRARY_FUNCTION)
};

// The run-time name of what the package depends on (libxtst6)
constexpr const char* kXTest = "libXtst.so.6";

// Loaded at the first paste: few users turn it on, and the start then maps neither libXtst nor the
// libXext it brings.
const XTestLibrary* xtestLibrary()
{
    return systemLibraryTable<XTestLibrary>(
        kXTest,
        [](SystemLibrary& library, XTestLibrary& table) { MARQETH_XTEST_FUNCTIONS(MARQETH_LIBRARY_RESOLVE) },
        [](const std::string& reason) {
            qCDebug(lcHotkey) << "libXtst cannot be loaded, no keystroke can be sent:" << reason.c_str();
        });
}

} // namespace

XTestKeySink::XTestKeySink(Display* display, const KeyboardMapping& mapping)
    : m_display(display)
    , m_mapping(mapping)
{
}

void XTestKeySink::keyEvent(Qt::Key key, bool down)
{
    const xcb_keycode_t keycode = m_mapping.keycodeOf(keysymOfQtKey(key));
    const XTestLibrary* xtest = xtestLibrary();
    if (keycode != 0 && xtest)
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a table exists only with every function
        xtest->XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime);
}

void XTestKeySink::flush()
{
    // Without it the events wait in Xlib's buffer until some later round trip.
    XFlush(m_display);
}

bool X11KeyInjector::pressKeys(const QList<Qt::Key>& keys)
{
    const X11Connection x = qtConnection();
    if (!x.connection || !x.display) {
        qCDebug(lcHotkey) << "no X11 display: the paste keystroke goes nowhere";
        return false;
    }
    const XTestLibrary* xtest = xtestLibrary();
    if (!xtest)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a table exists only with every function
    if (!xtest->XTestQueryExtension(x.display, &eventBase, &errorBase, &major, &minor)) {
        qCDebug(lcHotkey) << "the X server lacks XTEST: the paste keystroke goes nowhere";
        return false;
    }
    const KeyboardMapping mapping = KeyboardMapping::load(x.connection);
    if (mapping.isEmpty()) {
        qCDebug(lcHotkey) << "the X server gave no keyboard mapping: the paste keystroke goes nowhere";
        return false;
    }
    XTestKeySink sink(x.display, mapping);
    sendKeyChord(sink, keys);
    return true;
}

} // namespace platform::x11
