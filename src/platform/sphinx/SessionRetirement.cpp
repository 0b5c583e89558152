/*
 * Runs the end of listening sessions, and other endings, on one background thread in the order
 * they are handed over. retire queues under m_lock and wakes the thread. run takes one item at a
 * time and holds m_busy while it works outside the lock. drain waits until the queue is empty and
 * nothing is busy. The destructor drains before stopping the thread, so nothing handed over is
 * dropped at exit.
 */
#include "platform/sphinx/SessionRetirement.h"

#include "app/BackgroundFlusher.h"
#include "app/Logging.h"
#include "platform/sphinx/ListeningSession.h"

namespace platform::sphinx {

SessionRetirement& SessionRetirement::instance()
{
    static SessionRetirement retirement;
    return retirement;
}

SessionRetirement::SessionRetirement()
{
    // What a retiring session and its afterwards reach at the program's exit must still be there:
    // statics made before this one are destroyed after it.
    lcRecognizer();
    app::BackgroundFlusher::instance();
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

SessionRetirement::~SessionRetirement()
{
    drain();
    m_thread.request_stop();
    m_thread.join();
}

void SessionRetirement::retire(std::unique_ptr<ListeningSession> session, Afterwards afterwards)
{
    // Called on the handing thread before queueing, so it happens at once rather than after
    // earlier items.
    session->beginFinishing();
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({std::move(session), std::move(afterwards), {}});
    }
    m_changed.notify_all();
}

void SessionRetirement::retire(std::function<void()> ending)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({nullptr, {}, std::move(ending)});
    }
    m_changed.notify_all();
}

void SessionRetirement::drain()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void SessionRetirement::run(std::stop_token stop)
{
    for (;;) {
        Retired retired;
        {
            std::unique_lock lock(m_lock);
            // This returns false only when a stop is requested and the queue is empty.
            if (!m_changed.wait(lock, stop, [this] { return !m_queue.empty(); }))
                return;
            retired = std::move(m_queue.front());
            m_queue.pop_front();
            // Keeps drain waiting while this item runs outside the lock, even though the queue may
            // already be empty.
            m_busy = true;
        }
        if (retired.ending) {
            retired.ending();
        } else {
            const auto mean = retired.session->finish();
            retired.session.reset();
            if (retired.afterwards)
                retired.afterwards(mean);
        }
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
        }
        // Wakes drain, which is waiting for m_busy to fall.
        m_changed.notify_all();
    }
}

} // namespace platform::sphinx
