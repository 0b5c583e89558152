#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech/SpeechEngine.h"

namespace speech::testing {

/** Every call the fakes received, in order, as short readable lines. */
using CallLog = std::vector<std::string>;

/** An engine that records what it is asked to do and answers as configured. */
class FakeSpeechEngine : public SpeechEngine
{
public:
    explicit FakeSpeechEngine(std::shared_ptr<CallLog> log,
                              std::optional<std::vector<VoiceToken>> installed = std::vector<VoiceToken>{})
        : m_log(std::move(log))
        , installed(std::move(installed))
    {
    }

    std::optional<std::vector<VoiceToken>> voices() override { return installed; }
    bool setVoice(const VoiceToken& voice) override
    {
        m_log->push_back("voice " + voice.id);
        if (accepts)
            current = voice.id;
        return accepts;
    }
    bool setRate(int wordsPerMinute) override
    {
        m_log->push_back("rate " + std::to_string(wordsPerMinute));
        return accepts;
    }
    bool speak(const std::string& utf8, TextKind kind) override
    {
        m_log->push_back((kind == TextKind::Markup ? "markup " : "speak ") + utf8);
        return accepts;
    }
    bool purge() override
    {
        m_log->push_back("purge");
        return accepts;
    }

private:
    std::shared_ptr<CallLog> m_log;

public:
    std::optional<std::vector<VoiceToken>> installed;
    bool accepts = true;
    std::string current; ///< id of the voice made current, empty until one is
};

/** A voice with a readable description. */
inline VoiceToken voice(const std::string& id, const std::string& description)
{
    return {id, description};
}

/** A voice whose description cannot be read. */
inline VoiceToken unreadableVoice(const std::string& id)
{
    return {id, std::nullopt};
}

} // namespace speech::testing
