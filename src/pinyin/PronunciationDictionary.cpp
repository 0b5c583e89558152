/*
 * Finds the readings of a GBK text's first character. Its two bytes pick a cell of
 * characterReadings, which holds either one packed reading or, with kReadingSetFlag, the index of
 * a set in readingSets. Each reading packs two syllable-part codes, which are spelled out through
 * syllableParts.
 */
#include "pinyin/PronunciationDictionary.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "pinyin/PinyinTables.h"

namespace pinyin {

namespace {

std::string_view partText(unsigned code)
{
    // Part codes count from 1; 0, or any code past the table, spells nothing.
    if (code == 0 || code > kSyllablePartCount) {
        return {};
    }
    return syllableParts[code - 1].text;
}

app::GbkText readingText(std::uint16_t word)
{
    // The low byte is spelled first: word 0x0302 gives part 2, then part 3.
    std::string text(partText(word & 0xFFu));
    text += partText(word >> 8);
    return app::GbkText::fromBytes(std::move(text)); // ASCII letters: the same bytes in GBK
}

} // namespace

app::GbkTexts allReadings(const app::GbkText& text)
{
    if (text.size() < 2) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text.bytes()[0]);
    const auto trail = static_cast<unsigned char>(text.bytes()[1]);
    if (lead < kFirstLeadByte || lead > kLastLeadByte || trail < kFirstTrailByte || trail > kLastTrailByte) {
        return {};
    }
    const std::uint16_t entry =
        characterReadings[(lead - kFirstLeadByte) * kCellsPerRow + (trail - kFirstTrailByte)];
    if (entry == 0) {
        return {};
    }
    if ((entry & kReadingSetFlag) == 0) {
        return {readingText(entry)};
    }
    app::GbkTexts readings;
    readings.reserve(kReadingsPerSet);
    // A set ends at its first 0 word, or after its last slot.
    for (const std::uint16_t word : readingSets[entry & 0x7FFFu]) {
        if (word == 0) {
            break;
        }
        readings.push_back(readingText(word));
    }
    return readings;
}

} // namespace pinyin
