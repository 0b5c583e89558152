#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Text.h"
#include "platform/sphinx/PinyinPhones.h"

namespace platform::sphinx {

/** How the grammar decoder spells one word: a token of its dictionary, added first when phones are given. */
struct WordSpelling
{
    std::string token;  ///< empty for a word that carries no sound (punctuation only)
    std::string phones; ///< empty when the dictionary already holds `token`
    bool operator==(const WordSpelling&) const = default;
};

/** Where the phones of a word come from, for one engine. Any of them may be missing. */
struct PronunciationSources
{
    /** The dictionary's phones of a UTF-8 word. */
    std::function<std::optional<std::string>(const std::string& utf8)> lookup;
    /** The engine's phones of toneless pinyin syllables; null when the engine has none. */
    const PinyinPhoneTable* pinyin = nullptr;
    /** The readings of one GBK hanzi, the one to use first. */
    std::function<app::GbkTexts(const app::GbkText& character)> readings;
    /** Letter-to-sound in the engine's phones, for a UTF-8 word nothing else can say. */
    std::function<std::optional<std::string>(const std::string& utf8)> letterToSound;
};

/**
 * The spelling of one GBK word (no spaces) for an engine, or nothing when it cannot be said:
 *  - the whole word from the engine's dictionary, as written, then with ASCII letters lowered;
 *  - otherwise piece by piece (full-width letters and digits count as ASCII ones):
 *    hanzi through their first reading and the pinyin table; digits as a number (up to 9999,
 *    longer runs digit by digit), in Mandarin next to hanzi, otherwise in the dictionary's words;
 *    letters from the dictionary, capitals that are no word letter by letter, anything else by
 *    letter-to-sound; ASCII and full-width punctuation carry no sound.
 * A word of punctuation only gives the empty spelling.
 */
std::optional<WordSpelling> pronounceWord(const app::GbkText& word, const PronunciationSources& sources);

/**
 * Other ways a speaker says a word, as phones, beside pronounceWord's (which one of them may repeat):
 *  - a number of three or four digits digit by digit ("911": nine one one), in pairs ("nine
 *    eleven", "2026": twenty twenty six) and with "and" after the hundreds ("one hundred and fifty");
 *  - a name the dictionary lacks whose letters are all pinyin syllables (Xiaomi, Taobao) as Mandarin,
 *    through the pinyin table, beside letter-to-sound's English reading;
 *  - a word with hanzi as the engine hears Mandarin (the pinyin table's heardPhones), where that
 *    differs from how the table spells it.
 * Empty for any other word.
 */
std::vector<std::string> pronunciationVariants(const app::GbkText& word, const PronunciationSources& sources);

/** The token given to a word the dictionary lacks: derived from its phones, so equal phones share it. */
std::string tokenForPhones(const std::string& phones);

/** True when a token can stand in a JSGF rule as it is (letters, digits, ' . - _ and non-ASCII). */
bool isPlainToken(const std::string& token);

/** A number of ASCII digits read as English words ("42" -> forty two); long runs digit by digit. */
std::vector<std::string> englishNumberWords(const std::string& digits);
/** The same in Mandarin, as toneless pinyin ("12" -> shi er, "105" -> yi bai ling wu). */
std::vector<std::string> mandarinNumberSyllables(const std::string& digits);

} // namespace platform::sphinx
