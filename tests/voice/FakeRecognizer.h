#pragma once

#include <functional>
#include <string>
#include <vector>

#include "voice/SpeechRecognizer.h"

namespace voicetest {

/** What the recognizers made by a test were asked to do, and in which order. */
struct RecognizerJournal
{
    std::vector<std::string> calls;                  ///< "start 0 1", "words 3", "stop", "train", "destroyed"
    std::vector<std::vector<std::string>> wordLists; ///< each list's phrases as GBK bytes
    /** Runs inside each call, after it was recorded: lets a test look at the window at that moment. */
    std::function<void(const std::string& call)> onCall;
    class FakeRecognizer* live = nullptr;
    /** The fake listens with an engine of another language than the one asked for. */
    bool standIn = false;
    int made = 0;
    /** start() only begins a loading, which the test ends with finishLoading(). */
    bool loadsInBackground = false;
};

/** A recognizer that hears what the test tells it to, and behaves like the real one towards its owner. */
class FakeRecognizer : public voice::SpeechRecognizer
{
public:
    explicit FakeRecognizer(RecognizerJournal& journal)
        : m_journal(journal)
    {
        m_journal.live = this;
        ++m_journal.made;
    }
    ~FakeRecognizer() override
    {
        record("destroyed");
        m_journal.live = nullptr;
    }

    bool start(std::int32_t language, std::int32_t scope) override
    {
        record("start " + std::to_string(language) + " " + std::to_string(scope));
        if (m_started || language < 0 || language > 1 || scope < 0 || scope > 1)
            return false;
        m_started = true;
        m_loading = m_journal.loadsInBackground;
        return true;
    }
    bool setWordList(const app::GbkTexts& words) override
    {
        std::vector<std::string>& list = m_journal.wordLists.emplace_back();
        for (const app::GbkText& word : words)
            list.push_back(word.bytes());
        record("words " + std::to_string(words.size()));
        return m_started;
    }
    bool stop() override
    {
        record("stop");
        const bool was = m_started;
        m_started = false;
        m_loading = false;
        return was;
    }
    bool train() override
    {
        record("train");
        return m_started;
    }
    bool isStarted() const override { return m_started; }
    bool listensWithStandIn() const override { return m_started && m_journal.standIn; }
    bool isLoading() const override { return m_loading; }

    /** Ends a loading start as the real recognizer does on the GUI thread: listening, or idle again. */
    void finishLoading(bool listening)
    {
        if (!m_loading)
            return;
        m_loading = false;
        m_started = listening;
        raiseStartFinished(listening);
    }

    /** Delivers phrases (GBK bytes) one after the other, as one notification does: none after a stop. */
    void hear(const std::vector<std::string>& phrases)
    {
        for (const std::string& phrase : phrases) {
            if (!m_started)
                return;
            raiseRecognized(app::GbkText::fromBytes(phrase));
        }
    }

private:
    void record(const std::string& call)
    {
        m_journal.calls.push_back(call);
        if (m_journal.onCall)
            m_journal.onCall(call);
    }

    RecognizerJournal& m_journal;
    bool m_started = false;
    bool m_loading = false;
};

} // namespace voicetest
