// The built-in skin blocks and the block format: every skin is well formed, readable and distinct,
// and damaged blocks or skin texts are refused with a reason.

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

#include "skins/BuiltinData.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinFormat.h"

namespace {

using skins::SkinDescription;

// Unpacks built-in skin number and parses its text. Failures are recorded with the skin number and
// the error without stopping the test, and an empty SkinDescription is returned so the caller's
// later checks fail instead of crashing; after a failed unpack an empty text is parsed.
SkinDescription builtinDescription(int number)
{
    const auto block = skins::builtinSkin(number);
    std::string error;
    const auto text = skins::unpackSkinBlock(block.data(), block.size(), &error);
    EXPECT_TRUE(text) << "skin " << number << ": " << error;
    const auto skin = SkinDescription::parse(text.value_or(""), &error);
    EXPECT_TRUE(skin) << "skin " << number << ": " << error;
    return skin.value_or(SkinDescription());
}

// Inverts the contrast against black, ratio = (L + 0.05) / 0.05. For example, white gives 21 *
// 0.05 - 0.05 = 1.0, and black gives 1 * 0.05 - 0.05 = 0.
double luminanceOf(skins::Rgb colour)
{
    // contrast with black is (L + 0.05) / 0.05
    return skins::contrastRatio(colour, skins::Rgb{}) * 0.05 - 0.05;
}

// Skins are numbered from 1, while kSkinBlockSizes is indexed from 0. A size mismatch is an
// ASSERT, which returns from the test body and so skips the remaining skins.
TEST(BuiltinSkins, EveryBlockHasItsSizeMagicAndAGoodSkin)
{
    for (int n = 1; n <= skins::kSkinCount; ++n) {
        SCOPED_TRACE("skin " + std::to_string(n));
        const auto block = skins::builtinSkin(n);
        ASSERT_EQ(block.size(), skins::kSkinBlockSizes[std::size_t(n - 1)]);
        EXPECT_EQ(std::memcmp(block.data(), ".SHE", 4), 0);
        const SkinDescription skin = builtinDescription(n);
        for (const std::string& problem : skins::skinProblems(skin))
            ADD_FAILURE() << problem;
    }
}

TEST(BuiltinSkins, NumbersOutsideTheRangeGiveNoSkin)
{
    // Zero, negative numbers and numbers past the last skin all give an empty block.
    for (int n : {0, -1, 34, 1000})
        EXPECT_TRUE(skins::builtinSkin(n).empty()) << n;
}

// Names must be unique, and so must each skin's triple of window, button-top and highlight
// colours. A skin counts as light when its window colour's luminance is above 0.4, and at least 10
// light and 8 dark skins are required. Each skin must have a parsable palette.window, since it is
// dereferenced.
TEST(BuiltinSkins, AreDistinctAndSpanLightAndDarkLooks)
{
    std::set<std::string> names;
    std::set<std::tuple<std::string, std::string, std::string>> looks;
    int light = 0, dark = 0;
    for (int n = 1; n <= skins::kSkinCount; ++n) {
        const SkinDescription skin = builtinDescription(n);
        // set::insert returns false in .second when the name is already present.
        EXPECT_TRUE(names.insert(skin.value("skin.name")).second) << "skin " << n << " repeats a name";
        EXPECT_TRUE(looks
                        .insert({skin.value("palette.window"), skin.value("controls.button-top"),
                                 skin.value("palette.highlight")})
                        .second)
            << "skin " << n << " repeats the colours of another skin";
        (luminanceOf(*skin.colour("palette.window")) > 0.4 ? light : dark)++;
    }
    EXPECT_GE(light, 10);
    EXPECT_GE(dark, 8);
}

TEST(BuiltinSkins, CarriedEngineIsASharedObjectOfExactlyTheLibrarySize)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the test is skipped, because an instrumented library cannot match the
    // fixed size.
    GTEST_SKIP() << "an instrumented engine is larger than the size a release build carries";
#endif
    const auto library = skins::skinEngineLibrary();
    // Padding makes a small library fit; one that has outgrown the size must show up here.
    ASSERT_EQ(library.size(), skins::kEngineLibrarySize);
    EXPECT_EQ(std::memcmp(library.data(),
                          "\x7f"
                          "ELF",
                          4),
              0);
    // Byte 16 is the low byte of e_type in a little-endian ELF header; the high byte is not
    // checked.
    EXPECT_EQ(library[16], 3) << "ELF type must be ET_DYN, a shared object";
}

TEST(SkinBlock, RoundTripKeepsTheTextAndPadsWithZeros)
{
    const std::string text = "name = x\n[palette]\nwindow = #102030\n";
    const std::string block = skins::packSkinBlock(text, 100);
    ASSERT_EQ(block.size(), 100u);
    const auto back =
        skins::unpackSkinBlock(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);
    // Everything after the header and the text, up to the block's end, must be zero bytes.
    EXPECT_EQ(block.find_first_not_of('\0', skins::kSkinHeaderSize + text.size()), std::string::npos);
}

TEST(SkinBlock, TextLargerThanTheBlockIsRefused)
{
    // 84 characters fill a 100-byte block and 85 do not, so the block needs exactly 16 bytes
    // besides the text.
    EXPECT_TRUE(skins::packSkinBlock(std::string(85, 'a'), 100).empty());
    EXPECT_EQ(skins::packSkinBlock(std::string(84, 'a'), 100).size(), 100u);
}

TEST(SkinBlock, DamagedBlocksAreRefusedWithAReason)
{
    // Each case below starts from this block, overwrites the one byte at offset with value, and
    // passes size as the length.
    const std::string good = skins::packSkinBlock("name = x\n", 64);
    const struct
    {
        const char* what;
        std::size_t offset;
        char value;
        std::size_t size;
        const char* reason;
    } cases[] = {
        {"wrong magic", 1, 'X', 64, "does not start"},
        {"unknown version", 4, 2, 64, "version"},
        {"other header size", 6, 20, 64, "header size"},
        {"payload longer than the block", 9, 1, 64, "past the end"},
        {"flipped payload byte", 16, 'N', 64, "checksum"},
        {"cut inside the header", 0, '.', 10, "does not start"},
    };
    for (const auto& c : cases) {
        std::string block = good;
        block[c.offset] = c.value;
        std::string error;
        EXPECT_FALSE(
            skins::unpackSkinBlock(reinterpret_cast<const unsigned char*>(block.data()), c.size, &error))
            << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // A null block of size 0 is refused as well.
    EXPECT_FALSE(skins::unpackSkinBlock(nullptr, 0));
}

TEST(SkinText, ParsesSectionsCommentsAndSpaces)
{
    // Carriage returns, comments starting with # or ;, blank lines and spaces around keys and
    // values are all ignored. Keys before any section are read under "skin.", and hex digits may
    // be in either case.
    const auto skin =
        SkinDescription::parse("# comment\r\n name =  Dusk \n; other\n\n[palette]\nwindow=#A0b1C2\n"
                               "[controls]\nradius = 4\n");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->value("skin.name"), "Dusk");
    EXPECT_EQ(skin->colour("palette.window"), (skins::Rgb{0xa0, 0xb1, 0xc2}));
    // number returns the given default, here -1, when the key is absent.
    EXPECT_EQ(skin->number("controls.radius", -1), 4);
    EXPECT_EQ(skin->number("controls.missing", -1), -1);
}

TEST(SkinText, MalformedTextIsRefusedWithTheLine)
{
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"name = a\njust words\n", "line 2"},
        {"[palette\nwindow = #000000\n", "line 1"},
        {"= #000000\n", "line 1"},
        {"[palette]\nwindow = #000000\nwindow = #ffffff\n", "given twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SkinDescription::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(SkinText, ColoursMustBeSixHexDigits)
{
    // Only '#' followed by exactly six hex digits is accepted, and "#ff8000" gives 255, 128 and 0.
    for (const char* bad : {"#12345", "#1234567", "123456", "#12345g", "", "#-12345"})
        EXPECT_FALSE(skins::parseColour(bad)) << bad;
    EXPECT_EQ(skins::parseColour("#ff8000"), (skins::Rgb{255, 128, 0}));
}

TEST(SkinText, ContrastFollowsTheWcagFormula)
{
    // Ratios run from 1:1 for identical colours to 21:1 for black on white.
    EXPECT_NEAR(skins::contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(skins::contrastRatio({255, 255, 255}, {255, 255, 255}), 1.0, 1e-9);
    // #767676 on white is the well-known 4.54:1 grey
    EXPECT_NEAR(skins::contrastRatio({0x76, 0x76, 0x76}, {255, 255, 255}), 4.54, 0.01);
}

// A skin with black text on white everywhere; each case below breaks one line of it.
std::string plainSkinText()
{
    // Every key used as a foreground in either pair list gets black and every other key gets
    // white, so each pair reaches 21:1. A [section] header is written whenever a key's prefix
    // differs from the previous key's.
    std::set<std::string> foregrounds;
    for (const skins::ContrastPair& pair : skins::contrastPairs())
        foregrounds.insert(pair.foreground);
    for (const skins::ContrastPair& pair : skins::controlContrastPairs())
        foregrounds.insert(pair.foreground);
    // These lines come before any section, so they fill the skin.* keys that the cases below
    // change.
    std::string text = "# plain\nname = Plain\nstyle = Fusion\nfont-size = 12\nbutton-font-size = 12\n";
    std::string section;
    for (const std::string& key : skins::requiredColourKeys()) {
        const std::string keySection = key.substr(0, key.find('.'));
        if (keySection != section)
            text += "[" + (section = keySection) + "]\n";
        text +=
            key.substr(key.find('.') + 1) + " = " + (foregrounds.count(key) ? "#000000" : "#ffffff") + "\n";
    }
    return text;
}

TEST(SkinProblems, FindsEveryKindOfFault)
{
    const std::string plain = plainSkinText();
    ASSERT_TRUE(skins::skinProblems(*SkinDescription::parse(plain)).empty());

    const auto replaced = [&plain](const std::string& line, const std::string& by) {
        std::string text = plain;
        // The surrounding newlines make only a whole line match, so for example "window-text =
        // ..." cannot match inside another key's line. Replacing with "" leaves an empty line,
        // which parses as nothing, so the key goes missing.
        const std::size_t at = text.find("\n" + line + "\n");
        EXPECT_NE(at, std::string::npos) << line;
        return text.replace(at + 1, line.size(), by);
    };
    const struct
    {
        std::string text;
        const char* problem; // nullptr: no problem at all
    } cases[] = {
        {replaced("window-text = #000000", "window-text = #777777"), "palette.window-text on palette.window"},
        {replaced("window-text = #000000", "window-text = #767676"), nullptr},
        {replaced("button-bottom = #ffffff", "button-bottom = #333333"),
         "palette.button-text on controls.button-bottom"},
        {replaced("pressed = #ffffff", "pressed = #101010"), "controls.pressed-text on controls.pressed"},
        // borders need 3:1, not the 4.5:1 of text
        {replaced("button-border = #000000", "button-border = #999999"),
         "controls.button-border on palette.window"},
        {replaced("button-border = #000000", "button-border = #949494"), nullptr},
        {replaced("base = #ffffff", "base = white"), "palette.base is not #rrggbb"},
        {replaced("indicator = #ffffff", ""), "controls.indicator is missing"},
        {replaced("style = Fusion", "style = Motif"), "skin.style"},
        {replaced("font-size = 12", "font-size = 14"), "skin.font-size"},
        {replaced("button-font-size = 12", "button-font-size = 14"), nullptr},
        {replaced("name = Plain", "name ="), "skin.name"},
    };
    for (const auto& c : cases) {
        const auto skin = SkinDescription::parse(c.text);
        ASSERT_TRUE(skin);
        const auto problems = skins::skinProblems(*skin);
        if (!c.problem) {
            // gtest streams the message only when the expectation fails, so front() is called only
            // when the list is not empty.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        bool found = false;
        for (const std::string& problem : problems)
            found = found || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "expected a problem with " << c.problem;
    }
}

} // namespace
