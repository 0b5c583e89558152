#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

/**
 * A private PulseAudio daemon for the lifetime of the object: a speaker sink "spk" (the default
 * sink) and a virtual microphone "vmic" fed through the sink "micsink" (the default source), on a
 * socket of its own. The process's PULSE_* variables point at it from construction, so this
 * process and the programs it starts reach no other sound server.
 */
class PulseDaemon
{
public:
    PulseDaemon();
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    /** Starts the daemon and waits until it answers; false, with its output logged, when it did not. */
    bool start();
    void stop();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

} // namespace testsupport
