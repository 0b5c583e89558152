#pragma once

#include <xcb/xcb.h>

typedef struct _XDisplay Display;

namespace platform::x11 {

/** The application's own X connection, as Qt opened it. */
struct X11Connection
{
    xcb_connection_t* connection = nullptr;
    Display* display = nullptr; ///< the Xlib face of the same connection; may be null
    xcb_window_t root = XCB_NONE;
};

/**
 * Qt's X connection when the application runs on X11 (the xcb platform, XWayland included); null
 * connection on the offscreen platform, on Wayland, or before the application object exists.
 */
X11Connection qtConnection();

} // namespace platform::x11
