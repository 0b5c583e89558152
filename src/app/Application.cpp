/*
 * Fixes the run directory at start-up, then frames the process: run opens the main window, runs
 * the event loop while windows exist and calls shutDown, which runs the registered steps in order,
 * only once. A termination signal ends the session through the window manager and sets the exit
 * code.
 */
#include "app/Application.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <QApplication>

#include "app/FatalError.h"
#include "app/Files.h"
#include "app/Logging.h"
#include "app/RunDirectoryRule.h"
#include "app/SessionEnd.h"
#include "app/WindowManager.h"

namespace app {

void initRunDirectory()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, no choice is made, and the chdir below uses whatever
    // runDirectory() already gives.
    if (!error) {
        const RunDirectoryChoice choice = chooseRunDirectory(executable, installLayout());
        if (!choice.failure.empty())
            fatalError(QString::fromUtf8(choice.failure.c_str()));
        useRunDirectory(choice.directory);
        rememberRunDirectoryChoice(choice);
    }
    if (::chdir(runDirectory().c_str()) != 0)
        qCDebug(lcFiles) << "cannot make the run directory the current directory:" << std::strerror(errno);
}

void Application::addShutdownStep(std::function<void()> step)
{
    m_shutdownSteps.push_back(std::move(step));
}

void Application::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    disarmAbruptExit();
    for (auto& step : m_shutdownSteps)
        step();
}

int Application::run(const std::function<QWidget*()>& createMainWindow)
{
    // Hidden windows keep the process alive; the window manager decides when the last one is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    WindowManager& windows = WindowManager::instance();
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, [this, &windows](int signalNumber) {
        // Only the first signal counts; later ones neither log nor change the exit code.
        if (m_endingSignal != 0)
            return;
        qCInfo(lcApp) << "signal" << signalNumber << "ends the session: closing the windows";
        m_endingSignal = signalNumber;
        windows.endSession();
    });
    QWidget* mainWindow = windows.openModeless("MainWindow", createMainWindow);
    if (!mainWindow)
        fatalError(QStringLiteral("无法创建主窗口。"));

    // When no window is left open, there is nothing to wait for, so the event loop is skipped.
    if (windows.windowCount() > 0) {
        windows.startQuittingOnLastWindow();
        QApplication::exec();
    }
    shutDown();
    // Example: SIGTERM, signal 15, gives 143.
    return m_endingSignal == 0 ? 0 : 128 + m_endingSignal;
}

} // namespace app
