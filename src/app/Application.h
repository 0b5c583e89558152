#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace app {

/**
 * Fixes the run directory (the directory of the executable, from /proc/self/exe; the user's data
 * folder for the installed program, see RunDirectoryRule.h) and makes it the current directory.
 * Called once at start-up; ends the program when the user's data folder cannot be created.
 */
void initRunDirectory();

/**
 * The process's frame: start-up until the main window is shown, the event loop until the last
 * window is gone, and a shut-down routine that runs exactly once, in the order registered.
 */
class Application
{
public:
    /** Runs once when the event loop has ended, before the process returns. */
    void addShutdownStep(std::function<void()> step);

    /**
     * Opens the first window with the factory (modelessly) and runs the event loop while any
     * window of the system exists. A factory that gives no window is a fatal error: a message box
     * names it and the result is 1, without the shut-down routine. Otherwise 0 after shut-down, or
     * 128 + N when signal N (SIGTERM, SIGHUP, SIGINT) ended the session: its windows were closed as
     * by their close boxes and the shut-down ran as usual.
     */
    int run(const std::function<QWidget*()>& createMainWindow);

    /** Runs the shut-down steps now, if they have not run yet. */
    void shutDown();

private:
    std::vector<std::function<void()>> m_shutdownSteps;
    bool m_shutDown = false;
    int m_endingSignal = 0;
};

} // namespace app
