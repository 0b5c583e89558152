#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform::sphinx {

/** A microphone: 16-bit signed mono samples at a fixed rate, read in real time. */
class AudioSource
{
public:
    virtual ~AudioSource() = default;
    /** Connects at the rate; false when there is nothing to record from (no server, no device). */
    virtual bool open(std::int32_t sampleRate) = 0;
    /**
     * Fills `samples` completely, waiting for the audio as it arrives. False when the source broke
     * (the server went away); the caller then opens a new source.
     */
    virtual bool read(std::span<std::int16_t> samples) = 0;
};

/** Makes a fresh source for each connection attempt. */
using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

/**
 * A microphone that plays recordings queued to it, paced like a real one (a speed-up factor makes
 * it faster), with quiet noise between them. For tests and measurements.
 */
class SampleAudioSource : public AudioSource
{
public:
    explicit SampleAudioSource(double speed = 1.0);
    /** Queues a recording; it starts after what is queued already. Safe from any thread. */
    void play(std::vector<std::int16_t> samples);
    /** Samples of queued recordings not yet read. */
    std::size_t pending() const;
    /** Makes open() fail (no server) or read() fail (server gone) from now on. */
    void setAvailable(bool available);
    /** How many times open() was called. */
    int openCount() const;

    bool open(std::int32_t sampleRate) override;
    bool read(std::span<std::int16_t> samples) override;

private:
    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_queue;
    std::size_t m_position = 0;
    bool m_available = true;
    int m_opens = 0;
    double m_speed;
    std::int32_t m_rate = 16000;
    std::chrono::steady_clock::time_point m_clock;
    std::uint32_t m_noise = 12345;
};

/** 16-bit little-endian mono samples from a file (raw, or the data of a WAV file); empty on failure. */
std::vector<std::int16_t> readSamples(const std::string& path);

} // namespace platform::sphinx
