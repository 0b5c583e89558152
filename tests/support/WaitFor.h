#pragma once

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "ModalWatchdog.h"

namespace testsupport {

/** What the wait does between two looks at its condition. */
enum class WhileWaiting
{
    ProcessEvents,
    // lets queued work pile up, as when the program's own event loop is busy
    Sleep,
};

/**
 * Waits until the condition holds; false once the deadline has passed without it. A modal dialog
 * opened meanwhile runs its own event loop and would hold the wait up: a ModalWatchdog, alive
 * around the wait, acts on it or closes it at its deadline.
 */
template <typename Condition>
bool waitFor(Condition condition, int deadlineMs = 20000,
             WhileWaiting whileWaiting = WhileWaiting::ProcessEvents)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        if (whileWaiting == WhileWaiting::ProcessEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testsupport
