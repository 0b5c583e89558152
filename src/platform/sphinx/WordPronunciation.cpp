/*
 * Finds how a GBK word is said, as a space-separated phone string and a decoder token.
 * pronounceWord first tries the dictionary on the word's UTF-8 form, as written and lower-cased.
 * Failing that, splitPieces cuts the bytes into runs of hanzi, letters, digits, silent and other
 * characters. phonesOfPieces then asks the matching source for each run: pinyin readings, the
 * dictionary, number words or letter-to-sound. It joins the results, and the phones become a
 * "PHONES…" token. pronunciationVariants builds extra phone strings for the same word from spoken
 * number forms, pinyin readings of names and the heard form of hanzi, using the same helpers.
 */
#include "platform/sphinx/WordPronunciation.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/GbkCodec.h"

namespace platform::sphinx {

namespace {

// Both number spellers read longer runs digit by digit: "12345" becomes one two three four five,
// and so does any run with a leading zero, such as "0123".
constexpr std::size_t kLongestNumber = 4; // longer runs (phone numbers, codes) are read digit by digit

// Silent pieces are skipped when phones are joined, Other pieces go to letter-to-sound, and each
// of the other kinds has its own source.
enum class PieceKind
{
    Hanzi,
    Letters,
    Digits,
    Silent,
    Other
};

// The word is cut into pieces byte by byte: each piece's text is GBK bytes (full-width letters and
// digits already made ASCII), turned back into a GBK text where a source takes one.
struct Piece
{
    PieceKind kind;
    std::string text;
};

app::GbkTexts readingsOf(std::string_view gbkCharacter, const PronunciationSources& sources)
{
    return sources.readings(app::GbkText::fromBytes(std::string(gbkCharacter)));
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only A–Z change, so bytes of 0x80 and above, the parts of GBK and UTF-8 multi-byte characters,
// pass through untouched.
std::string asciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Any other single byte counts as silent, including spaces, punctuation and a stray lead byte at
// the end of the word.
PieceKind asciiKind(char c)
{
    if (isAsciiLetter(c))
        return PieceKind::Letters;
    if (isAsciiDigit(c))
        return PieceKind::Digits;
    return PieceKind::Silent;
}

// GBK rows 0xA1-0xA9 hold punctuation, symbols, full-width forms, kana, Greek, Cyrillic and box
// drawing; row 0xA3 is full-width ASCII, which is read as ASCII.
PieceKind doubleByteKind(const std::string& character, const PronunciationSources& sources)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    // Readings are checked first, so any double-byte character with a reading counts as hanzi;
    // without a readings source no piece is ever hanzi.
    if (sources.readings && !readingsOf(character, sources).empty())
        return PieceKind::Hanzi;
    // Double-byte characters with no reading outside the listed rows become Other and are left to
    // letter-to-sound.
    if (lead == 0xA1 || lead == 0xA2 || lead == 0xA3 || lead == 0xA8 || lead == 0xA9)
        return PieceKind::Silent;
    return PieceKind::Other;
}

std::vector<Piece> splitPieces(const std::string& word, const PronunciationSources& sources)
{
    std::vector<Piece> pieces;
    // Runs of the same kind merge into one piece, so "ab12cd" gives Letters "ab", Digits "12" and
    // Letters "cd"; silent characters never merge.
    const auto append = [&](PieceKind kind, const std::string& text) {
        // an apostrophe between letters belongs to the word (rock'n'roll)
        if (!pieces.empty() && pieces.back().kind == kind && kind != PieceKind::Silent)
            pieces.back().text += text;
        else
            pieces.push_back({kind, text});
    };
    for (std::size_t i = 0; i < word.size();) {
        const auto byte = static_cast<unsigned char>(word[i]);
        // A lead byte needs a following byte to form a character; a lone lead byte at the end
        // takes the single-byte path below.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < word.size()) {
            const std::string character = word.substr(i, 2);
            const auto trail = static_cast<unsigned char>(word[i + 1]);
            if (byte == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
                // Subtracting 0x80 from the trail gives the ASCII byte, e.g. trail 0xE1 gives
                // 0x61, 'a', which then merges with neighbouring ASCII letters.
                const char ascii = static_cast<char>(trail - 0x80);
                append(asciiKind(ascii), std::string(1, ascii));
            } else {
                append(doubleByteKind(character, sources), character);
            }
            i += 2;
            continue;
        }
        const char c = word[i];
        // An apostrophe joins the letters only between two letters: "rock'n'roll" stays one
        // Letters piece, while a trailing apostrophe, as in "dogs'", is silent.
        if (c == '\'' && !pieces.empty() && pieces.back().kind == PieceKind::Letters && i + 1 < word.size() &&
            isAsciiLetter(word[i + 1]))
            append(PieceKind::Letters, "'");
        else
            append(asciiKind(c), std::string(1, c));
        ++i;
    }
    return pieces;
}

// The phones of several words or syllables one after the other; nothing when one is missing.
std::optional<std::string>
joinedPhones(const std::vector<std::string>& parts,
             const std::function<std::optional<std::string>(const std::string&)>& phonesOf)
{
    // An empty list gives nothing rather than an empty string, so a number or name that produced
    // no words counts as unsayable.
    if (parts.empty())
        return std::nullopt;
    std::string phones;
    for (const auto& part : parts) {
        const auto found = phonesOf(part);
        if (!found)
            return std::nullopt;
        phones += (phones.empty() ? "" : " ") + *found;
    }
    return phones;
}

std::optional<std::string> phonesOfWords(const std::vector<std::string>& words,
                                         const PronunciationSources& sources)
{
    if (!sources.lookup)
        return std::nullopt;
    return joinedPhones(words, sources.lookup);
}

std::optional<std::string> phonesOfSyllables(const std::vector<std::string>& syllables,
                                             const PronunciationSources& sources)
{
    if (!sources.pinyin)
        return std::nullopt;
    return joinedPhones(syllables,
                        [&](const std::string& syllable) { return sources.pinyin->phones(syllable); });
}

// The GBK bytes are converted to UTF-8 first, because the letter-to-sound source is given UTF-8
// text.
std::optional<std::string> letterToSound(const std::string& gbkText, const PronunciationSources& sources)
{
    if (!sources.letterToSound)
        return std::nullopt;
    return sources.letterToSound(app::toUtf8(app::GbkText::fromBytes(gbkText)));
}

// How the hanzi of a word are given: as the pinyin table spells them, or as the engine hears them.
enum class HanziSound
{
    Spelled,
    Heard
};

std::optional<std::string> hanziPhones(const std::string& text, HanziSound sound,
                                       const PronunciationSources& sources)
{
    std::vector<std::string> syllables;
    // A Hanzi piece holds only two-byte characters, since append merges them whole, so stepping by
    // two visits each character. The first reading of each character is the one used.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const auto readings = readingsOf(std::string_view(text).substr(i, 2), sources);
        if (readings.empty())
            return std::nullopt;
        syllables.push_back(readings.front().bytes()); // pinyin: ASCII letters, the same in GBK
    }
    if (sound == HanziSound::Spelled || !sources.pinyin)
        return phonesOfSyllables(syllables, sources);
    // For the heard form, each syllable uses the engine's heard phones where the table has them
    // and falls back to the spelled phones otherwise.
    return joinedPhones(syllables, [&](const std::string& syllable) {
        auto heard = sources.pinyin->heardPhones(syllable);
        return heard ? heard : sources.pinyin->phones(syllable);
    });
}

// The order is: the whole run lower-cased as a dictionary word; then, for all-capital runs such as
// "USB", each letter as its own word (u, s, b); then letter-to-sound on the text as written. Mixed
// case such as "Usb" is never spelled letter by letter.
std::optional<std::string> letterPhones(const std::string& text, const PronunciationSources& sources)
{
    if (auto phones = phonesOfWords({asciiLower(text)}, sources))
        return phones;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        std::vector<std::string> letters;
        for (const char c : text)
            letters.push_back(std::string(1, static_cast<char>(c - 'A' + 'a')));
        if (auto phones = phonesOfWords(letters, sources))
            return phones;
    }
    return letterToSound(text, sources);
}

// Digits beside hanzi are tried in Mandarin first; otherwise English number words come first, then
// Mandarin, then letter-to-sound. So "12" alone becomes twelve if the dictionary has it.
std::optional<std::string> digitPhones(const std::string& digits, bool nextToHanzi,
                                       const PronunciationSources& sources)
{
    if (nextToHanzi)
        if (auto phones = phonesOfSyllables(mandarinNumberSyllables(digits), sources))
            return phones;
    if (auto phones = phonesOfWords(englishNumberWords(digits), sources))
        return phones;
    if (auto phones = phonesOfSyllables(mandarinNumberSyllables(digits), sources))
        return phones;
    return letterToSound(digits, sources);
}

// The ways of saying a number of three or four digits besides englishNumberWords', each as words.
std::vector<std::vector<std::string>> spokenNumberForms(const std::string& digits)
{
    // Example "1984": nine eight eight four; nineteen eighty four. Example "911": nine one one;
    // nine eleven; nine hundred and eleven. A tail of "00" or "05" gives no pair form, and "1500"
    // gets no "and" because hundred is its last word.
    std::vector<std::vector<std::string>> forms;
    if ((digits.size() != 3 && digits.size() != 4) || digits[0] == '0')
        return forms;
    std::vector<std::string> oneByOne;
    for (const char d : digits)
        oneByOne.push_back(englishNumberWords(std::string(1, d)).front());
    forms.push_back(oneByOne);
    // the last two digits as a pair when they make a number of their own: nine eleven, one fifty
    const std::string head = digits.substr(0, digits.size() - 2);
    const std::string tail = digits.substr(digits.size() - 2);
    if (tail[0] != '0') {
        auto pairs = englishNumberWords(head);
        const auto rest = englishNumberWords(tail);
        pairs.insert(pairs.end(), rest.begin(), rest.end());
        forms.push_back(pairs);
    }
    // British English: one hundred and fifty
    auto words = englishNumberWords(digits);
    const auto hundred = std::find(words.begin(), words.end(), "hundred");
    if (hundred != words.end() && hundred + 1 != words.end()) {
        words.insert(hundred + 1, "and");
        forms.push_back(words);
    }
    return forms;
}

// A split of a lower-case word into syllables the pinyin table can spell, as few as possible;
// empty when there is none.
std::vector<std::string> pinyinSyllables(const std::string& word, const PinyinPhoneTable& table)
{
    // pinyinSyllables works by dynamic programming over prefixes. For each end it tries the last
    // syllable at lengths 1 to 6 and keeps a split only when it is strictly shorter, so among
    // equal splits the one found first wins. With a table that has "xian", "xi" and "an", the word
    // "xian" gives one syllable, not two.
    constexpr std::size_t kLongestSyllable = 6; // zhuang, shuang
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // fewest[i]: the fewest syllables that spell the first i letters, and where the last one starts
    std::vector<std::size_t> fewest(word.size() + 1, kNone), start(word.size() + 1, 0);
    fewest[0] = 0;
    for (std::size_t end = 1; end <= word.size(); ++end)
        for (std::size_t length = 1; length <= std::min(kLongestSyllable, end); ++length) {
            const std::size_t from = end - length;
            if (fewest[from] == kNone || fewest[from] + 1 >= fewest[end] ||
                !table.phones(word.substr(from, length)))
                continue;
            fewest[end] = fewest[from] + 1;
            start[end] = from;
        }
    std::vector<std::string> syllables;
    if (fewest[word.size()] == kNone)
        return syllables;
    // The walk back through start[] rebuilds the syllables from the last one to the first,
    // inserting each at the front.
    for (std::size_t end = word.size(); end > 0; end = start[end])
        syllables.insert(syllables.begin(), word.substr(start[end], end - start[end]));
    return syllables;
}

// A name is one capital followed by lower-case letters, such as "Zhang". All-capital words and
// single letters are not names, and neither is any word the dictionary already knows in lower
// case.
std::optional<std::string> pinyinNamePhones(const std::string& word, const PronunciationSources& sources)
{
    // a capital and lower-case letters, as names are written, that the dictionary does not know
    const bool nameLike =
        word.size() >= 2 && word[0] >= 'A' && word[0] <= 'Z' &&
        std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!nameLike || !sources.pinyin)
        return std::nullopt;
    const std::string lower = asciiLower(word);
    if (sources.lookup && sources.lookup(lower))
        return std::nullopt;
    const auto syllables = pinyinSyllables(lower, *sources.pinyin);
    if (syllables.empty())
        return std::nullopt;
    return phonesOfSyllables(syllables, sources);
}

// The phones of a word's pieces one after the other; empty for a word that carries no sound,
// nothing when a piece cannot be said.
std::optional<std::string> phonesOfPieces(const std::vector<Piece>& pieces, HanziSound sound,
                                          const PronunciationSources& sources)
{
    // If every piece is silent the result is an empty string, not nothing; pronounceWord turns
    // that into a spelling with an empty token, which buildWordList leaves out of its phrase.
    std::string phones;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        std::optional<std::string> piecePhones;
        switch (piece.kind) {
        case PieceKind::Silent:
            continue;
        case PieceKind::Hanzi:
            piecePhones = hanziPhones(piece.text, sound, sources);
            break;
        case PieceKind::Letters:
            piecePhones = letterPhones(piece.text, sources);
            break;
        case PieceKind::Digits: {
            // Only the direct neighbours count: a silent piece between digits and hanzi means the
            // digits are not next to hanzi.
            const bool nextToHanzi = (i > 0 && pieces[i - 1].kind == PieceKind::Hanzi) ||
                                     (i + 1 < pieces.size() && pieces[i + 1].kind == PieceKind::Hanzi);
            piecePhones = digitPhones(piece.text, nextToHanzi, sources);
            break;
        }
        case PieceKind::Other:
            piecePhones = letterToSound(piece.text, sources);
            break;
        }
        if (!piecePhones)
            return std::nullopt;
        phones += (phones.empty() ? "" : " ") + *piecePhones;
    }
    return phones;
}

} // namespace

// Returns alternative phone strings without duplicates, not the main spelling. A number form, name
// reading or heard form that some source cannot say is simply left out. The heard form is kept
// only when it differs from the spelled one.
std::vector<std::string> pronunciationVariants(const app::GbkText& gbkWord,
                                               const PronunciationSources& sources)
{
    const std::string& word = gbkWord.bytes();
    std::vector<std::string> variants;
    const auto add = [&](const std::optional<std::string>& phones) {
        if (phones && std::find(variants.begin(), variants.end(), *phones) == variants.end())
            variants.push_back(*phones);
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), isAsciiDigit))
        for (const auto& form : spokenNumberForms(word))
            add(phonesOfWords(form, sources));
    add(pinyinNamePhones(word, sources));
    const auto pieces = splitPieces(word, sources);
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const Piece& piece) { return piece.kind == PieceKind::Hanzi; }))
        if (const auto heard = phonesOfPieces(pieces, HanziSound::Heard, sources);
            heard && heard != phonesOfPieces(pieces, HanziSound::Spelled, sources))
            add(heard);
    return variants;
}

std::vector<std::string> englishNumberWords(const std::string& digits)
{
    static const std::array<const char*, 20> small = {
        "zero",     "one",     "two",     "three",     "four",     "five",    "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const std::array<const char*, 10> tens = {"",      "",      "twenty",  "thirty", "forty",
                                                     "fifty", "sixty", "seventy", "eighty", "ninety"};
    std::vector<std::string> words;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return words;
    // Example "1984" is one thousand, nine hundred, eighty four, with no "and"; "0" is zero, and
    // "05" is read as zero five.
    if (digits.size() > kLongestNumber || (digits.size() > 1 && digits[0] == '0')) {
        for (const char d : digits)
            words.push_back(small[static_cast<std::size_t>(d - '0')]);
        return words;
    }
    // At most four digits reach this call, so std::stoi cannot overflow here.
    int number = std::stoi(digits);
    if (number == 0)
        return {"zero"};
    if (number >= 1000) {
        words.push_back(small[static_cast<std::size_t>(number / 1000)]);
        words.push_back("thousand");
        number %= 1000;
    }
    if (number >= 100) {
        words.push_back(small[static_cast<std::size_t>(number / 100)]);
        words.push_back("hundred");
        number %= 100;
    }
    if (number >= 20) {
        words.push_back(tens[static_cast<std::size_t>(number / 10)]);
        number %= 10;
        if (number > 0)
            words.push_back(small[static_cast<std::size_t>(number)]);
    } else if (number > 0) {
        words.push_back(small[static_cast<std::size_t>(number)]);
    }
    return words;
}

std::vector<std::string> mandarinNumberSyllables(const std::string& digits)
{
    static const std::array<const char*, 10> names = {"ling", "yi",  "er", "san", "si",
                                                      "wu",   "liu", "qi", "ba",  "jiu"};
    static const std::array<const char*, 4> units = {"qian", "bai", "shi", ""};
    std::vector<std::string> syllables;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return syllables;
    if (digits.size() > kLongestNumber || (digits.size() > 1 && digits[0] == '0')) {
        for (const char d : digits)
            syllables.push_back(names[static_cast<std::size_t>(d - '0')]);
        return syllables;
    }
    if (digits == "0")
        return {"ling"};
    // Digits are padded to four places, matching the units qian, bai, shi and none. Example "1005"
    // becomes "1005" and gives yi qian ling wu. Example "15" becomes "0015" and gives shi wu.
    // Example "110" gives yi bai yi shi, because a zero at the end adds no ling.
    const std::string padded = std::string(kLongestNumber - digits.size(), '0') + digits;
    bool zeroPending = false;
    for (std::size_t place = 0; place < kLongestNumber; ++place) {
        const int digit = padded[place] - '0';
        if (digit == 0) {
            // A ling waits until a later non-zero digit, and only after some syllable, so leading
            // zeros of the padding never add one and several zeros in a row add only one.
            zeroPending = !syllables.empty();
            continue;
        }
        if (zeroPending)
            syllables.push_back("ling");
        zeroPending = false;
        // ten to nineteen start with shi, not yi shi
        const bool bareTen = place == 2 && digit == 1 && syllables.empty();
        if (!bareTen)
            syllables.push_back(names[static_cast<std::size_t>(digit)]);
        if (*units[place])
            syllables.push_back(units[place]);
    }
    return syllables;
}

bool isPlainToken(const std::string& token)
{
    if (token.empty())
        return false;
    return std::all_of(token.begin(), token.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes of 0x80 and above are accepted, so UTF-8 dictionary words pass; spaces and most
        // ASCII punctuation make a token unusable.
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'' || c == '.' || c == '-' || c == '_';
    });
}

std::string tokenForPhones(const std::string& phones)
{
    // Example: phones "HH AH L OW" give the token "PHONESHH_AH_L_OW".
    std::string token = "PHONES";
    for (const char c : phones)
        token += c == ' ' ? '_' : c;
    return token;
}

std::optional<WordSpelling> pronounceWord(const app::GbkText& word, const PronunciationSources& sources)
{
    const std::string utf8 = app::toUtf8(word);
    if (sources.lookup)
        for (const auto& candidate : {utf8, asciiLower(utf8)}) {
            const auto phones = sources.lookup(candidate);
            if (!phones)
                continue;
            // A dictionary word is its own token with no phones, so buildWordList does not add it
            // as new. Only when the word is not a plain token does it get a phones token along
            // with its phones.
            if (isPlainToken(candidate))
                return WordSpelling{candidate, {}};
            if (isPlainToken(tokenForPhones(*phones)))
                return WordSpelling{tokenForPhones(*phones), *phones};
        }

    // Words the dictionary lacks are built from their pieces with the spelled hanzi readings; the
    // heard readings appear only among pronunciationVariants.
    const auto phones = phonesOfPieces(splitPieces(word.bytes(), sources), HanziSound::Spelled, sources);
    if (!phones)
        return std::nullopt;
    if (phones->empty())
        return WordSpelling{};
    if (!isPlainToken(tokenForPhones(*phones)))
        return std::nullopt;
    return WordSpelling{tokenForPhones(*phones), *phones};
}

} // namespace platform::sphinx
