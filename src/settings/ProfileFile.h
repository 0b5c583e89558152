#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

#include "app/Text.h"

namespace settings {

/** The longest value a read returns, in bytes; longer values are cut. */
constexpr std::size_t kMaxProfileValueBytes = 10239;

/**
 * The largest file taken for a settings file. A bigger one is left alone: it reads as missing and
 * writes are refused (errno EFBIG), so no read or write of it can hold the window up.
 */
constexpr std::size_t kMaxProfileFileBytes = std::size_t{1024} * 1024;

/** One key and the value to store under it. */
struct ProfileEntry
{
    app::GbkText key;
    app::GbkText value;
};

/**
 * Reads one value of an INI file the way the desktop's private-profile functions do:
 * - section and key names match without regard to ASCII letter case (a double-byte GBK character
 *   is compared exactly, so its trail byte is never folded); blanks around names and values are
 *   dropped, and a value wrapped in one pair of double quotes loses them;
 * - lines starting with ";" are comments; when a key stands twice, the first one counts;
 * - CRLF and LF line ends are both read; a file that starts with a UTF-8 byte-order mark is UTF-8,
 *   one with a UTF-16 mark (either byte order) is UTF-16, any other is GBK; the result is GBK
 *   either way;
 * - the result is cut to kMaxProfileValueBytes bytes.
 * Leading blanks of the path, the section and the key are skipped; when one of them is then empty
 * the result is the empty text. A missing or unreadable file, one that is not a regular file (never
 * opened, so a FIFO cannot block), one larger than kMaxProfileFileBytes, a missing section or key
 * give the default (without its trailing blanks, cut like a value).
 */
app::GbkText readProfileText(const std::filesystem::path& file, const app::GbkText& section,
                             const app::GbkText& key, const app::GbkText& defaultValue = {});

/**
 * Stores a value, written as given. An existing key keeps its line, with the value after its "="
 * replaced; a missing key is added after the last entry of its section; a missing section is
 * added at the end of the file; a missing file is created. Every other byte of the file stays as
 * it was, and new lines take the file's own line ends (CRLF for a new file). A file that starts
 * with a byte-order mark keeps its encoding, UTF-8 or UTF-16, and its mark.
 * The file is replaced as a whole (app::writeFile): it is never left half written.
 * False, with the file untouched, when the section or key is empty, when any of the three holds a
 * line break or a zero byte, when the section holds "]" or the key holds "=" or starts with "["
 * or ";" (either would read back as something else), when an existing file cannot be read, is
 * too large or does not survive a round trip through its own encoding, or when the file cannot
 * be written. errno then tells why, where a system call failed.
 */
bool writeProfileText(const std::filesystem::path& file, const app::GbkText& section, const app::GbkText& key,
                      const app::GbkText& value);

/**
 * Stores several values of one section as one replacement of the file, so a write that is killed
 * or fails leaves either the old file or the new one whole, never part of the values. Each entry is
 * checked and stored as by writeProfileText; one bad entry refuses them all.
 */
bool writeProfileTexts(const std::filesystem::path& file, const app::GbkText& section,
                       std::span<const ProfileEntry> entries);

} // namespace settings
