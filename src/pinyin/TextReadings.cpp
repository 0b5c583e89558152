#include "pinyin/TextReadings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

#include "pinyin/ContextModel.h"
#include "pinyin/TextReadingTables.h"
#include "pinyin/Utf8.h"

namespace pinyin {

namespace {

namespace t = tables;

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

/** The packed first facts about a character of the range (tables::characterInfo), 0 outside it. */
std::uint32_t characterInfo(char32_t character)
{
    return character >= t::kFirstRangeCharacter && character < t::kEndRangeCharacter
               ? t::characterInfo[character - t::kFirstRangeCharacter]
               : 0;
}

constexpr std::uint32_t kInfoReadingMask = 0x7FF;
constexpr unsigned kInfoNodeShift = 11;
constexpr std::uint32_t kInfoNoNode = 0x3FFF;
constexpr unsigned kInfoCostShift = 25;

/** The child of a trie node for a character; kNoNode when none. */
std::uint32_t childNode(std::uint32_t node, char32_t character)
{
    if (character > 0xFFFF) {
        return kNoNode;
    }
    const std::uint32_t begin = t::nodeFirstChild[node];
    const std::uint32_t count = t::nodeFirstChild[node + 1] - begin;
    const char16_t* first = t::nodeCharacters + begin;
    const char16_t* last = first + count;
    const char16_t* found = std::lower_bound(first, last, static_cast<char16_t>(character));
    return found != last && *found == character ? static_cast<std::uint32_t>(found - t::nodeCharacters)
                                                : kNoNode;
}

/**
 * The entry of the second-level node of the words that begin with the two characters (see
 * tables::pairEntries); 0 when no word does.
 */
std::uint32_t pairKey(char32_t first, char32_t second)
{
    return (static_cast<std::uint32_t>(first) << 16) | static_cast<std::uint32_t>(second);
}

std::uint32_t pairSlot(std::uint32_t key)
{
    return (key * 0x9E3779B1u) >> (32 - t::kPairSlotBits);
}

std::uint64_t pairEntry(char32_t first, char32_t second)
{
    if (first > 0xFFFF || second > 0xFFFF) {
        return 0;
    }
    const std::uint32_t key = pairKey(first, second);
    constexpr std::uint32_t kMask = (std::uint32_t{1} << t::kPairSlotBits) - 1;
    for (std::uint32_t slot = pairSlot(key);; slot = (slot + 1) & kMask) {
        const std::uint64_t entry = t::pairEntries[slot];
        if (static_cast<std::uint32_t>(entry) == key) {
            return entry;
        }
        if (entry == 0) {
            return 0;
        }
    }
}

std::uint32_t wordChoices(std::uint32_t node)
{
    if ((t::nodeCosts[node] & t::kChosenFlag) == 0) {
        return 0;
    }
    const std::uint64_t below = t::chosenNodes[node / 64] & ((std::uint64_t{1} << (node % 64)) - 1);
    return t::wordChoices[t::chosenBefore[node / 64] + static_cast<std::uint32_t>(std::popcount(below))];
}

/** A character of the text being read, and the best way found to read the text from it on. */
struct Cell
{
    char32_t character; // 0 for everything without a reading
    std::uint32_t cost; // of the cheapest cut of the run from here to its end
    std::uint32_t node; // the last node of the word that starts here in that cut, kNoNode for none
    std::uint32_t length;
    bool byRule = false; // read by a rule for lone characters, which the context model leaves alone
};

ReadingId readingOf(char32_t character, std::string_view numbered);

/**
 * A reading that a character standing alone, outside every word, takes next to certain others: the
 * words cannot say it, and the character's most likely reading is the wrong one there.
 */
struct ContextRule
{
    char32_t character;
    bool lookBefore; // the neighbour that decides: the character before, else the one after
    std::u32string_view neighbours;
    std::u32string_view notAfter; // with lookBefore: the character after must not be one of these
    std::string_view reading;
    bool firstInText = false;   // with lookBefore: also where the text starts with the character
    char32_t notLaterInRun = 0; // with firstInText there: not where this character follows in the run
};

constexpr std::array<ContextRule, 7> kContextRules = {{
    // long after a degree word: 很长, 太长, 最长
    {U'长', true, U"很太最更较挺多越真好特", U"", "chang2"},
    // give back before what is given back: 还钱, 还书
    {U'还', false, U"钱债款书账贷礼", U"", "huan2"},
    // must after a person: 我得走; not obtained: 我得了, 他得到
    {U'得', true, U"我你他她它们咱", U"了到出很太好多来去上下过住起着失意知益分奖", "dei3"},
    // to be, as, after a verb or adverb that takes it: 原为, 均为, 改为, 称为
    {U'为', true, U"原均贬改称分成作视选定列命封任立转化变译名更被即乃皆亦实又本仍多最极较尤甚颇", U"",
     "wei2"},
    // for, before whom it is for: 为你高兴, 为他们
    {U'为', false, U"你我他她它您咱谁", U"", "wei4"},
    // for, at the head of a sentence, which "to be" never starts: 为人民服务; but the passive 为人所知
    // is wéi. Not after a comma or a bracket: "X（...），为..." is an encyclopedia's "X is ..."
    {U'为', true, U"", U"", "wei4", true, U'所'},
    // tired after a degree word: 很累, 太累
    {U'累', true, U"很太最更挺真好不", U"", "lei4"},
}};

/** A bit for each rule's character, at its number modulo 64. */
constexpr std::uint64_t kRuleCharacters = [] {
    std::uint64_t bits = 0;
    for (const ContextRule& rule : kContextRules) {
        bits |= std::uint64_t{1} << (rule.character % 64);
    }
    return bits;
}();

bool holds(std::span<const Cell> cells, char32_t character)
{
    return std::ranges::any_of(cells, [character](const Cell& cell) { return cell.character == character; });
}

/** The reading a rule gives the lone character at i of the run, or 0; runStartsText when nothing
    comes before the run in the text. */
ReadingId contextReading(std::span<const Cell> cells, std::size_t i, bool runStartsText)
{
    // nearly every lone character has no rule: tell it with one test the processor learns to
    // predict, not with a guess at each rule's character
    if (((kRuleCharacters >> (cells[i].character % 64)) & 1u) == 0) {
        return 0;
    }
    const std::size_t n = cells.size() - 1;
    for (const ContextRule& rule : kContextRules) {
        if (cells[i].character != rule.character) {
            continue;
        }
        const char32_t neighbour =
            rule.lookBefore ? (i > 0 ? cells[i - 1].character : 0) : cells[i + 1].character;
        const char32_t after = i + 1 < n ? cells[i + 1].character : 0;
        const bool neighbourFits = neighbour != 0
                                       ? rule.neighbours.find(neighbour) != std::u32string_view::npos
                                       : rule.lookBefore && rule.firstInText && i == 0 && runStartsText &&
                                             !holds(cells.subspan(1, n - 1), rule.notLaterInRun);
        if (neighbourFits && (after == 0 || rule.notAfter.find(after) == std::u32string_view::npos)) {
            return readingOf(rule.character, rule.reading);
        }
    }
    return 0;
}

/**
 * Cuts one run of Hanzi into the words of least total cost: each cost is minus the log of the word's
 * share, so the cheapest cut is the most probable one. The run's cells are followed by one more,
 * whose cost counts as 0; each cell gets the word that starts there in that cut.
 */
void cutRun(std::span<Cell> cells)
{
    const std::size_t n = cells.size() - 1;
    // the pair table is larger than the caches: ask for all of the run's slots at once, so that the
    // misses overlap instead of coming one after another; in the order the cut reads them, from the
    // end, so that the first it needs has the longest to arrive
    for (std::size_t i = n - 1; i-- > 0;) {
        __builtin_prefetch(&t::pairEntries[pairSlot(pairKey(cells[i].character, cells[i + 1].character))]);
    }
    cells[n].cost = 0;
    for (std::size_t i = n; i-- > 0;) {
        Cell& cell = cells[i];
        cell.cost = t::kUnknownCharacterCost + cells[i + 1].cost;
        cell.node = kNoNode;
        cell.length = 1;
        const std::uint32_t info = characterInfo(cell.character);
        const std::uint32_t firstNode = (info >> kInfoNodeShift) & kInfoNoNode;
        if (firstNode == kInfoNoNode) {
            continue;
        }
        const std::uint32_t firstCost = info >> kInfoCostShift;
        if (firstCost != 0) {
            cell.cost = firstCost + cells[i + 1].cost;
            cell.node = firstNode;
        }
        const std::uint64_t pair = i + 1 < n ? pairEntry(cell.character, cells[i + 1].character) : 0;
        if (pair == 0) {
            continue;
        }
        std::uint32_t node = static_cast<std::uint32_t>((pair >> 32) & 0xFFFF) + t::kFirstLevelNodeCount;
        std::uint32_t nodeCost = static_cast<std::uint32_t>(pair >> 48) & 0xFFu;
        const std::size_t longest = std::min(t::kMaxWordLength, n - i);
        for (std::size_t length = 2;;) {
            const std::uint32_t wordCost = nodeCost & ~std::uint32_t{t::kChosenFlag};
            const std::uint32_t cost = wordCost + cells[i + length].cost;
            if (wordCost != 0 && cost <= cell.cost) {
                // a tie goes to the longer word
                cell.cost = cost;
                cell.node = node;
                cell.length = static_cast<std::uint32_t>(length);
            }
            if (++length > longest) {
                break;
            }
            node = childNode(node, cells[i + length - 1].character);
            if (node == kNoNode) {
                break;
            }
            nodeCost = t::nodeCosts[node];
        }
    }
}

/** What the context model sees of the character at i of a cut run, in the word that starts at start. */
context::Surroundings surroundingsOf(std::span<const Cell> cells, std::span<const CharacterReading> out,
                                     std::size_t start, std::size_t i)
{
    const std::size_t n = cells.size() - 1;
    context::Surroundings s;
    s.character = cells[i].character;
    s.before = {i >= 1 ? cells[i - 1].character : 0, i >= 2 ? cells[i - 2].character : 0};
    s.after = {cells[i + 1].character, i + 2 <= n ? cells[i + 2].character : 0};
    s.dictionaryReading = out[i].reading;
    s.byRule = cells[i].byRule;
    if (cells[start].length > 1) {
        for (std::size_t k = start; k < start + cells[start].length; ++k) {
            s.word = context::hashWordCharacter(s.word, cells[k].character);
        }
        s.placeInWord = i - start;
    }
    return s;
}

/** Lets the context model correct the dictionary's reading of the character at i of a cut run, in
    the word that starts at start, when it is a polyphone the model knows. */
void applyContextModel(std::span<const Cell> cells, std::span<CharacterReading> out, std::size_t start,
                       std::size_t i)
{
    if (context::knows(cells[i].character)) {
        const context::Surroundings s = surroundingsOf(cells, out, start, i);
        if (context::reads(s)) {
            out[i].reading = context::chooseReading(s);
        }
    }
}

/** Reads each character of a cut run as its word does, and with useModel as the context model
    corrects it; startsText when nothing comes before the run in the text. */
void readRun(std::span<Cell> cells, std::span<CharacterReading> out, bool useModel, bool startsText)
{
    cutRun(cells);
    const std::size_t n = cells.size() - 1;
    for (std::size_t i = 0; i < n; i += cells[i].length) {
        if (cells[i].length == 1) {
            const ReadingId reading = contextReading(cells, i, startsText);
            cells[i].byRule = reading != 0;
            if (reading != 0) {
                out[i].reading = reading;
                continue;
            }
        }
        const std::uint32_t choices = cells[i].node == kNoNode ? 0 : wordChoices(cells[i].node);
        for (std::size_t k = 0; k < cells[i].length; ++k) {
            const std::size_t choice = (choices >> (t::kChoiceBits * k)) & ((1u << t::kChoiceBits) - 1);
            const char32_t character = cells[i + k].character;
            const std::uint32_t first = characterInfo(character) & kInfoReadingMask;
            if (choice == 0 && first != 0) {
                out[i + k].reading = static_cast<ReadingId>(first);
                continue;
            }
            const std::span<const ReadingId> readings = hanziReadings(character);
            out[i + k].reading = choice < readings.size() ? readings[choice] : readings.front();
        }
        if (useModel) {
            for (std::size_t k = 0; k < cells[i].length; ++k) {
                applyContextModel(cells, out, i, i + k);
            }
        }
    }
}

ReadingId readingOf(char32_t character, std::string_view numbered)
{
    for (const ReadingId reading : hanziReadings(character)) {
        if (numbered == t::readings[reading]) {
            return reading;
        }
    }
    return 0;
}

bool isNumeral(char32_t c)
{
    constexpr std::u32string_view kNumerals = U"〇零一二三四五六七八九十百千万亿两";
    return (c >= U'0' && c <= U'9') || kNumerals.find(c) != std::u32string_view::npos;
}

/** 不 reads bú before a fourth tone; 一 reads yí before a fourth tone and yì before the others,
    except as a number (第一, 十一, 一二三) or at the end of a phrase. */
void applyToneSandhi(std::span<const Cell> positions, std::span<CharacterReading> items)
{
    static const ReadingId bu4 = readingOf(U'不', "bu4");
    static const ReadingId bu2 = readingOf(U'不', "bu2");
    static const ReadingId yi1 = readingOf(U'一', "yi1");
    static const ReadingId yi2 = readingOf(U'一', "yi2");
    static const ReadingId yi4 = readingOf(U'一', "yi4");
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const int nextTone = readingTone(items[i + 1].reading);
        if (nextTone == 0) {
            continue;
        }
        ReadingId& reading = items[i].reading;
        if (reading == bu4 && nextTone == 4) {
            reading = bu2;
        } else if (reading == yi1 && !isNumeral(positions[i + 1].character) &&
                   (i == 0 ||
                    (!isNumeral(positions[i - 1].character) && positions[i - 1].character != U'第'))) {
            reading = nextTone == 4 ? yi2 : nextTone == 5 ? yi1 : yi4;
        }
    }
}

bool hasHanziReading(char32_t character)
{
    if (character >= t::kFirstRangeCharacter && character < t::kEndRangeCharacter) {
        return (characterInfo(character) & kInfoReadingMask) != 0;
    }
    return !hanziReadings(character).empty();
}

} // namespace

std::span<const ReadingId> hanziReadings(char32_t character)
{
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    if (character >= t::kFirstRangeCharacter && character < t::kEndRangeCharacter) {
        begin = t::characterReadingStart[character - t::kFirstRangeCharacter];
        end = t::characterReadingStart[character - t::kFirstRangeCharacter + 1];
    } else {
        const auto last = t::extraCharacters.end() - 1;
        // the punctuation of a Chinese text lies outside the extra characters: spare it the search
        if (character < t::extraCharacters.front().character || character > (last - 1)->character) {
            return {};
        }
        const auto found =
            std::lower_bound(t::extraCharacters.begin(), last, character,
                             [](const t::ExtraCharacter& e, char32_t c) { return e.character < c; });
        if (found == last || found->character != character) {
            return {};
        }
        begin = found->start;
        end = (found + 1)->start;
    }
    return std::span<const ReadingId>(t::characterReadings.data() + begin, end - begin);
}

namespace {

/** How many bytes of the text continue a UTF-8 sequence (10xxxxxx): eight at a time, since a
    sentence is read in less time than a byte at a time would take to count it. */
std::size_t continuationBytes(std::string_view utf8)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kEachByte = 0x0101010101010101u;
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, utf8.data() + at, sizeof word);
        // the high bit of each byte whose top two bits are 10; their sum lands in the top byte
        const std::uint64_t continuing = word & ~(word << 1) & kHighBits;
        count += static_cast<std::size_t>(((continuing >> 7) * kEachByte) >> 56);
    }
    for (; at < utf8.size(); ++at) {
        count += (static_cast<unsigned char>(utf8[at]) & 0xC0u) == 0x80u ? 1 : 0;
    }
    return count;
}

/** The items of a text with the dictionary's readings (the model's too with useModel), and the cells
    of its runs, each run followed by the cell of the character after it. */
void readCells(std::string_view utf8, bool useModel, std::vector<CharacterReading>& out,
               std::vector<Cell>& cells)
{
    // one item per byte that does not continue a sequence: exact for well-formed text, and small
    // enough for the allocator's fast path on a sentence
    const std::size_t items = utf8.size() - continuationBytes(utf8);
    out.reserve(items);
    cells.reserve(items + 1);
    for (std::size_t offset = 0; offset < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[offset]);
        if (lead < 0x80) {
            out.push_back({offset, 1, 0});
            cells.push_back({0, 0, kNoNode, 1, false});
            ++offset;
            continue;
        }
        const Utf8Character decoded = decodeUtf8(utf8.substr(offset));
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
        const bool hasReading = decoded.length != 0 && hasHanziReading(decoded.character);
        out.push_back({offset, length, 0});
        cells.push_back({hasReading ? decoded.character : 0, 0, kNoNode, 1, false});
        offset += length;
    }
    cells.push_back({0, 0, kNoNode, 1, false});
    for (std::size_t i = 0; i < out.size();) {
        if (cells[i].character == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (cells[end].character != 0) {
            ++end;
        }
        const std::span<Cell> run = std::span(cells).subspan(i, end - i + 1);
        readRun(run, std::span(out).subspan(i, end - i), useModel, i == 0);
        i = end;
    }
}

} // namespace

std::vector<CharacterReading> readText(std::string_view utf8, const TextReadingOptions& options)
{
    std::vector<CharacterReading> out;
    // a sentence takes less time to read than to allocate its cells for: keep them for the next one,
    // unless a long text made them large
    thread_local std::vector<Cell> cells;
    constexpr std::size_t kKeptCells = 4096;
    cells.clear();
    readCells(utf8, options.contextModel, out, cells);
    if (options.toneSandhi) {
        applyToneSandhi(cells, out);
    }
    if (cells.capacity() > kKeptCells) {
        std::vector<Cell>().swap(cells);
    }
    return out;
}

std::optional<context::Surroundings> context::surroundingsAt(std::string_view utf8, std::size_t offset)
{
    std::vector<CharacterReading> out;
    std::vector<Cell> cells;
    readCells(utf8, false, out, cells);
    const auto at = std::find_if(out.begin(), out.end(),
                                 [offset](const CharacterReading& item) { return item.offset == offset; });
    const auto i = static_cast<std::size_t>(at - out.begin());
    if (at == out.end() || cells[i].character == 0) {
        return std::nullopt;
    }
    std::size_t runStart = i;
    while (runStart > 0 && cells[runStart - 1].character != 0) {
        --runStart;
    }
    std::size_t runEnd = i;
    while (cells[runEnd].character != 0) {
        ++runEnd;
    }
    const std::span<const Cell> run = std::span(cells).subspan(runStart, runEnd - runStart + 1);
    std::size_t start = 0;
    while (start + run[start].length <= i - runStart) {
        start += run[start].length;
    }
    return surroundingsOf(run, std::span(out).subspan(runStart, runEnd - runStart), start, i - runStart);
}

std::string_view readingSyllable(ReadingId reading)
{
    if (reading == 0 || reading >= t::kReadingCount) {
        return {};
    }
    const std::string_view numbered = t::readings[reading];
    return numbered.substr(0, numbered.size() - 1);
}

int readingTone(ReadingId reading)
{
    if (reading == 0 || reading >= t::kReadingCount) {
        return 0;
    }
    const std::string_view numbered = t::readings[reading];
    return numbered.back() - '0';
}

namespace {

/** The letter of a toneless syllable that takes the tone mark: a or e first, the o of ou, else the
    last vowel; a syllabic nasal (n, ng, m, hm, hng) takes it on its nasal. */
std::size_t markedLetter(std::string_view syllable)
{
    for (const std::string_view first : {"a", "e", "ê", "ou"}) {
        const std::size_t at = syllable.find(first);
        if (at != std::string_view::npos) {
            return at;
        }
    }
    const std::size_t vowel = syllable.find_last_of("iouv");
    return vowel != std::string_view::npos ? vowel : syllable.find_first_of("nm");
}

std::string_view markedForm(std::string_view letter, int tone)
{
    struct Marks
    {
        std::string_view letter;
        std::array<std::string_view, 5> forms; // tones 1-4, then the neutral tone
    };
    static constexpr std::array<Marks, 9> kMarks = {{
        {"a", {"ā", "á", "ǎ", "à", "a"}},
        {"e", {"ē", "é", "ě", "è", "e"}},
        {"i", {"ī", "í", "ǐ", "ì", "i"}},
        {"o", {"ō", "ó", "ǒ", "ò", "o"}},
        {"u", {"ū", "ú", "ǔ", "ù", "u"}},
        {"v", {"ǖ", "ǘ", "ǚ", "ǜ", "ü"}},
        {"ê", {"ê̄", "ế", "ê̌", "ề", "ê"}},
        {"n", {"n̄", "ń", "ň", "ǹ", "n"}},
        {"m", {"m̄", "ḿ", "m̌", "m̀", "m"}},
    }};
    for (const Marks& marks : kMarks) {
        if (marks.letter == letter) {
            return marks.forms[static_cast<std::size_t>(tone - 1)];
        }
    }
    return letter;
}

std::string withUmlaut(std::string_view syllable)
{
    std::string out;
    for (const char c : syllable) {
        if (c == 'v') {
            out += "ü";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string spellReading(ReadingId reading, ToneStyle style)
{
    const std::string_view syllable = readingSyllable(reading);
    if (syllable.empty()) {
        return {};
    }
    const int tone = readingTone(reading);
    switch (style) {
    case ToneStyle::Number:
        return std::string(syllable) + static_cast<char>('0' + tone);
    case ToneStyle::None:
        return withUmlaut(syllable);
    case ToneStyle::Mark:
        break;
    }
    const std::size_t at = markedLetter(syllable);
    if (at == std::string_view::npos) {
        return withUmlaut(syllable);
    }
    const std::size_t letterLength = syllable.substr(at, 2) == "ê" ? 2 : 1;
    std::string out = withUmlaut(syllable.substr(0, at));
    out += markedForm(syllable.substr(at, letterLength), tone);
    out += withUmlaut(syllable.substr(at + letterLength));
    return out;
}

} // namespace pinyin
