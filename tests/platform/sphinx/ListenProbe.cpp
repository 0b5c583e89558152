// Listens to the default PulseAudio source with the real recognizer and prints each phrase with the
// wall-clock time it reached the handler: "<seconds since the epoch> <phrase>". With --speech-end FILE
// it prints instead where speech ends in a 16 kHz recording (seconds from its start).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QTimer>

#include "platform/espeak/EspeakEngine.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/SphinxSpeechRecognizer.h"
#include "voice/RecognitionRules.h"

namespace {

double wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The end of the last 10 ms frame whose energy stands clearly above the recording's background noise.
double speechEnd(const std::string& path)
{
    const auto samples = platform::sphinx::readSamples(path);
    const std::size_t frame = 160;
    std::vector<double> levels;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double(samples[i]) * samples[i];
        levels.push_back(10 * std::log10(sum / frame + 1));
    }
    if (levels.empty())
        return 0;
    // the room's noise: a low percentile of the frames that are not digital silence (padding)
    std::vector<double> heard;
    for (const double level : levels)
        if (level > 1)
            heard.push_back(level);
    if (heard.empty())
        return 0;
    std::sort(heard.begin(), heard.end());
    const double floor = heard[heard.size() / 10];
    const double peak = heard.back();
    const double threshold = floor + 0.4 * (peak - floor);
    std::size_t last = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > threshold)
            last = i + 1;
    return double(last * frame) / 16000.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--speech-end") == 0) {
        std::printf("%.3f\n", speechEnd(argv[2]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    // joined as the program joins them: letter-to-sound from espeak-ng
    auto recognizer = platform::sphinx::createSpeechRecognizer(
        nullptr,
        [](const std::string& utf8, const std::string& language, std::stop_token stop) {
            return platform::espeak::phonemes(utf8, language, stop);
        },
        {}, voice::isTriggerWord);
    recognizer->setRecognizedHandler([](const app::GbkText& phrase) {
        std::printf("%.3f %s\n", wallClock(), phrase.bytes().c_str());
        std::fflush(stdout);
    });
    // "started" once the model is loaded and the microphone is read: speech played earlier is not heard
    auto reportStart = [&app](bool listening) {
        std::printf("started %d\n", listening ? 1 : 0);
        std::fflush(stdout);
        if (!listening)
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(1); });
    };
    recognizer->setStartFinishedHandler(reportStart);
    const bool started = recognizer->start(1, 0);
    if (argc > 2) {
        app::GbkTexts words; // the phrases as given, in the locale's bytes
        for (int i = 2; i < argc; ++i)
            words.push_back(app::GbkText::fromBytes(argv[i]));
        recognizer->setWordList(words);
    }
    if (!started) {
        reportStart(false);
        return 1;
    }
    if (!recognizer->isLoading())
        reportStart(true);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
