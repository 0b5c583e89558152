#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/Text.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace sphinx {

/**
 * A running recognition: a worker thread reads the microphone in 100 ms chunks and decodes them;
 * each phrase is queued and `notify` is called (from the worker) so the owner fetches it on its
 * own thread. Without a microphone nothing is heard and a new connection is tried every
 * `retryInterval`. Destroying the session stops the worker and frees everything.
 */
class ListeningSession
{
public:
    ListeningSession(std::unique_ptr<PhraseDecoder> decoder, AudioSourceFactory audio,
                     std::function<void()> notify, std::chrono::milliseconds retryInterval);
    ~ListeningSession();
    ListeningSession(const ListeningSession&) = delete;
    ListeningSession& operator=(const ListeningSession&) = delete;

    /** The oldest phrase not yet fetched. */
    std::optional<app::Text> takePhrase();
    /** How many phrases wait to be fetched. */
    std::size_t pendingPhrases();
    /** While false, audio is read and dropped, and an utterance in progress is forgotten. */
    void setHearing(bool hearing);
    /** The decoder, for the word list (which it guards itself). */
    PhraseDecoder& decoder() { return *m_decoder; }

private:
    void run();
    bool waitForRetry();

    std::unique_ptr<PhraseDecoder> m_decoder;
    AudioSourceFactory m_audio;
    std::function<void()> m_notify;
    std::chrono::milliseconds m_retryInterval;
    std::atomic<bool> m_hearing{true};

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<app::Text> m_phrases;

    std::thread m_worker;
};

} // namespace sphinx
