#include "pinyin/ContextModel.h"

#include <algorithm>
#include <bit>

#include "pinyin/ContextModelTables.h"

namespace pinyin::context {

namespace {

namespace t = tables;

std::uint64_t mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

/** The key of a feature of a known character (so less than 2^15 above the first) and up to two
    characters of its surroundings, or a hash and a number below 2^21. */
std::uint64_t key(Feature feature, char32_t character, std::uint64_t first, std::uint64_t second = 0)
{
    const std::uint64_t kind = (static_cast<std::uint64_t>(feature) << 57) |
                               (static_cast<std::uint64_t>(character - t::kFirstCharacter) << 42);
    const std::uint64_t value = mix(kind ^ first ^ (second << 21));
    return value == 0 ? 1 : value;
}

bool isNeutral(ReadingId reading)
{
    return ((t::neutralReadings[reading / 64] >> (reading % 64)) & 1u) != 0;
}

} // namespace

std::uint64_t hashWordCharacter(std::uint64_t word, char32_t character)
{
    return mix(word ^ character);
}

std::array<std::uint64_t, kFeatureCount> featureKeys(const Surroundings& s, std::uint32_t features)
{
    const char32_t c = s.character;
    std::array<std::uint64_t, kFeatureCount> keys{};
    auto set = [&](Feature feature, auto value) {
        if (((features >> static_cast<unsigned>(feature)) & 1u) != 0) {
            keys[static_cast<std::size_t>(feature)] = value();
        }
    };
    set(Feature::Before, [&] { return key(Feature::Before, c, s.before[0]); });
    set(Feature::After, [&] { return key(Feature::After, c, s.after[0]); });
    // a lone particle's neutral tone is grammar, which neither the share of each reading among the
    // learnt sentences nor a neighbour further off may overturn: only a character next to it
    if (s.word == 0 && isNeutral(s.dictionaryReading)) {
        for (const std::size_t side : {std::size_t{0}, std::size_t{1}}) {
            if ((side == 0 ? s.before[0] : s.after[0]) == 0) {
                keys[static_cast<std::size_t>(side == 0 ? Feature::Before : Feature::After)] = 0;
            }
        }
        return keys;
    }
    // the share of each reading among the learnt sentences speaks for a lone character; a word's
    // reading is the word's, which only the word itself may overturn (兴起 against 高兴)
    if (s.word == 0) {
        set(Feature::Character, [&] { return key(Feature::Character, c, 0); });
        set(Feature::DictionaryReading,
            [&] { return key(Feature::DictionaryReading, c, s.dictionaryReading); });
    }
    set(Feature::SecondBefore, [&] { return key(Feature::SecondBefore, c, s.before[1]); });
    set(Feature::SecondAfter, [&] { return key(Feature::SecondAfter, c, s.after[1]); });
    set(Feature::TwoBefore, [&] { return key(Feature::TwoBefore, c, s.before[1], s.before[0]); });
    set(Feature::TwoAfter, [&] { return key(Feature::TwoAfter, c, s.after[0], s.after[1]); });
    if (s.word != 0) {
        set(Feature::Word, [&] { return key(Feature::Word, c, s.word, s.placeInWord); });
    }
    set(Feature::BothSides, [&] { return key(Feature::BothSides, c, s.before[0], s.after[0]); });
    return keys;
}

bool reads(const Surroundings& surroundings)
{
    // a word's neutral tone (萝卜 luóbo) is the word's own
    return !surroundings.byRule && (surroundings.word == 0 || !isNeutral(surroundings.dictionaryReading));
}

namespace {

/** The weights of a feature in the block of slots of its character: a reading in the high 16 bits,
    the weight in the low ones; empty when the feature carries none. */
std::span<const std::uint32_t> weightsOf(std::uint64_t feature, std::span<const std::uint64_t> block,
                                         unsigned bits)
{
    const std::uint64_t mask = block.size() - 1;
    for (std::uint64_t slot = feature >> (64 - bits);; slot = (slot + 1) & mask) {
        const std::uint64_t entry = block[slot];
        if (entry == 0) {
            return {};
        }
        if (((entry ^ feature) & ~kFeatureRangeMask) == 0) {
            const auto range = static_cast<std::uint32_t>(entry & kFeatureRangeMask);
            return std::span(t::weights).subspan(range >> 4, range & 0xFu);
        }
    }
}

} // namespace

ReadingId bestReading(std::span<const ReadingId> readings, std::span<const std::int64_t> scores,
                      ReadingId dictionary)
{
    const auto own = std::find(readings.begin(), readings.end(), dictionary);
    if (own == readings.end()) {
        return readings.empty() ? dictionary
                                : readings[static_cast<std::size_t>(
                                      std::max_element(scores.begin(), scores.end()) - scores.begin())];
    }
    std::size_t best = static_cast<std::size_t>(own - readings.begin());
    for (std::size_t r = 0; r < readings.size(); ++r) {
        best = scores[r] > scores[best] ? r : best;
    }
    return readings[best];
}

ReadingId chooseReading(const Surroundings& surroundings)
{
    if (!knows(surroundings.character)) {
        return surroundings.dictionaryReading;
    }
    const std::uint32_t index = surroundings.character - t::kFirstCharacter;
    const std::uint64_t below = t::knownCharacters[index / 64] & ((std::uint64_t{1} << (index % 64)) - 1);
    const std::size_t k = t::knownBefore[index / 64] + static_cast<std::size_t>(std::popcount(below));
    // the known characters' readings are copied beside them: the reading table is too far to fetch
    const auto& listed = t::knownReadings[k];
    const std::span<const ReadingId> readings(
        listed.data(), static_cast<std::size_t>(std::find(listed.begin(), listed.end(), 0) - listed.begin()));
    std::array<std::int64_t, t::kMaxKnownReadings> scores{};
    const std::size_t count = readings.size();
    for (std::size_t r = 0; r < count; ++r) {
        scores[r] = readings[r] == surroundings.dictionaryReading ? t::kDictionaryPreference : 0;
    }
    const unsigned bits = t::knownSlots[k] & 0xFFu;
    if (bits == 0) {
        return surroundings.dictionaryReading;
    }
    const std::span<const std::uint64_t> block =
        std::span(t::featureSlots).subspan(t::knownSlots[k] >> 8, std::size_t{1} << bits);
    for (const std::uint64_t key : featureKeys(surroundings, t::kFeatures)) {
        if (key == 0) {
            continue;
        }
        for (const std::uint32_t weight : weightsOf(key, block, bits)) {
            const auto reading = static_cast<ReadingId>(weight >> 16);
            const auto value = static_cast<std::int16_t>(weight & 0xFFFFu);
            for (std::size_t r = 0; r < count; ++r) {
                scores[r] += readings[r] == reading ? value : 0;
            }
        }
    }
    return bestReading(readings.first(count), std::span(scores).first(count), surroundings.dictionaryReading);
}

} // namespace pinyin::context
