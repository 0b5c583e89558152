#pragma once

#include <memory>

namespace speech {

/** The text-to-speech object. */
class SpeechVoice
{
public:
    virtual ~SpeechVoice() = default;
};

/** The one voice of the process; never null, possibly unavailable. */
std::shared_ptr<SpeechVoice> createSpeechVoice();

} // namespace speech
