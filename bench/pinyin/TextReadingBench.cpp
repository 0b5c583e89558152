// Whole sentences read in context: the polyphone accuracy and the time per sentence of
// pinyin::readText over a polyphone benchmark's sentences (one polyphone between two U+2581 marks per
// line, its reading in the label file, toneless pinyin plus tone digit, ü as u:).
// Usage: bench_text_readings SENTENCES LABELS ROUNDS. Prints "right total median_ns_per_sentence",
// then right and total over the even lines (counting from 0; the context model learnt from them) and
// over the odd lines (held out from it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pinyin/TextReadings.h"

namespace {

struct Sentence
{
    std::string text;     // without the marks
    std::size_t offset;   // byte offset of the polyphone
    std::string expected; // as pinyin::ToneStyle::Number writes it
    std::size_t line;     // in the files, from 0
};

std::vector<std::string> lines(const char* path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

std::vector<Sentence> load(const char* sentences, const char* labels)
{
    const std::string mark = "\u2581";
    const std::vector<std::string> texts = lines(sentences);
    const std::vector<std::string> readings = lines(labels);
    std::vector<Sentence> out;
    for (std::size_t i = 0; i < texts.size() && i < readings.size(); ++i) {
        const std::size_t first = texts[i].find(mark);
        const std::size_t second =
            first == std::string::npos ? first : texts[i].find(mark, first + mark.size());
        if (second == std::string::npos) {
            continue;
        }
        std::string text = texts[i];
        text.erase(second, mark.size());
        text.erase(first, mark.size());
        std::string expected;
        for (std::size_t at = 0; at < readings[i].size(); ++at) {
            const bool umlaut = readings[i].compare(at, 2, "u:") == 0;
            expected += umlaut ? 'v' : readings[i][at];
            at += umlaut ? 1 : 0;
        }
        out.push_back({std::move(text), first, std::move(expected), i});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: bench_text_readings SENTENCES LABELS ROUNDS\n", stderr);
        return 2;
    }
    const std::vector<Sentence> sentences = load(argv[1], argv[2]);
    const int rounds = std::max(1, std::atoi(argv[3]));
    if (sentences.empty()) {
        std::fputs("bench_text_readings: no sentences\n", stderr);
        return 1;
    }
    std::size_t halfRight[2] = {};
    std::size_t halfTotal[2] = {};
    for (const Sentence& s : sentences) {
        ++halfTotal[s.line % 2];
        for (const pinyin::CharacterReading& item : pinyin::readText(s.text)) {
            if (item.offset == s.offset) {
                halfRight[s.line % 2] +=
                    pinyin::spellReading(item.reading, pinyin::ToneStyle::Number) == s.expected ? 1 : 0;
            }
        }
    }
    std::vector<double> perSentence;
    std::size_t sink = 0;
    for (int round = 0; round < rounds + 2; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const Sentence& s : sentences) {
            sink += pinyin::readText(s.text).size();
        }
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        if (round >= 2) { // two warm-up rounds
            perSentence.push_back(took.count() / static_cast<double>(sentences.size()));
        }
    }
    std::sort(perSentence.begin(), perSentence.end());
    const std::size_t mid = perSentence.size() / 2;
    const double median =
        perSentence.size() % 2 ? perSentence[mid] : (perSentence[mid - 1] + perSentence[mid]) / 2;
    if (sink == 0) {
        return 1;
    }
    std::printf("%zu %zu %.1f %zu %zu %zu %zu\n", halfRight[0] + halfRight[1], sentences.size(), median,
                halfRight[0], halfTotal[0], halfRight[1], halfTotal[1]);
    return 0;
}
