#pragma once

#include <cstddef>
#include <string_view>

#include "app/Utf8.h"

namespace pinyin {

struct Utf8Character
{
    char32_t character = 0;
    /** Bytes taken; 0 when the text does not start with a well-formed sequence (or is empty). */
    std::size_t length = 0;
};

/** The character at the start of a UTF-8 text; well formed as app::utf8SequenceLength says. */
inline Utf8Character decodeUtf8(std::string_view text)
{
    const std::size_t length = app::utf8SequenceLength(text);
    if (length == 0) {
        return {};
    }
    constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(text[0]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    return {value, length};
}

} // namespace pinyin
