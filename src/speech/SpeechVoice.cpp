#include "speech/SpeechVoice.h"

namespace speech {

std::shared_ptr<SpeechVoice> createSpeechVoice()
{
    return std::make_shared<SpeechVoice>();
}

} // namespace speech
