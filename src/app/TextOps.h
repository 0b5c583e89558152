#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "app/Text.h"

namespace app {

/** Space, tab and the carriage return a CRLF line end leaves: the blanks around words in a line of a file. */
constexpr bool isLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The trimming functions live in this header so that the skin engine library, built from the skin
// format's source alone, can use them without linking this library.

/** The text without the blanks at its start; `isBlank` says which bytes are blanks. */
constexpr std::string_view trimmedLeft(std::string_view text, bool (*isBlank)(char) = isLineBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

/** The text without the blanks at its end; `isBlank` says which bytes are blanks. */
constexpr std::string_view trimmedRight(std::string_view text, bool (*isBlank)(char) = isLineBlank)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/** The text without the blanks at either end; `isBlank` says which bytes are blanks. */
constexpr std::string_view trimmed(std::string_view text, bool (*isBlank)(char) = isLineBlank)
{
    return trimmedRight(trimmedLeft(text, isBlank), isBlank);
}

/** The bytes of a text (no terminator), as a file holds it. */
ByteBlock textToBytes(const GbkText& text);

/** The bytes before the first zero byte, or all of them; no code page or line-end conversion. */
GbkText bytesToText(const ByteBlock& bytes);

/**
 * Parses an integer the way atoi does, after turning GBK full-width forms into ASCII
 * (0xA3 xx -> xx - 0x80, the ideographic space, tilde and asterisks). No digits give 0;
 * values beyond 32 bits wrap rather than being detected.
 */
std::int32_t textToInteger(const GbkText& text);

/**
 * Splits a text at a delimiter, walking GBK characters so that a delimiter is never found at the
 * second byte of a double-byte character. Empty pieces are kept except a last one; with a limit,
 * at most that many pieces are returned and the rest of the text is dropped (negative counts as 0).
 */
GbkTexts splitText(const GbkText& text, const GbkText& delimiter = GbkText::fromBytes(","),
                   std::optional<std::int32_t> limit = std::nullopt);

/** The signed decimal digits of an integer, like "%d". */
GbkText decimalText(std::int32_t value);

/**
 * "2021年6月1日8时5分9秒": the date, then the time cut after its last non-zero part
 * (seconds, minutes or hours); nothing of the time at midnight. In GBK.
 */
GbkText dateTimeText(const std::tm& localTime);

/** dateTimeText of the local wall-clock time now, to the whole second. */
GbkText currentDateTimeText();

} // namespace app
