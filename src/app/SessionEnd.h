#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace app {

/**
 * SIGTERM, SIGHUP and SIGINT (what logging out, closing the terminal and Ctrl+C deliver) taken to the
 * event loop: the handler only writes the signal's number into a pipe, and received() fires from the
 * event loop. Each handler runs once; a second signal of the kind ends the process by default, for a
 * user who insists. A signal that was ignored when the process started (nohup, a background job)
 * stays ignored.
 */
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    /** Installs the handlers. Without a pipe (no file descriptors left) the signals keep their default. */
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

/** True once the process has begun to end for a reason other than the user's closing (a signal, the display
 * gone). */
bool sessionEnding();
void markSessionEnding();

/**
 * Runs the rescue when the process exits without its normal shut-down: Qt ends the process itself
 * (exit code 1) when the connection to the display breaks, and only exit handlers run then. The
 * rescue must not touch the display. It is dropped when the owner is destroyed or the normal
 * shut-down has begun (disarmAbruptExit).
 */
void atAbruptExit(QObject* owner, std::function<void()> rescue);
void disarmAbruptExit();

} // namespace app
