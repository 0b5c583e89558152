#include "platform/sphinx/WordListGrammar.h"

#include <algorithm>
#include <sstream>

#include "app/GbkCodec.h"

namespace sphinx {

std::vector<app::Text> splitWords(const app::Text& item)
{
    std::vector<app::Text> words;
    std::size_t start = 0;
    while (start <= item.size()) {
        const auto space = item.find(' ', start);
        const auto end = space == app::Text::npos ? item.size() : space;
        if (end > start)
            words.push_back(item.substr(start, end - start));
        if (space == app::Text::npos)
            break;
        start = space + 1;
    }
    return words;
}

std::optional<WordList> buildWordList(const app::TextArray& items, const Pronouncer& pronounce)
{
    WordList list;
    for (const auto& item : items) {
        if (item.empty())
            continue;
        WordListPhrase phrase{item, {}};
        for (const auto& word : splitWords(item)) {
            auto spelling = pronounce(word);
            if (!spelling)
                return std::nullopt;
            if (!spelling->phones.empty() &&
                std::find(list.newWords.begin(), list.newWords.end(), *spelling) == list.newWords.end())
                list.newWords.push_back(*spelling);
            phrase.tokens.push_back(spelling->token);
        }
        // an item of spaces only says nothing and cannot be heard
        if (!phrase.tokens.empty())
            list.phrases.push_back(std::move(phrase));
    }
    return list;
}

bool isPlainToken(const std::string& token)
{
    if (token.empty())
        return false;
    return std::all_of(token.begin(), token.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'' || c == '.' || c == '-' || c == '_';
    });
}

std::string tokenForPhones(const std::string& phones)
{
    std::string token = "PHONES";
    for (const char c : phones)
        token += c == ' ' ? '_' : c;
    return token;
}

namespace {

bool isHanziWord(const app::Text& word)
{
    if (word.empty() || word.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < word.size(); i += 2) {
        const auto lead = static_cast<unsigned char>(word[i]);
        const auto trail = static_cast<unsigned char>(word[i + 1]);
        if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail == 0x7F || trail > 0xFE)
            return false;
    }
    return true;
}

std::string asciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace

std::optional<WordSpelling>
pronounceWord(const app::Text& word,
              const std::function<std::optional<std::string>(const std::string&)>& lookup,
              const PinyinPhoneTable* table, const std::function<app::TextArray(const app::Text&)>& readings)
{
    const std::string utf8 = app::gbkToUtf8(word);
    for (const auto& candidate : {utf8, asciiLower(utf8)}) {
        const auto phones = lookup(candidate);
        if (!phones)
            continue;
        if (isPlainToken(candidate))
            return WordSpelling{candidate, {}};
        if (isPlainToken(tokenForPhones(*phones)))
            return WordSpelling{tokenForPhones(*phones), *phones};
    }
    if (!table || !isHanziWord(word))
        return std::nullopt;
    std::string phones;
    for (std::size_t i = 0; i < word.size(); i += 2) {
        const auto characterReadings = readings(word.substr(i, 2));
        if (characterReadings.empty())
            return std::nullopt;
        const auto syllablePhones = table->phones(characterReadings.front());
        if (!syllablePhones)
            return std::nullopt;
        phones += (phones.empty() ? "" : " ") + *syllablePhones;
    }
    if (!isPlainToken(tokenForPhones(phones)))
        return std::nullopt;
    return WordSpelling{tokenForPhones(phones), phones};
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
    // 1e-20, written out as a plain decimal
    out << "/0.00000000000000000001/ " << join(hypothesis);
    for (const auto& phrase : list.phrases)
        out << " | /1/ " << join(phrase.tokens);
    out << ";\n";
    return out.str();
}

std::optional<app::Text> matchPhrase(const WordList& list, const std::vector<std::string>& result)
{
    for (const auto& phrase : list.phrases)
        if (phrase.tokens == result)
            return phrase.item;
    return std::nullopt;
}

std::vector<std::string> hypothesisTokens(const std::string& hypothesis)
{
    std::vector<std::string> tokens;
    std::istringstream in(hypothesis);
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

} // namespace sphinx
