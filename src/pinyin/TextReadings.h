#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pinyin {

/** A reading with its tone: a number into the built-in reading table, 0 for none. */
using ReadingId = std::uint16_t;

/** One character of a text as the converter read it. */
struct CharacterReading
{
    /** Where the character's bytes are in the text given to readText. */
    std::size_t offset = 0;
    std::size_t length = 0;
    /** Its reading in this context; 0 for everything but a Hanzi with a known reading. */
    ReadingId reading = 0;
};

struct TextReadingOptions
{
    /**
     * Apply the tone changes of 一 and 不 (bù before a fourth tone reads bú, ...). Off by default, as
     * dictionaries and teaching material write the citation tones.
     */
    bool toneSandhi = false;
    /**
     * Let the context model, learnt from sentences whose polyphones were read by people, correct the
     * reading the words give a polyphone where the characters around it say otherwise.
     */
    bool contextModel = true;
};

/**
 * The characters of a UTF-8 text, each with the reading its context wants: words from the built-in
 * phrase dictionary, the text cut into its most likely words, the usage of particles and the context
 * model decide. The items cover the text byte for byte in order; a byte that starts no well-formed
 * UTF-8 sequence is an item of its own, without reading.
 */
std::vector<CharacterReading> readText(std::string_view utf8, const TextReadingOptions& options = {});

/** Every reading of a character, most likely first; empty when it has none. */
std::span<const ReadingId> hanziReadings(char32_t character);

/** The toneless syllable of a reading, ü written v ("lv"); empty for 0. */
std::string_view readingSyllable(ReadingId reading);

/** The tone of a reading, 1 to 4, 5 for the neutral tone; 0 for no reading. */
int readingTone(ReadingId reading);

enum class ToneStyle
{
    Mark,   // lǜ, zhōng, ǹg: the mark on the vowel that carries it, ü kept
    Number, // lv4, zhong1: the tone digit after the syllable, ü written v
    None,   // lü, zhong
};

/** A reading written out in the style; empty for 0. */
std::string spellReading(ReadingId reading, ToneStyle style);

} // namespace pinyin
