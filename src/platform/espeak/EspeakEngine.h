#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "speech/AudioSink.h"
#include "speech/SpeechEngine.h"

namespace platform::espeak {

/** Makes the sink that plays espeak-ng's samples, given their rate in Hz. */
using AudioSinkFactory = std::function<std::unique_ptr<speech::AudioSink>(int sampleRate)>;

/** The voice put first in the list: the only one that reads both Chinese characters and pinyin as Mandarin.
 */
inline constexpr const char* kMandarinPinyinVoice = "Chinese (Mandarin, latin as Pinyin)";

/**
 * The speech engine over espeak-ng: texts are synthesised on a thread of its own, in order, and
 * streamed into the sink. dataFolder is the folder that holds espeak-ng-data, empty for the
 * library's own search. The voice list is kept in voiceCache, when given, and read from there while
 * espeak-ng's voice files stay as they were (VoiceListCache.h). Null when espeak-ng cannot be
 * initialised (no data), or while another engine exists: espeak-ng holds its state for the whole
 * process.
 */
std::unique_ptr<speech::SpeechEngine> createEngine(const AudioSinkFactory& makeSink,
                                                   const std::string& dataFolder = {},
                                                   const std::filesystem::path& voiceCache = {});

/**
 * The voices an engine made with that voiceCache listed when it last kept them, in the engine's order,
 * read without starting espeak-ng (so espeak-ng's voice files may have changed since); nothing when
 * none are kept.
 */
std::optional<std::vector<speech::VoiceToken>> lastListedVoices(const std::filesystem::path& voiceCache);

/**
 * espeak-ng's letter-to-sound: the ASCII phoneme mnemonics of a UTF-8 text in the language of
 * `voice` (a name espeak-ng accepts), one phoneme per space-separated token, stress marks before
 * it. espeak-ng is one instance for the whole process: this waits while a text is being
 * synthesised, and the speech engine's voice is in place again afterwards. Initialises espeak-ng
 * when no engine did. Nothing when espeak-ng cannot be used, the voice is unknown, or `stop` is
 * requested while waiting.
 */
std::optional<std::string> phonemes(const std::string& utf8, const std::string& voice,
                                    std::stop_token stop = {});

} // namespace platform::espeak
