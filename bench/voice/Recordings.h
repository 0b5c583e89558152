// What both sides of the recognizer benchmark share: pocketsphinx's test recordings with their
// transcripts, and one timed pass of a decoder over them after a pass that warms it up (live
// normalisation carries over from one utterance to the next). Bench code only: nothing of the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WordErrors.h"

namespace sphinxbench {

inline const std::filesystem::path kData = "/usr/share/pocketsphinx/test/data";

struct Recording
{
    std::string set;
    std::vector<std::int16_t> samples;
    std::vector<std::string> reference;
};

inline std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        if (word != "<s>" && word != "</s>" && word.front() != '(')
            result.push_back(word);
    return result;
}

// "<s> ten of clubs </s> (001)" lines, keyed by the id in parentheses.
inline std::string transcriptFor(const std::filesystem::path& file, const std::string& id)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("(" + id + ")") != std::string::npos)
            return line;
    return {};
}

/** 16-bit mono samples of a WAV file's data chunk, or of a headerless file. */
inline std::vector<std::int16_t> readSamples(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char riff[12] = {};
    std::uint32_t bytes = UINT32_MAX; // a headerless file: everything
    if (!in.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        in.clear();
        in.seekg(0);
    } else {
        for (char chunk[4]; in.read(chunk, 4) && in.read(reinterpret_cast<char*>(&bytes), 4);) {
            if (std::memcmp(chunk, "data", 4) == 0)
                break;
            in.seekg(std::streamoff(bytes) + (bytes & 1), std::ios::cur);
            bytes = 0; // no data chunk: nothing
        }
    }
    std::vector<std::int16_t> samples;
    for (std::int16_t sample; bytes >= 2 && in.read(reinterpret_cast<char*>(&sample), 2); bytes -= 2)
        samples.push_back(sample);
    return samples;
}

/** The recordings; empty, with the reason on stderr, when pocketsphinx-testdata is incomplete. */
inline std::vector<Recording> recordings()
{
    std::vector<Recording> list;
    list.push_back({"goforward", readSamples(kData / "goforward.raw"), words("go forward ten meters")});
    for (const char* id : {"001", "002", "003", "004", "005"})
        list.push_back({"cards", readSamples(kData / "cards" / (std::string(id) + ".wav")),
                        words(transcriptFor(kData / "cards" / "cards.transcription", id))});
    std::ifstream ids(kData / "librivox" / "fileids");
    std::string id;
    while (ids >> id)
        list.push_back({"librivox", readSamples(kData / "librivox" / (id + ".wav")),
                        words(transcriptFor(kData / "librivox" / "transcription", id))});
    for (const auto& recording : list)
        if (recording.samples.empty() || recording.reference.empty()) {
            std::fprintf(stderr, "pocketsphinx-testdata is incomplete (%s)\n", recording.set.c_str());
            return {};
        }
    return list;
}

using Decode = std::function<std::vector<std::string>(const std::vector<std::int16_t>&)>;

struct Result
{
    double seconds = 0;
    std::map<std::string, std::pair<std::size_t, std::size_t>> errors; // set -> (errors, reference words)
};

/** Decodes one recording, adding its time and word errors to the result; prints the words when verbose. */
inline void decodeInto(Result& result, const char* decoder, const Recording& recording, const Decode& decode,
                       bool verbose)
{
    const auto start = std::chrono::steady_clock::now();
    const auto phrases = decode(recording.samples);
    result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string text;
    for (const auto& phrase : phrases)
        text += phrase + " ";
    if (verbose)
        std::fprintf(stderr, "  %-22s %-9s %s\n", decoder, recording.set.c_str(), text.c_str());
    auto& [errors, total] = result.errors[recording.set];
    errors += testsupport::wordEditDistance(recording.reference, words(text));
    total += recording.reference.size();
}

/**
 * The decoders take each recording in turn, in an order that rotates from recording to recording, so
 * that a change in the machine's load falls on all of them alike: a pass that is not counted, then
 * the timed one. Prints for each decoder "RTF<TAB>name<TAB>real-time factor" and
 * "WER<TAB>name<TAB>set<TAB>errors<TAB>words" lines on stdout.
 */
inline int decodeTwice(const std::vector<std::pair<const char*, Decode>>& decoders, bool verbose)
{
    const auto list = recordings();
    if (list.empty())
        return 1;
    double audioSeconds = 0;
    for (const auto& recording : list)
        audioSeconds += double(recording.samples.size()) / 16000.0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Result> results(decoders.size());
        for (std::size_t r = 0; r < list.size(); ++r)
            for (std::size_t step = 0; step < decoders.size(); ++step) {
                const std::size_t i = (r + step) % decoders.size();
                decodeInto(results[i], decoders[i].first, list[r], decoders[i].second, verbose && pass == 1);
            }
        if (pass == 0)
            continue;
        for (std::size_t i = 0; i < decoders.size(); ++i) {
            std::printf("RTF\t%s\t%.4f\n", decoders[i].first, results[i].seconds / audioSeconds);
            for (const auto& [set, counts] : results[i].errors)
                std::printf("WER\t%s\t%s\t%zu\t%zu\n", decoders[i].first, set.c_str(), counts.first,
                            counts.second);
        }
    }
    return 0;
}

} // namespace sphinxbench
