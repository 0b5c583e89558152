/*
 * Tests the rules WindowManager keeps for windows it opens under a name. A modeless opening reuses
 * and reactivates an open window. A modal opening blocks clicks, keys, close requests and drops on
 * every other window, also on windows open before it, until the modal window is destroyed, even
 * while it is hidden. Windows opened modelessly inside the modal one stay usable. The helpers
 * build a small window with a button and an edit box and probe whether input reaches them.
 * openModalAndRun runs the checks inside the modal loop and always ends it.
 */
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/Application.h"
#include "app/HostServices.h"
#include "app/WindowManager.h"

using app::WindowManager;

namespace {

// The edit box is moved down to y 50 so it and the button do not overlap in the 200×100 window,
// and each probe hits only its own child, found by object name.
QWidget* makeWindow(const QString& title)
{
    auto* window = new QWidget;
    window->setWindowTitle(title);
    window->resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("ok"), window);
    button->setObjectName(QStringLiteral("button"));
    auto* edit = new QLineEdit(window);
    edit->setObjectName(QStringLiteral("edit"));
    edit->move(0, 50);
    return window;
}

// Gives 1 when the click reached the button and 0 when it was blocked. The connection is removed
// so a later call counts only its own click.
int clicksReaching(QWidget* window)
{
    auto* button = window->findChild<QPushButton*>(QStringLiteral("button"));
    int clicks = 0;
    auto connection = QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Through the window system, as a user's click travels, so that blocking applies.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QObject::disconnect(connection);
    return clicks;
}

/** Whether text dragged from another program onto the window's edit box is offered and lands there. */
bool dropReaches(QWidget* window)
{
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("edit"));
    // Text left by an earlier drop would otherwise count as this drop landing.
    edit->clear();
    QMimeData dragged;
    dragged.setText(QStringLiteral("dropped"));
    const QPoint at = edit->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &move);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
    // The result is false only when the edit box refused the enter and the move and still has no
    // text after the drop.
    return enter.isAccepted() || move.isAccepted() || !edit->text().isEmpty();
}

/**
 * Opens a window of the kind "Modal" and runs `inside` in its nested loop. The modal window is
 * destroyed when `inside` ends, also when one of its checks fails and returns early; a watchdog
 * fails the test and ends the opening when it has not ended by the deadline.
 */
void openModalAndRun(const std::function<void()>& inside, QWidget* owner = nullptr)
{
    // The watchdog is a local, so it stops when openModal returns before the deadline.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QTest::qFail("the modal opening had not ended after 30 s", __FILE__, __LINE__);
        // Destroying the modal window ends the opening, so openModal returns and the test can
        // report the failure.
        delete WindowManager::instance().window("Modal");
    });
    watchdog.start(30000);
    // A zero-delay timer fires only once openModal's nested loop is running, so `inside` sees the
    // modal window open.
    QTimer::singleShot(0, [&] {
        const auto endOpening = qScopeGuard([] { delete WindowManager::instance().window("Modal"); });
        inside();
    });
    // Returns only after the guard or the watchdog has destroyed the modal window.
    WindowManager::instance().openModal(
        "Modal", [] { return makeWindow("modal"); }, owner);
}

} // namespace

class WindowRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void modelessOpeningOnlyActivatesAnOpenWindow()
    {
        int built = 0;
        auto factory = [&built] {
            ++built;
            return makeWindow(QStringLiteral("settings"));
        };
        QWidget* first = WindowManager::instance().openModeless("Settings", factory);
        // The window is minimized first, so the second opening's reactivation shows as isMinimized
        // turning false.
        first->showMinimized();
        QWidget* second = WindowManager::instance().openModeless("Settings", factory);
        QCOMPARE(second, first);
        QCOMPARE(built, 1);
        QVERIFY(!first->isMinimized());
        delete first;
        // Destroying the window removes its name, so a later opening builds a new one.
        QCOMPARE(WindowManager::instance().window("Settings"), nullptr);
    }

    void modalWindowBlocksOthersUntilDestroyedEvenWhenHidden()
    {
        // QPointer turns null if main is destroyed, so the checks would notice if the blocked
        // close had destroyed it.
        QPointer<QWidget> main =
            WindowManager::instance().openModeless("Main", [] { return makeWindow("main"); });
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(clicksReaching(main), 1);
        QVERIFY(dropReaches(main));

        openModalAndRun([&] {
            QPointer<QWidget> modal = WindowManager::instance().window("Modal");
            QVERIFY(modal);
            QVERIFY(WindowManager::instance().isBlocked(main));
            QCOMPARE(clicksReaching(main), 0);
            QVERIFY2(!dropReaches(main), "text dragged from another program reached a blocked window");
            main->close(); // the close box does nothing either
            QVERIFY(main->isVisible());

            // Hiding is not destroying: after pending events run, main must still be blocked.
            modal->hide();
            QCoreApplication::processEvents();
            QVERIFY(modal);
            QVERIFY(WindowManager::instance().isBlocked(main));
            QCOMPARE(clicksReaching(main), 0);

            // A window opened modelessly from inside the modal one stays usable and outlives it.
            QWidget* settings =
                WindowManager::instance().openModeless("Settings", [] { return makeWindow("s"); });
            QVERIFY(QTest::qWaitForWindowExposed(settings));
            QCOMPARE(clicksReaching(settings), 1);
            QVERIFY(dropReaches(settings));
        });
        // A failed check inside leaves the windows in an unknown state, so the later checks would
        // mean nothing.
        if (QTest::currentTestFailed())
            return;

        // The modal window has been destroyed by now, so main takes input again.
        QVERIFY(!WindowManager::instance().isBlocked(main));
        QCOMPARE(clicksReaching(main), 1);
        QVERIFY(dropReaches(main));
        // The window opened inside the modal one must still exist after it.
        QWidget* settings = WindowManager::instance().window("Settings");
        QVERIFY(settings);
        delete settings;
        delete main;
    }

    void blockedWindowSendsTheUserToTheModalOne()
    {
        QPointer<QWidget> main =
            WindowManager::instance().openModeless("Main", [] { return makeWindow("main"); });
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The same interface is checked before, during and after the modal opening.
        QAccessibleInterface* mainAccessible = QAccessible::queryAccessibleInterface(main);
        QVERIFY(mainAccessible);
        QVERIFY(!mainAccessible->state().disabled);

        const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
            {"a click", [&] { clicksReaching(main); }},
            {"a key", [&] { QTest::keyClick(main->windowHandle(), Qt::Key_A); }},
            {"a close request", [&] { main->close(); }},
        };
        openModalAndRun(
            [&] {
                QPointer<QWidget> modal = WindowManager::instance().window("Modal");
                QVERIFY(modal);
                // The modal window is made transient for the owner passed to openModalAndRun.
                QCOMPARE(modal->windowHandle()->transientParent(), main->windowHandle());
                QVERIFY2(mainAccessible->state().disabled,
                         "a blocked window told accessibility tools it was enabled");
                for (const auto& [input, deliver] : inputs) {
                    // Main is made active first, so the modal window becoming active is caused by
                    // the input alone.
                    main->activateWindow();
                    QTRY_COMPARE(QApplication::activeWindow(), main.data());
                    deliver();
                    QTRY_VERIFY2(QApplication::activeWindow() == modal, input);
                }
                // hidden by the user (the hotkey), it stays hidden
                modal->hide();
                // Once the modal window is hidden, the same inputs must leave it hidden.
                main->activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), main.data());
                for (const auto& [input, deliver] : inputs) {
                    deliver();
                    QCoreApplication::processEvents();
                    QVERIFY2(!modal->isVisible(), input);
                }
                QVERIFY(main->isVisible());
            },
            main);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!mainAccessible->state().disabled);
        delete main;
    }

    // The Settings window existed before the opening and must be blocked during it and freed after
    // it.
    void windowOpenBeforeAModalOpeningIsBlockedToo()
    {
        QPointer<QWidget> main =
            WindowManager::instance().openModeless("Main", [] { return makeWindow("main"); });
        QPointer<QWidget> settings =
            WindowManager::instance().openModeless("Settings", [] { return makeWindow("s"); });
        openModalAndRun([&] {
            QVERIFY(WindowManager::instance().isBlocked(settings));
            QVERIFY(WindowManager::instance().isBlocked(main));
        });
        QVERIFY(!WindowManager::instance().isBlocked(settings));
        delete settings;
        delete main;
    }

    // lastWindowDestroyed fires only when no window is left. Here Settings, though hidden, keeps
    // the count at 1 after Main goes.
    void lastDestroyedWindowEndsTheProcessWhicheverItIs()
    {
        WindowManager& windows = WindowManager::instance();
        QSignalSpy last(&windows, &WindowManager::lastWindowDestroyed);
        QWidget* main = windows.openModeless("Main", [] { return makeWindow("main"); });
        QWidget* settings = windows.openModeless("Settings", [] { return makeWindow("s"); });
        settings->hide(); // hidden still counts
        main->close();    // WA_DeleteOnClose: destroyed
        // With WA_DeleteOnClose, close schedules deletion through deleteLater, so the check waits
        // for it.
        QTRY_COMPARE(windows.window("Main"), nullptr);
        QCOMPARE(last.count(), 0);
        QCOMPARE(windows.windowCount(), 1);
        delete settings;
        QCOMPARE(last.count(), 1);
    }

    void closeWindowWaitsForTheHandlerAndItsMessageBox()
    {
        QPointer<QWidget> window =
            WindowManager::instance().openModeless("Settings", [] { return makeWindow("s"); });
        bool destroyedDuringLoop = false;
        // The close request is sent from a timer callback that then runs a nested loop. The window
        // must not be destroyed until that callback has returned.
        QTimer::singleShot(0, [&] {
            app::closeWindow(window);
            QEventLoop nested; // stands in for a message box shown after the request
            QTimer::singleShot(50, &nested, &QEventLoop::quit);
            nested.exec();
            // Records whether the window was destroyed while the callback was still running. It
            // must not be.
            destroyedDuringLoop = window.isNull();
        });
        QTRY_VERIFY(window.isNull());
        QVERIFY(!destroyedDuringLoop);
    }

    void shutDownRunsOnceInOrder()
    {
        app::Application application;
        std::vector<int> order;
        application.addShutdownStep([&] { order.push_back(1); });
        application.addShutdownStep([&] { order.push_back(2); });
        // The second call must run no step again: the steps run once, in the order they were
        // added.
        application.shutDown();
        application.shutDown();
        QCOMPARE(order, (std::vector<int>{1, 2}));
    }
};

QTEST_MAIN(WindowRulesTest)
#include "WindowRulesTest.moc"
