#include "pinyin/PronunciationDictionary.h"

#include <cstdint>
#include <string_view>

#include "pinyin/PinyinTables.h"

namespace pinyin {

namespace {

std::string_view partText(unsigned code)
{
    if (code == 0 || code > kSyllablePartCount) {
        return {};
    }
    return syllableParts[code - 1].text;
}

app::Text readingText(std::uint16_t word)
{
    app::Text text(partText(word & 0xFFu));
    text += partText(word >> 8);
    return text;
}

} // namespace

app::TextArray allReadings(const app::Text& text)
{
    if (text.size() < 2) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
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
    app::TextArray readings;
    readings.reserve(kReadingsPerSet);
    for (const std::uint16_t word : readingSets[entry & 0x7FFFu]) {
        if (word == 0) {
            break;
        }
        readings.push_back(readingText(word));
    }
    return readings;
}

} // namespace pinyin
