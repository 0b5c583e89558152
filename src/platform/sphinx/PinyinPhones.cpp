#include "platform/sphinx/PinyinPhones.h"

#include <array>
#include <fstream>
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

std::optional<std::string> zeroInitial(const std::string& syllable)
{
    // Syllabic nasals and the interjections written without a vowel.
    if (syllable == "n" || syllable == "ng")
        return "AH N";
    if (syllable == "m")
        return "AH M";
    if (syllable == "hm")
        return "HH M";
    if (syllable == "hng")
        return "HH NG";
    if (syllable[0] == 'y') {
        const std::string rest = syllable.substr(1);
        if (rest == "i" || rest == "in" || rest == "ing")
            return std::string(*finalPhones(rest));
        if (!rest.empty() && rest[0] == 'u') {
            std::string final = "v" + rest.substr(1);
            if (auto phones = finalPhones(final))
                return std::string(*phones);
            return std::nullopt;
        }
        if (rest == "ou")
            return std::string(*finalPhones("iu"));
        if (auto phones = finalPhones("i" + rest))
            return std::string(*phones);
        return std::nullopt;
    }
    if (syllable[0] == 'w') {
        const std::string rest = syllable.substr(1);
        if (rest == "u")
            return "W UW";
        if (rest == "ei")
            return std::string(*finalPhones("ui"));
        if (rest == "en")
            return std::string(*finalPhones("un"));
        if (auto phones = finalPhones("u" + rest))
            return std::string(*phones);
        return std::nullopt;
    }
    if (auto phones = finalPhones(syllable))
        return std::string(*phones);
    return std::nullopt;
}

} // namespace

std::optional<std::string> englishPhonesForPinyin(const std::string& rawSyllable)
{
    std::string syllable;
    for (std::size_t i = 0; i < rawSyllable.size(); ++i) {
        // "ü" in UTF-8 is C3 BC; GBK texts from the dictionary already write it u.
        if (rawSyllable.compare(i, 2, "\xc3\xbc") == 0) {
            syllable += 'v';
            ++i;
            continue;
        }
        const char c = rawSyllable[i];
        if (c < 'a' || c > 'z')
            return std::nullopt;
        syllable += c;
    }
    if (syllable.empty())
        return std::nullopt;

    if (syllable[0] == 'y' || syllable[0] == 'w' || syllable[0] == 'a' || syllable[0] == 'o' ||
        syllable[0] == 'e' || syllable == "n" || syllable == "ng" || syllable == "m" || syllable == "hm" ||
        syllable == "hng")
        return zeroInitial(syllable);

    for (const auto& [initial, initialPhones] : kInitials) {
        if (syllable.compare(0, initial.size(), initial) != 0)
            continue;
        const std::string final = normalisedFinal(initial, syllable.substr(initial.size()));
        // ü only follows n, l, j, q and x
        if (!final.empty() && final[0] == 'v' && initial != "n" && initial != "l" && initial != "j" &&
            initial != "q" && initial != "x")
            return std::nullopt;
        // The apical vowels of zi ci si and zhi chi shi ri have no English counterpart.
        if (final == "i" && (initial == "z" || initial == "c" || initial == "s"))
            return std::string(initialPhones) + " IH";
        if (final == "i" && (initial == "zh" || initial == "ch" || initial == "sh" || initial == "r"))
            return std::string(initialPhones) + " ER";
        if (final == "o" && (initial == "b" || initial == "p" || initial == "m" || initial == "f"))
            return std::string(initialPhones) + " W AO";
        const auto phones = finalPhones(final);
        if (!phones)
            return std::nullopt;
        return std::string(initialPhones) + " " + std::string(*phones);
    }
    return std::nullopt;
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
