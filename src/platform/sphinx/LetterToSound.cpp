#include "platform/sphinx/LetterToSound.h"

#include <map>
#include <sstream>

namespace platform::sphinx {

namespace {

// espeak-ng's en-us mnemonics, as its letter-to-sound rules emit them, to the CMU phones the US
// English model knows. The r-coloured vowels and the syllabic consonants become two phones, as the
// CMU dictionary spells them; the flap and the glottal stop are written T there.
const std::map<std::string, std::string>& espeakToCmu()
{
    static const std::map<std::string, std::string> table = {
        // vowels
        {"@", "AH"},
        {"@2", "AH"},
        {"@5", "AH"},
        {"@-", "AH"},
        {"a#", "AH"},
        {"V", "AH"},
        {"a", "AE"},
        {"aa", "AE"},
        {"A:", "AA"},
        {"A~", "AA"},
        {"0", "AA"},
        {"E", "EH"},
        {"E2", "EH"},
        {"E3", "EH"},
        {"e", "EH"},
        {"I", "IH"},
        {"I2", "IH"},
        {"I#", "IH"},
        {"i", "IY"},
        {"i:", "IY"},
        {"O:", "AO"},
        {"O", "AO"},
        {"O2", "AO"},
        {"U", "UH"},
        {"u", "UW"},
        {"u:", "UW"},
        {"y", "UW"},
        {"3", "ER"},
        {"3:", "ER"},
        {"r-", "ER"},
        {"eI", "EY"},
        {"aI", "AY"},
        {"aU", "AW"},
        {"OI", "OY"},
        {"oU", "OW"},
        // r-coloured and centring diphthongs
        {"A@", "AA R"},
        {"o@", "AO R"},
        {"O@", "AO R"},
        {"e@", "EH R"},
        {"i@", "IY AH"},
        {"i@3", "IY R"},
        {"U@", "UH R"},
        {"aI@", "AY ER"},
        {"aI3", "AY ER"},
        {"aU@", "AW ER"},
        // syllabic consonants
        {"@L", "AH L"},
        {"n-", "AH N"},
        {"m-", "AH M"},
        {"l-", "AH L"},
        // consonants
        {"p", "P"},
        {"b", "B"},
        {"t", "T"},
        {"t#", "T"},
        {"t2", "T"},
        {"?", "T"},
        {"d", "D"},
        {"d#", "D"},
        {"k", "K"},
        {"g", "G"},
        {"x", "K"},
        {"f", "F"},
        {"v", "V"},
        {"T", "TH"},
        {"D", "DH"},
        {"s", "S"},
        {"z", "Z"},
        {"S", "SH"},
        {"Z", "ZH"},
        {"h", "HH"},
        {"m", "M"},
        {"n", "N"},
        {"N", "NG"},
        {"l", "L"},
        {"l#", "L"},
        {"r", "R"},
        {"w", "W"},
        {"j", "Y"},
        {"tS", "CH"},
        {"dZ", "JH"},
    };
    return table;
}

} // namespace

std::optional<std::string> englishPhonesForEspeak(const std::string& mnemonics)
{
    std::istringstream in(mnemonics);
    std::string token;
    std::string phones;
    while (in >> token) {
        // stress and length marks before a phoneme; ";" (palatal colouring) stands alone
        const auto start = token.find_first_not_of("',%=;");
        if (start == std::string::npos)
            continue;
        token.erase(0, start);
        if (token.front() == '_' || token == "||" || token == "|")
            continue; // pauses
        const auto it = espeakToCmu().find(token);
        if (it == espeakToCmu().end())
            return std::nullopt;
        phones += (phones.empty() ? "" : " ") + it->second;
    }
    if (phones.empty())
        return std::nullopt;
    return phones;
}

} // namespace platform::sphinx
