#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Text.h"

namespace fuzz {

/** Stops the run with a message when an invariant fails, so that libFuzzer keeps the input. */
inline void check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

/** The texts' GBK bytes: the checks below walk bytes. */
inline std::vector<std::string> bytesOf(const app::GbkTexts& texts)
{
    std::vector<std::string> bytes;
    for (const app::GbkText& text : texts)
        bytes.push_back(text.bytes());
    return bytes;
}

/** The pieces joined with the delimiter between them. */
inline std::string join(const std::vector<std::string>& pieces, std::string_view delimiter)
{
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined.append(delimiter);
        joined.append(pieces[i]);
    }
    return joined;
}

inline bool isLeadByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

/**
 * Checks an unlimited split of a non-empty text at a non-empty delimiter against what a split
 * means, without splitting again:
 * - the pieces joined with the delimiter give the text back, or the text without one delimiter at
 *   its end (a delimiter at the very end adds no empty piece);
 * - walking each piece GBK character by character from its start, the delimiter stands at none of
 *   the character starts, and a piece that a delimiter ends is walked exactly up to it, so that no
 *   delimiter was taken from the second byte of a double-byte character.
 */
inline void checkSplit(std::string_view text, std::string_view delimiter,
                       const std::vector<std::string>& pieces)
{
    check(!pieces.empty(), "a non-empty text gives at least one piece");
    const std::string joined = join(pieces, delimiter);
    const bool endsWithDelimiter = joined.size() + delimiter.size() == text.size();
    check(joined == text || (endsWithDelimiter && text.substr(joined.size()) == delimiter &&
                             text.substr(0, joined.size()) == joined),
          "the pieces joined with the delimiter give the text back");

    std::size_t start = 0;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::size_t end = start + pieces[index].size();
        const bool delimited = index + 1 < pieces.size() || endsWithDelimiter;
        std::size_t at = start;
        while (at < end) {
            check(text.compare(at, delimiter.size(), delimiter) != 0 || at + delimiter.size() > text.size(),
                  "no delimiter stands at a character start inside a piece");
            at += isLeadByte(text[at]) ? 2 : 1;
        }
        if (delimited)
            check(at == end, "a delimiter is found only at a character start");
        start = end + delimiter.size();
    }
}

} // namespace fuzz
