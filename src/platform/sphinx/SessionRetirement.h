#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::sphinx {

class ListeningSession;

/**
 * Ends listening sessions away from the thread that stops them. A session's worker may be in the
 * middle of the dictation's final search pass, which cannot be interrupted and takes seconds after
 * a long utterance on a busy machine; stopping or closing the window hands the session over here
 * and returns at once. Sessions are finished in the order given on a thread of this object's own,
 * each followed by its `afterwards` with the mean the session learnt of the microphone. The
 * program's exit waits for what is still being finished.
 */
class SessionRetirement
{
public:
    using Afterwards = std::function<void(const std::vector<float>& learntMean)>;

    static SessionRetirement& instance();

    /** Takes the session over; `afterwards` runs on the retiring thread once it has ended. */
    void retire(std::unique_ptr<ListeningSession> session, Afterwards afterwards);
    /** Runs `ending` on the retiring thread after what was handed over before it: work (a model being
     * loaded) that must end without its caller waiting. */
    void retire(std::function<void()> ending);
    /** Waits until every session handed over so far has ended and its `afterwards` has run. */
    void drain();

    ~SessionRetirement();
    SessionRetirement(const SessionRetirement&) = delete;
    SessionRetirement& operator=(const SessionRetirement&) = delete;

private:
    SessionRetirement();
    void run(std::stop_token stop);

    struct Retired
    {
        std::unique_ptr<ListeningSession> session;
        Afterwards afterwards;
        std::function<void()> ending;
    };
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::deque<Retired> m_queue;
    bool m_busy = false;
    std::jthread m_thread;
};

} // namespace platform::sphinx
