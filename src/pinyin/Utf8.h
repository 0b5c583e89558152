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
    // most characters of a Chinese text: three bytes whose lead needs none of the narrower ranges that
    // E0 and ED take for their second byte
    if (text.size() >= 3) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        const auto third = static_cast<unsigned char>(text[2]);
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && (second & 0xC0u) == 0x80u &&
            (third & 0xC0u) == 0x80u) {
            return {static_cast<char32_t>(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu)),
                    3};
        }
    }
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
