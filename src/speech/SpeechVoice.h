#pragma once

#include <cstdint>
#include <future>
#include <memory>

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
 * made: the first operation waits for it.
 */
class SpeechVoice
{
public:
    /** Takes the engine (null: unavailable) and makes the first Chinese voice current, if any. */
    explicit SpeechVoice(std::unique_ptr<SpeechEngine> engine);
    /** Takes an engine still being created; the first operation waits for it and then chooses as above. */
    explicit SpeechVoice(std::future<std::unique_ptr<SpeechEngine>> comingEngine);
    virtual ~SpeechVoice();

    SpeechVoice(const SpeechVoice&) = delete;
    SpeechVoice& operator=(const SpeechVoice&) = delete;

    /** 1 when there is an engine, else 0. */
    std::int32_t isAvailable() const;
    /** Every installed voice's description in the engine's order, the empty text for an unreadable one. */
    app::GbkTexts listVoices();
    /** Makes current the first voice whose description equals the text byte for byte; 1 when done. */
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
    /** The engine, once it has arrived (null: unavailable). */
    SpeechEngine* engine() const;

    mutable std::future<std::unique_ptr<SpeechEngine>> m_comingEngine;
    mutable std::unique_ptr<SpeechEngine> m_engine;
};

/**
 * The one voice of the process; never null, possibly unavailable. Its engine starts on a thread of its
 * own (espeak-ng reads its data folder and lists its voices), so the caller goes on meanwhile.
 */
std::shared_ptr<SpeechVoice> createSpeechVoice();

} // namespace speech
