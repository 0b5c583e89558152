#pragma once

#include <functional>
#include <memory>
#include <string>

#include "speech/AudioSink.h"
#include "speech/SpeechEngine.h"

namespace platform {

/** Makes the sink that plays espeak-ng's samples, given their rate in Hz. */
using AudioSinkFactory = std::function<std::unique_ptr<speech::AudioSink>(int sampleRate)>;

/** The voice put first in the list: the only one that reads both Chinese characters and pinyin as Mandarin.
 */
inline constexpr const char* kMandarinPinyinVoice = "Chinese (Mandarin, latin as Pinyin)";

/**
 * The speech engine over espeak-ng: texts are synthesised on a thread of its own, in order, and
 * streamed into the sink. dataFolder is the folder that holds espeak-ng-data, empty for the
 * library's own search. Null when espeak-ng cannot be initialised (no data), or while another
 * engine exists: espeak-ng holds its state for the whole process.
 */
std::unique_ptr<speech::SpeechEngine> createEspeakEngine(const AudioSinkFactory& makeSink,
                                                         const std::string& dataFolder = {});

} // namespace platform
