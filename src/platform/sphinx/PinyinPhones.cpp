#include "platform/sphinx/PinyinPhones.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <utility>

namespace platform::sphinx {

namespace {

// Longest initials first, so "zh" is not read as "z" + "h...".
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kInitials{{
    {"zh", "JH"}, {"ch", "CH"}, {"sh", "SH"}, {"b", "B"}, {"p", "P"}, {"m", "M"},   {"f", "F"},
    {"d", "D"},   {"t", "T"},   {"n", "N"},   {"l", "L"}, {"g", "G"}, {"k", "K"},   {"h", "HH"},
    {"j", "JH"},  {"q", "CH"},  {"x", "SH"},  {"r", "R"}, {"z", "Z"}, {"c", "T S"}, {"s", "S"},
}};

// Finals in their written form after an initial; y- and w- spellings are rewritten to these first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kFinals{{
    {"a", "AA"},         {"o", "AO"},         {"e", "AH"},         {"ai", "AY"},      {"ei", "EY"},
    {"ao", "AW"},        {"ou", "OW"},        {"an", "AA N"},      {"en", "AH N"},    {"ang", "AA NG"},
    {"eng", "AH NG"},    {"ong", "UH NG"},    {"er", "ER"},        {"i", "IY"},       {"ia", "Y AA"},
    {"ie", "Y EH"},      {"iao", "Y AW"},     {"iu", "Y OW"},      {"ian", "Y EH N"}, {"in", "IY N"},
    {"iang", "Y AA NG"}, {"ing", "IY NG"},    {"iong", "Y UH NG"}, {"u", "UW"},       {"ua", "W AA"},
    {"uo", "W AO"},      {"uai", "W AY"},     {"ui", "W EY"},      {"uan", "W AA N"}, {"un", "W AH N"},
    {"uang", "W AA NG"}, {"ueng", "W AH NG"}, {"v", "Y UW"},       {"ve", "Y UW EH"}, {"van", "Y UW EH N"},
    {"vn", "Y UW N"},    {"ue", "Y UW EH"},   {"uen", "W AH N"},
}};

std::optional<std::string_view> finalPhones(std::string_view final)
{
    for (const auto& [spelling, phones] : kFinals)
        if (spelling == final)
            return phones;
    return std::nullopt;
}

// The y- and w- spellings and the j/q/x + u spelling of ü, brought to the plain finals above.
std::string normalisedFinal(std::string_view initial, std::string final)
{
    if (initial == "j" || initial == "q" || initial == "x") {
        if (!final.empty() && final[0] == 'u')
            final[0] = 'v';
    }
    return final;
}

// Syllabic nasals and the interjections written without a vowel.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kVowelless{{
    {"n", "AH N"},
    {"ng", "AH N"},
    {"m", "AH M"},
    {"hm", "HH M"},
    {"hng", "HH NG"},
}};

std::optional<std::string_view> vowellessPhones(std::string_view syllable)
{
    for (const auto& [spelling, phones] : kVowelless)
        if (spelling == syllable)
            return phones;
    return std::nullopt;
}

std::optional<std::string> owned(std::optional<std::string_view> phones)
{
    return phones ? std::optional<std::string>(std::string(*phones)) : std::nullopt;
}

// y- spells the finals of i and ü: yi yin ying keep the i, yu- is ü, you is iu, ya ye yao... add an i.
std::optional<std::string> yFinal(const std::string& rest)
{
    if (rest == "i" || rest == "in" || rest == "ing")
        return owned(finalPhones(rest));
    if (!rest.empty() && rest[0] == 'u') {
        std::string umlautFinal = rest;
        umlautFinal[0] = 'v';
        return owned(finalPhones(umlautFinal));
    }
    if (rest == "ou")
        return owned(finalPhones("iu"));
    return owned(finalPhones("i" + rest));
}

// w- spells the finals of u: wu is u itself, wei and wen the written ui and un, the rest add a u.
std::optional<std::string> wFinal(const std::string& rest)
{
    if (rest == "u")
        return "W UW";
    if (rest == "ei")
        return owned(finalPhones("ui"));
    if (rest == "en")
        return owned(finalPhones("un"));
    return owned(finalPhones("u" + rest));
}

bool hasZeroInitial(const std::string& syllable)
{
    const char first = syllable[0];
    return first == 'y' || first == 'w' || first == 'a' || first == 'o' || first == 'e' ||
           vowellessPhones(syllable).has_value();
}

std::optional<std::string> zeroInitial(const std::string& syllable)
{
    if (const auto phones = vowellessPhones(syllable))
        return std::string(*phones);
    if (syllable[0] == 'y')
        return yFinal(syllable.substr(1));
    if (syllable[0] == 'w')
        return wFinal(syllable.substr(1));
    return owned(finalPhones(syllable));
}

// Lowercase ASCII with ü as v; nothing for anything else. "ü" in UTF-8 is C3 BC; GBK texts from
// the dictionary already write it u.
std::optional<std::string> syllableLetters(const std::string& raw)
{
    std::string syllable;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 2, "\xc3\xbc") == 0) {
            syllable += 'v';
            ++i;
        } else if (raw[i] >= 'a' && raw[i] <= 'z') {
            syllable += raw[i];
        } else {
            return std::nullopt;
        }
    }
    if (syllable.empty())
        return std::nullopt;
    return syllable;
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

std::optional<std::string> withInitial(std::string_view initial, std::string_view initialPhones,
                                       const std::string& final)
{
    const std::string head(initialPhones);
    // ü only follows n, l, j, q and x
    if (!final.empty() && final[0] == 'v' && !isOneOf(initial, {"n", "l", "j", "q", "x"}))
        return std::nullopt;
    // The apical vowels of zi ci si and zhi chi shi ri have no English counterpart.
    if (final == "i" && isOneOf(initial, {"z", "c", "s"}))
        return head + " IH";
    if (final == "i" && isOneOf(initial, {"zh", "ch", "sh", "r"}))
        return head + " ER";
    if (final == "o" && isOneOf(initial, {"b", "p", "m", "f"}))
        return head + " W AO";
    const auto phones = finalPhones(final);
    if (!phones)
        return std::nullopt;
    return head + " " + std::string(*phones);
}

} // namespace

std::optional<std::string> englishPhonesForPinyin(const std::string& rawSyllable)
{
    const auto syllable = syllableLetters(rawSyllable);
    if (!syllable)
        return std::nullopt;
    if (hasZeroInitial(*syllable))
        return zeroInitial(*syllable);
    for (const auto& [initial, initialPhones] : kInitials)
        if (syllable->compare(0, initial.size(), initial) == 0)
            return withInitial(initial, initialPhones,
                               normalisedFinal(initial, syllable->substr(initial.size())));
    return std::nullopt;
}

std::optional<std::string> englishPhonesAsHeard(const std::string& rawSyllable)
{
    const auto syllable = syllableLetters(rawSyllable);
    const auto spelled = englishPhonesForPinyin(rawSyllable);
    if (!syllable || !spelled)
        return std::nullopt;
    std::string_view rest = *spelled;
    std::string heard;
    // x is a lighter hiss than English sh, and h is made where k is, with friction, not breath
    if ((*syllable)[0] == 'x' && rest.substr(0, 2) == "SH") {
        heard = "S";
        rest.remove_prefix(2);
    } else if ((*syllable)[0] == 'h' && !vowellessPhones(*syllable) && rest.substr(0, 2) == "HH") {
        heard = "K";
        rest.remove_prefix(2);
    }
    // ao ends nearer o than the u of English ow
    constexpr std::string_view kAw = "AW";
    const bool endsInAo = syllable->size() >= 2 && syllable->compare(syllable->size() - 2, 2, "ao") == 0;
    if (endsInAo && rest.size() >= kAw.size() && rest.substr(rest.size() - kAw.size()) == kAw) {
        heard += rest.substr(0, rest.size() - kAw.size());
        heard += "AA OW";
    } else {
        heard += rest;
    }
    // the vowel of zhi chi shi ri is heard rounded, as in shoe, more than as the r-coloured ER
    if (isOneOf(*syllable, {"zhi", "chi", "shi", "ri"}) && heard.size() >= 2 &&
        heard.compare(heard.size() - 2, 2, "ER") == 0)
        heard.replace(heard.size() - 2, 2, "UW");
    if (heard == *spelled)
        return std::nullopt;
    return heard;
}

PinyinPhoneTable PinyinPhoneTable::english()
{
    PinyinPhoneTable table;
    table.m_english = true;
    return table;
}

std::optional<PinyinPhoneTable> PinyinPhoneTable::fromFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    PinyinPhoneTable table;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string syllable;
        if (!(fields >> syllable) || syllable[0] == '#')
            continue;
        std::string phones, phone;
        while (fields >> phone)
            phones += (phones.empty() ? "" : " ") + phone;
        if (!phones.empty())
            table.m_entries[syllable] = phones;
    }
    if (table.m_entries.empty())
        return std::nullopt;
    return table;
}

std::optional<PinyinPhoneTable> PinyinPhoneTable::forName(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    if (name == "builtin-english")
        return english();
    return fromFile(name);
}

std::optional<std::string> PinyinPhoneTable::heardPhones(const std::string& syllable) const
{
    return m_english ? englishPhonesAsHeard(syllable) : std::nullopt;
}

std::optional<std::string> PinyinPhoneTable::phones(const std::string& syllable) const
{
    if (m_english)
        return englishPhonesForPinyin(syllable);
    const auto it = m_entries.find(syllable);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

} // namespace platform::sphinx
