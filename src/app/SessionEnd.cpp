/*
 * Carries termination signals into the Qt event loop, and runs last-chance callbacks when the
 * process exits without its normal shut-down. The handler writes the signal's number as one byte
 * into a process-wide nonblocking pipe. A socket notifier on the read end calls readPipe, which
 * emits received once per byte. atAbruptExit stores callbacks per owner for runAbruptExitRescues,
 * which atexit calls; it runs them once unless disarmAbruptExit came first. Both that run and
 * markSessionEnding set the flag that sessionEnding reports.
 */
#include "app/SessionEnd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include <QSocketNotifier>

#include "app/Logging.h"

namespace app {

namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGHUP, SIGINT};
// Made by the first TerminationSignals and reused by later ones; reset to -1 when pipe2 fails.
int g_signalPipe[2] = {-1, -1};
bool g_sessionEnding = false;
bool g_abruptExitArmed = true;

void onTerminationSignal(int signalNumber)
{
    // write may change errno, and the interrupted code may be about to read it, so it is put back.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // a full pipe already holds a signal that will end the program
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}

std::map<QObject*, std::function<void()>>& abruptExitRescues()
{
    static auto* rescues = new std::map<QObject*, std::function<void()>>; // outlives every static destructor
    return *rescues;
}

void runAbruptExitRescues()
{
    if (!g_abruptExitArmed)
        return;
    g_abruptExitArmed = false;
    g_sessionEnding = true;
    // The map is moved out before the loop, so a rescue that adds or erases entries cannot disturb
    // the iteration.
    auto rescues = std::move(abruptExitRescues());
    for (auto& [owner, rescue] : rescues)
        rescue();
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // O_NONBLOCK keeps the handler from blocking on a full pipe, and ends readPipe's loop once the
    // pipe is drained.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCInfo(lcApp) << "no pipe for the termination signals: they end the program at once";
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    for (const int signalNumber : kTerminationSignals) {
        struct sigaction previous = {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes system calls the signal interrupted instead of failing them with
        // EINTR.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    // Only handlers still pointing at ours are reset. A signal already back to its default after
    // delivery, or taken over elsewhere, is left alone.
    for (const int signalNumber : kTerminationSignals) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == onTerminationSignal)
            std::signal(signalNumber, SIG_DFL);
    }
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(g_signalPipe[0], &number, 1) == 1)
        emit received(number);
}

bool sessionEnding()
{
    return g_sessionEnding;
}

void markSessionEnding()
{
    g_sessionEnding = true;
}

void atAbruptExit(QObject* owner, std::function<void()> rescue)
{
    // atexit is registered on first use only. If that fails, rescues are never stored.
    static const bool registered = std::atexit(runAbruptExitRescues) == 0;
    if (!registered)
        return;
    abruptExitRescues()[owner] = std::move(rescue);
    // Erasing on destruction keeps callbacks of a gone owner from running. A second call for the
    // same owner replaces its rescue.
    QObject::connect(owner, &QObject::destroyed, [owner] { abruptExitRescues().erase(owner); });
}

void disarmAbruptExit()
{
    g_abruptExitArmed = false;
}

} // namespace app
