#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace app {

/**
 * Flushes files and folders to the disk on a thread of its own, so that a write survives a power
 * loss without the writer waiting for it. A path asked for again before its flush has begun is
 * flushed once, and paths asked for shortly after a flush wait a moment to be flushed together.
 * Flushes still asked for when the flusher ends are done first. A child forked from the process
 * has no flusher thread: it flushes as it asks.
 */
class BackgroundFlusher
{
public:
    /** The one flusher of the process, started on first use. */
    static BackgroundFlusher& instance();

    BackgroundFlusher();
    ~BackgroundFlusher();
    BackgroundFlusher(const BackgroundFlusher&) = delete;
    BackgroundFlusher& operator=(const BackgroundFlusher&) = delete;

    void flush(const std::filesystem::path& path);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::filesystem::path> m_pending;
    bool m_ending = false;
    bool m_inForkedChild = false;
    std::thread m_thread;
};

} // namespace app
