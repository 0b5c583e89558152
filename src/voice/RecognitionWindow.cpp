#include "voice/RecognitionWindow.h"

namespace voice {

void openRecognitionWindow()
{
}

} // namespace voice
