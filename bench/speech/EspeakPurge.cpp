// The anchor of the purge benchmark: espeak_Cancel in espeak-ng's own playback mode, asked right after
// a text was queued and while it is sounding. Nothing of the program is compiled in or linked.
#include <cstdlib>
#include <espeak-ng/speak_lib.h>

#include "Purge.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string text = purgebench::longText();
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0)
        return 1;
    espeak_SetVoiceByName("sit/cmn-Latn-pinyin");
    purgebench::measure(
        "espeak_playback",
        [&] {
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         nullptr);
        },
        [] { espeak_Cancel(); }, rounds);
    return 0;
}
