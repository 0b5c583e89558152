// Decodes recordings with the recognizer's phrase decoder and a word list, as the live recognizer
// does but straight from files: one decoder for the whole run, so what it learns of the voice carries
// over from one recording to the next. Usage: wordlist_decode [--room-noise] ITEMS < MANIFEST, where
// --room-noise pads each recording with a quiet room's faint noise instead of digital silence (the
// margins move with what surrounds the speech), ITEMS holds one UTF-8 item per line and each
// MANIFEST line is "<set>\t<expected phrase or empty>\t<16 kHz file>". Prints one line per
// recording: its manifest line, what came back (phrases joined by |), the verdicts of the
// verification ("item margin dictation-margin threshold coverage phone-share taken|refused;" each)
// and the milliseconds of the slowest call that delivered a phrase: what the recognizer adds once the
// end of speech is detected.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GbkCodec.h"
#include "platform/espeak/EspeakEngine.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/PhraseDecoder.h"
#include "voice/RecognitionRules.h"

int main(int argc, char** argv)
{
    const bool roomNoise = argc == 3 && std::string_view(argv[1]) == "--room-noise";
    if (argc != 2 && !roomNoise) {
        std::fprintf(stderr, "usage: wordlist_decode [--room-noise] ITEMS < MANIFEST\n");
        return 2;
    }
    const char* itemPath = argv[argc - 1];
    const auto engine = platform::sphinx::chooseEngine(platform::sphinx::installedEngines(),
                                                       platform::sphinx::wantedDescription(1));
    if (!engine) {
        std::fprintf(stderr, "pocketsphinx-en-us is not installed\n");
        return 1;
    }
    auto decoder = platform::sphinx::PhraseDecoder::create(
        *engine, {},
        [](const std::string& utf8, const std::string& voice, std::stop_token stop) {
            return platform::espeak::phonemes(utf8, voice, stop);
        },
        voice::isTriggerWord);
    app::GbkTexts items;
    std::ifstream itemFile(itemPath);
    for (std::string line; std::getline(itemFile, line);)
        items.push_back(app::gbkFromUtf8(line));
    if (!decoder || !decoder->setWordList(items)) {
        std::fprintf(stderr, "the decoder could not be set up\n");
        return 1;
    }
    std::vector<std::int16_t> before(16000 * 3 / 10, 0), after(16000 * 3 / 2, 0);
    if (roomNoise) {
        // the decoding tests' quiet room: a fixed series within +-4
        std::uint32_t noise = 777;
        for (auto* padding : {&before, &after})
            for (auto& sample : *padding) {
                noise = noise * 1103515245u + 12345u;
                sample = static_cast<std::int16_t>(static_cast<int>((noise >> 16) % 9) - 4);
            }
    }
    for (std::string line; std::getline(std::cin, line);) {
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos)
            continue;
        std::vector<std::int16_t> samples = before;
        const auto speech = platform::sphinx::readSamples(line.substr(tab2 + 1));
        samples.insert(samples.end(), speech.begin(), speech.end());
        samples.insert(samples.end(), after.begin(), after.end());
        // fed as the live recognizer feeds it, 100 ms at a time; the time of the call that ends an
        // utterance is what the recognizer adds after the end of speech was detected
        std::string heard;
        double slowestEnd = 0;
        const auto take = [&](const std::optional<app::GbkText>& phrase, double milliseconds) {
            if (!phrase)
                return;
            slowestEnd = std::max(slowestEnd, milliseconds);
            // appended piece by piece: gcc 12 takes a literal plus a temporary for an overlapping copy
            if (!heard.empty())
                heard += '|';
            heard += app::toUtf8(*phrase);
        };
        const auto timed = [](auto&& call) {
            const auto start = std::chrono::steady_clock::now();
            auto phrase = call();
            return std::pair(
                std::move(phrase),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        const std::span<const std::int16_t> all(samples);
        for (std::size_t at = 0; at < all.size(); at += 1600) {
            const auto [phrase, ms] = timed(
                [&] { return decoder->feed(all.subspan(at, std::min<std::size_t>(1600, all.size() - at))); });
            take(phrase, ms);
        }
        const auto [last, ms] = timed([&] { return decoder->flush(); });
        take(last, ms);
        std::string verdicts;
        for (const auto& verdict : decoder->takeVerdicts())
            verdicts += app::toUtf8(verdict.item) + " " + std::to_string(verdict.margin) + " " +
                        std::to_string(verdict.dictationMargin) + " " + std::to_string(verdict.threshold) +
                        " " + std::to_string(verdict.coverage) + " " + std::to_string(verdict.phoneShare) +
                        (verdict.taken ? " taken" : " refused") + ";";
        std::printf("%s\t%s\t%s\t%.1f\n", line.c_str(), heard.c_str(), verdicts.c_str(), slowestEnd);
        std::fflush(stdout);
    }
    return 0;
}
