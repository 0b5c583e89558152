// What both sides of the click benchmark listen with: the speaker's monitor of the PulseAudio server
// the process talks to, read on a thread of its own, noting when sound first comes after arm().
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pulse/simple.h>
#include <thread>
#include <vector>

namespace clickbench {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 22050;
// 110 samples at 22050 Hz last about 4.99 ms. Each read asks for kBlock * 2 bytes, because every
// mono S16 sample takes two bytes.
constexpr int kBlock = 110; // 5 ms per read
constexpr int kLoud = 200;  // a sample beyond this counts as sound

inline std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Listener
{
public:
    bool open()
    {
        const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        // A fragment of one block makes the server deliver roughly every 5 ms, which keeps the
        // read time close to when those samples were recorded.
        attributes.fragsize = kBlock * 2;
        attributes.tlength = attributes.prebuf = attributes.minreq = std::uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "bench_click", PA_STREAM_RECORD, "spk.monitor", "listen",
                                 &sampleSpec, nullptr, &attributes, &error);
        if (!m_stream)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~Listener()
    {
        // The loop checks m_stop only between reads, so the destructor waits for the read in
        // progress to return before it frees the stream.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    void arm(std::int64_t at)
    {
        // The old heard time is cleared before the new arm time is set, so a round never sees the
        // previous round's result.
        m_heardAt = 0;
        m_armedAt = at;
    }
    std::int64_t heardAt() const { return m_heardAt; }
    std::int64_t lastLoudAt() const { return m_lastLoud; }
    std::int64_t openedAt() const { return m_opened; }

private:
    void run()
    {
        std::int16_t block[kBlock];
        m_opened = nowNs();
        while (!m_stop) {
            if (pa_simple_read(m_stream, block, sizeof block, nullptr) < 0)
                return;
            const std::int64_t readAt = nowNs();
            for (int i = 0; i < kBlock; ++i) {
                if (std::abs(int(block[i])) <= kLoud)
                    continue;
                // Back-dates the sample from the end of its block. For i = 10 that is 100 samples
                // × 1e9 / 22050 ≈ 4.54 ms before readAt. Multiplying before dividing keeps the
                // nanoseconds exact and fits easily in 64 bits.
                const std::int64_t at = readAt - std::int64_t(kBlock - i) * 1'000'000'000 / kRate;
                // Callers wait until this is 300 ms old before a round, so the speaker is quiet
                // when timing starts.
                m_lastLoud = readAt;
                if (m_armedAt && !m_heardAt && at >= m_armedAt)
                    m_heardAt = std::max<std::int64_t>(at, m_armedAt);
                // Only the first loud sample of a block counts.
                break;
            }
        }
    }

    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_armedAt{0}, m_heardAt{0}, m_lastLoud{0}, m_opened{0};
};

template <class Idle> bool waitFor(const std::function<bool()>& done, double seconds, Idle idle)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // done is checked before the deadline, so a condition that is already met returns true even
    // with zero seconds.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        idle();
    }
    return true;
}

/** Each round's time in ms on one line on stdout. */
inline void printLatencies(const std::vector<double>& latencies)
{
    for (std::size_t i = 0; i < latencies.size(); ++i)
        std::printf(i ? " %.2f" : "%.2f", latencies[i]);
    std::printf("\n");
}

} // namespace clickbench
