// The anchor of the click benchmark: espeak-ng alone synthesising a text into memory, each chunk
// written to a PulseAudio stream as it comes, timed to the first audible sample at the speaker.
//   bench_click_espeak N WORDS_PER_MINUTE TEXT   (bench_click anchor-input gives the last two)
// Nothing of the program is compiled in or linked.
#include <cstring>
#include <espeak-ng/espeak_ng.h>

#include "Listener.h"

namespace {

using namespace clickbench;

pa_simple* g_playback = nullptr;

int writeChunk(short* samples, int count, espeak_EVENT*)
{
    if (samples && count > 0)
        pa_simple_write(g_playback, samples, std::size_t(count) * 2, nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROUNDS WORDS_PER_MINUTE TEXT\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const int wordsPerMinute = std::atoi(argv[2]);
    const char* text = argv[3];

    Listener listener;
    if (!listener.open()) {
        std::fprintf(stderr, "no PulseAudio with a sink spk to listen to\n");
        return 1;
    }
    auto sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attributes;
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(50'000, &sampleSpec)); // as our engine asks
    attributes.prebuf = attributes.minreq = attributes.fragsize = std::uint32_t(-1);
    g_playback = pa_simple_new(nullptr, "bench_click", PA_STREAM_PLAYBACK, nullptr, "speech", &sampleSpec,
                               nullptr, &attributes, nullptr);
    espeak_ng_InitializePath(nullptr);
    if (!g_playback || espeak_ng_Initialize(nullptr) != ENS_OK ||
        espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 20, nullptr) != ENS_OK ||
        espeak_ng_SetVoiceByName("sit/cmn-Latn-pinyin") != ENS_OK) {
        std::fprintf(stderr, "espeak-ng or PulseAudio could not be set up\n");
        return 1;
    }
    espeak_SetSynthCallback(writeChunk);
    espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
    sleepMs(1000); // a fresh recording stream hears silence at first
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        waitFor([&] { return nowNs() - listener.lastLoudAt() > 300'000'000; }, 10, [&] { sleepMs(5); });
        const std::int64_t start = nowNs();
        listener.arm(start);
        espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        pa_simple_drain(g_playback, nullptr);
        if (!waitFor([&] { return listener.heardAt() != 0; }, 5, [&] { sleepMs(1); })) {
            std::fprintf(stderr, "nothing was heard from espeak-ng\n");
            return 1;
        }
        latencies.push_back((listener.heardAt() - start) / 1e6);
    }
    pa_simple_free(g_playback);
    printLatencies(latencies);
    return 0;
}
