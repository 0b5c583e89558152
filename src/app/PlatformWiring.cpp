// The recognizer as this build wires it: pocketsphinx, with espeak-ng's letter-to-sound for the words
// no dictionary holds, and the training dialog over the recognition window. The platforms know
// nothing of each other or of windows; the program joins them here.
#include "platform/espeak/EspeakEngine.h"
#include "platform/sphinx/SphinxSpeechRecognizer.h"
#include "voice/RecognitionRules.h"
#include "voice/SpeechRecognizer.h"
#include "voice/training/TrainingDialog.h"

namespace voice {

std::unique_ptr<SpeechRecognizer> createSpeechRecognizer(QWidget* hostWindow)
{
    return platform::sphinx::createSpeechRecognizer(
        hostWindow,
        [](const std::string& utf8, const std::string& language, std::stop_token stop) {
            return platform::espeak::phonemes(utf8, language, stop);
        },
        training::runTrainingDialog, isTriggerWord);
}

} // namespace voice
