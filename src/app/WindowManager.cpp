#include "app/WindowManager.h"

#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>

#include "app/SessionEnd.h"

namespace app {

namespace {

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size =
        window->frameGeometry().size().isValid() ? window->frameGeometry().size() : window->size();
    window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    // Text dragged in from another program would land in a box that is closed to typing.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowManager& WindowManager::instance()
{
    static WindowManager* manager = new WindowManager; // lives as long as the application
    return *manager;
}

WindowManager::WindowManager()
{
    qApp->installEventFilter(this);
}

QWidget* WindowManager::window(const std::string& kind) const
{
    const auto it = m_windows.find(kind);
    return it == m_windows.end() ? nullptr : it->second.data();
}

int WindowManager::windowCount() const
{
    int count = 0;
    for (const auto& [kind, window] : m_windows)
        count += window ? 1 : 0;
    return count;
}

bool WindowManager::isBlocked(const QWidget* window) const
{
    const auto it = m_blockCount.find(window);
    return it != m_blockCount.end() && it->second > 0;
}

void WindowManager::startQuittingOnLastWindow()
{
    m_quitOnLastWindow = true;
}

void WindowManager::adopt(const std::string& kind, QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_windows[kind] = window;
    connect(window, &QObject::destroyed, this, &WindowManager::onWindowDestroyed);
}

void WindowManager::onWindowDestroyed(QObject* window)
{
    m_blockCount.erase(static_cast<const QWidget*>(window));
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (!it->second || it->second.data() == window)
            it = m_windows.erase(it);
        else
            ++it;
    }
    if (windowCount() == 0) {
        emit lastWindowDestroyed();
        if (m_quitOnLastWindow)
            QCoreApplication::quit();
    }
}

QWidget* WindowManager::openModeless(const std::string& kind, const Factory& create)
{
    if (QWidget* open = window(kind)) {
        if (open->isMinimized())
            open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    QWidget* created = create();
    if (!created)
        return nullptr;
    adopt(kind, created);
    created->adjustSize();
    centreOnScreen(created);
    created->show();
    return created;
}

QWidget* WindowManager::openModal(const std::string& kind, const Factory& create)
{
    if (window(kind))
        return openModeless(kind, create);
    QWidget* modal = openModeless(kind, create);
    if (!modal)
        return nullptr;

    std::vector<QPointer<QWidget>> blocked;
    for (const auto& [otherKind, other] : m_windows) {
        if (other && other != modal) {
            ++m_blockCount[other.data()];
            blocked.emplace_back(other);
        }
    }

    QPointer<QWidget> guard(modal);
    QEventLoop loop;
    connect(modal, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (guard)
        loop.exec();

    for (const QPointer<QWidget>& other : blocked) {
        if (other && --m_blockCount[other.data()] <= 0)
            m_blockCount.erase(other.data());
    }
    if (m_endingSession) // the windows it blocked, once the handler that opened it has returned
        QMetaObject::invokeMethod(this, &WindowManager::closeWindowsForSessionEnd, Qt::QueuedConnection);
    return guard.data();
}

void WindowManager::endSession()
{
    markSessionEnding();
    m_endingSession = true;
    closeWindowsForSessionEnd();
}

void WindowManager::closeWindowsForSessionEnd()
{
    // A dialog's event loop runs inside a handler of the window that opened it: that window may
    // only go once the dialog has returned.
    bool dialogShown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        dialog->reject();
        dialog->hide();
        dialogShown = true;
    }
    if (dialogShown) {
        QMetaObject::invokeMethod(this, &WindowManager::closeWindowsForSessionEnd, Qt::QueuedConnection);
        return;
    }
    std::vector<QPointer<QWidget>> closing;
    for (const auto& [kind, window] : m_windows) {
        if (window && !isBlocked(window))
            closing.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : closing) {
        if (window)
            window->close();
    }
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (m_blockCount.empty() || !watched->isWidgetType() || !isUserInput(event->type()))
        return false;
    const QWidget* target = static_cast<QWidget*>(watched)->window();
    if (!isBlocked(target))
        return false;
    if (event->type() == QEvent::Close && watched != target)
        return false;
    event->ignore();
    return true;
}

} // namespace app
