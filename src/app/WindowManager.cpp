/*
 * Keeps a map from window kind to the live top-level window, plus, for each window that a modal
 * opening blocks, the list of modal windows blocking it. One event filter on the application drops
 * user input to blocked windows. openModal fills the blocker map, runs a nested event loop until
 * the modal window is destroyed or the application quits, then removes its entries again. Every
 * adopted window is deleted on close, and its destruction prunes both maps and may quit the
 * application. Ending the session dismisses visible dialogs pass by pass through the event queue,
 * then closes the windows that are not blocked.
 */
#include "app/WindowManager.h"

#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QWindow>

#include "app/SessionEnd.h"

namespace app {

namespace {

void centreOnScreen(QWidget* window)
{
    // A window not yet placed on a screen uses the primary screen; with no screen at all, the
    // position is left alone.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Before the first show the frame geometry may be invalid, so the widget's own size is used
    // instead.
    const QSize size =
        window->frameGeometry().size().isValid() ? window->frameGeometry().size() : window->size();
    // Example: an available area of 1920×1040 at the origin has centre (959, 519), so a 400×300
    // window moves to (759, 369).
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

// Only dialogs are kept above the window they are transient for, by Qt and by window managers.
void keepAboveOwner(QWidget* window, QWidget* owner)
{
    // Only the window-type bits are replaced, which keeps hints such as the close button;
    // openModeless calls this before the first show.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // winId forces native windows for both widgets, so that windowHandle() is non-null for each of
    // them.
    window->winId();
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}

/** The system's windows say they are disabled while a modal opening blocks them; else as Qt's own. */
class BlockableWindowAccessible : public QAccessibleWidget
{
public:
    explicit BlockableWindowAccessible(QWidget* window)
        : QAccessibleWidget(window)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The singleton is asked on every query, so the reported state follows the current
        // blocking.
        if (WindowManager::instance().isBlocked(widget()))
            state.disabled = true;
        return state;
    }
};

// Returning nullptr leaves every other object to Qt's other factories; only top-level windows get
// the wrapper.
QAccessibleInterface* blockableWindowFactory(const QString& className, QObject* object)
{
    // the windows are plain widgets: their own classes reach the factory before "QWidget" does
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() ? new BlockableWindowAccessible(widget) : nullptr;
}

// A screen reader that is running hears the change, not only the next time it asks.
void announceDisabledChange(QWidget* window)
{
    // Only the disabled bit is marked as changed; the screen reader then reads the new value
    // through state().
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(window, changed);
    QAccessible::updateAccessibility(&event);
}

// Only presses, key presses and close requests raise the modal window; moves and wheel turns are
// dropped silently.
bool bringsTheBlockerForward(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::KeyPress || type == QEvent::Close;
}

} // namespace

WindowManager& WindowManager::instance()
{
    static WindowManager* manager = new WindowManager; // lives as long as the application
    return *manager;
}

WindowManager::WindowManager()
{
    // A filter on qApp sees the events of every object before they are delivered, so instance()
    // must first be called after QApplication exists.
    qApp->installEventFilter(this);
    QAccessible::installFactory(blockableWindowFactory);
}

QWidget* WindowManager::window(const std::string& kind) const
{
    const auto it = m_windows.find(kind);
    // The QPointer turns null once its window is destroyed, so a stale entry reads as no open
    // window.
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
    const auto it = m_blockers.find(window);
    // An entry with an empty list counts as not blocked.
    return it != m_blockers.end() && !it->second.empty();
}

void WindowManager::bringBlockerForward(const QWidget* blocked) const
{
    const auto it = m_blockers.find(blocked);
    if (it == m_blockers.end() || it->second.empty())
        return;
    // The last blocker is the most recent, innermost modal window.
    QWidget* blocker = it->second.back();
    // a window the user hid with the hotkey stays hidden: only the hotkey shows it again
    if (!blocker || !blocker->isVisible())
        return;
    blocker->raise();
    blocker->activateWindow();
}

void WindowManager::startQuittingOnLastWindow()
{
    m_quitOnLastWindow = true;
}

void WindowManager::adopt(const std::string& kind, QWidget* window)
{
    // Closing must destroy the window: destruction is what ends the modal loop and drives
    // onWindowDestroyed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_windows[kind] = window;
    connect(window, &QObject::destroyed, this, &WindowManager::onWindowDestroyed);
}

void WindowManager::onWindowDestroyed(QObject* window)
{
    // The pointer serves only as a key, since by the time destroyed is emitted the widget part is
    // already torn down.
    m_blockers.erase(static_cast<const QWidget*>(window));
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        // Entries whose QPointer has already gone null are swept out as well.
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

QWidget* WindowManager::openModeless(const std::string& kind, const Factory& create, QWidget* owner)
{
    // An open window of the kind is restored and raised, and the factory is not called.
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
    // owner->window() lets a control inside a window serve as the owner.
    if (owner)
        keepAboveOwner(created, owner->window());
    // The size is settled first because centring reads it.
    created->adjustSize();
    centreOnScreen(created);
    created->show();
    return created;
}

QWidget* WindowManager::openModal(const std::string& kind, const Factory& create, QWidget* owner)
{
    // An already open kind adds no blocking and no loop; the call returns at once.
    if (window(kind))
        return openModeless(kind, create, owner);
    QWidget* modal = openModeless(kind, create, owner);
    if (!modal)
        return nullptr;

    // QPointers let windows destroyed during the loop be skipped afterwards.
    std::vector<QPointer<QWidget>> blocked;
    for (const auto& [otherKind, other] : m_windows) {
        if (other && other != modal) {
            // Nested openings stack up: if M1 blocks A and M2 is then opened from M1, A's list
            // becomes [M1, M2] and M1's becomes [M2].
            m_blockers[other.data()].emplace_back(modal);
            blocked.emplace_back(other);
            announceDisabledChange(other);
        }
    }

    // The window may already be gone by now, for example if it was closed while being shown; the
    // loop is then skipped.
    QPointer<QWidget> guard(modal);
    QEventLoop loop;
    connect(modal, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    if (guard)
        loop.exec();

    for (const QPointer<QWidget>& other : blocked) {
        if (!other)
            continue;
        auto& blockers = m_blockers[other.data()];
        // Removes this opening's window, together with any other blocker already destroyed.
        std::erase_if(blockers,
                      [&guard](const QPointer<QWidget>& blocker) { return !blocker || blocker == guard; });
        if (blockers.empty()) {
            m_blockers.erase(other.data());
            announceDisabledChange(other);
        }
    }
    if (m_endingSession) // the windows it blocked, once the handler that opened it has returned
        QMetaObject::invokeMethod(this, &WindowManager::closeWindowsForSessionEnd, Qt::QueuedConnection);
    // This is normally null, because the loop ends when the window is destroyed.
    return guard.data();
}

void WindowManager::endSession()
{
    markSessionEnding();
    // This flag makes each modal opening that ends later queue the closing of the windows it
    // blocked.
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
        // The queued retry lets each dismissed dialog's exec return before the next pass, and
        // passes repeat until none is visible.
        QMetaObject::invokeMethod(this, &WindowManager::closeWindowsForSessionEnd, Qt::QueuedConnection);
        return;
    }
    // Closing destroys windows, which erases entries from m_windows, so the targets are copied out
    // first.
    std::vector<QPointer<QWidget>> closing;
    for (const auto& [kind, window] : m_windows) {
        // Blocked windows are skipped here; they close once their modal opening ends.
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
    // The cheap checks come first, and nothing is filtered while no window is blocked.
    if (m_blockers.empty() || !watched->isWidgetType() || !isUserInput(event->type()))
        return false;
    // Events on child controls are judged by their top-level window.
    const QWidget* target = static_cast<QWidget*>(watched)->window();
    if (!isBlocked(target))
        return false;
    // A Close event sent to a child widget is not the close box, so it passes.
    if (event->type() == QEvent::Close && watched != target)
        return false;
    if (bringsTheBlockerForward(event->type()))
        bringBlockerForward(target);
    // Ignoring and returning true swallows the event, and an ignored Close keeps the window open.
    event->ignore();
    return true;
}

} // namespace app
