#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Text.h"
#include "platform/sphinx/PinyinPhones.h"

namespace sphinx {

/** How the grammar decoder spells one word: a token of its dictionary, added first when phones are given. */
struct WordSpelling
{
    std::string token;
    std::string phones; ///< empty when the dictionary already holds `token`
    bool operator==(const WordSpelling&) const = default;
};

/** One alternative of the word list: the item as the user wrote it and the tokens that say it. */
struct WordListPhrase
{
    app::Text item;
    std::vector<std::string> tokens;
};

/** A word list ready for the grammar pass. An empty list is valid: it decides nothing. */
struct WordList
{
    std::vector<WordListPhrase> phrases;
    std::vector<WordSpelling> newWords; ///< words to add to the decoder, each once
};

/** The words of an item: split at single spaces; empty pieces (doubled spaces) are dropped. */
std::vector<app::Text> splitWords(const app::Text& item);

/** Gives the spelling of one GBK word, or nothing when it cannot be pronounced. */
using Pronouncer = std::function<std::optional<WordSpelling>(const app::Text& word)>;

/**
 * Builds the word list from the items, in order: empty items are skipped; the first word that
 * cannot be pronounced fails the whole list (nothing when it fails) and no later item is looked at.
 */
std::optional<WordList> buildWordList(const app::TextArray& items, const Pronouncer& pronounce);

/** True when a token can stand in a JSGF rule as it is (letters, digits, ' . - _ and non-ASCII). */
bool isPlainToken(const std::string& token);

/**
 * The spelling of one GBK word for an engine:
 *  - the engine's dictionary, by the word's UTF-8 form, then with ASCII letters lowered;
 *  - for a word made only of GBK double-byte characters, the first reading of each character
 *    through the engine's pinyin table.
 * `lookup` answers the dictionary's phones of a UTF-8 word; `readings` gives a character's readings.
 */
std::optional<WordSpelling>
pronounceWord(const app::Text& word,
              const std::function<std::optional<std::string>(const std::string&)>& lookup,
              const PinyinPhoneTable* table, const std::function<app::TextArray(const app::Text&)>& readings);

/** The token given to a word the dictionary lacks: derived from its phones, so equal phones share it. */
std::string tokenForPhones(const std::string& phones);

/**
 * The JSGF grammar of the second pass: the dictation hypothesis (tokens, almost no weight)
 * beside every phrase of the list (weight 1). Weights sit on bare alternatives, as plain decimals,
 * because the parser drops them on groups.
 */
std::string grammarText(const WordList& list, const std::vector<std::string>& hypothesis);

/** The item whose tokens equal the grammar pass's result (the first such), or nothing. */
std::optional<app::Text> matchPhrase(const WordList& list, const std::vector<std::string>& result);

/** Splits a decoder hypothesis at spaces. */
std::vector<std::string> hypothesisTokens(const std::string& hypothesis);

} // namespace sphinx
