// Key tables, the order of chord events and the behaviour without an X server (offscreen).
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include <QGuiApplication>

#include "platform/x11/KeyChord.h"
#include "platform/x11/KeyTables.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

using namespace platform::x11;

namespace {

struct ModifierCase
{
    std::int32_t given;
    std::int32_t passed;
};

void PrintTo(const ModifierCase& c, std::ostream* out)
{
    *out << c.given << " -> " << c.passed;
}

class PlatformModifiers : public testing::TestWithParam<ModifierCase>
{
};

TEST_P(PlatformModifiers, MapsCallerFlagsToPlatformFlags)
{
    EXPECT_EQ(voice::platformModifiers(GetParam().given), GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformModifiers,
                         testing::Values(ModifierCase{0, 0}, ModifierCase{1, 2}, ModifierCase{2, 4},
                                         ModifierCase{3, 6}, ModifierCase{4, 1}, ModifierCase{5, 3},
                                         ModifierCase{6, 5}, ModifierCase{7, 7}, ModifierCase{8, 8},
                                         ModifierCase{-1, -1}, ModifierCase{0x4002, 0x4002}),
                         [](const testing::TestParamInfo<ModifierCase>& info) {
                             const std::int32_t given = info.param.given;
                             return given < 0 ? "Minus" + std::to_string(-given) : std::to_string(given);
                         });

TEST(XModifiers, PlatformFlagsBecomeXMasksAndUnknownBitsRefuseTheKey)
{
    EXPECT_EQ(xModifiersOf(0), 0);
    EXPECT_EQ(xModifiersOf(1), XCB_MOD_MASK_1);
    EXPECT_EQ(xModifiersOf(2), XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(xModifiersOf(4), XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(xModifiersOf(8), XCB_MOD_MASK_4);
    EXPECT_EQ(xModifiersOf(7), XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(xModifiersOf(0x4000 | 2), XCB_MOD_MASK_CONTROL);
    EXPECT_FALSE(xModifiersOf(16).has_value());
    EXPECT_FALSE(xModifiersOf(-1).has_value());
}

TEST(KeysymOfVirtualKey, CoversFunctionKeysLettersDigitsAndTheKeysWeSend)
{
    const std::vector<std::pair<std::int32_t, std::uint32_t>> cases{
        {114, XK_F3},
        {112, XK_F1},
        {123, XK_F12},
        {135, XK_F24},
        {65, XK_a},
        {86, XK_v},
        {90, XK_z},
        {48, XK_0},
        {57, XK_9},
        {17, XK_Control_L},
        {16, XK_Shift_L},
        {18, XK_Alt_L},
        {13, XK_Return},
        {32, XK_space},
        {0x60, XK_KP_0},
        {0xBA, XK_semicolon},
        {0x100 + 86, XK_v}, // only the low 8 bits count
        {0, 0},
        {0xFF, 0},
        {136, 0}};
    for (const auto& [vk, keysym] : cases)
        EXPECT_EQ(keysymOfVirtualKey(vk), keysym) << "virtual key " << vk;
}

TEST(VirtualKeyOfKeysym, IsTheInverseForEveryMappedKey)
{
    for (int vk = 1; vk < 256; ++vk) {
        const std::uint32_t keysym = keysymOfVirtualKey(vk);
        if (keysym == 0)
            continue;
        const std::int32_t back = virtualKeyOfKeysym(keysym);
        // Left and right variants share a keysym with the generic key; the generic code wins.
        EXPECT_EQ(keysymOfVirtualKey(back), keysym) << "virtual key " << vk;
    }
    EXPECT_EQ(virtualKeyOfKeysym(XK_A), 65);
    EXPECT_EQ(virtualKeyOfKeysym(XK_Control_L), 17);
    EXPECT_EQ(virtualKeyOfKeysym(XK_Control_R), 0xA3);
    EXPECT_EQ(virtualKeyOfKeysym(0x4E2D), 0); // a CJK keysym has no key
}

TEST(VirtualKeyOfByte, UsLayoutDropsTheShiftState)
{
    const UsKeyboardLayout us;
    const std::vector<std::pair<char, std::int32_t>> cases{
        {'a', 65},   {'A', 65},   {'v', 86},   {'1', 49},   {'!', 49},   {')', 48},  {' ', 32},
        {';', 0xBA}, {':', 0xBA}, {'/', 0xBF}, {'?', 0xBF}, {'~', 0xC0}, {'\r', 13}, {'\t', 9}};
    for (const auto& [byte, vk] : cases)
        EXPECT_EQ(virtualKeyOfByte(static_cast<unsigned char>(byte), us), vk) << "byte '" << byte << "'";
    // GBK lead bytes and control bytes without a key: "no key", cut to 8 bits.
    EXPECT_EQ(virtualKeyOfByte(0xC4, us), 255);
    EXPECT_EQ(virtualKeyOfByte(0x01, us), 255);
}

/** A layout where '/' is Shift+7 and 'z' sits alone, as on a German keyboard. */
class GermanishLayout : public KeyboardLayout
{
public:
    std::uint32_t baseKeysymOf(std::uint32_t keysym) const override
    {
        if (keysym == XK_slash || keysym == XK_7)
            return XK_7;
        if (keysym == XK_z || keysym == XK_Z)
            return XK_z;
        return 0;
    }
};

TEST(VirtualKeyOfByte, FollowsTheLayoutItIsGiven)
{
    const GermanishLayout layout;
    EXPECT_EQ(virtualKeyOfByte('/', layout), '7');
    EXPECT_EQ(virtualKeyOfByte('Z', layout), 'Z');
    EXPECT_EQ(virtualKeyOfByte('q', layout), 255); // this layout has no key for it
}

/** Records the events in the order they were sent, flushes included. */
class RecordingSink : public KeyEventSink
{
public:
    void keyEvent(std::uint8_t virtualKey, bool down) override
    {
        events.push_back(std::to_string(virtualKey) + (down ? " down" : " up"));
    }
    void flush() override { events.push_back("flush"); }

    std::vector<std::string> events;
};

struct ChordCase
{
    const char* name;
    std::int32_t first, second, third;
    std::vector<std::string> expected;
};

void PrintTo(const ChordCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyChordOrder : public testing::TestWithParam<ChordCase>
{
};

TEST_P(KeyChordOrder, PressesTogetherThenReleasesInPressOrderThenFlushesOnce)
{
    RecordingSink sink;
    sendKeyChord(sink, GetParam().first, GetParam().second, GetParam().third);
    EXPECT_EQ(sink.events, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyChordOrder,
    testing::Values(
        ChordCase{"paste", 17, 86, 0, {"17 down", "86 down", "17 up", "86 up", "flush"}},
        ChordCase{"three", 17, 16, 65, {"17 down", "16 down", "65 down", "17 up", "16 up", "65 up", "flush"}},
        ChordCase{"single", 114, 0, 0, {"114 down", "114 up", "flush"}},
        ChordCase{"gapInTheMiddle", 17, 0, 86, {"17 down", "86 down", "17 up", "86 up", "flush"}},
        ChordCase{"lowEightBits", 0x111, 0x7F56, 0, {"17 down", "86 down", "17 up", "86 up", "flush"}},
        ChordCase{"absentFirstStillSent", 0, 86, 0, {"0 down", "86 down", "0 up", "86 up", "flush"}}),
    [](const testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

/** Registrations and key presses on the offscreen platform, where there is no X server. */
TEST(WithoutXServer, RegistrationGivesZeroAndKeysGoNowhere)
{
    static int argc = 1;
    static char name[] = "x11_keys_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    voice::HotkeyFeedbackLabel* noLabel = nullptr;
    EXPECT_EQ(voice::hotkeyService().registerHotkey(nullptr, noLabel, 0, voice::kVirtualKeyF3), 0);
    EXPECT_EQ(voice::hotkeyService().registerHotkey(nullptr, noLabel, 1, 'A'), 0);
    // With no display to send to, the chord is dropped: the call returns and nothing else happens.
    EXPECT_EXIT(
        {
            voice::keyInjector().pressKeys(voice::kVirtualKeyControl, voice::kVirtualKeyV);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(VirtualKeyOfText, LettersOfEitherCaseAndNothingElse)
{
    EXPECT_EQ(voice::virtualKeyOfText("v"), 86);
    EXPECT_EQ(voice::virtualKeyOfText("V"), 86);
    EXPECT_EQ(voice::virtualKeyOfText(""), 0);
    EXPECT_EQ(voice::virtualKeyOfText("\xC4\xE3"), 255);
}

} // namespace
