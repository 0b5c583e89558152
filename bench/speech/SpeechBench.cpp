// Purge figures of our engine (synthesis into memory, our own PulseAudio stream), each stop asked right
// after a text was queued and while it is sounding; bench_speech_espeak measures espeak-ng's own
// playback mode the same way. Run under a sound server; prints "name median_ms" lines.
#include <cstdlib>

#include "Purge.h"
#include "speech/SpeechEngine.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string text = purgebench::longText();
    auto engine = speech::createSpeechEngine();
    if (!engine)
        return 1;
    purgebench::measure(
        "ours", [&] { engine->speak(text, speech::TextKind::Plain); }, [&] { engine->purge(); }, rounds);
    return 0;
}
