#include "platform/x11/X11Connection.h"

#include <QGuiApplication>

namespace platform::x11 {

X11Connection qtConnection()
{
    X11Connection result;
    if (!qGuiApp)
        return result;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || xcb_connection_has_error(x11->connection()))
        return result;
    result.connection = x11->connection();
    result.display = x11->display();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(result.connection));
    if (screens.rem == 0)
        return {};
    result.root = screens.data->root;
    return result;
}

} // namespace platform::x11
