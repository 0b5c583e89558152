#include "app/Application.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>

#include "app/WindowManager.h"

namespace app {

void Application::addShutdownStep(std::function<void()> step)
{
    m_shutdownSteps.push_back(std::move(step));
}

void Application::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    for (auto& step : m_shutdownSteps)
        step();
}

void Application::fatalError(const QString& message)
{
    std::fprintf(stderr, "marqeth: %s\n", message.toLocal8Bit().constData());
    if (qApp) {
        // The message names paths, which may hold anything, markup included.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Marqeth"), QString(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setText(message);
        box.exec();
    }
    std::_Exit(EXIT_FAILURE);
}

int Application::run(const std::function<QWidget*()>& createMainWindow)
{
    // Hidden windows keep the process alive; the window manager decides when the last one is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    WindowManager& windows = WindowManager::instance();
    QWidget* mainWindow = windows.openModeless("MainWindow", createMainWindow);
    if (!mainWindow)
        fatalError(QStringLiteral("The main window could not be created."));

    if (windows.windowCount() > 0) {
        windows.startQuittingOnLastWindow();
        QApplication::exec();
    }
    shutDown();
    return 0;
}

} // namespace app
