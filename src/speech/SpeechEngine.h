#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace speech {

/** One installed voice as the engine names it. */
struct VoiceToken
{
    std::string id;                         ///< the engine's own name for it
    std::optional<std::string> description; ///< UTF-8; absent when it cannot be read
};

/** What a queued text is: plain text, or markup (SSML) that the engine interprets. */
enum class TextKind
{
    Plain,
    Markup
};

/**
 * A text-to-speech service: installed voices, the current voice and rate, and a queue of texts
 * that it speaks in order on threads of its own. Called from the GUI thread only; no call waits
 * for speech.
 */
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    /** The installed voices in the engine's order; nullopt when they cannot be enumerated. */
    virtual std::optional<std::vector<VoiceToken>> voices() = 0;
    /** Makes the voice current for the texts queued from now on. False when the engine has no such voice. */
    virtual bool setVoice(const VoiceToken& voice) = 0;
    /** Sets the speed, in words per minute, for the texts queued from now on. False when refused. */
    virtual bool setRate(int wordsPerMinute) = 0;
    /** Queues a UTF-8 text behind whatever is still to be spoken and returns at once. False when not queued.
     */
    virtual bool speak(const std::string& utf8, TextKind kind) = 0;
    /** Discards the text being spoken and every queued one; returns when nothing more of them will sound. */
    virtual bool purge() = 0;
};

/** The platform's engine, or null when it cannot be started (then the program runs silently). */
std::unique_ptr<SpeechEngine> createSpeechEngine();

/**
 * The voices the platform's engine listed when it was last made, in its order, where the platform keeps
 * them; read without starting an engine, so the installed voices may have changed since.
 */
std::optional<std::vector<VoiceToken>> rememberedSpeechVoices();

} // namespace speech
