// readText on any bytes.
// - The items cover the input byte for byte, in order, each one character or one stray byte.
// - A reading goes only to a well-formed character, and it is one of that character's own readings.
// - Every reading spells in every style, and the tone is 1 to 5.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "pinyin/TextReadings.h"
#include "pinyin/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pinyin::TextReadingOptions options;
    options.toneSandhi = size > 0 && (data[0] & 1) != 0;
    const std::vector<pinyin::CharacterReading> items = pinyin::readText(text, options);

    std::size_t next = 0;
    for (const pinyin::CharacterReading& item : items) {
        fuzz::check(item.offset == next, "items follow each other without gap");
        fuzz::check(item.length >= 1 && item.length <= 4, "an item is one to four bytes");
        fuzz::check(item.offset + item.length <= size, "an item stays inside the text");
        next = item.offset + item.length;
        const pinyin::Utf8Character decoded = pinyin::decodeUtf8(text.substr(item.offset));
        if (decoded.length != item.length) {
            fuzz::check(item.length == 1 && item.reading == 0,
                        "a stray byte is an item of its own without reading");
            continue;
        }
        if (item.reading == 0) {
            continue;
        }
        const auto readings = pinyin::hanziReadings(decoded.character);
        const bool own = std::find(readings.begin(), readings.end(), item.reading) != readings.end();
        // the tone changes of 一 and 不 may give a tone the dictionary does not list
        fuzz::check(own || options.toneSandhi, "a reading is one of the character's own");
        const int tone = pinyin::readingTone(item.reading);
        fuzz::check(tone >= 1 && tone <= 5, "a tone is 1 to 5");
        for (const auto style : {pinyin::ToneStyle::Mark, pinyin::ToneStyle::Number, pinyin::ToneStyle::None})
            fuzz::check(!pinyin::spellReading(item.reading, style).empty(),
                        "a reading spells in every style");
    }
    fuzz::check(next == size, "the items cover the whole text");
    return 0;
}
