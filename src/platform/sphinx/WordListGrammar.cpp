/*
 * Turns the user's GBK items into a word list and JSGF grammar text for the grammar pass, and maps
 * that pass's result back to an item. buildWordList splits each item at spaces and pronounces each
 * word through the given Pronouncer. It collects the spellings the decoder still has to learn.
 * grammarText places every phrase beside the dictation hypothesis, and hypothesisTokens with
 * matchPhrase turn the decoded sentence back into the phrase whose tokens equal it.
 */
#include "platform/sphinx/WordListGrammar.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace platform::sphinx {

app::GbkTexts splitWords(const app::GbkText& gbkItem)
{
    // byte for byte: no GBK trail byte is a space
    const std::string& item = gbkItem.bytes();
    app::GbkTexts words;
    std::size_t start = 0;
    // Example: "a  b" gives "a", then an empty piece between the two spaces that is dropped, then
    // "b"; an empty or all-space item gives no words at all.
    while (start <= item.size()) {
        const auto space = item.find(' ', start);
        const auto end = space == std::string::npos ? item.size() : space;
        if (end > start)
            words.push_back(app::GbkText::fromBytes(item.substr(start, end - start)));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return words;
}

WordList buildWordList(const app::GbkTexts& items, const Pronouncer& pronounce)
{
    WordList list;
    for (const auto& item : items) {
        if (item.empty())
            continue;
        WordListPhrase phrase{item, {}};
        std::vector<WordSpelling> spellings;
        bool sayable = true;
        for (const auto& word : splitWords(item)) {
            auto spelling = pronounce(word);
            if (!spelling) {
                sayable = false;
                break;
            }
            if (!spelling->token.empty())
                spellings.push_back(std::move(*spelling));
        }
        // An item is skipped when any of its words has no spelling, or when every word spelled to
        // an empty token, as punctuation does.
        if (!sayable || spellings.empty()) {
            list.skipped.push_back(item);
            continue;
        }
        for (auto& spelling : spellings) {
            phrase.tokens.push_back(spelling.token);
            // Only spellings carrying phones are new to the decoder; a dictionary word comes back
            // as its own token without phones. A word shared by several items is added once.
            if (!spelling.phones.empty() &&
                std::find(list.newWords.begin(), list.newWords.end(), spelling) == list.newWords.end())
                list.newWords.push_back(std::move(spelling));
        }
        list.phrases.push_back(std::move(phrase));
    }
    return list;
}

std::string grammarText(const WordList& list, const std::vector<std::string>& hypothesis)
{
    std::ostringstream out;
    out << "#JSGF V1.0;\ngrammar wordlist;\npublic <phrase> = ";
    auto join = [](const std::vector<std::string>& tokens) {
        std::string text;
        for (const auto& token : tokens)
            text += (text.empty() ? "" : " ") + token;
        return text;
    };
    // 1e-40, written out as a plain decimal. With 1e-20 the dictation's words still won over an
    // item said right whenever the language model had bent them to fit the sound closely (a quarter of
    // the benchmark's items); the phone loop, not this weight, is what keeps free speech out.
    out << "/0." << std::string(39, '0') << "1/ " << join(hypothesis);
    // For hypothesis {hello, world} and one phrase {open, mail} the rule reads "= /0.0…01/ hello
    // world | /1/ open mail;".
    for (const auto& phrase : list.phrases)
        out << " | /1/ " << join(phrase.tokens);
    out << ";\n";
    return out.str();
}

std::string plainGrammarText(const std::vector<std::string>& tokens)
{
    std::string text = "#JSGF V1.0;\ngrammar sentence;\npublic <sentence> =";
    for (const auto& token : tokens)
        text += " " + token;
    return text + ";\n";
}

// The result points into list.phrases, so it stays valid only while that list lives and its
// phrases are not changed.
const WordListPhrase* matchPhrase(const WordList& list, const std::vector<std::string>& result)
{
    for (const auto& phrase : list.phrases)
        if (phrase.tokens == result)
            return &phrase;
    return nullptr;
}

std::vector<std::string> hypothesisTokens(const std::string& hypothesis)
{
    std::vector<std::string> tokens;
    // Stream extraction splits at any run of whitespace, so doubled spaces give no empty tokens
    // and an empty hypothesis gives none.
    std::istringstream in(hypothesis);
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

} // namespace platform::sphinx
