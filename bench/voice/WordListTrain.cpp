// Trains the word-list benchmark's engine on a voice with the program's own adaptation, as the
// training dialog does once the user has read every prompt, so that wordlist_decode can be run
// again with the transform the decoders would load.
// Usage: wordlist_train --prompts (prints the engine's training prompts, UTF-8, one a line),
// wordlist_train --mandarin-prompts (those the program gives a Mandarin engine, which the adaptation
// spells with the engine's pinyin phones: the benchmark's Chinese items are another voice), or
// wordlist_train RUN_DIR < LIST, each LIST line "<prompt>\t<16 kHz file>": the transform is stored in
// RUN_DIR's models/adaptation, where a decoder started with RUN_DIR as its run directory finds it.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Files.h"
#include "app/GbkCodec.h"
#include "platform/sphinx/AudioSource.h"
#include "platform/sphinx/EngineCatalogue.h"
#include "platform/sphinx/training/Adaptation.h"
#include "platform/sphinx/training/Prompts.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wordlist_train --prompts | --mandarin-prompts | RUN_DIR < LIST\n");
        return 2;
    }
    const bool mandarinPrompts = std::string_view(argv[1]) == "--mandarin-prompts";
    const bool listPrompts = mandarinPrompts || std::string_view(argv[1]) == "--prompts";
    if (!listPrompts)
        // absolute, as the program's own is: the tools run in a folder of their own. Set before the
        // engines are looked for, since they may live there too.
        app::useRunDirectory(std::filesystem::absolute(argv[1]));
    // the engine wordlist_decode listens with, so the transform lands in its folder
    const auto engine = platform::sphinx::chooseEngine(platform::sphinx::installedEngines(),
                                                       platform::sphinx::wantedDescription(1));
    if (!engine) {
        std::fprintf(stderr, "pocketsphinx-en-us is not installed\n");
        return 1;
    }
    if (listPrompts) {
        auto promptsOf = *engine;
        if (mandarinPrompts)
            promptsOf.languageId = 0x804;
        for (const auto& prompt : platform::sphinx::training::trainingPrompts(promptsOf))
            std::printf("%s\n", app::toUtf8(prompt).c_str());
        return 0;
    }
    std::vector<platform::sphinx::training::Recording> recordings;
    for (std::string line; std::getline(std::cin, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        auto samples = platform::sphinx::readSamples(line.substr(tab + 1));
        if (samples.empty()) {
            std::fprintf(stderr, "no samples in %s\n", line.substr(tab + 1).c_str());
            return 1;
        }
        recordings.push_back({app::gbkFromUtf8(line.substr(0, tab)), std::move(samples)});
    }
    const std::atomic<bool> cancel{false};
    const auto result = platform::sphinx::training::Adapter().run(
        *engine, recordings,
        [](int done, int total, const QString& what) {
            std::fprintf(stderr, "training %d/%d %s\n", done, total, what.toUtf8().constData());
        },
        cancel);
    std::fprintf(stderr, "%s\n", result.message.toUtf8().constData());
    const auto transform = platform::sphinx::training::storedTransform(*engine);
    if (!result.ok || !transform)
        return 1;
    std::printf("%s\n", transform->c_str());
    return 0;
}
