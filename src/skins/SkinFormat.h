#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/*
 * A skin block (docs/skins.md):
 *
 *   offset  size  content
 *   0       4     ".SHE"
 *   4       2     format version, little-endian (1)
 *   6       2     header size, little-endian (16)
 *   8       4     payload length n, little-endian
 *   12      4     CRC-32 (IEEE) of the payload, little-endian
 *   16      n     payload: the skin's UTF-8 text, "[section]" and "key = value" lines
 *   16 + n  ...   zero bytes up to the block's fixed size
 */
namespace skins {

inline constexpr std::string_view kSkinMagic = ".SHE";
inline constexpr std::uint16_t kSkinFormatVersion = 1;
inline constexpr std::size_t kSkinHeaderSize = 16;

struct Rgb
{
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

/** "#rrggbb" (hexadecimal, either case); nothing for any other text. */
std::optional<Rgb> parseColour(std::string_view text);

/** The WCAG contrast ratio of two colours, 1 to 21. */
double contrastRatio(Rgb first, Rgb second);

/** CRC-32 as zlib computes it. */
std::uint32_t crc32(std::string_view bytes);

/** A skin's settings, by "section.key"; a key outside any section is "skin.key". */
class SkinDescription
{
public:
    /**
     * Reads the text: blank lines and lines starting with "#" or ";" are skipped, "[name]" starts
     * a section, every other line is "key = value" (spaces around both trimmed). Nothing, with the
     * reason in error, when a line is neither or a key repeats within its section.
     */
    static std::optional<SkinDescription> parse(std::string_view text, std::string* error = nullptr);

    /** The value; empty when the key is missing. */
    std::string value(const std::string& sectionKey) const;
    bool has(const std::string& sectionKey) const { return m_values.count(sectionKey) != 0; }
    /** The colour; nothing when the key is missing or not "#rrggbb". */
    std::optional<Rgb> colour(const std::string& sectionKey) const;
    /** The whole number; fallback when the key is missing or not a number. */
    int number(const std::string& sectionKey, int fallback) const;

private:
    std::map<std::string, std::string> m_values;
};

/** A foreground and the background it is read on, by "section.key". */
struct ContrastPair
{
    const char* foreground;
    const char* background;
};

/** Every colour key a skin must carry. */
const std::vector<std::string>& requiredColourKeys();

/** The text colours that must read well on their backgrounds (4.5:1). */
const std::vector<ContrastPair>& contrastPairs();
inline constexpr double kMinimumContrast = 4.5;

/** The borders that must be seen on their backgrounds (3:1): buttons, boxes, indicators, slider lines. */
const std::vector<ContrastPair>& controlContrastPairs();
inline constexpr double kMinimumControlContrast = 3.0;

/**
 * What is wrong with a skin, one line per fault: a missing or malformed colour, an unknown widget
 * style, a font size the small controls cannot hold, text or a control border that does not stand
 * out from its background. Empty for a good skin.
 */
std::vector<std::string> skinProblems(const SkinDescription& skin);

/** The text packed into a block of exactly blockSize bytes; empty when it does not fit. */
std::string packSkinBlock(std::string_view text, std::size_t blockSize);

/**
 * The text a block carries; nothing, with the reason in error, when the magic, version, header
 * size, length or checksum is wrong.
 */
std::optional<std::string_view> unpackSkinBlock(const unsigned char* block, std::size_t size,
                                                std::string* error = nullptr);

} // namespace skins
