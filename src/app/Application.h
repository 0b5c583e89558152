#pragma once

#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace app {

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
     * names it and the result is 1, without the shut-down routine. Otherwise 0 after shut-down.
     */
    int run(const std::function<QWidget*()>& createMainWindow);

    /** Ends the process at once with a message box: the platform's fatal error path. */
    [[noreturn]] static void fatalError(const QString& message);

    /** Runs the shut-down steps now, if they have not run yet. */
    void shutDown();

private:
    std::vector<std::function<void()>> m_shutdownSteps;
    bool m_shutDown = false;
};

} // namespace app
