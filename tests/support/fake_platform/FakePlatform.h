#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "speech/SpeechEngine.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"
#include "voice/SpeechRecognizer.h"

// What the fake platform hands out; a test reaches them through the factory functions and may
// look at what they were asked.
namespace fakeplatform {

/** Two voices that accept every text and say nothing. */
class SilentSpeechEngine : public speech::SpeechEngine
{
public:
    std::optional<std::vector<speech::VoiceToken>> voices() override;
    bool setVoice(const speech::VoiceToken& voice) override;
    bool setRate(int) override { return true; }
    bool speak(const std::string&, speech::TextKind) override { return true; }
    bool purge() override { return true; }
};

/** Starts and stops as the real one does, and never hears a phrase. */
class DeafRecognizer : public voice::SpeechRecognizer
{
public:
    bool start(std::int32_t language, std::int32_t scope) override;
    bool setWordList(const app::GbkTexts&) override { return m_started; }
    bool stop() override;
    bool train() override { return m_started; }
    bool isStarted() const override { return m_started; }

private:
    bool m_started = false;
};

/** Grants every key: each registration gets the next identifier, as the real service counts them. */
class GrantingHotkeyService : public voice::HotkeyService
{
public:
    std::int32_t registerHotkey(QObject*, Qt::Key, Qt::KeyboardModifiers, voice::HotkeyHandler) override
    {
        return m_nextId++;
    }

private:
    std::int32_t m_nextId = voice::kFirstHotkeyId;
};

/** Sends nothing; keeps the chords it was asked to press, in order. */
class RecordingKeyInjector : public voice::KeyInjector
{
public:
    bool pressKeys(const QList<Qt::Key>& keys) override
    {
        chords.push_back(keys);
        return true;
    }

    std::vector<QList<Qt::Key>> chords;
};

} // namespace fakeplatform
