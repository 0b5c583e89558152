// Time from the look-up click to the first audible sample at the speaker, recorded from the sink's
// monitor of the PulseAudio server the process talks to.
//   bench_click ours N     the real main window: type 中, click "获取拼音", N rounds
//   bench_click espeak N   espeak-ng alone: the same text synthesised into memory, each chunk written
//                          to a PulseAudio stream as it comes
// Prints each round's time in ms on one line on stdout; one mode per process, as espeak-ng's state is
// global.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <espeak-ng/espeak_ng.h>
#include <functional>
#include <pulse/simple.h>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "pinyin/MainWindow.h"
#include "pinyin/PronunciationDictionary.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 22050;
constexpr int kBlock = 110; // 5 ms per read
constexpr int kLoud = 200;  // a sample beyond this counts as sound

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

/** Reads the speaker's monitor on its own thread and notes when sound first comes after arm(). */
class Listener
{
public:
    bool open()
    {
        const pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = kBlock * 2;
        attributes.tlength = attributes.prebuf = attributes.minreq = std::uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "bench_click", PA_STREAM_RECORD, "spk.monitor", "listen",
                                 &sampleSpec, nullptr, &attributes, &error);
        if (!m_stream)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~Listener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    void arm(std::int64_t at)
    {
        m_heardAt = 0;
        m_armedAt = at;
    }
    std::int64_t heardAt() const { return m_heardAt; }
    std::int64_t lastLoudAt() const { return m_lastLoud; }
    std::int64_t openedAt() const { return m_opened; }

private:
    void run()
    {
        std::int16_t block[kBlock];
        m_opened = nowNs();
        while (!m_stop) {
            if (pa_simple_read(m_stream, block, sizeof block, nullptr) < 0)
                return;
            const std::int64_t readAt = nowNs();
            for (int i = 0; i < kBlock; ++i) {
                if (std::abs(int(block[i])) <= kLoud)
                    continue;
                const std::int64_t at = readAt - std::int64_t(kBlock - i) * 1'000'000'000 / kRate;
                m_lastLoud = readAt;
                if (m_armedAt && !m_heardAt && at >= m_armedAt)
                    m_heardAt = std::max<std::int64_t>(at, m_armedAt);
                break;
            }
        }
    }

    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_armedAt{0}, m_heardAt{0}, m_lastLoud{0}, m_opened{0};
};

template <class Idle> bool waitFor(const std::function<bool()>& done, double seconds, Idle idle)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        idle();
    }
    return true;
}

// The text the main window reads after a look-up of the character: every reading followed by two spaces.
std::string spokenText(const char* utf8Character)
{
    app::Text text;
    for (const app::Text& reading : pinyin::allReadings(app::utf8ToGbk(utf8Character)))
        text += reading + "  ";
    return app::gbkToUtf8(text);
}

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
    const bool anchor = argc > 1 && std::strcmp(argv[1], "espeak") == 0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const char* character = "中";
    const std::string text = spokenText(character);

    Listener listener;
    if (!listener.open()) {
        std::fprintf(stderr, "no PulseAudio with a sink spk to listen to\n");
        return 1;
    }
    std::vector<double> latencies;
    auto sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    if (anchor) {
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
        espeak_ng_SetParameter(espeakRATE, speech::SpeechVoice::wordsPerMinute(2), 0);
        sleepMs(1000); // a fresh recording stream hears silence at first
        for (int round = 0; round < rounds; ++round) {
            waitFor([&] { return nowNs() - listener.lastLoudAt() > 300'000'000; }, 10, [&] { sleepMs(5); });
            const std::int64_t start = nowNs();
            listener.arm(start);
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         nullptr);
            pa_simple_drain(g_playback, nullptr);
            if (!waitFor([&] { return listener.heardAt() != 0; }, 5, [&] { sleepMs(1); })) {
                std::fprintf(stderr, "nothing was heard from espeak-ng\n");
                return 1;
            }
            latencies.push_back((listener.heardAt() - start) / 1e6);
        }
        pa_simple_free(g_playback);
    } else {
        QApplication qtApplication(argc, argv);
        char pattern[] = "/tmp/marqeth-bench-click-XXXXXX";
        app::useRunDirectory(::mkdtemp(pattern));
        app::appState().speechVoice = speech::createSpeechVoice();
        {
            pinyin::MainWindow window;
            window.show();
            auto* input = window.findChild<app::LineEditBox*>(QStringLiteral("编辑框1"));
            auto* lookUp = window.findChild<QPushButton*>(QStringLiteral("按钮1"));
            auto* clear = window.findChild<QPushButton*>(QStringLiteral("按钮2"));
            auto* stop = window.findChild<QPushButton*>(QStringLiteral("按钮4"));
            auto events = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 2); };
            waitFor([] { return false; }, 1.0, events); // a fresh recording stream hears silence at first
            for (int round = 0; round < rounds; ++round) {
                clear->click();
                stop->click();
                waitFor([&] { return nowNs() - listener.lastLoudAt() > 300'000'000; }, 10, events);
                input->setContent(app::utf8ToGbk(character));
                const std::int64_t start = nowNs();
                listener.arm(start);
                lookUp->click();
                if (!waitFor([&] { return listener.heardAt() != 0; }, 5, events)) {
                    std::fprintf(stderr, "nothing was heard from the main window\n");
                    return 1;
                }
                latencies.push_back((listener.heardAt() - start) / 1e6);
            }
            stop->click();
        }
        app::appState().release();
        skins::unloadSkinEngine();
    }
    for (std::size_t i = 0; i < latencies.size(); ++i)
        std::printf(i ? " %.2f" : "%.2f", latencies[i]);
    std::printf("\n");
    return 0;
}
