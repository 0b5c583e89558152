/*
 * Runs recognition on two threads that the constructor starts. A worker opens the audio source,
 * reads chunks and feeds them to the decoder, and a builder installs the word lists handed over by
 * loadWordList. m_lock guards the stop flag, the phrase queue and the first-open flag shared with
 * callers. m_buildLock guards the pending list and the given and built counters. finish() stops
 * both threads, may be called more than once, and is called by the destructor.
 */
#include "platform/sphinx/ListeningSession.h"

#include <vector>

namespace platform::sphinx {

ListeningSession::ListeningSession(std::unique_ptr<PhraseDecoder> decoder, AudioSourceFactory audio,
                                   std::function<void()> notify, std::chrono::milliseconds retryInterval,
                                   std::function<void()> firstOpenTried)
    : m_decoder(std::move(decoder))
    , m_audio(std::move(audio))
    , m_notify(std::move(notify))
    , m_retryInterval(retryInterval)
    , m_firstOpenTried(std::move(firstOpenTried))
{
    // The threads start last, once every member they touch is initialised; m_worker and m_builder
    // are also declared after those members.
    m_worker = std::thread([this] { run(); });
    m_builder = std::jthread([this](std::stop_token stop) { buildWordLists(stop); });
}

ListeningSession::~ListeningSession()
{
    finish();
}

void ListeningSession::beginFinishing()
{
    // a decoding pass under way gives up at its next piece instead of running to its end
    m_decoder->abandon();
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    // Notifying m_wake ends a retry wait at once, and request_stop wakes the builder out of its
    // stop-token wait.
    m_wake.notify_all();
    m_builder.request_stop();
}

std::vector<float> ListeningSession::finish()
{
    // A second call only returns the mean kept by the first, so the destructor after an explicit
    // finish() does not join twice.
    if (m_finished)
        return m_learntMean;
    m_finished = true;
    beginFinishing();
    m_worker.join();
    m_builder.join();
    return m_learntMean;
}

void ListeningSession::loadWordList(app::GbkTexts items)
{
    {
        std::lock_guard lock(m_buildLock);
        m_nextWordList = std::move(items);
        // A list handed over before the builder took the previous one replaces it, yet the counter
        // still rises so waiters wait for the newest. Example: lists A and B given back to back
        // make given 2; the builder may take only B and set built to 2, and A is never installed.
        ++m_wordListsGiven;
    }
    m_buildChanged.notify_all();
}

bool ListeningSession::waitForWordList(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_buildLock);
    return m_buildChanged.wait_for(lock, timeout, [this] { return m_wordListsBuilt == m_wordListsGiven; });
}

void ListeningSession::buildWordLists(std::stop_token stop)
{
    for (;;) {
        app::GbkTexts items;
        std::uint64_t given = 0;
        {
            std::unique_lock lock(m_buildLock);
            // The stop-token wait returns false when a stop is requested with nothing pending,
            // which ends the builder.
            if (!m_buildChanged.wait(lock, stop, [this] { return m_nextWordList.has_value(); }))
                return;
            items = std::move(*m_nextWordList);
            m_nextWordList.reset();
            // The count is taken together with the list, so lists given while this one is built
            // keep waitForWordList waiting.
            given = m_wordListsGiven;
        }
        // A false result ends the builder; later lists are then never built and waitForWordList
        // can only time out.
        if (!m_decoder->setWordList(items, stop))
            return;
        {
            std::lock_guard lock(m_buildLock);
            m_wordListsBuilt = given;
        }
        m_buildChanged.notify_all();
    }
}

bool ListeningSession::waitForFirstOpen(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_firstOpenChanged.wait_for(lock, timeout, [this] { return m_firstOpenOver; });
}

void ListeningSession::firstOpenIsOver()
{
    {
        std::lock_guard lock(m_lock);
        // Called after every open attempt, but only the first call notifies waiters and runs the
        // callback.
        if (m_firstOpenOver)
            return;
        m_firstOpenOver = true;
    }
    m_firstOpenChanged.notify_all();
    if (m_firstOpenTried)
        m_firstOpenTried();
}

std::optional<app::GbkText> ListeningSession::takePhrase()
{
    std::lock_guard lock(m_lock);
    if (m_phrases.empty())
        return std::nullopt;
    app::GbkText phrase = std::move(m_phrases.front());
    m_phrases.pop_front();
    return phrase;
}

std::size_t ListeningSession::pendingPhrases()
{
    std::lock_guard lock(m_lock);
    return m_phrases.size();
}

void ListeningSession::setHearing(bool hearing)
{
    m_hearing = hearing;
}

bool ListeningSession::waitForRetry()
{
    std::unique_lock lock(m_lock);
    // True when the interval passed without a stop; false when stopping was set, before or during
    // the wait.
    return !m_wake.wait_for(lock, m_retryInterval, [this] { return m_stopping; });
}

void ListeningSession::run()
{
    listen();
    // the mean is worth keeping only once the microphone was heard
    if (m_heardSpeech)
        m_learntMean = m_decoder->cepstralMean();
}

void ListeningSession::listen()
{
    // A tenth of a second of samples: 1600 at 16000 Hz.
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(m_decoder->sampleRate()) / 10);
    std::unique_ptr<AudioSource> source;
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_stopping)
                return;
        }
        if (!source) {
            source = m_audio ? m_audio() : nullptr;
            const bool opened = source && source->open(m_decoder->sampleRate());
            firstOpenIsOver();
            if (!opened) {
                source.reset();
                if (!waitForRetry())
                    return;
                continue;
            }
        }
        // A failed read drops the source and the half-heard utterance, and the next pass reopens
        // without waiting.
        if (!source->read(chunk)) {
            source.reset();
            m_decoder->discardUtterance();
            continue;
        }
        if (!m_hearing) {
            m_decoder->discardUtterance();
            continue;
        }
        m_heardSpeech = true;
        if (auto phrase = m_decoder->feed(chunk)) {
            {
                std::lock_guard lock(m_lock);
                // The queue is filled under the lock but m_notify runs outside it, so a callback
                // that calls takePhrase does not deadlock.
                m_phrases.push_back(std::move(*phrase));
            }
            m_notify();
        }
    }
}

} // namespace platform::sphinx
