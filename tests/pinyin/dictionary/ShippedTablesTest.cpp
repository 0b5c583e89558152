/*
 * Compares the shipped tables with independent data: GB2312 characters decoded by iconv, and the
 * hand-written lists in ListedReadings.h. positions() builds once the character and readings of
 * all 6768 hanzi-row positions, and the count and list tests check them against the expected
 * totals and lists. Other tests read the raw arrays directly. A characterReadings entry is 0, a
 * two-part word, or an entry with kReadingSetFlag whose low 15 bits number a row of readingSets.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Gb2312Text.h"
#include "ListedReadings.h"
#include "pinyin/PinyinTables.h"
#include "pinyin/PronunciationDictionary.h"

namespace {

// The readings' bytes: the tables hold ASCII letters, compared here as plain strings.
std::vector<std::string> readingsOf(const std::string& gbkBytes)
{
    std::vector<std::string> readings;
    for (const app::GbkText& reading : pinyin::allReadings(app::GbkText::fromBytes(gbkBytes)))
        readings.push_back(reading.bytes());
    return readings;
}

using testdata::gb;

struct Position
{
    unsigned lead;
    unsigned trail;
    std::optional<std::string> character; // UTF-8; empty for an unassigned code
    std::vector<std::string> readings;
};

/** Every position of the hanzi rows in code order, looked up through allReadings. */
const std::vector<Position>& positions()
{
    // Built on the first call and shared by every test.
    static const std::vector<Position> all = [] {
        std::vector<Position> result;
        for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
            for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
                const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
                // The character is nullopt where iconv finds no character at the code.
                result.push_back({lead, trail, testdata::characterAt(lead, trail), readingsOf(bytes)});
            }
        }
        return result;
    }();
    return all;
}

/** Parses "字 a, b; 字 c, d" into (character, readings) pairs in listed order. */
std::vector<std::pair<std::string, std::vector<std::string>>> parseList(const std::string& list)
{
    // Splits at ';'. The first word of an item is the character and the rest are readings with a
    // trailing comma removed. An item with no word is skipped.
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ';')) {
        std::istringstream words(item);
        std::string character;
        std::string reading;
        if (!(words >> character)) {
            continue;
        }
        std::vector<std::string> readings;
        while (words >> reading) {
            // Safe because >> never yields an empty word.
            if (reading.back() == ',') {
                reading.pop_back();
            }
            readings.push_back(reading);
        }
        result.emplace_back(character, readings);
    }
    return result;
}

std::string codeOf(const Position& p)
{
    char code[8];
    // Upper-case hex, as in "D7FA".
    std::snprintf(code, sizeof code, "%02X%02X", p.lead, p.trail);
    return code;
}

TEST(PinyinTables, SyllablePartsAreTheFiftyFiveInitialsAndFinals)
{
    // In code order: part codes are 1-based, so zh is 1, w is 23, ang is 24 and ong is 40.
    const std::array<const char*, 55> expected = {
        "zh",  "ch",  "sh", "b",  "p",  "m",  "f",  "d",    "t",    "n",    "l",   "g",   "k",   "h",
        "j",   "q",   "x",  "r",  "z",  "c",  "s",  "y",    "w",    "ang",  "eng", "an",  "ai",  "ao",
        "ou",  "er",  "en", "ei", "a",  "o",  "e",  "uang", "iang", "iong", "ing", "ong", "uai", "uan",
        "iao", "ian", "ui", "iu", "ie", "ue", "in", "un",   "ia",   "ua",   "uo",  "i",   "u"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pinyin::syllableParts[i].code, i + 1);
        EXPECT_STREQ(pinyin::syllableParts[i].text, expected[i]) << "part " << i + 1;
    }
}

// The totals add up as 6246 + 453 + 26 + 38 + 5 unassigned = 6768. The 398 counts the distinct
// reading strings over every position.
TEST(PinyinTables, CountsOfReadingsPerCharacter)
{
    std::map<std::size_t, int> byCount;
    int unassigned = 0;
    std::set<std::string> syllables;
    for (const Position& p : positions()) {
        if (!p.character) {
            // An unassigned code must not carry readings.
            EXPECT_TRUE(p.readings.empty()) << codeOf(p);
            ++unassigned;
            continue;
        }
        ++byCount[p.readings.size()];
        syllables.insert(p.readings.begin(), p.readings.end());
    }
    EXPECT_EQ(positions().size(), 6768u);
    EXPECT_EQ(byCount[1], 6246);
    EXPECT_EQ(byCount[2], 453);
    EXPECT_EQ(byCount[3], 26);
    EXPECT_EQ(byCount[0], 38);
    EXPECT_EQ(unassigned, 5);
    EXPECT_EQ(syllables.size(), 398u);
}

TEST(PinyinTables, UnassignedPositionsAreD7FAToD7FE)
{
    std::vector<std::string> codes;
    for (const Position& p : positions()) {
        if (!p.character) {
            codes.push_back(codeOf(p));
        }
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"D7FA", "D7FB", "D7FC", "D7FD", "D7FE"}));
}

TEST(PinyinTables, CharactersWithoutReadingAreExactlyTheListedForms)
{
    std::set<std::string> listed;
    std::istringstream words(testdata::kNoReading);
    for (std::string word; words >> word;) {
        listed.insert(word);
    }
    std::set<std::string> found;
    for (const Position& p : positions()) {
        // A position that has a character but no readings.
        if (p.character && p.readings.empty()) {
            found.insert(*p.character);
        }
    }
    EXPECT_EQ(listed.size(), 38u);
    EXPECT_EQ(found, listed);
}

TEST(PinyinTables, DoubleReadingsAreExactlyAsListedInCodeOrder)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (const Position& p : positions()) {
        if (p.readings.size() == 2) {
            // positions() is in code order, so the found list comes out in code order like
            // kDoubleReadings.
            found.emplace_back(*p.character, p.readings);
        }
    }
    const auto listed = parseList(testdata::kDoubleReadings);
    ASSERT_EQ(listed.size(), 453u);
    EXPECT_EQ(found, listed);
}

TEST(PinyinTables, TripleReadingsAreExactlyAsListed)
{
    const auto listed = parseList(testdata::kTripleReadings);
    ASSERT_EQ(listed.size(), 26u);
    std::set<std::string> listedCharacters;
    for (const auto& [character, readings] : listed) {
        ASSERT_EQ(readings.size(), 3u) << character;
        // Also checks the stored order of each triple through allReadings.
        EXPECT_EQ(readingsOf(gb(character)), readings) << character;
        listedCharacters.insert(character);
    }
    std::set<std::string> found;
    for (const Position& p : positions()) {
        if (p.readings.size() == 3) {
            found.insert(*p.character);
        }
    }
    EXPECT_EQ(found, listedCharacters);
}

// There are 453 + 26 = 479 flagged entries. The i-th flagged entry in code order must name set i,
// so no set is skipped or shared.
TEST(PinyinTables, ReadingSetsAreNumberedInCodeOrderAndUsedOnce)
{
    std::vector<std::size_t> used;
    for (const std::uint16_t entry : pinyin::characterReadings) {
        if (entry & pinyin::kReadingSetFlag) {
            used.push_back(entry & 0x7FFFu);
        }
    }
    ASSERT_EQ(used.size(), 479u);
    for (std::size_t i = 0; i < used.size(); ++i) {
        ASSERT_EQ(used[i], i) << "the " << i << "th character with several readings";
    }
    for (std::size_t i = 0; i < pinyin::readingSets.size(); ++i) {
        const auto& set = pinyin::readingSets[i];
        // Every set holds at least two readings; only the third may be 0.
        EXPECT_NE(set[0], 0) << "set " << i;
        EXPECT_NE(set[1], 0) << "set " << i;
    }
}

TEST(PinyinTables, FirstAndLastReadingSets)
{
    const auto entryOf = [](unsigned lead, unsigned trail) {
        return pinyin::characterReadings[(lead - 0xB0) * 94 + (trail - 0xA1)];
    };
    EXPECT_EQ(entryOf(0xB0, 0xBC), 0x8000); // 凹
    // Word 0x001C is low 28 (ao) with high 0, so a final alone; 0x2117 is low 23 (w) with high 33
    // (a), giving "ao, wa".
    EXPECT_EQ(pinyin::readingSets[0], (std::array<std::uint16_t, 3>{0x001C, 0x2117, 0}));
    // 478 is the last of the 479 sets.
    EXPECT_EQ(entryOf(0xF6, 0xC4), 0x8000 | 478); // 瞿
    EXPECT_EQ(readingsOf("\xF6\xC4"), (std::vector<std::string>{"qu", "ju"}));
}

// In each word the low byte is an initial (1 to 23) with a final (24 to 55) in the high byte, or a
// final with high byte 0. For example, 0x2801 is low 1 (zh) with high 40 (ong).
TEST(PinyinTables, EveryReadingWordIsAnInitialWithAFinalOrAFinalAlone)
{
    std::vector<std::uint16_t> words;
    for (const std::uint16_t entry : pinyin::characterReadings) {
        if (entry != 0 && !(entry & pinyin::kReadingSetFlag)) {
            words.push_back(entry);
        }
    }
    for (const auto& set : pinyin::readingSets) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (set[i] != 0) {
                words.push_back(set[i]);
            } else {
                // Once a 0 appears in a set, every later slot must also be 0.
                for (std::size_t j = i; j < set.size(); ++j) {
                    EXPECT_EQ(set[j], 0) << "a reading after the end of a set";
                }
                break;
            }
        }
    }
    for (const std::uint16_t word : words) {
        const unsigned low = word & 0xFFu;
        const unsigned high = word >> 8;
        const bool initialWithFinal = low >= 1 && low <= 23 && high >= 24 && high <= 55;
        const bool finalAlone = low >= 24 && low <= 55 && high == 0;
        ASSERT_TRUE(initialWithFinal || finalAlone) << std::hex << "word 0x" << word;
    }
}

} // namespace
