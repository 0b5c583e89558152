/*
 * Reads, checks and packs skin descriptions. SkinDescription::parse turns "[section]" and "key =
 * value" text into a map keyed "section.key", which value, colour and number read back.
 * skinProblems checks that map for required colours, the widget style, number ranges and WCAG
 * contrast. packSkinBlock and unpackSkinBlock wrap the text in the fixed-size block with magic,
 * version, header size, length and CRC-32 described in SkinFormat.h.
 */
#include "skins/SkinFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/TextOps.h"

namespace skins {

namespace {

double linearChannel(std::uint8_t value)
{
    const double c = value / 255.0;
    // The sRGB transfer curve undone: 255 gives c = 1 and so 1.0, 0 gives 0, and values up to
    // about 10 (c at most 0.04045) take the straight-line part.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(Rgb colour)
{
    // Green weighs most and blue least; white gives 1.0 and black 0.0.
    return 0.2126 * linearChannel(colour.red) + 0.7152 * linearChannel(colour.green) +
           0.0722 * linearChannel(colour.blue);
}

void putLittleEndian(std::string& out, std::size_t offset, std::uint32_t value, int bytes)
{
    // Least significant byte first: 16 written in two bytes becomes 0x10, 0x00. The caller must
    // make sure out already holds offset + bytes characters.
    for (int i = 0; i < bytes; ++i)
        out[offset + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

std::uint32_t getLittleEndian(const unsigned char* in, int bytes)
{
    std::uint32_t value = 0;
    // Runs from the highest byte down, shifting each earlier one up, so bytes 0x10, 0x00 read back
    // as 16.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

// Not std::to_string: its digit table is a unique symbol, which would keep the engine from ever
// being unloaded by anything but our own choice.
std::string decimal(long long value)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", value);
    return digits;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks any character that is not a hexadecimal digit; parseColour rejects the whole text
    // on it.
    return -1;
}

void setError(std::string* error, std::string message)
{
    // A null error pointer means the caller does not want the reason, and the message is dropped.
    if (error)
        *error = std::move(message);
}

} // namespace

namespace {

void checkContrast(const SkinDescription& skin, const std::vector<ContrastPair>& pairs, double minimum,
                   std::vector<std::string>& problems)
{
    for (const ContrastPair& pair : pairs) {
        const auto foreground = skin.colour(pair.foreground);
        const auto background = skin.colour(pair.background);
        // A pair with a missing or malformed colour is skipped; every key named in the pairs is
        // also required, so skinProblems has already reported it.
        if (!foreground || !background)
            continue;
        const double ratio = contrastRatio(*foreground, *background);
        if (ratio < minimum) {
            char figures[48];
            // For example 3.96 against 4.5 gives "palette.text on palette.base: contrast 3.96:1 is
            // below 4.5:1".
            std::snprintf(figures, sizeof figures, ": contrast %.2f:1 is below %.1f:1", ratio, minimum);
            problems.push_back(std::string(pair.foreground) + " on " + pair.background + figures);
        }
    }
}

} // namespace

std::optional<Rgb> parseColour(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Channel i sits at characters 1 + 2i and 2 + 2i: "#1a2B3c" gives red 0x1a = 26, green
        // 0x2B = 43, blue 0x3c = 60.
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = std::uint8_t(high * 16 + low);
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

double contrastRatio(Rgb first, Rgb second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The lighter luminance is always the numerator, so the order of the arguments does not
    // matter; white on black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // Starting from all ones and inverting at the end gives the standard CRC-32, for which
    // "123456789" yields 0xCBF43926.
    return ~crc;
}

std::optional<SkinDescription> SkinDescription::parse(std::string_view text, std::string* error)
{
    SkinDescription skin;
    std::string section = "skin";
    int lineNumber = 0;
    while (!text.empty()) {
        // When there is no newline, find returns npos and min turns it into the text's size, so
        // the last line needs no newline; remove_prefix is capped the same way.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = app::trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // Skipped lines are counted too, so the numbers in error messages match the lines of the
        // text.
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // At least three characters are required, so "[]" is refused and only the text between
            // the brackets, trimmed, becomes the section.
            if (line.back() != ']' || line.size() < 3) {
                setError(error, "line " + decimal(lineNumber) + ": malformed section header");
                return std::nullopt;
            }
            section = std::string(app::trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view{} : app::trimmed(line.substr(0, equals));
        // A line without "=" gets an empty key and is refused along with " = value".
        if (key.empty()) {
            setError(error, "line " + decimal(lineNumber) + ": expected \"key = value\"");
            return std::nullopt;
        }
        const std::string fullKey = section + "." + std::string(key);
        // emplace keeps the first value and reports false for a repeated "section.key", which ends
        // the whole parse; the same key in two sections is allowed.
        if (!skin.m_values.emplace(fullKey, std::string(app::trimmed(line.substr(equals + 1)))).second) {
            setError(error, "line " + decimal(lineNumber) + ": " + fullKey + " given twice");
            return std::nullopt;
        }
    }
    return skin;
}

std::string SkinDescription::value(const std::string& sectionKey) const
{
    const auto found = m_values.find(sectionKey);
    return found == m_values.end() ? std::string() : found->second;
}

std::optional<Rgb> SkinDescription::colour(const std::string& sectionKey) const
{
    return parseColour(value(sectionKey));
}

int SkinDescription::number(const std::string& sectionKey, int fallback) const
{
    const std::string text = value(sectionKey);
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    // At most nine digits keep the result inside int (999999999 at most), so longer text falls
    // back rather than overflowing; "-" alone and "" also fall back, and "-12" gives -12.
    if (text.size() <= first || text.size() - first > 9)
        return fallback;
    int result = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return fallback;
        result = result * 10 + (text[i] - '0');
    }
    return negative ? -result : result;
}

const std::vector<std::string>& requiredColourKeys()
{
    static const std::vector<std::string> keys = {
        "palette.window",           "palette.window-text",    "palette.base",
        "palette.alternate-base",   "palette.text",           "palette.button",
        "palette.button-text",      "palette.highlight",      "palette.highlighted-text",
        "palette.tooltip-base",     "palette.tooltip-text",   "palette.link",
        "palette.placeholder-text", "palette.disabled-text",  "controls.button-top",
        "controls.button-bottom",   "controls.button-border", "controls.hover-top",
        "controls.hover-bottom",    "controls.pressed",       "controls.pressed-text",
        "controls.frame",           "controls.title",         "controls.indicator",
    };
    return keys;
}

const std::vector<ContrastPair>& contrastPairs()
{
    static const std::vector<ContrastPair> pairs = {
        {"palette.window-text", "palette.window"},
        {"palette.text", "palette.base"},
        {"palette.text", "palette.alternate-base"},
        {"palette.button-text", "palette.button"},
        {"palette.button-text", "controls.button-top"},
        {"palette.button-text", "controls.button-bottom"},
        {"palette.button-text", "controls.hover-top"},
        {"palette.button-text", "controls.hover-bottom"},
        {"controls.pressed-text", "controls.pressed"},
        {"palette.highlighted-text", "palette.highlight"},
        {"palette.tooltip-text", "palette.tooltip-base"},
        {"controls.title", "palette.window"},
        {"palette.link", "palette.base"},
    };
    return pairs;
}

const std::vector<ContrastPair>& controlContrastPairs()
{
    static const std::vector<ContrastPair> pairs = {{"controls.button-border", "palette.window"}};
    return pairs;
}

std::vector<std::string> skinProblems(const SkinDescription& skin)
{
    std::vector<std::string> problems;
    // Every check below runs even after a fault, so a single call lists all problems at once.
    if (skin.value("skin.name").empty())
        problems.push_back("skin.name is missing");
    const std::string style = skin.value("skin.style");
    if (style != "Fusion" && style != "Windows")
        problems.push_back("skin.style must be Fusion or Windows, not \"" + style + "\"");
    for (const std::string& key : requiredColourKeys()) {
        // has() tells a malformed value ("#abc") apart from an absent key for the message.
        if (!skin.colour(key))
            problems.push_back(key + (skin.has(key) ? " is not #rrggbb" : " is missing"));
    }
    // the radio buttons are 16 pixels high and 56 wide: larger text no longer fits "皮肤33"
    const struct
    {
        const char* key;
        int lowest, highest;
    } sizes[] = {{"skin.font-size", 10, 12}, {"skin.button-font-size", 10, 14}, {"controls.radius", 0, 8}};
    for (const auto& size : sizes) {
        const int value = skin.number(size.key, -1);
        // An absent size is allowed; a present one that is not a number reads as -1, below every
        // lowest bound here, so it is reported as out of range.
        if (skin.has(size.key) && (value < size.lowest || value > size.highest))
            problems.push_back(std::string(size.key) + " must be from " + decimal(size.lowest) + " to " +
                               decimal(size.highest));
    }
    checkContrast(skin, contrastPairs(), kMinimumContrast, problems);
    checkContrast(skin, controlContrastPairs(), kMinimumControlContrast, problems);
    return problems;
}

std::string packSkinBlock(std::string_view text, std::size_t blockSize)
{
    // Text that leaves no room for the header makes the result empty: with a 15574-byte block the
    // text may hold at most 15558 bytes.
    if (kSkinHeaderSize + text.size() > blockSize)
        return {};
    // Zero filling covers both the header fields and the padding after the text.
    std::string block(blockSize, '\0');
    block.replace(0, kSkinMagic.size(), kSkinMagic);
    putLittleEndian(block, 4, kSkinFormatVersion, 2);
    putLittleEndian(block, 6, kSkinHeaderSize, 2);
    putLittleEndian(block, 8, std::uint32_t(text.size()), 4);
    putLittleEndian(block, 12, crc32(text), 4);
    block.replace(kSkinHeaderSize, text.size(), text);
    return block;
}

std::optional<std::string_view> unpackSkinBlock(const unsigned char* block, std::size_t size,
                                                std::string* error)
{
    // Size is checked before the four magic bytes are read, so a short or null block is never read
    // past its end.
    if (!block || size < kSkinHeaderSize ||
        std::string_view(reinterpret_cast<const char*>(block), kSkinMagic.size()) != kSkinMagic) {
        setError(error, "not a skin block: it does not start with \".SHE\"");
        return std::nullopt;
    }
    if (getLittleEndian(block + 4, 2) != kSkinFormatVersion) {
        setError(error, "unknown skin format version " + decimal(getLittleEndian(block + 4, 2)));
        return std::nullopt;
    }
    if (getLittleEndian(block + 6, 2) != kSkinHeaderSize) {
        setError(error, "unexpected header size");
        return std::nullopt;
    }
    const std::uint32_t length = getLittleEndian(block + 8, 4);
    // size - kSkinHeaderSize cannot underflow, because size was checked against the header size
    // above.
    if (length > size - kSkinHeaderSize) {
        setError(error, "the payload runs past the end of the block");
        return std::nullopt;
    }
    // The returned view points into the caller's block, which must stay alive for as long as the
    // text is used.
    const std::string_view payload(reinterpret_cast<const char*>(block) + kSkinHeaderSize, length);
    // Only the payload's length is covered by the checksum; the zero padding after it is never
    // checked.
    if (crc32(payload) != getLittleEndian(block + 12, 4)) {
        setError(error, "checksum mismatch: the block is damaged");
        return std::nullopt;
    }
    return payload;
}

} // namespace skins
