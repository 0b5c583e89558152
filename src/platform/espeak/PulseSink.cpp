/*
 * Plays 16-bit mono samples through PulseAudio, taking them text by text from the speech engine.
 * submit and finishText queue pieces, one second of audio at most, and the player thread drains
 * them into a stream on a PulseAudio threaded main loop, connecting on demand. purge raises a
 * mark: texts numbered below it are dropped from the queue, cut short mid-write, and flushed from
 * the server. Two locks are used, m_mutex for the queue and the loop's own lock for PulseAudio
 * objects; the queue lock is taken inside the loop lock, never the other way round.
 */
#include "platform/espeak/PulseSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Logging.h"
#include "platform/pulse/PulseLibrary.h"

namespace platform::espeak {

namespace {

// At 22050 Hz mono 16-bit this asks for a 2205-byte server buffer.
constexpr pa_usec_t kTargetLatencyUsec = 50'000;                     // bounds what still sounds after a purge
constexpr int kBufferedMs = 1000;                                    // synthesis runs at most this far ahead
constexpr auto kFlushAnswerTimeout = std::chrono::milliseconds(100); // a stalled server must not hold the GUI

class PulseSink final : public speech::AudioSink
{
public:
    // Without a started loop the sink still runs: the player thread drops each text it is given,
    // so synthesis never blocks on it.
    PulseSink(const pulse::PulseLibrary& library, int sampleRate)
        : m_pulse(library)
        , m_rate(sampleRate)
        , m_capacity(std::size_t(sampleRate) * kBufferedMs / 1000)
    {
        m_loop = m_pulse.pa_threaded_mainloop_new();
        if (m_loop && m_pulse.pa_threaded_mainloop_start(m_loop) < 0) {
            m_pulse.pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
        m_player = std::thread([this] { playLoop(); });
    }

    // The loop is signalled so a player blocked in pa_threaded_mainloop_wait, inside connected or
    // write, wakes, sees m_closing and returns. The player is joined before the stream is torn
    // down, because only that thread touches the stream while running.
    ~PulseSink() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_loop) {
            m_pulse.pa_threaded_mainloop_lock(m_loop);
            m_pulse.pa_threaded_mainloop_signal(m_loop, 0);
            m_pulse.pa_threaded_mainloop_unlock(m_loop);
        }
        m_player.join();
        if (m_loop) {
            m_pulse.pa_threaded_mainloop_lock(m_loop);
            disconnect();
            m_pulse.pa_threaded_mainloop_unlock(m_loop);
            m_pulse.pa_threaded_mainloop_stop(m_loop);
            m_pulse.pa_threaded_mainloop_free(m_loop);
        }
    }

    // Blocks while a second of audio is already queued. The check comes before the push, so the
    // queue can pass the capacity by one piece. Returns false once the text is purged or the sink
    // closes; the engine's callback then stops synthesising that text.
    bool submit(std::span<const std::int16_t> samples, std::uint64_t text) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closing || text < m_firstKept || m_queued < m_capacity; });
        if (m_closing || text < m_firstKept)
            return false;
        m_pieces.push_back({std::vector<std::int16_t>(samples.begin(), samples.end()), text, false});
        m_queued += samples.size();
        m_changed.notify_all();
        return true;
    }

    // The empty piece marked last tells the player the text is complete, so it triggers playback
    // even when the stream's prebuffer is not full.
    void finishText(std::uint64_t text) override
    {
        std::lock_guard lock(m_mutex);
        if (m_closing || text < m_firstKept)
            return;
        m_pieces.push_back({{}, text, true});
        m_changed.notify_all();
    }

    // Waits for the server to confirm the flush, but no longer than kFlushAnswerTimeout. Tickets
    // match answers to requests: after three flushes have been asked, this call waits for
    // m_flushesDone to reach 3.
    void purge(std::uint64_t firstKept) override
    {
        dropBelow(firstKept);
        if (!m_loop)
            return;
        std::uint64_t ticket = 0;
        m_pulse.pa_threaded_mainloop_lock(m_loop);
        if (m_stream && m_pulse.pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            if (pa_operation* flush = m_pulse.pa_stream_flush(m_stream, &PulseSink::onFlushed, this)) {
                ticket = ++m_flushesAsked;
                m_pulse.pa_operation_unref(flush);
            }
        }
        // Wakes a player waiting for room in the stream, so it sees that its piece is purged.
        m_pulse.pa_threaded_mainloop_signal(m_loop, 0);
        m_pulse.pa_threaded_mainloop_unlock(m_loop);
        if (ticket) {
            std::unique_lock lock(m_flushMutex);
            m_flushed.wait_for(lock, kFlushAnswerTimeout, [&] { return m_flushesDone >= ticket; });
        }
    }

private:
    struct Piece
    {
        std::vector<std::int16_t> samples;
        std::uint64_t text = 0;
        bool last = false;
    };

    // The mark only rises, so a late purge with an older number keeps the newer mark. Texts are
    // queued in order, so dropping from the front removes every piece below it. The notify wakes
    // submitters waiting for room or for their text to be purged.
    void dropBelow(std::uint64_t firstKept)
    {
        {
            std::lock_guard lock(m_mutex);
            if (firstKept > m_firstKept)
                m_firstKept = firstKept;
            while (!m_pieces.empty() && m_pieces.front().text < m_firstKept) {
                m_queued -= m_pieces.front().samples.size();
                m_pieces.pop_front();
            }
        }
        m_changed.notify_all();
    }

    // Taking a piece frees room, hence the notify before writing. A failed write drops the rest of
    // that text, marking everything up to piece.text as purged, so later texts try a fresh
    // connection.
    void playLoop()
    {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closing || !m_pieces.empty(); });
                if (m_closing)
                    return;
                piece = std::move(m_pieces.front());
                m_pieces.pop_front();
                m_queued -= piece.samples.size();
            }
            m_changed.notify_all();
            if (piece.text < m_firstKept)
                continue;
            if (!m_loop) {
                dropBelow(piece.text + 1);
                continue;
            }
            m_pulse.pa_threaded_mainloop_lock(m_loop);
            bool played = true;
            if (!piece.samples.empty())
                played = connected() && write(piece);
            // Triggering when the queue runs dry, not only at the text's end, keeps a slow
            // synthesis from being held silent by the prebuffer.
            if (played && isReady() && (piece.last || queueEmpty()))
                startPlaying();
            if (!played && !m_closing) {
                // Nothing can play this text: drop it; the next text tries to connect again.
                disconnect();
                dropBelow(piece.text + 1);
            }
            m_pulse.pa_threaded_mainloop_unlock(m_loop);
        }
    }

    // Takes m_mutex while the loop lock is held, which the lock order allows.
    bool queueEmpty()
    {
        std::lock_guard lock(m_mutex);
        return m_pieces.empty();
    }

    bool isReady() const
    {
        return m_context && m_stream && m_pulse.pa_context_get_state(m_context) == PA_CONTEXT_READY &&
               m_pulse.pa_stream_get_state(m_stream) == PA_STREAM_READY;
    }

    // Plays what has been written even when it is less than the stream wants before it starts.
    void startPlaying()
    {
        if (pa_operation* trigger = m_pulse.pa_stream_trigger(m_stream, nullptr, nullptr))
            m_pulse.pa_operation_unref(trigger);
    }

    /** With the loop locked: a ready stream, connecting first when there is none. */
    bool connected()
    {
        if (isReady())
            return true;
        disconnect();
        m_context = m_pulse.pa_context_new(m_pulse.pa_threaded_mainloop_get_api(m_loop), "Marqeth");
        if (!m_context)
            return false;
        m_pulse.pa_context_set_state_callback(m_context, &PulseSink::onStateChange, this);
        if (m_pulse.pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return serverMissing();
        for (;;) {
            const pa_context_state_t state = m_pulse.pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (m_closing)
                return false;
            if (!PA_CONTEXT_IS_GOOD(state))
                return serverMissing();
            m_pulse.pa_threaded_mainloop_wait(m_loop);
        }
        if (m_serverMissing)
            qCDebug(lcSpeech) << "the sound server is back: speech is heard again";
        m_serverMissing = false;

        const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, std::uint32_t(m_rate), 1};
        m_stream = m_pulse.pa_stream_new(m_context, "Speech", &sampleSpec, nullptr);
        if (!m_stream)
            return false;
        m_pulse.pa_stream_set_state_callback(m_stream, &PulseSink::onStreamEvent, this);
        m_pulse.pa_stream_set_write_callback(m_stream, &PulseSink::onWritable, this);
        // Only the target length is set; -1 leaves the other fields to the server. With
        // PA_STREAM_ADJUST_LATENCY the server sizes its buffering to that target.
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(m_pulse.pa_usec_to_bytes(kTargetLatencyUsec, &sampleSpec));
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(-1);
        if (m_pulse.pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY,
                                               nullptr, nullptr) < 0)
            return false;
        for (;;) {
            const pa_stream_state_t state = m_pulse.pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY)
                return true;
            if (!PA_STREAM_IS_GOOD(state) || m_closing)
                return false;
            m_pulse.pa_threaded_mainloop_wait(m_loop);
        }
    }

    /** With the loop locked: writes the piece as the stream takes it; false when the stream failed. */
    bool write(const Piece& piece)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*>(piece.samples.data());
        std::size_t left = piece.samples.size() * sizeof(std::int16_t);
        while (left > 0) {
            if (m_closing || piece.text < m_firstKept)
                return true;
            if (!isReady())
                return false;
            std::size_t room = m_pulse.pa_stream_writable_size(m_stream);
            if (room == std::size_t(-1))
                return false;
            // onWritable, or the signal sent by purge, ends this wait.
            if (room == 0) {
                m_pulse.pa_threaded_mainloop_wait(m_loop);
                continue;
            }
            const std::size_t count = std::min(room, left) & ~std::size_t(1);
            if (count == 0 ||
                m_pulse.pa_stream_write(m_stream, data, count, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return false;
            data += count;
            left -= count;
        }
        return true;
    }

    /** With the loop locked: says once per absence that texts are dropped, and why. */
    bool serverMissing()
    {
        if (!m_serverMissing)
            qCDebug(lcSpeech) << "no sound server, speech is dropped until one answers:"
                              << m_pulse.pa_strerror(m_pulse.pa_context_errno(m_context));
        m_serverMissing = true;
        return false;
    }

    /** With the loop locked. */
    void disconnect()
    {
        if (m_stream) {
            m_pulse.pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            m_pulse.pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            m_pulse.pa_stream_disconnect(m_stream);
            m_pulse.pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            m_pulse.pa_context_set_state_callback(m_context, nullptr, nullptr);
            m_pulse.pa_context_disconnect(m_context);
            m_pulse.pa_context_unref(m_context);
            m_context = nullptr;
        }
    }

    // The state, stream and write callbacks run on the loop's thread with its lock held.
    // Signalling wakes whichever wait in connected or write is pending.
    static void onStateChange(pa_context*, void* self)
    {
        auto* sink = static_cast<PulseSink*>(self);
        sink->m_pulse.pa_threaded_mainloop_signal(sink->m_loop, 0);
    }

    static void onStreamEvent(pa_stream*, void* self)
    {
        auto* sink = static_cast<PulseSink*>(self);
        sink->m_pulse.pa_threaded_mainloop_signal(sink->m_loop, 0);
    }

    static void onWritable(pa_stream*, std::size_t, void* self)
    {
        auto* sink = static_cast<PulseSink*>(self);
        sink->m_pulse.pa_threaded_mainloop_signal(sink->m_loop, 0);
    }

    // Called with the loop lock held, so it counts under the separate m_flushMutex that purge
    // waits on.
    static void onFlushed(pa_stream*, int, void* userData)
    {
        auto* self = static_cast<PulseSink*>(userData);
        {
            std::lock_guard lock(self->m_flushMutex);
            ++self->m_flushesDone;
        }
        self->m_flushed.notify_all();
    }

    const pulse::PulseLibrary& m_pulse;
    const int m_rate;
    const std::size_t m_capacity; // samples

    std::mutex m_mutex; // the pieces and the purge mark; taken inside the loop's lock, never around it
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    std::size_t m_queued = 0;
    // Atomic so write and playLoop can read it without m_mutex while holding only the loop lock.
    std::atomic<std::uint64_t> m_firstKept{0};
    std::atomic<bool> m_closing{false};

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_serverMissing = false; // with the loop locked

    std::mutex m_flushMutex;
    std::condition_variable m_flushed;
    // Changed only with the loop locked, inside purge.
    std::uint64_t m_flushesAsked = 0;
    std::uint64_t m_flushesDone = 0;

    std::thread m_player;
};

} // namespace

// Null only when PulseAudio's library cannot be loaded; a server that is missing is handled later,
// text by text.
std::unique_ptr<speech::AudioSink> createPulseSink(int sampleRate)
{
    const pulse::PulseLibrary* library = pulse::pulseLibrary();
    if (!library)
        return nullptr;
    return std::make_unique<PulseSink>(*library, sampleRate);
}

} // namespace platform::espeak
