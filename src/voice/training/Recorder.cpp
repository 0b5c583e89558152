/*
 * Records an audio source on a worker thread. start opens a new source from the factory and runs a
 * loop that reads chunks, publishes their loudness and appends them under the lock. stop raises
 * the flag, joins the worker, drops the source and moves the samples out.
 */
#include "voice/training/Recorder.h"

#include <cmath>

#include "platform/sphinx/PulseAudioSource.h"

namespace voice::training {

SourceRecorder::SourceRecorder(AudioSourceFactory source)
    : m_factory(std::move(source))
{
}

SourceRecorder::~SourceRecorder()
{
    SourceRecorder::stop(); // this class's own: a subclass is gone by now
}

bool SourceRecorder::start(std::int32_t sampleRate)
{
    // Ends any earlier recording first, so at most one worker reads a source.
    stop();
    m_source = m_factory ? m_factory() : nullptr;
    if (!m_source || !m_source->open(sampleRate)) {
        m_source.reset();
        return false;
    }
    {
        std::lock_guard lock(m_lock);
        m_samples.clear();
    }
    m_stopping = false;
    // Each chunk is a twentieth of a second: at 16000 Hz, 800 samples. The loop ends when stop
    // sets the flag or a read fails.
    m_worker = std::thread([this, chunk = static_cast<std::size_t>(sampleRate / 20)] {
        std::vector<std::int16_t> buffer(chunk);
        while (!m_stopping && m_source->read(buffer)) {
            double sum = 0;
            for (const std::int16_t s : buffer)
                sum += double(s) * s;
            // Root mean square of the chunk over full scale: a chunk of constant 16384 gives 0.5.
            m_level = std::sqrt(sum / static_cast<double>(buffer.size())) / 32768.0;
            std::lock_guard lock(m_lock);
            m_samples.insert(m_samples.end(), buffer.begin(), buffer.end());
        }
        m_level = 0;
    });
    return true;
}

std::vector<std::int16_t> SourceRecorder::stop()
{
    m_stopping = true;
    if (m_worker.joinable())
        m_worker.join();
    m_source.reset();
    std::lock_guard lock(m_lock);
    // The samples leave by move; start clears the vector before the next recording.
    return std::move(m_samples);
}

std::unique_ptr<Recorder> createMicrophoneRecorder()
{
    return std::make_unique<SourceRecorder>(
        [] { return std::make_unique<platform::sphinx::PulseAudioSource>(); });
}

} // namespace voice::training
