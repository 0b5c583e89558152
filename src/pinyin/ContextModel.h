#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pinyin/ContextModelTables.h"
#include "pinyin/TextReadings.h"

// The context model: which reading of a polyphone the characters around it and the word it stands in
// favour, learnt from annotated sentences (tools/context_model). It only corrects the dictionary's
// choice where the learnt evidence outweighs a fixed preference for that choice.
namespace pinyin::context {

/** What the model sees of a character inside a run of Hanzi. */
struct Surroundings
{
    char32_t character = 0;
    /** The character before it, then the one before that; 0 outside the run. */
    std::array<char32_t, 2> before{};
    /** The character after it, then the one after that; 0 outside the run. */
    std::array<char32_t, 2> after{};
    /** The reading the words and the lone-character rules give it. */
    ReadingId dictionaryReading = 0;
    /** A hash of the word the text was cut into around it, 0 when it stands alone. */
    std::uint64_t word = 0;
    /** Its place in that word, from 0. */
    std::size_t placeInWord = 0;
    /** Whether a rule for lone characters gave the reading; the model leaves those alone. */
    bool byRule = false;
};

enum class Feature : std::uint8_t
{
    Character,
    DictionaryReading, // with whether the character stands in a longer word
    Before,
    After,
    SecondBefore,
    SecondAfter,
    TwoBefore,
    TwoAfter,
    Word, // with the place in it
    BothSides,
    Count,
};

inline constexpr std::size_t kFeatureCount = static_cast<std::size_t>(Feature::Count);

/** The bits of a weight table entry that hold where its weights are instead of the key's. */
inline constexpr std::uint64_t kFeatureRangeMask = 0xFFFFF;

/** The key of each feature of a character's surroundings in the weight table; 0 where it has none
    or where its bit (1 << Feature) is not in features. */
std::array<std::uint64_t, kFeatureCount> featureKeys(const Surroundings& surroundings,
                                                     std::uint32_t features);

/** Feeds one character into a word's hash (start from 0). */
std::uint64_t hashWordCharacter(std::uint64_t word, char32_t character);

/** Whether the model has learnt anything about the character. */
inline bool knows(char32_t character)
{
    namespace t = tables;
    if (character < t::kFirstCharacter || character >= t::kEndCharacter) {
        return false;
    }
    const std::uint32_t index = character - t::kFirstCharacter;
    return ((t::knownCharacters[index / 64] >> (index % 64)) & 1u) != 0;
}

/** Whether the model may change the reading of a character it knows in these surroundings. */
bool reads(const Surroundings& surroundings);

/** The reading of the highest score (scores[r] for readings[r]): the dictionary's unless another
    scores higher, the first of those that score highest. */
ReadingId bestReading(std::span<const ReadingId> readings, std::span<const std::int64_t> scores,
                      ReadingId dictionary);

/** The reading the model chooses among the character's readings: the dictionary's unless the
    learnt weights outweigh it (and always for a character it does not know). */
ReadingId chooseReading(const Surroundings& surroundings);

/**
 * What the model would see of the character at a byte offset of a UTF-8 text read without it, for
 * training; nothing when no Hanzi with a reading starts there.
 */
std::optional<Surroundings> surroundingsAt(std::string_view utf8, std::size_t offset);

} // namespace pinyin::context
