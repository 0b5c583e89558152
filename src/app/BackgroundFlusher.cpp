#include "app/BackgroundFlusher.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QString>

#include "app/Logging.h"

namespace app {

namespace {

void flushNow(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Some file systems refuse to flush a folder: the files in it are whole all the same.
    if (fd < 0 || ::fsync(fd) != 0)
        qCDebug(lcFiles) << "could not be flushed to disk:" << QString::fromStdString(path.string())
                         << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

BackgroundFlusher& BackgroundFlusher::instance()
{
    static BackgroundFlusher flusher;
    return flusher;
}

BackgroundFlusher::BackgroundFlusher()
    : m_thread([this] { run(); })
{
    // The lock is held across a fork, so that a child never inherits it taken by the thread it lacks.
    ::pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); },
                     [] {
                         BackgroundFlusher& flusher = instance();
                         flusher.m_inForkedChild = true;
                         flusher.m_mutex.unlock();
                     });
}

BackgroundFlusher::~BackgroundFlusher()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_inForkedChild)
        m_thread.detach(); // the thread's copy in the parent is not ours to join
    else
        m_thread.join();
}

void BackgroundFlusher::flush(const std::filesystem::path& path)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_inForkedChild) {
            m_pending.insert(path);
            m_changed.notify_all();
            return;
        }
    }
    flushNow(path);
}

void BackgroundFlusher::run()
{
    // Each flush commits the file system's journal, which other writes then wait for: paths asked
    // for within this time after a flush are flushed together, once.
    constexpr auto kGathering = std::chrono::milliseconds(50);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        const std::set<std::filesystem::path> paths = std::move(m_pending);
        m_pending.clear();
        lock.unlock();
        for (const std::filesystem::path& path : paths)
            flushNow(path);
        lock.lock();
        m_changed.wait_for(lock, kGathering, [this] { return m_ending; });
    }
}

} // namespace app
