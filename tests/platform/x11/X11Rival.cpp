// Another X client for the X11 tests, so they can see our grabs from outside:
//   x11_rival grab STATE...   grabs F3 on the root window for the lock states given (plain, caps, num,
//                             both), prints "ready" or "refused", then holds them until stdin closes
//   x11_rival check           exits 0 when F3 can be grabbed in every lock state, 1 when it cannot
//   x11_rival window NAME     maps a window, gives it the focus, prints "ready" and then one line per
//                             key it receives (the keysym name), until stdin closes
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool g_refused = false;

int recordError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        g_refused = true;
    return 0;
}

unsigned numLockMask(Display* display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

unsigned stateMask(Display* display, const std::string& name)
{
    if (name == "caps")
        return LockMask;
    if (name == "num")
        return numLockMask(display);
    if (name == "both")
        return LockMask | numLockMask(display);
    return 0;
}

/** Grabs F3 for the states; true when the server refused none. */
bool grabF3(Display* display, const std::vector<unsigned>& states)
{
    const KeyCode f3 = XKeysymToKeycode(display, XK_F3);
    g_refused = false;
    XErrorHandler previous = XSetErrorHandler(recordError);
    for (const unsigned state : states)
        XGrabKey(display, f3, state, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_refused;
}

/** Serves X events until stdin closes, printing the keys that reach us. */
void serveUntilStdinCloses(Display* display)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) {
                const KeySym keysym = XkbKeycodeToKeysym(display, KeyCode(event.xkey.keycode), 0, 0);
                const char* name = XKeysymToString(keysym);
                std::printf("%s\n", name ? name : "?");
                std::fflush(stdout);
            }
        }
        if (poll(fds, 2, 1000) < 0)
            return;
        if (fds[0].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_rival grab STATE... | check | window NAME\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_rival: no X display\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "check") {
        const std::vector<unsigned> all{0, LockMask, numLockMask(display), LockMask | numLockMask(display)};
        const bool free = grabF3(display, all);
        XCloseDisplay(display);
        return free ? 0 : 1;
    }
    if (mode == "grab") {
        std::vector<unsigned> states;
        for (int i = 2; i < argc; ++i)
            states.push_back(stateMask(display, argv[i]));
        std::printf("%s\n", grabF3(display, states) ? "ready" : "refused");
        std::fflush(stdout);
        serveUntilStdinCloses(display);
        XCloseDisplay(display);
        return 0;
    }
    if (mode == "window" && argc > 2) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0,
                                                  WhitePixel(display, DefaultScreen(display)));
        XStoreName(display, window, argv[2]);
        XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
        XMapWindow(display, window);
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                break;
        }
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        std::printf("ready\n");
        std::fflush(stdout);
        serveUntilStdinCloses(display);
        XCloseDisplay(display);
        return 0;
    }
    std::fprintf(stderr, "x11_rival: unknown mode %s\n", mode.c_str());
    return 2;
}
