#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sphinx/AudioSource.h"

namespace voice::training {

using platform::sphinx::AudioSource;
using platform::sphinx::AudioSourceFactory;

/** Records one prompt at a time for the training dialog. */
class Recorder
{
public:
    virtual ~Recorder() = default;
    /** Starts recording at the rate; false when there is no microphone. */
    virtual bool start(std::int32_t sampleRate) = 0;
    /** Stops and hands over what was recorded since start(). */
    virtual std::vector<std::int16_t> stop() = 0;
    /** Loudness of the latest audio, 0..1, for the level meter. */
    virtual double level() const = 0;
};

using RecorderFactory = std::function<std::unique_ptr<Recorder>()>;

/** Records from an audio source (a PulseAudio capture of its own) on a thread of its own. */
class SourceRecorder : public Recorder
{
public:
    explicit SourceRecorder(AudioSourceFactory source);
    ~SourceRecorder() override;

    bool start(std::int32_t sampleRate) override;
    std::vector<std::int16_t> stop() override;
    double level() const override { return m_level; }

private:
    AudioSourceFactory m_factory;
    std::unique_ptr<AudioSource> m_source;
    std::thread m_worker;
    std::atomic<bool> m_stopping{false};
    std::atomic<double> m_level{0};
    std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
};

/** The default microphone through PulseAudio. */
std::unique_ptr<Recorder> createMicrophoneRecorder();

} // namespace voice::training
