/*
 * Implements a scripted microphone and a reader of raw or WAV sample files. SampleAudioSource
 * keeps one queue and a read position behind a mutex: play appends, and read paces itself by a
 * clock set in open, then copies queued samples and fills any shortfall with faint noise.
 */
#include "platform/sphinx/AudioSource.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace platform::sphinx {

SampleAudioSource::SampleAudioSource(double speed)
    : m_speed(speed)
{
}

void SampleAudioSource::play(std::vector<std::int16_t> samples)
{
    std::lock_guard lock(m_lock);
    // Samples already read are dropped before appending, so the queue does not keep everything
    // ever played; the position restarts at 0 to match.
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_position));
    m_position = 0;
    m_queue.insert(m_queue.end(), samples.begin(), samples.end());
}

std::size_t SampleAudioSource::pending() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size() - m_position;
}

void SampleAudioSource::setAvailable(bool available)
{
    std::lock_guard lock(m_lock);
    m_available = available;
}

int SampleAudioSource::openCount() const
{
    std::lock_guard lock(m_lock);
    return m_opens;
}

bool SampleAudioSource::open(std::int32_t sampleRate)
{
    std::lock_guard lock(m_lock);
    // Counted even when open fails, so that reconnection attempts show.
    ++m_opens;
    if (!m_available)
        return false;
    m_rate = sampleRate;
    m_clock = std::chrono::steady_clock::now();
    return true;
}

bool SampleAudioSource::read(std::span<std::int16_t> samples)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_available)
            return false;
    }
    // a real microphone delivers a buffer only once it has been spoken into
    m_clock += std::chrono::microseconds(
        static_cast<std::int64_t>(1e6 * static_cast<double>(samples.size()) / m_rate / m_speed));
    // The clock advances by the buffer's duration at the given speed. For example, 1600 samples at
    // 16000 Hz and speed 2 add 50 ms, and sleeping until the running total keeps reads from
    // drifting.
    std::this_thread::sleep_until(m_clock);

    std::lock_guard lock(m_lock);
    for (auto& sample : samples) {
        if (m_position < m_queue.size()) {
            sample = m_queue[m_position++];
        } else {
            m_noise = m_noise * 1103515245u + 12345u;
            // A linear congruential step gives values from -4 to 4, quiet enough to stand for
            // silence.
            sample = static_cast<std::int16_t>(static_cast<int>((m_noise >> 16) % 9) - 4);
        }
    }
    return true;
}

std::vector<std::int16_t> readSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t offset = 0;
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) {
        offset = 12;
        while (offset + 8 <= bytes.size()) {
            std::uint32_t size = 0;
            std::memcpy(&size, bytes.data() + offset + 4, 4);
            if (bytes.compare(offset, 4, "data") == 0) {
                offset += 8;
                bytes.resize(std::min<std::size_t>(bytes.size(), offset + size));
                break;
            }
            // Skips a chunk: 8 header bytes, its size, and one pad byte when the size is odd.
            offset += 8 + size + (size & 1);
        }
        if (offset > bytes.size())
            return {};
    }
    std::vector<std::int16_t> samples((bytes.size() - offset) / 2);
    std::memcpy(samples.data(), bytes.data() + offset, samples.size() * 2);
    return samples;
}

} // namespace platform::sphinx
