#pragma once

// Test audio: espeak-ng speech resampled to 16 kHz with sox, and the pocketsphinx test recordings.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/sphinx/AudioSource.h"

extern char** environ;

namespace sphinxtest {

inline const std::filesystem::path kTestData = "/usr/share/pocketsphinx/test/data";

/** Runs a program without a shell; true when it exits with 0. */
inline bool runProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), ::environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/** Silence with a little noise, as a quiet room gives. */
inline std::vector<std::int16_t> quiet(double seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 16000));
    std::uint32_t noise = 777;
    for (auto& sample : samples) {
        noise = noise * 1103515245u + 12345u;
        sample = static_cast<std::int16_t>(static_cast<int>((noise >> 16) % 9) - 4);
    }
    return samples;
}

/** `text` spoken by espeak-ng's US English voice at 16 kHz; empty when a tool is missing. */
inline std::vector<std::int16_t> synthesize(const std::string& text, const std::string& voice = "en-us")
{
    const auto dir = std::filesystem::temp_directory_path();
    const auto stem = dir / ("sphinx-tts-" + std::to_string(getpid()));
    const std::string wav = stem.string() + ".wav", raw = stem.string() + ".raw";
    std::vector<std::int16_t> samples;
    // sox dithers its output with a fresh random seed by default: -R keeps the same text the same samples
    if (runProgram({"espeak-ng", "-v", voice, "-w", wav, text}) &&
        runProgram({"sox", "-R", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t",
                    "raw", raw}))
        samples = platform::sphinx::readSamples(raw);
    std::filesystem::remove(wav);
    std::filesystem::remove(raw);
    return samples;
}

/** Speech with quiet before and after, so the decoder hears it begin and end. */
inline std::vector<std::int16_t> utterance(const std::vector<std::int16_t>& speech)
{
    auto samples = quiet(0.5);
    samples.insert(samples.end(), speech.begin(), speech.end());
    const auto after = quiet(0.8);
    samples.insert(samples.end(), after.begin(), after.end());
    return samples;
}

/** Speech without a pause long enough to end an utterance, `seconds` long, after half a second of quiet. */
inline std::vector<std::int16_t> unbrokenSpeech(double seconds)
{
    auto speech = synthesize("one two three four five six seven eight nine ten eleven twelve");
    if (speech.empty())
        return {};
    // without the synthesiser's quiet at both ends the repetitions join into one utterance
    const auto loud = [](std::int16_t s) { return s > 500 || s < -500; };
    speech.erase(std::find_if(speech.rbegin(), speech.rend(), loud).base(), speech.end());
    speech.erase(speech.begin(), std::find_if(speech.begin(), speech.end(), loud));
    auto samples = quiet(0.5);
    while (samples.size() < static_cast<std::size_t>(seconds * 16000))
        samples.insert(samples.end(), speech.begin(), speech.end());
    return samples;
}

} // namespace sphinxtest
