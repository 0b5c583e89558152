#pragma once

#include <cstddef>
#include <filesystem>

#include "app/Text.h"

namespace settings {

/** The longest value a read returns, in bytes; longer values are cut. */
constexpr std::size_t kMaxProfileValueBytes = 10239;

/**
 * Reads one value of an INI file the way the desktop's private-profile functions do:
 * - section and key names match without regard to ASCII letter case (a double-byte GBK character
 *   is compared exactly, so its trail byte is never folded); blanks around names and values are
 *   dropped, and a value wrapped in one pair of double quotes loses them;
 * - lines starting with ";" are comments; when a key stands twice, the first one counts;
 * - CRLF and LF line ends are both read; a file that starts with a UTF-8 byte-order mark is UTF-8,
 *   any other is GBK; the result is GBK either way;
 * - the result is cut to kMaxProfileValueBytes bytes.
 * Leading blanks of the path, the section and the key are skipped; when one of them is then empty
 * the result is the empty text. A missing or unreadable file, section or key gives the default
 * (without its trailing blanks, cut like a value).
 */
app::Text readProfileText(const std::filesystem::path& file, const app::Text& section, const app::Text& key,
                          const app::Text& defaultValue = {});

/**
 * Stores a value, written as given. An existing key keeps its line, with the value after its "="
 * replaced; a missing key is added after the last entry of its section; a missing section is
 * added at the end of the file; a missing file is created. Every other byte of the file stays as
 * it was, and new lines take the file's own line ends (CRLF for a new file). A file that starts
 * with a UTF-8 byte-order mark stays UTF-8.
 * The file is replaced as a whole (app::writeFile): it is never left half written.
 * False, with the file untouched, when the section or key is empty, when any of the three holds a
 * line break or a zero byte, when the section holds "]" or the key holds "=" or starts with "["
 * or ";" (either would read back as something else), when an existing file cannot be read, or
 * when the file cannot be written.
 */
bool writeProfileText(const std::filesystem::path& file, const app::Text& section, const app::Text& key,
                      const app::Text& value);

} // namespace settings
