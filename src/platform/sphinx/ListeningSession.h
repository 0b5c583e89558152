#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/Text.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/PhraseDecoder.h"

namespace platform::sphinx {

/**
 * A running recognition: a worker thread reads the microphone in 100 ms chunks and decodes them;
 * each phrase is queued and `notify` is called (from the worker) so the owner fetches it on its
 * own thread. Without a microphone nothing is heard and a new connection is tried every
 * `retryInterval`. `firstOpenTried` is called (from the worker) once the first attempt to open the
 * microphone is over, whether it opened or not: speech from then on is heard, or the retries have
 * begun. Word lists are built on a second thread and take over when ready. Destroying the session
 * stops both threads and frees everything (see finish()).
 */
class ListeningSession
{
public:
    ListeningSession(std::unique_ptr<PhraseDecoder> decoder, AudioSourceFactory audio,
                     std::function<void()> notify, std::chrono::milliseconds retryInterval,
                     std::function<void()> firstOpenTried = {});
    ~ListeningSession();
    ListeningSession(const ListeningSession&) = delete;
    ListeningSession& operator=(const ListeningSession&) = delete;

    /** Waits up to `timeout` for the first attempt to open the microphone to be over; true when it is. */
    bool waitForFirstOpen(std::chrono::milliseconds timeout);
    /** The oldest phrase not yet fetched. */
    std::optional<app::GbkText> takePhrase();
    /** How many phrases wait to be fetched. */
    std::size_t pendingPhrases();
    /** While false, audio is read and dropped, and an utterance in progress is forgotten. */
    void setHearing(bool hearing);
    /** Hands a word list to the builder and returns at once; it replaces the one in use when built. */
    void loadWordList(app::GbkTexts items);
    /** Waits up to `timeout` for the word lists handed over so far to be in use; true when they are. */
    bool waitForWordList(std::chrono::milliseconds timeout);
    /** The phrases of the word list in use. */
    std::size_t wordListSize() const { return m_decoder->wordListSize(); }
    /** Starts the dictation from a cepstral mean learnt before; false when it does not fit. Before audio
     * only. */
    bool setCepstralMean(const std::vector<float>& mean) { return m_decoder->setCepstralMean(mean); }
    /**
     * Asks both threads to stop and returns at once: nothing more is heard or delivered, and the
     * microphone is let go once the worker is out of the step it is in.
     */
    void beginFinishing();
    /**
     * Stops listening and building and waits for both threads; afterwards the mean the decoder
     * learnt from the microphone. The wait can last as long as the dictation's final search pass.
     */
    std::vector<float> finish();

private:
    void run();
    void listen();
    void firstOpenIsOver();
    void buildWordLists(std::stop_token stop);
    bool waitForRetry();

    std::unique_ptr<PhraseDecoder> m_decoder;
    AudioSourceFactory m_audio;
    std::function<void()> m_notify;
    std::chrono::milliseconds m_retryInterval;
    std::function<void()> m_firstOpenTried;
    std::atomic<bool> m_hearing{true};

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<app::GbkText> m_phrases;
    bool m_heardSpeech = false; // set by the worker once audio reached the decoder
    bool m_firstOpenOver = false;
    std::condition_variable m_firstOpenChanged;
    std::vector<float> m_learntMean;

    std::mutex m_buildLock;
    std::condition_variable_any m_buildChanged;
    std::optional<app::GbkTexts> m_nextWordList;
    std::uint64_t m_wordListsGiven = 0;
    std::uint64_t m_wordListsBuilt = 0;

    std::thread m_worker;
    std::jthread m_builder;
    bool m_finished = false;
};

} // namespace platform::sphinx
