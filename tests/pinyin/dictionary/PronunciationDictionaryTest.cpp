/*
 * Checks pinyin::allReadings, which gives the readings of only the first character of GBK text, in
 * stored order. readingsOf turns each returned GbkText into its plain bytes, so cases compare
 * against ASCII lists. gb converts UTF-8 literals to GB2312 bytes, while raw byte cases probe
 * malformed, out-of-range and unassigned input. A sweep over every hanzi-row position checks
 * counts, letters and that trailing bytes never change the result, and one test decodes a stored
 * word by hand.
 */
#include "pinyin/PronunciationDictionary.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

#include "Gb2312Text.h"
#include "pinyin/PinyinTables.h"

namespace {

// The readings' bytes: the tables hold ASCII letters, compared here as plain strings.
std::vector<std::string> readingsOf(const std::string& gbkBytes)
{
    // Copies the readings out so that a mismatch prints as readable strings.
    std::vector<std::string> readings;
    for (const app::GbkText& reading : pinyin::allReadings(app::GbkText::fromBytes(gbkBytes)))
        readings.push_back(reading.bytes());
    return readings;
}

using testdata::gb;

struct LookupCase
{
    const char* name;
    // A null utf8 selects bytes, so an empty bytes value tests empty input.
    const char* utf8;  // converted to GB2312 when set
    std::string bytes; // used as is otherwise
    std::vector<std::string> expected;
};

void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << c.name;
}

class AllReadingsTest : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(AllReadingsTest, GivesTheStoredReadingsOfTheFirstCharacter)
{
    const LookupCase& c = GetParam();
    // gb throws for a character outside GB2312, so a wrong literal fails the case instead of
    // testing other bytes.
    const std::string text = c.utf8 ? gb(c.utf8) : c.bytes;
    EXPECT_EQ(readingsOf(text), c.expected);
}

// B0FE and B1A1 are neighbours across a row boundary, so the table index must continue from trail
// 93 of one row to 0 of the next.
INSTANTIATE_TEST_SUITE_P(
    PronunciationDictionary, AllReadingsTest,
    ::testing::Values(
        // Only the first character counts.
        LookupCase{"TwoCharacters", "中国", {}, {"zhong"}},
        LookupCase{"TrailingGarbage", nullptr, "\xD6\xD0\xFF\x01\x80", {"zhong"}},
        LookupCase{"TrailingLoneLeadByte", nullptr, "\xD0\xD0\xB0", {"xing", "hang", "heng"}},
        // Texts that do not begin with a hanzi of the table.
        LookupCase{"AsciiFirst", "a中", {}, {}}, LookupCase{"Empty", nullptr, "", {}},
        LookupCase{"LoneLeadByte", nullptr, "\xD6", {}}, LookupCase{"SymbolRow", nullptr, "\xA1\xA1", {}},
        LookupCase{"LeadBelowHanziRows", nullptr, "\xAF\xFE", {}},
        LookupCase{"LeadAboveHanziRows", nullptr, "\xF8\xA1", {}},
        LookupCase{"GbkOnlyCharacter", nullptr, "\x81\x40", {}},
        LookupCase{"TrailBelowRange", nullptr, "\xB0\x40", {}},
        LookupCase{"TrailByteFF", nullptr, "\xB0\xFF", {}},
        LookupCase{"TrailByteA0", nullptr, "\xB0\xA0", {}},
        // Positions without a reading.
        LookupCase{"RadicalForm", "扌", {}, {}}, LookupCase{"Interjection", "呒", {}, {}},
        LookupCase{"UnassignedFirst", nullptr, "\xD7\xFA", {}},
        LookupCase{"UnassignedLast", nullptr, "\xD7\xFE", {}},
        // Readings in stored order, never sorted.
        LookupCase{"ThreeReadings", "行", {}, {"xing", "hang", "heng"}},
        LookupCase{"TwoReadings", "的", {}, {"de", "di"}},
        LookupCase{"FirstReadingSet", "凹", {}, {"ao", "wa"}},
        LookupCase{"LastReadingSet", "瞿", {}, {"qu", "ju"}},
        LookupCase{"NotAlphabetical", "耙", {}, {"pa", "ba"}},
        LookupCase{"ThreeNotAlphabetical", "呵", {}, {"he", "a", "ke"}},
        // Table edges.
        LookupCase{"FirstPosition", nullptr, "\xB0\xA1", {"a"}},
        LookupCase{"LastPosition", nullptr, "\xF7\xFE", {"zha"}},
        LookupCase{"LastCellOfRow", nullptr, "\xB0\xFE", {"bao", "bo"}},
        LookupCase{"FirstCellOfRow", nullptr, "\xB1\xA1", {"bao", "bo"}},
        LookupCase{"SecondCellOfRow", nullptr, "\xB1\xA2", {"bao"}},
        // Syllables without initial, and u-umlaut written u.
        LookupCase{"FinalAlone", "儿", {}, {"er"}}, LookupCase{"FinalAloneAng", "昂", {}, {"ang"}},
        LookupCase{"UmlautLu", "绿", {}, {"lu"}}, LookupCase{"UmlautLue", "略", {}, {"lue"}},
        LookupCase{"UmlautNu", "女", {}, {"nu"}}, LookupCase{"UmlautNue", "虐", {}, {"nue"}},
        LookupCase{"Yu", "鱼", {}, {"yu"}}, LookupCase{"Ju", "居", {}, {"ju"}},
        LookupCase{"SyllabicNasal", "嗯", {}, {"en"}},
        // Rows anyone would notice.
        LookupCase{"Zhong", "中", {}, {"zhong"}}, LookupCase{"Le", "了", {}, {"le", "liao"}},
        LookupCase{"Chang", "长", {}, {"chang", "zhang"}}, LookupCase{"Zhong2", "重", {}, {"zhong", "chong"}},
        LookupCase{"Yue", "乐", {}, {"le", "yue"}}, LookupCase{"An", "厂", {}, {"chang", "an"}}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Covers all 6768 positions.
TEST(PronunciationDictionary, EveryPositionGivesAtMostThreeNonEmptyLowercaseReadings)
{
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::string text{static_cast<char>(lead), static_cast<char>(trail)};
            const std::vector<std::string> readings = readingsOf(text);
            // std::hex prints lead and trail back to back, so a failure at B0A1 shows as "b0a1".
            ASSERT_LE(readings.size(), 3u) << std::hex << lead << trail;
            for (const std::string& reading : readings) {
                ASSERT_FALSE(reading.empty()) << std::hex << lead << trail;
                for (const char ch : reading) {
                    ASSERT_TRUE(ch >= 'a' && ch <= 'z') << std::hex << lead << trail << " reads " << reading;
                }
            }
            // Appending an invalid byte and the same character again must not change the result,
            // since only the first character is read.
            ASSERT_EQ(readingsOf(text + "\xFF" + text), readings) << std::hex << lead << trail;
        }
    }
}

// The index is (0xD6 − 0xB0) × 94 + (0xD0 − 0xA1) = 38 × 94 + 47 = 3619.
TEST(PronunciationDictionary, StoredWordSpellsItsTwoParts)
{
    // 中 is stored as the word 0x2801: part 1 (zh) then part 40 (ong).
    const std::size_t index = (0xD6 - 0xB0) * 94 + (0xD0 - 0xA1);
    EXPECT_EQ(pinyin::characterReadings[index], 0x2801);
    EXPECT_EQ(readingsOf("\xD6\xD0"), std::vector<std::string>{"zhong"});
}

} // namespace
