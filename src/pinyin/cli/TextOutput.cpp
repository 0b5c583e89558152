/*
 * Converts UTF-8 text into one line of pinyin, or one JSON array, per input line. convertStream
 * reads fixed blocks from a file descriptor and convertArguments walks argument strings; both
 * split at newlines and feed a single LineConverter. convertStream also cuts an overlong
 * unfinished line into pieces with pieceEnd. LineConverter checks each piece's UTF-8, runs
 * readText on it and appends the result to a buffer, which goes to stdout once it reaches
 * kFlushAt. finish must come last: it writes what remains and gives the exit status.
 */
#include "TextOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/Utf8.h"
#include "pinyin/Utf8.h"

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 16;
// a piece costs about 40 bytes of working memory per character
constexpr std::size_t kLongestPiece = std::size_t{1} << 16;
constexpr std::size_t kFlushAt = std::size_t{1} << 16;
// Only the first ten bad lines get a message of their own; finish counts the rest in one line.
constexpr int kReportedLines = 10;

enum class Kind
{
    Syllable,
    Space,
    Opening,
    Punctuation,
    Other
};

// Spaces and openings are matched first, so ASCII '(' is an Opening even though it lies in a
// punctuation range below. Likewise U+3000 is a Space and 「 is an Opening, not Punctuation.
Kind kindOf(char32_t c)
{
    constexpr std::u32string_view kSpaces = U" \t\r\f\v\u00A0\u3000";
    constexpr std::u32string_view kOpenings = U"([{<“‘«《「『（【〈〔［｛〖";
    if (kSpaces.find(c) != std::u32string_view::npos) {
        return Kind::Space;
    }
    if (kOpenings.find(c) != std::u32string_view::npos) {
        return Kind::Opening;
    }
    const bool asciiPunctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                                  (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    // These are the General Punctuation and CJK Symbols blocks, plus the fullwidth copies of the
    // ASCII punctuation ranges, shifted by 0xFEE0.
    const bool otherPunctuation = (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
                                  (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                                  (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
    return asciiPunctuation || otherPunctuation ? Kind::Punctuation : Kind::Other;
}

// Only the quote, the backslash and bytes below 0x20 are escaped; multibyte UTF-8 passes through
// unchanged.
void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

/** Converts lines given whole or in pieces and writes them out as they are done. */
class LineConverter
{
public:
    explicit LineConverter(const TextOutputOptions& options)
        : m_options(options)
    {
    }

    /** The next bytes of the current line; ends says the line ends with them. */
    void take(std::string_view piece, bool ends)
    {
        // Once a piece is rejected, later pieces of the same line are dropped even if well formed.
        if (!m_skippingLine) {
            if (app::isWellFormedUtf8(piece)) {
                write(piece);
            } else {
                reject();
            }
        }
        // The end of a line is handled even when it was skipped, so line numbers stay right and
        // skipping stops at the next line.
        if (ends) {
            if (m_lineOpen) {
                closeLine();
            }
            m_skippingLine = false;
            ++m_lineNumber;
        }
    }

    /** Writes what is left; the exit status. */
    int finish()
    {
        // With 13 bad lines, 10 get their own message and this one says "3 more".
        if (m_badLines > kReportedLines) {
            std::fprintf(stderr, "marqeth-pinyin: %d more lines are not valid UTF-8\n",
                         m_badLines - kReportedLines);
        }
        flush();
        // An earlier write failure has already been reported, so it is not reported twice.
        if (std::fflush(stdout) != 0 && !m_writeFailed) {
            report(std::strerror(errno));
        }
        return m_badLines > 0 || m_writeFailed ? 1 : 0;
    }

    bool writeFailed() const { return m_writeFailed; }

private:
    void reject()
    {
        ++m_badLines;
        if (m_badLines <= kReportedLines) {
            std::fprintf(stderr, "marqeth-pinyin: line %zu is not valid UTF-8; it is left out\n",
                         m_lineNumber);
        }
        // A long line whose earlier pieces were written keeps that output, ended by a newline or
        // "]".
        if (m_lineOpen) {
            // a long line's first pieces are already out: end it there
            closeLine();
        }
        m_skippingLine = true;
    }

    void write(std::string_view piece)
    {
        // Starting from Space keeps a space out of the front of the line; m_firstItem keeps a
        // comma out of the front of the first JSON object.
        if (!m_lineOpen) {
            m_lineOpen = true;
            m_previous = Kind::Space;
            m_firstItem = true;
            if (m_options.json) {
                m_out += '[';
            }
        }
        // Offsets are relative to the piece, and readText sees each piece alone, so context does
        // not reach across the cut in a long line.
        for (const pinyin::CharacterReading& item : pinyin::readText(piece, m_options.reading)) {
            const std::string_view bytes = piece.substr(item.offset, item.length);
            if (m_options.json) {
                writeJsonItem(bytes, item.reading);
            } else {
                writeTextItem(bytes, item.reading);
            }
        }
        if (m_out.size() >= kFlushAt) {
            flush();
        }
    }

    void writeTextItem(std::string_view bytes, pinyin::ReadingId reading)
    {
        const Kind kind = reading != 0 ? Kind::Syllable : kindOf(pinyin::decodeUtf8(bytes).character);
        // Syllables are spaced from each other and from Other characters, but not from spaces,
        // openings or punctuation. For example 中国ab， gives "zhōng guó ab，": a follows a syllable,
        // b follows an Other.
        const bool spaced =
            (kind == Kind::Syllable && (m_previous == Kind::Syllable || m_previous == Kind::Other)) ||
            (kind == Kind::Other && m_previous == Kind::Syllable);
        if (spaced) {
            m_out += ' ';
        }
        if (reading != 0) {
            m_out += pinyin::spellReading(reading, m_options.tones);
        } else {
            m_out += bytes;
        }
        m_previous = kind;
    }

    void writeJsonItem(std::string_view bytes, pinyin::ReadingId reading)
    {
        m_out += m_firstItem ? "{\"character\":" : ",{\"character\":";
        m_firstItem = false;
        appendJsonString(m_out, bytes);
        m_out += ",\"reading\":";
        if (reading != 0) {
            appendJsonString(m_out, pinyin::spellReading(reading, m_options.tones));
        } else {
            m_out += "null";
        }
        m_out += ",\"readings\":[";
        const pinyin::Utf8Character decoded = pinyin::decodeUtf8(bytes);
        bool first = true;
        // Every item gets a readings array, empty for a character without readings.
        for (const pinyin::ReadingId each : pinyin::hanziReadings(decoded.character)) {
            if (!first) {
                m_out += ',';
            }
            first = false;
            appendJsonString(m_out, pinyin::spellReading(each, m_options.tones));
        }
        m_out += "]}";
    }

    void closeLine()
    {
        m_out += m_options.json ? "]\n" : "\n";
        m_lineOpen = false;
    }

    void flush()
    {
        if (!m_writeFailed && !m_out.empty() &&
            std::fwrite(m_out.data(), 1, m_out.size(), stdout) != m_out.size()) {
            report(std::strerror(errno));
        }
        // The buffer is cleared even after a failure, so memory stays bounded while input is still
        // read.
        m_out.clear();
    }

    void report(const char* problem)
    {
        std::fprintf(stderr, "marqeth-pinyin: %s\n", problem);
        m_writeFailed = true;
    }

    // A reference: the options must outlive the converter.
    const TextOutputOptions& m_options;
    std::string m_out;
    std::size_t m_lineNumber = 1;
    int m_badLines = 0;
    bool m_lineOpen = false;
    bool m_skippingLine = false;
    bool m_firstItem = true;
    bool m_writeFailed = false;
    Kind m_previous = Kind::Space;
};

/** Where to cut a line too long to hold: not inside a UTF-8 sequence. */
std::size_t pieceEnd(std::string_view text)
{
    // This steps back over up to three trailing continuation bytes, then over one more byte to
    // reach the last lead byte. Suppose the text ends E4 B8: start stops at E4, that sequence
    // decodes to length 0, not 2, so the cut falls before E4. With E4 B8 AD the length is 3, and
    // the whole text is taken.
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start > 0 && text.size() - start < 4) {
        --start; // the lead byte of the last sequence, or a byte of its own
    }
    const std::size_t last = pinyin::decodeUtf8(text.substr(start)).length;
    // If start reaches 0, the whole text is cut, so a piece is never empty.
    return last == text.size() - start || start == 0 ? text.size() : start;
}

} // namespace

int convertStream(int fd, const TextOutputOptions& options)
{
    LineConverter converter(options);
    std::string pending;
    std::string block(kReadBlock, '\0');
    for (;;) {
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::fprintf(stderr, "marqeth-pinyin: cannot read the input: %s\n", std::strerror(errno));
            converter.finish();
            return 1;
        }
        if (got == 0) {
            break;
        }
        pending.append(block.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        // The views stay valid because pending is not changed until the loop ends.
        for (std::size_t newline; (newline = pending.find('\n', start)) != std::string::npos;
             start = newline + 1) {
            converter.take(std::string_view(pending).substr(start, newline - start), true);
        }
        // Only the unfinished last line stays pending.
        pending.erase(0, start);
        // Sending an overlong unfinished line out in pieces keeps pending near kLongestPiece plus
        // one block.
        if (pending.size() >= kLongestPiece) {
            const std::size_t end = pieceEnd(pending);
            converter.take(std::string_view(pending).substr(0, end), false);
            pending.erase(0, end);
        }
        // Once output fails, reading stops.
        if (converter.writeFailed()) {
            break;
        }
    }
    // This is a last line with no trailing newline.
    if (!pending.empty()) {
        converter.take(pending, true);
    }
    return converter.finish();
}

int convertArguments(const std::vector<std::string_view>& texts, const TextOutputOptions& options)
{
    LineConverter converter(options);
    for (std::string_view text : texts) {
        // After the final newline, the rest of the text, even when empty, is taken as one more
        // line.
        for (std::size_t newline; (newline = text.find('\n')) != std::string_view::npos;) {
            converter.take(text.substr(0, newline), true);
            text.remove_prefix(newline + 1);
        }
        converter.take(text, true);
    }
    return converter.finish();
}
