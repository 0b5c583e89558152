#include "platform/sphinx/ListeningSession.h"

#include <vector>

namespace sphinx {

ListeningSession::ListeningSession(std::unique_ptr<PhraseDecoder> decoder, AudioSourceFactory audio,
                                   std::function<void()> notify, std::chrono::milliseconds retryInterval)
    : m_decoder(std::move(decoder))
    , m_audio(std::move(audio))
    , m_notify(std::move(notify))
    , m_retryInterval(retryInterval)
{
    m_worker = std::thread([this] { run(); });
}

ListeningSession::~ListeningSession()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

std::optional<app::Text> ListeningSession::takePhrase()
{
    std::lock_guard lock(m_lock);
    if (m_phrases.empty())
        return std::nullopt;
    app::Text phrase = std::move(m_phrases.front());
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
    return !m_wake.wait_for(lock, m_retryInterval, [this] { return m_stopping; });
}

void ListeningSession::run()
{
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
            if (!source || !source->open(m_decoder->sampleRate())) {
                source.reset();
                if (!waitForRetry())
                    return;
                continue;
            }
        }
        if (!source->read(chunk)) {
            source.reset();
            m_decoder->discardUtterance();
            continue;
        }
        if (!m_hearing) {
            m_decoder->discardUtterance();
            continue;
        }
        if (auto phrase = m_decoder->feed(chunk)) {
            {
                std::lock_guard lock(m_lock);
                m_phrases.push_back(std::move(*phrase));
            }
            m_notify();
        }
    }
}

} // namespace sphinx
