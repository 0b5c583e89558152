// Trains the context model of pinyin::readText and writes src/pinyin/ContextModelTables.h and .cpp.
//
// The sentences are those of the CPP polyphone benchmark (one polyphone between two U+2581 marks per
// line of dev.sent, its reading in dev.lb). Only the sentences on even lines (counting from 0) are
// learnt from; the odd ones stay held out, so that the benchmark's figure on them is an honest
// estimate. The learner is an averaged perceptron per polyphone over the features of
// pinyin/ContextModel.h, starting from a fixed preference for the dictionary's reading; integer
// arithmetic throughout, so the same input writes the same tables byte for byte.
//
// Usage: train_context_model CPP_DIR OUT_DIR [--epochs N] [--preference P] [--min-count N]
//                            [--features MASK] [--evaluate | --tune] [--errors]
// With --evaluate it writes nothing and prints the share read right on each half; with --tune the
// same within the even lines (learnt from lines 0, 4, 8, ..., checked on 2, 6, 10, ...), so that the
// settings are chosen without looking at the held-out half. --errors lists the checked sentences
// read wrong (line, right reading, the dictionary's, the chosen one).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "pinyin/ContextModel.h"
#include "pinyin/TextReadingTables.h"
#include "pinyin/TextReadings.h"
#include "pinyin/Utf8.h"

namespace {

namespace c = pinyin::context;

constexpr std::int64_t kWeightScale = 16;

struct Settings
{
    int epochs = 10;
    int preference = 2;
    int minCount = 1;
    // the characters, the dictionary's reading and the word: the pairs add nothing on the tuning lines
    std::uint32_t features = 0x13F;
    bool evaluate = false;
    // the settings are chosen on the learnt half alone: learn from lines 0, 4, 8, ..., check on 2, 6, ...
    bool tune = false;
    bool errors = false; // with --evaluate or --tune: list the held-out sentences read wrong
};

struct Example
{
    c::Surroundings surroundings;
    std::vector<std::uint64_t> keys; // those the settings use and the training sentences hold enough
    std::vector<pinyin::ReadingId> readings;
    pinyin::ReadingId gold = 0;
    bool held = false;
    bool read = true; // by the model: else the dictionary's reading stands, and nothing is learnt from it
    std::size_t line = 0;
};

std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "train_context_model: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    while (!out.empty() && out.back().empty()) {
        out.pop_back();
    }
    return out;
}

pinyin::ReadingId readingNamed(char32_t character, const std::string& label)
{
    std::string numbered;
    for (std::size_t at = 0; at < label.size(); ++at) {
        const bool umlaut = label.compare(at, 2, "u:") == 0;
        numbered += umlaut ? 'v' : label[at];
        at += umlaut ? 1 : 0;
    }
    for (const pinyin::ReadingId reading : pinyin::hanziReadings(character)) {
        if (pinyin::spellReading(reading, pinyin::ToneStyle::Number) == numbered) {
            return reading;
        }
    }
    return 0;
}

std::vector<Example> examples(const std::string& dir, const Settings& settings)
{
    const std::string mark = "\u2581";
    const std::vector<std::string> texts = lines(dir + "/dev.sent");
    const std::vector<std::string> labels = lines(dir + "/dev.lb");
    if (texts.size() != labels.size()) {
        std::fprintf(stderr, "train_context_model: %zu sentences, %zu labels\n", texts.size(), labels.size());
        std::exit(1);
    }
    std::vector<Example> out;
    for (std::size_t line = 0; line < texts.size(); ++line) {
        std::string text = texts[line];
        const std::size_t first = text.find(mark);
        const std::size_t second = first == std::string::npos ? first : text.find(mark, first + 1);
        if (second == std::string::npos) {
            continue;
        }
        text.erase(second, mark.size());
        text.erase(first, mark.size());
        const std::optional<c::Surroundings> s = c::surroundingsAt(text, first);
        if (!s) {
            continue;
        }
        if (settings.tune && line % 2 == 1) {
            continue;
        }
        Example e{*s, {}, {}, 0, settings.tune ? line % 4 == 2 : line % 2 == 1, c::reads(*s), line};
        const std::span<const pinyin::ReadingId> readings = pinyin::hanziReadings(s->character);
        e.readings.assign(readings.begin(), readings.end());
        e.gold = readingNamed(s->character, labels[line]);
        for (const std::uint64_t key : c::featureKeys(*s, settings.features)) {
            if (key != 0) {
                e.keys.push_back(key);
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

struct Weight
{
    std::int64_t current = 0;
    std::int64_t total = 0; // of current over the steps so far, up to stamp
    std::int64_t stamp = 0;
};

using Weights = std::map<std::uint64_t, std::map<pinyin::ReadingId, Weight>>;

/** The scores of an example's readings: the preference for the dictionary's, plus the weight that
    weightOf(key, reading) gives each feature. */
template <typename WeightOf>
std::vector<std::int64_t> scoresOf(const Example& e, std::int64_t preference, WeightOf weightOf)
{
    std::vector<std::int64_t> scores(e.readings.size(), 0);
    for (std::size_t r = 0; r < e.readings.size(); ++r) {
        scores[r] = e.readings[r] == e.surroundings.dictionaryReading ? preference : 0;
        for (const std::uint64_t key : e.keys) {
            scores[r] += weightOf(key, e.readings[r]);
        }
    }
    return scores;
}

/** The reading chosen from scores as the runtime chooses. */
pinyin::ReadingId choose(const Example& e, const std::vector<std::int64_t>& scores)
{
    return c::bestReading(e.readings, scores, e.surroundings.dictionaryReading);
}

/** A weight from a map of features to their weights by reading, 0 where it has none. */
template <typename Map, typename Value>
std::int64_t lookUp(const Map& weights, std::uint64_t key, pinyin::ReadingId reading, Value value)
{
    const auto feature = weights.find(key);
    if (feature == weights.end()) {
        return 0;
    }
    const auto w = feature->second.find(reading);
    return w == feature->second.end() ? 0 : value(w->second);
}

/** Each weight's average over the steps, scaled and rounded to the nearest (halves away from zero);
    the zeros left out. */
std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>> averaged(Weights& weights,
                                                                            std::int64_t step)
{
    std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>> out;
    for (auto& [key, readings] : weights) {
        for (auto& [reading, w] : readings) {
            w.total += w.current * (step - w.stamp);
            const std::int64_t scaled = w.total * kWeightScale * 2 / std::max<std::int64_t>(step, 1);
            const std::int64_t value =
                std::clamp<std::int64_t>((scaled + (scaled >= 0 ? 1 : -1)) / 2, -32767, 32767);
            if (value != 0) {
                out[key][reading] = static_cast<std::int16_t>(value);
            }
        }
    }
    return out;
}

/** The learnt weights, scaled, with the preference for the dictionary's reading in the same unit. */
std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>> train(const std::vector<Example>& all,
                                                                         const Settings& settings)
{
    Weights weights;
    std::int64_t step = 0;
    for (int epoch = 0; epoch < settings.epochs; ++epoch) {
        for (const Example& e : all) {
            if (e.held || e.gold == 0 || !e.read) {
                continue;
            }
            ++step;
            const std::vector<std::int64_t> scores =
                scoresOf(e, settings.preference, [&](std::uint64_t key, pinyin::ReadingId reading) {
                    return lookUp(weights, key, reading, [](const Weight& w) { return w.current; });
                });
            const pinyin::ReadingId guess = choose(e, scores);
            if (guess == e.gold) {
                continue;
            }
            for (const std::uint64_t key : e.keys) {
                for (const auto& [reading, change] : {std::pair{e.gold, 1}, std::pair{guess, -1}}) {
                    Weight& w = weights[key][reading];
                    w.total += w.current * (step - w.stamp);
                    w.stamp = step;
                    w.current += change;
                }
            }
        }
    }
    return averaged(weights, step);
}

void evaluate(const std::vector<Example>& all,
              const std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>>& weights,
              const Settings& settings)
{
    std::array<std::size_t, 2> right{};
    std::array<std::size_t, 2> dictionaryRight{};
    std::array<std::size_t, 2> count{};
    for (const Example& e : all) {
        const std::vector<std::int64_t> scores = scoresOf(
            e, settings.preference * kWeightScale, [&](std::uint64_t key, pinyin::ReadingId reading) {
                return lookUp(weights, key, reading, [](std::int16_t w) { return std::int64_t{w}; });
            });
        const std::size_t half = e.held ? 1 : 0;
        ++count[half];
        const pinyin::ReadingId chosen = e.read ? choose(e, scores) : e.surroundings.dictionaryReading;
        right[half] += chosen == e.gold ? 1 : 0;
        if (settings.errors && e.held && chosen != e.gold) {
            std::printf(
                "line %zu: %s, dictionary %s, chosen %s%s\n", e.line,
                pinyin::spellReading(e.gold, pinyin::ToneStyle::Number).c_str(),
                pinyin::spellReading(e.surroundings.dictionaryReading, pinyin::ToneStyle::Number).c_str(),
                pinyin::spellReading(chosen, pinyin::ToneStyle::Number).c_str(),
                e.surroundings.word != 0 ? ", in a word" : "");
        }
        dictionaryRight[half] += e.surroundings.dictionaryReading == e.gold ? 1 : 0;
    }
    for (std::size_t half = 0; half < 2; ++half) {
        std::printf("%s: %zu sentences, dictionary %.2f %%, with the model %.2f %%\n",
                    half == 0 ? (settings.tune ? "learnt (lines 0, 4, ...)" : "learnt (even)")
                              : (settings.tune ? "checked (lines 2, 6, ...)" : "held out (odd)"),
                    count[half],
                    100.0 * static_cast<double>(dictionaryRight[half]) / static_cast<double>(count[half]),
                    100.0 * static_cast<double>(right[half]) / static_cast<double>(count[half]));
    }
}

/** The arrays' values, wrapped at the house line length. */
template <typename Values> std::string wrapped(const Values& values)
{
    std::string out;
    std::string line = "   ";
    for (const auto& value : values) {
        const std::string piece = " " + value + ",";
        if (line.size() + piece.size() > 118) {
            out += line + "\n";
            line = "   ";
        }
        line += piece;
    }
    return line.size() > 3 ? out + line + "\n" : out;
}

std::string hex(std::uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
    return buffer;
}

void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "train_context_model: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

/** The bits of the characters the model reads and has learnt something about. */
std::vector<std::uint64_t>
knownCharacters(const std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>>& weights,
                const std::vector<Example>& all, std::size_t& count)
{
    constexpr char32_t kFirst = pinyin::tables::kFirstRangeCharacter;
    constexpr char32_t kEnd = pinyin::tables::kEndRangeCharacter;
    std::vector<std::uint64_t> known((kEnd - kFirst) / 64, 0);
    count = 0;
    for (const Example& e : all) {
        const char32_t ch = e.surroundings.character;
        if (e.held || !e.read || ch < kFirst || ch >= kEnd) {
            continue;
        }
        const bool any =
            std::any_of(e.keys.begin(), e.keys.end(), [&](std::uint64_t k) { return weights.count(k) != 0; });
        const std::uint32_t index = ch - kFirst;
        if (any && ((known[index / 64] >> (index % 64)) & 1u) == 0) {
            known[index / 64] |= std::uint64_t{1} << (index % 64);
            ++count;
        }
    }
    return known;
}

template <typename Values, typename Spell> std::vector<std::string> spelt(const Values& values, Spell spell)
{
    std::vector<std::string> out;
    for (const auto& value : values) {
        out.push_back(spell(value));
    }
    return out;
}

void writeTables(const std::string& dir,
                 const std::map<std::uint64_t, std::map<pinyin::ReadingId, std::int16_t>>& weights,
                 const std::vector<Example>& all, const Settings& settings)
{
    // each known character's features in a block of their own, so that looking up the features of
    // one character touches few cache lines
    std::map<char32_t, std::vector<std::uint64_t>> keysOf;
    std::set<std::uint64_t> placed;
    for (const Example& e : all) {
        for (const std::uint64_t key : e.keys) {
            if (weights.count(key) != 0 && placed.insert(key).second) {
                keysOf[e.surroundings.character].push_back(key);
            }
        }
    }
    constexpr std::uint64_t kRangeMask = c::kFeatureRangeMask;
    std::vector<std::uint64_t> slots;
    std::vector<std::uint32_t> packed;
    std::map<char32_t, std::uint32_t> blockOf;
    for (auto& [ch, keys] : keysOf) {
        std::sort(keys.begin(), keys.end());
        unsigned bits = 1;
        while ((std::size_t{1} << bits) < keys.size() * 2) {
            ++bits;
        }
        const std::size_t first = slots.size();
        const std::size_t size = std::size_t{1} << bits;
        if (first >= (1u << 24)) {
            std::fputs("train_context_model: too many slots\n", stderr);
            std::exit(1);
        }
        blockOf[ch] = static_cast<std::uint32_t>(first << 8 | bits);
        slots.resize(first + size, 0);
        for (const std::uint64_t key : keys) {
            std::size_t slot = key >> (64 - bits);
            while (slots[first + slot] != 0) {
                slot = (slot + 1) % size;
            }
            const auto& readings = weights.at(key);
            if (packed.size() >= (kRangeMask >> 4) || readings.size() > 15) {
                std::fputs("train_context_model: too many weights for the table's ranges\n", stderr);
                std::exit(1);
            }
            slots[first + slot] = (key & ~kRangeMask) | (packed.size() << 4) | readings.size();
            for (const auto& [reading, value] : readings) {
                packed.push_back(static_cast<std::uint32_t>(reading) << 16 |
                                 static_cast<std::uint16_t>(value));
            }
        }
    }
    if (slots.empty()) {
        slots.push_back(0);
    }
    if (packed.empty()) {
        packed.push_back(0);
    }
    std::vector<std::uint64_t> neutral((pinyin::tables::kReadingCount + 63) / 64, 0);
    for (pinyin::ReadingId r = 1; r < pinyin::tables::kReadingCount; ++r) {
        if (pinyin::readingTone(r) == 5) {
            neutral[r / 64] |= std::uint64_t{1} << (r % 64);
        }
    }
    std::size_t knownCount = 0;
    const std::vector<std::uint64_t> known = knownCharacters(weights, all, knownCount);
    std::size_t knownTotal = 0;
    std::vector<std::string> knownBefore;
    for (std::size_t w = 0, before = 0; w < known.size(); ++w) {
        knownBefore.push_back(std::to_string(before));
        before += static_cast<std::size_t>(std::popcount(known[w]));
    }
    std::vector<std::string> knownReadings;
    std::vector<std::string> knownSlots;
    std::size_t maxReadings = 1;
    for (char32_t ch = pinyin::tables::kFirstRangeCharacter; ch < pinyin::tables::kEndRangeCharacter; ++ch) {
        const std::uint32_t index = ch - pinyin::tables::kFirstRangeCharacter;
        if (((known[index / 64] >> (index % 64)) & 1u) != 0) {
            maxReadings = std::max(maxReadings, pinyin::hanziReadings(ch).size());
        }
    }
    for (char32_t ch = pinyin::tables::kFirstRangeCharacter; ch < pinyin::tables::kEndRangeCharacter; ++ch) {
        const std::uint32_t index = ch - pinyin::tables::kFirstRangeCharacter;
        if (((known[index / 64] >> (index % 64)) & 1u) == 0) {
            continue;
        }
        ++knownTotal;
        knownSlots.push_back(std::to_string(blockOf.count(ch) != 0 ? blockOf.at(ch) : 0));
        std::string row = "{";
        const std::span<const pinyin::ReadingId> readings = pinyin::hanziReadings(ch);
        for (std::size_t r = 0; r < maxReadings; ++r) {
            row += (r > 0 ? ", " : "") + std::to_string(r < readings.size() ? readings[r] : 0);
        }
        knownReadings.push_back(row + "}");
    }
    if (knownTotal == 0) {
        knownReadings.push_back("{}");
        knownSlots.push_back("0");
    }
    std::ostringstream h;
    h << "// Generated by tools/context_model/train_context_model.cpp; retrain, do not edit.\n"
         "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
         "#include \"pinyin/TextReadingTables.h\"\n\n"
         "namespace pinyin::context::tables {\n\n"
      << "// learnt from the CPP benchmark's development sentences on even lines: " << settings.epochs
      << " rounds, " << knownCount << " polyphones\n"
      << "/** The features (bit f for pinyin::context::Feature f) that carry weights. */\n"
      << "inline constexpr std::uint32_t kFeatures = "
      << hex(settings.features & ((1u << c::kFeatureCount) - 1)) << ";\n"
      << "inline constexpr std::int32_t kDictionaryPreference = " << settings.preference * kWeightScale
      << ";\n"
      << "inline constexpr char32_t kFirstCharacter = " << hex(pinyin::tables::kFirstRangeCharacter) << ";\n"
      << "inline constexpr char32_t kEndCharacter = " << hex(pinyin::tables::kEndRangeCharacter) << ";\n"
      << "inline constexpr std::size_t kFeatureSlotCount = " << slots.size() << ";\n"
      << "inline constexpr std::size_t kWeightCount = " << packed.size() << ";\n"
      << "inline constexpr std::size_t kKnownCount = " << std::max<std::size_t>(knownTotal, 1) << ";\n"
      << "inline constexpr std::size_t kMaxKnownReadings = " << maxReadings + 1 << ";\n\n"
      << "/** Bit c - kFirstCharacter is set for each character the model has weights for. */\n"
         "extern const std::array<std::uint64_t, (kEndCharacter - kFirstCharacter) / 64> knownCharacters;\n"
         "/** The number of known characters before each 64 of knownCharacters: a known character's rank. "
         "*/\n"
         "extern const std::array<std::uint16_t, (kEndCharacter - kFirstCharacter) / 64> knownBefore;\n"
         "/** The readings of each known character by rank, most likely first, as pinyin::hanziReadings\n"
         "    gives them, then zeros. */\n"
         "extern const std::array<std::array<std::uint16_t, kMaxKnownReadings>, kKnownCount> knownReadings;\n"
         "/** Where each known character's features are: the first slot of its block times 256 plus the\n"
         "    block's size as a power of two. */\n"
         "extern const std::array<std::uint32_t, kKnownCount> knownSlots;\n"
         "/** Bit r is set for each reading r in the neutral tone. */\n"
         "extern const std::array<std::uint64_t, (pinyin::tables::kReadingCount + 63) / 64> "
         "neutralReadings;\n"
         "/**\n"
         " * The features that carry weights, by key (pinyin::context::featureKeys), in their character's\n"
         " * block of 2^b slots at slot key >> (64 - b) of the block or the first free one after it (0 "
         "marks\n"
         " * a free slot). An entry is the key with its low 20 bits replaced by the first of its weights\n"
         " * times 16 plus their number.\n"
         " */\n"
         "extern const std::array<std::uint64_t, kFeatureSlotCount> featureSlots;\n"
         "/** A reading in the high 16 bits, its weight (signed) in the low ones. */\n"
         "extern const std::array<std::uint32_t, kWeightCount> weights;\n\n"
         "} // namespace pinyin::context::tables\n";
    const auto hexOf = [](std::uint64_t v) { return hex(v); };
    std::ostringstream cpp;
    cpp << "// Generated by tools/context_model/train_context_model.cpp; retrain, do not edit.\n"
           "#include \"pinyin/ContextModelTables.h\"\n\n// clang-format off\n"
           "namespace pinyin::context::tables {\n\n"
        << "const std::array<std::uint64_t, (kEndCharacter - kFirstCharacter) / 64> knownCharacters = {{\n"
        << wrapped(spelt(known, hexOf)) << "}};\n\n"
        << "const std::array<std::uint16_t, (kEndCharacter - kFirstCharacter) / 64> knownBefore = {{\n"
        << wrapped(knownBefore) << "}};\n\n"
        << "const std::array<std::array<std::uint16_t, kMaxKnownReadings>, kKnownCount> knownReadings = {{\n"
        << wrapped(knownReadings) << "}};\n\n"
        << "const std::array<std::uint64_t, (pinyin::tables::kReadingCount + 63) / 64> neutralReadings = {{\n"
        << wrapped(spelt(neutral, hexOf)) << "}};\n\n"
        << "const std::array<std::uint32_t, kKnownCount> knownSlots = {{\n"
        << wrapped(knownSlots) << "}};\n\n"
        << "const std::array<std::uint64_t, kFeatureSlotCount> featureSlots = {{\n"
        << wrapped(spelt(slots, hexOf)) << "}};\n\n"
        << "const std::array<std::uint32_t, kWeightCount> weights = {{\n"
        << wrapped(spelt(packed, hexOf))
        << "}};\n\n} // namespace pinyin::context::tables\n// clang-format on\n";
    write(dir + "/ContextModelTables.h", h.str());
    write(dir + "/ContextModelTables.cpp", cpp.str());
}

/** The settings from the options after the two paths; false, with a message, for an unknown one. */
bool parseOptions(int argc, char** argv, Settings& settings)
{
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--evaluate") {
            settings.evaluate = true;
        } else if (option == "--errors") {
            settings.errors = true;
        } else if (option == "--tune") {
            settings.evaluate = true;
            settings.tune = true;
        } else if (option == "--epochs" && hasValue) {
            settings.epochs = std::atoi(argv[++i]);
        } else if (option == "--preference" && hasValue) {
            settings.preference = std::atoi(argv[++i]);
        } else if (option == "--min-count" && hasValue) {
            settings.minCount = std::atoi(argv[++i]);
        } else if (option == "--features" && hasValue) {
            settings.features = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        } else {
            std::fprintf(stderr, "train_context_model: unknown option %s\n", option.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: train_context_model CPP_DIR OUT_DIR [--epochs N] [--preference P] [--min-count N] "
                   "[--features MASK] [--evaluate | --tune] [--errors]\n",
                   stderr);
        return 2;
    }
    Settings settings;
    if (!parseOptions(argc, argv, settings)) {
        return 2;
    }
    std::vector<Example> all = examples(argv[1], settings);
    if (settings.minCount > 1) {
        std::map<std::uint64_t, int> seen;
        for (const Example& e : all) {
            for (const std::uint64_t key : e.keys) {
                seen[key] += e.held ? 0 : 1;
            }
        }
        for (Example& e : all) {
            std::erase_if(e.keys, [&](std::uint64_t key) { return seen[key] < settings.minCount; });
        }
    }
    const auto weights = train(all, settings);
    if (settings.evaluate) {
        evaluate(all, weights, settings);
        return 0;
    }
    writeTables(argv[2], weights, all, settings);
    return 0;
}
