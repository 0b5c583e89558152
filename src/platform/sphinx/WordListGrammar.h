#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Text.h"
#include "platform/sphinx/WordPronunciation.h"

namespace platform::sphinx {

/** One alternative of the word list: the item as the user wrote it and the tokens that say it. */
struct WordListPhrase
{
    app::GbkText item;
    std::vector<std::string> tokens;
    std::size_t phones = 0;    ///< the phones of its tokens; filled in by the decoder that knows them
    std::size_t syllables = 0; ///< vowels among its phones; filled in with them
};

/** A word list ready for the grammar pass. An empty list is valid: it decides nothing. */
struct WordList
{
    std::vector<WordListPhrase> phrases;
    std::vector<WordSpelling> newWords; ///< words to add to the decoder, each once
    app::GbkTexts skipped;              ///< non-empty items that cannot be said, in order
};

/** The words of an item: split at single spaces; empty pieces (doubled spaces) are dropped. */
app::GbkTexts splitWords(const app::GbkText& item);

/** Gives the spelling of one GBK word, or nothing when it cannot be pronounced. */
using Pronouncer = std::function<std::optional<WordSpelling>(const app::GbkText& word)>;

/**
 * Builds the word list from the items, in order. Empty items are passed over; an item with a word
 * that cannot be pronounced, or with no sound at all (punctuation, spaces), is skipped and listed,
 * and every other item stays. Words that carry no sound are left out of their phrase.
 */
WordList buildWordList(const app::GbkTexts& items, const Pronouncer& pronounce);

/**
 * The JSGF grammar of the second pass: the dictation hypothesis (tokens, weight 1e-40)
 * beside every phrase of the list (weight 1). Weights sit on bare alternatives, as plain decimals,
 * because the parser drops them on groups.
 */
std::string grammarText(const WordList& list, const std::vector<std::string>& hypothesis);

/** A JSGF grammar of the one sentence of `tokens`, unweighted: the alternative a phrase must beat. */
std::string plainGrammarText(const std::vector<std::string>& tokens);

/** The phrase whose tokens equal the grammar pass's result (the first such), or null. */
const WordListPhrase* matchPhrase(const WordList& list, const std::vector<std::string>& result);

/** Splits a decoder hypothesis at spaces. */
std::vector<std::string> hypothesisTokens(const std::string& hypothesis);

} // namespace platform::sphinx
