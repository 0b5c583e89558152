#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace app {

/**
 * Opens the system's top-level windows and keeps the rules that bind them:
 * - a window kind that is already open is only restored or activated, never built twice;
 * - a modal opening closes every other window of the system to the user's input (clicks, keys,
 *   wheel, drag and drop, pen and touch, the close box) until the modal window is destroyed, also
 *   while it is merely hidden, and runs a nested event loop meanwhile; timers and other events go on.
 *   A click, a key or a close request on a blocked window brings the modal window forward unless it
 *   is hidden, and accessibility tools hear that the blocked window is disabled;
 * - a window opened from another (its owner) is transient for it, so that window managers keep it
 *   above its owner;
 * - the process ends when the last window of the system has been destroyed, hidden ones counting.
 * Windows are built by a factory whose constructor builds the controls and runs the creation
 * handler, so both have happened before the window is first shown.
 */
class WindowManager : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    static WindowManager& instance();

    /**
     * Builds and shows the window unless one of that kind is open, which is activated instead. A
     * window built with an owner is transient for the owner's window.
     */
    QWidget* openModeless(const std::string& kind, const Factory& create, QWidget* owner = nullptr);

    /**
     * As openModeless, then blocks the other windows and returns once the window has been
     * destroyed (or the application is quitting).
     */
    QWidget* openModal(const std::string& kind, const Factory& create, QWidget* owner = nullptr);

    /** The open window of that kind, or nullptr. */
    QWidget* window(const std::string& kind) const;

    /** True while a modal opening keeps the window closed to the user's input. */
    bool isBlocked(const QWidget* window) const;

    /** Number of the system's windows that exist, hidden ones included. */
    int windowCount() const;

    /** From now on, the destruction of the last window quits the application. */
    void startQuittingOnLastWindow();

    /**
     * Closes every window as its close box would, modal ones first, once every open dialog has
     * been dismissed; a window blocked by a modal opening closes when that opening has ended.
     */
    void endSession();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /** The last of the system's windows has been destroyed. */
    void lastWindowDestroyed();

private:
    WindowManager();
    void adopt(const std::string& kind, QWidget* window);
    void onWindowDestroyed(QObject* window);
    void closeWindowsForSessionEnd();

    std::map<std::string, QPointer<QWidget>> m_windows;
    void bringBlockerForward(const QWidget* blocked) const;

    // for each blocked window, the modal windows that block it, the latest last
    std::map<const QWidget*, std::vector<QPointer<QWidget>>> m_blockers;
    bool m_quitOnLastWindow = false;
    bool m_endingSession = false;
};

} // namespace app
