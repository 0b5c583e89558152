/*
 * Runs a private PulseAudio server from a temporary folder. The constructor points the PULSE_*
 * variables there so that later clients and child processes use it. start() launches the daemon
 * script, polls pactl until the server answers, then sets the default sink and source; stop() ends
 * the daemon.
 */
#include "PulseDaemon.h"

#include <QElapsedTimer>
#include <QTest>

namespace testsupport {

namespace {

bool pactlSucceeds(const QStringList& arguments)
{
    QProcess pactl;
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start("pactl", arguments);
    // Only the exit result counts, since output is discarded. A 5 s timeout counts as failure.
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

} // namespace

PulseDaemon::PulseDaemon()
{
    const QByteArray folder = m_folder.path().toUtf8();
    qputenv("PULSE_RUNTIME_PATH", folder);
    qputenv("PULSE_STATE_PATH", folder);
    qputenv("PULSE_CONFIG_PATH", folder);
    qputenv("PULSE_SERVER", "unix:" + folder + "/native");
}

PulseDaemon::~PulseDaemon()
{
    stop();
}

bool PulseDaemon::start()
{
    // the shell helper holds the daemon's arguments, so the end-to-end scripts get the same server
    m_process.setProgram("bash");
    m_process.setArguments({QStringLiteral(MARQETH_PULSE_DAEMON_SCRIPT), m_folder.path()});
    // Merged channels let the warning below show both stdout and stderr.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 15 s, and leaves early once the script has exited.
    while (clock.elapsed() < 15000) {
        if (pactlSucceeds({"info"}))
            return pactlSucceeds({"set-default-sink", "spk"}) &&
                   pactlSucceeds({"set-default-source", "vmic"});
        if (m_process.state() == QProcess::NotRunning)
            break;
        QTest::qWait(100);
    }
    qWarning("PulseAudio did not start: %s", m_process.readAll().constData());
    return false;
}

void PulseDaemon::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate() first, then kill() if the daemon is still running after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace testsupport
