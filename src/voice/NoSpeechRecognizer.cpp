// The recognizer of a build without a speech platform library: there is none, and the recognition
// window works without it.
#include "voice/SpeechRecognizer.h"

namespace voice {

std::unique_ptr<SpeechRecognizer> createSpeechRecognizer(QWidget*)
{
    return nullptr;
}

} // namespace voice
