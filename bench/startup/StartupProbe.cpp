// Starts one program and times it from exec to the moment the X server maps its top-level window of
// the given title; half a second later reads the program's resident memory, then ends it.
//   bench_startup_probe TITLE PROGRAM [ARGS...]
// Prints "ms vmrss_kb vmhwm_kb" on stdout. Waiting on the server's MapNotify instead of polling with
// a helper process keeps the waiting itself from taking CPU time away from the program measured.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string windowTitle(Display* display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

long statusField(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stol(line.substr(length + 1));
    return -1;
}

int stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display to watch\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ConnectionNumber(display));
        ::execv(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }

    const auto deadline = started + std::chrono::seconds(20);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || windowTitle(display, event.xmap.window) != wanted)
                continue;
            const auto mapped = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // after the first paint has settled
            const long rss = statusField(pid, "VmRSS"), hwm = statusField(pid, "VmHWM");
            stop(pid);
            std::printf("%.1f %ld %ld\n", std::chrono::duration<double, std::milli>(mapped - started).count(),
                        rss, hwm);
            return rss > 0 ? 0 : 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int status = 0;
        if (left <= 0 || ::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s mapped no window titled \"%s\" (%s)\n", argv[2], wanted.c_str(),
                         left <= 0 ? "20 s passed" : "it ended");
            if (left <= 0)
                stop(pid);
            return 1;
        }
        ::poll(&connection, 1, int(std::min<long long>(left, 100)));
    }
}
