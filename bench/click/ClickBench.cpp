// Time from the look-up click to the first audible sample at the speaker, recorded from the sink's
// monitor of the PulseAudio server the process talks to.
//   bench_click ours N      the real main window: type 中, click "获取拼音", N rounds
//   bench_click anchor-input  the rate and the text the main window speaks, one a line, for the
//                             anchor (bench_click_espeak), which shares no code with the program
// Prints each round's time in ms on one line on stdout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QPushButton>

#include "Listener.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "pinyin/MainWindow.h"
#include "pinyin/PronunciationDictionary.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

namespace {

using namespace clickbench;

// The text the main window reads after a look-up of the character: every reading followed by two spaces.
std::string spokenText(const char* utf8Character)
{
    app::GbkText text;
    for (const app::GbkText& reading : pinyin::allReadings(app::gbkFromUtf8(utf8Character)))
        text += reading + app::GbkText::fromBytes("  ");
    return app::toUtf8(text);
}

} // namespace

int main(int argc, char** argv)
{
    const char* character = "中";
    if (argc > 1 && std::strcmp(argv[1], "anchor-input") == 0) {
        std::printf("%d\n%s\n", speech::SpeechVoice::wordsPerMinute(2), spokenText(character).c_str());
        return 0;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    Listener listener;
    if (!listener.open()) {
        std::fprintf(stderr, "no PulseAudio with a sink spk to listen to\n");
        return 1;
    }
    std::vector<double> latencies;
    {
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
                input->setContent(QString::fromStdString(character));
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
    printLatencies(latencies);
    return 0;
}
