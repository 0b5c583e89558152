// Purge figures: our engine (synthesis into memory, our own PulseAudio stream) against espeak-ng's
// own playback mode, each asked to stop right after a text was queued and while it is sounding.
// Run under a sound server; prints "name median_ms" lines. One mode per process: espeak-ng is global.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <string>
#include <thread>
#include <vector>

#include "speech/SpeechEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string longText()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "xing  hang  heng  ";
    return text;
}

template <class Speak, class Stop> void measure(const char* name, Speak speak, Stop stop, int rounds)
{
    for (int afterMs : {0, 300}) {
        std::vector<double> stops;
        for (int i = 0; i < rounds; ++i) {
            speak();
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            const auto start = Clock::now();
            stop();
            stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::printf("%s_stop_after_%dms %.3f\n", name, afterMs, median(stops));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string text = longText();
    if (argc > 1 && std::strcmp(argv[1], "espeak-playback") == 0) {
        if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0)
            return 1;
        espeak_SetVoiceByName("sit/cmn-Latn-pinyin");
        measure(
            "espeak_playback",
            [&] {
                espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                             nullptr);
            },
            [] { espeak_Cancel(); }, rounds);
        return 0;
    }
    auto engine = speech::createSpeechEngine();
    if (!engine)
        return 1;
    measure(
        "ours", [&] { engine->speak(text, speech::TextKind::Plain); }, [&] { engine->purge(); }, rounds);
    return 0;
}
