#include "speech/ReadingControls.h"

namespace speech {

ReadingControls::ReadingControls(const ReadingWidgets& widgets, SpeechVoice* voice, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_voice(voice)
{
}

void ReadingControls::fillVoiceList()
{
}

} // namespace speech
