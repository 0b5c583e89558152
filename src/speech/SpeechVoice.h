#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "app/Text.h"
#include "speech/SpeechEngine.h"

namespace speech {

/** Modes of SpeechVoice::speak. */
enum SpeakMode : std::int32_t
{
    kSpeakText = 0,   ///< plain text; a text that starts with "<" is taken as markup
    kSpeakFile = 1,   ///< the text names a file whose content is spoken
    kSpeakMarkup = 2, ///< the text is markup (SSML)
    kSpeakNothing = 3 ///< nothing is spoken, result 1
};

/**
 * The system's text-to-speech object over one speech engine. Texts and voice descriptions are
 * GBK texts; results are 1 for success and 0 for failure. Without an engine the object is
 * unavailable and every operation gives 0 (listVoices an empty array). GUI thread only; nothing
 * waits for speech to finish. The engine may still be starting on another thread when the object is
 * made, or not yet started: the first operation that needs it starts it if need be and waits for it.
 */
class SpeechVoice
{
public:
    /** Takes the engine (null: unavailable) and makes the first Chinese voice current, if any. */
    explicit SpeechVoice(std::unique_ptr<SpeechEngine> engine);
    /** Takes an engine still being created; the first operation waits for it and then chooses as above. */
    explicit SpeechVoice(std::future<std::unique_ptr<SpeechEngine>> comingEngine);
    /**
     * Takes how to make the engine, which is made by startEngine or by the first operation that needs
     * it, and the voices it listed when it was last made (nothing when unknown).
     */
    SpeechVoice(std::function<std::unique_ptr<SpeechEngine>()> makeEngine,
                std::optional<std::vector<VoiceToken>> rememberedVoices);
    virtual ~SpeechVoice();

    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    /** 1 when there is an engine, else 0. */
    std::int32_t isAvailable() const;
    /** Every installed voice's description in the engine's order, the empty text for an unreadable one. */
    app::GbkTexts listVoices();
    /**
     * While the engine is not made yet, the descriptions listVoices gave when it was last made, as
     * listVoices gives them; nothing when they are not known or the engine is made. Waits for nothing.
     */
    std::optional<app::GbkTexts> rememberedVoices() const;
    /** Starts making the engine on a thread of its own unless it is made or being made. */
    void startEngine();
    /** What to call, on the engine's thread, once an engine not yet started when this is called is made. */
    void whenEngineMade(std::function<void()> made);
    /**
     * Makes current the first voice whose description equals the text byte for byte; 1 when done.
     * Before the engine is made, one of the remembered voices is chosen for it (1) without waiting.
     */
    std::int32_t selectVoice(const app::GbkText& description);
    /** Sets the rate on the scale -10 (slowest) .. 0 (normal) .. 10 (fastest); 0 and no change outside it. */
    std::int32_t setRate(std::int32_t rate);
    /** Queues the text in a mode (SpeakMode) behind what is still being spoken; 1 when queued. */
    std::int32_t speak(std::int32_t mode, const app::GbkText& text);
    /** Discards what is being spoken and every queued text; returns when done, with 1. */
    std::int32_t stopSpeaking();

    /** The engine's words per minute for a rate of -10..10: 80 .. 175 .. 449. */
    static int wordsPerMinute(std::int32_t rate);
    /** True when the voice description counts as Chinese: "chinese" in any letter case, or "中文". */
    static bool isChineseDescription(const app::GbkText& description);

private:
    /** The engine, once it has arrived (null: unavailable); starts it first when nothing did. */
    SpeechEngine* engine() const;
    void launchEngine() const;
    /** True while the engine is neither made nor ready to be taken. */
    bool engineStillToCome() const;

    mutable std::function<std::unique_ptr<SpeechEngine>()> m_makeEngine;
    mutable std::function<void()> m_engineMade;
    mutable std::future<std::unique_ptr<SpeechEngine>> m_comingEngine;
    mutable std::unique_ptr<SpeechEngine> m_engine;
    std::optional<std::vector<VoiceToken>> m_rememberedVoices;
    mutable std::optional<app::GbkText> m_voiceChosenEarly; ///< chosen before the engine was made
};

/**
 * The one voice of the process; never null, possibly unavailable. Its engine is made on a thread of
 * its own (espeak-ng loads its libraries and data and connects to the sound server): started at once
 * when no voices are remembered, else at startEngine or at the first operation that needs it.
 */
std::shared_ptr<SpeechVoice> createSpeechVoice();

} // namespace speech
