// Key tables, the keyboard mapping lookup, the order of chord events and the behaviour without an
// X server (offscreen).
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeySequence>

#include "platform/x11/KeyChord.h"
#include "platform/x11/KeyTables.h"
#include "platform/x11/KeyboardMapping.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

using namespace platform::x11;

namespace {

// PortableText gives stable English names such as "Control" and "F3", the spellings the chord
// expectations use.
std::string nameOf(Qt::Key key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

// Alt becomes Mod1 and Meta Mod4, and combinations OR their masks. A keypad or group-switch
// modifier gives no value at all, even beside Control, so such a modifier is refused rather than
// dropped from the mask.
TEST(XModifiers, QtModifiersBecomeXMasksAndOthersRefuseTheKey)
{
    EXPECT_EQ(xModifiersOf(Qt::NoModifier), 0);
    EXPECT_EQ(xModifiersOf(Qt::AltModifier), XCB_MOD_MASK_1);
    EXPECT_EQ(xModifiersOf(Qt::ControlModifier), XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(xModifiersOf(Qt::ShiftModifier), XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(xModifiersOf(Qt::MetaModifier), XCB_MOD_MASK_4);
    EXPECT_EQ(xModifiersOf(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier),
              XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_FALSE(xModifiersOf(Qt::KeypadModifier).has_value());
    EXPECT_FALSE(xModifiersOf(Qt::ControlModifier | Qt::GroupSwitchModifier).has_value());
}

// Letters map to lower-case keysyms (Key_A to XK_a), the modifier keys to the left-hand keysyms,
// and PageUp to XK_Prior. F35 checks the top of the function-key range. Keys with no keysym here,
// like Key_Launch0 or a CJK code point, give 0.
TEST(KeysymOfQtKey, CoversFunctionKeysPrintablesAndTheNamedKeys)
{
    const std::vector<std::pair<Qt::Key, std::uint32_t>> cases{
        {Qt::Key_F3, XK_F3},
        {Qt::Key_F1, XK_F1},
        {Qt::Key_F24, XK_F24},
        {Qt::Key_F35, XK_F35},
        {Qt::Key_A, XK_a},
        {Qt::Key_V, XK_v},
        {Qt::Key_Z, XK_z},
        {Qt::Key_0, XK_0},
        {Qt::Key_9, XK_9},
        {Qt::Key_Space, XK_space},
        {Qt::Key_Semicolon, XK_semicolon},
        {Qt::Key_AsciiTilde, XK_asciitilde},
        {Qt::Key_Control, XK_Control_L},
        {Qt::Key_Shift, XK_Shift_L},
        {Qt::Key_Alt, XK_Alt_L},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_Super_R, XK_Super_R},
        {Qt::Key_Execute, XK_Execute},
        {Qt::Key_unknown, 0},
        {Qt::Key_Launch0, 0},
        {Qt::Key(0x4E2D), 0}, // a CJK character has no key
    };
    for (const auto& [key, keysym] : cases)
        EXPECT_EQ(keysymOfQtKey(key), keysym) << nameOf(key);
}

// With first keycode 8 and two keysyms per keycode, entry i belongs to keycode 8 + i / 2, column i
// % 2. '!' is entry 1 (keycode 8, shifted) and entry 6 (keycode 11, unshifted), and the lookup
// must return 11, so unshifted columns win over an earlier shifted match. V appears only shifted,
// on keycode 9, and is still found.
TEST(KeyboardMapping, FindsTheKeyThatTypesTheKeysymUnshiftedFirst)
{
    // Keycodes 8 to 11, two keysyms each: '!' is shifted on keycode 8 and unshifted on keycode 11.
    const KeyboardMapping mapping(8, 2, {XK_1, XK_exclam, XK_v, XK_V, XK_F3, 0, XK_exclam, 0});
    EXPECT_EQ(mapping.keycodeOf(XK_1), 8);
    EXPECT_EQ(mapping.keycodeOf(XK_exclam), 11);
    EXPECT_EQ(mapping.keycodeOf(XK_V), 9);
    EXPECT_EQ(mapping.keycodeOf(XK_F3), 10);
    EXPECT_EQ(mapping.keycodeOf(XK_Control_L), 0);
    EXPECT_EQ(mapping.keycodeOf(0), 0); // the empty slots match nothing
    // A default-constructed mapping has no keycodes and finds nothing.
    EXPECT_EQ(KeyboardMapping().keycodeOf(XK_v), 0);
}

/** Records the events in the order they were sent, flushes included. */
class RecordingSink : public KeyEventSink
{
public:
    // Stores each event as the key's portable name plus " down" or " up", e.g. "V down".
    void keyEvent(Qt::Key key, bool down) override
    {
        events.push_back(nameOf(key) + (down ? " down" : " up"));
    }
    void flush() override { events.push_back("flush"); }

    std::vector<std::string> events;
};

struct ChordCase
{
    const char* name;
    QList<Qt::Key> keys;
    std::vector<std::string> expected;
};

// Makes gtest print a case by its name instead of the raw bytes of the struct.
void PrintTo(const ChordCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeyChordOrder : public testing::TestWithParam<ChordCase>
{
};

// Every key goes down in the given order, then every key comes up in that same order rather than
// reversed, then one flush follows. An empty chord still flushes once.
TEST_P(KeyChordOrder, PressesTogetherThenReleasesInPressOrderThenFlushesOnce)
{
    RecordingSink sink;
    sendKeyChord(sink, GetParam().keys);
    EXPECT_EQ(sink.events, GetParam().expected);
}

// The last argument names each instantiation after its name field, so failures read as
// Cases/KeyChordOrder.…/paste.
INSTANTIATE_TEST_SUITE_P(Cases, KeyChordOrder,
                         testing::Values(ChordCase{"paste",
                                                   {Qt::Key_Control, Qt::Key_V},
                                                   {"Control down", "V down", "Control up", "V up", "flush"}},
                                         ChordCase{"three",
                                                   {Qt::Key_Control, Qt::Key_Shift, Qt::Key_A},
                                                   {"Control down", "Shift down", "A down", "Control up",
                                                    "Shift up", "A up", "flush"}},
                                         ChordCase{"single", {Qt::Key_F3}, {"F3 down", "F3 up", "flush"}},
                                         ChordCase{"none", {}, {"flush"}}),
                         [](const testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

/** Registrations and key presses on the offscreen platform, where there is no X server. */
TEST(WithoutXServer, RegistrationGivesZeroAndKeysGoNowhere)
{
    // QGuiApplication keeps references to argc and argv, which must stay valid for the
    // application's lifetime; static storage gives them that.
    static int argc = 1;
    static char name[] = "x11_keys_test";
    static char* argv[] = {name, nullptr};
    // Set before the application is built, so Qt loads the offscreen platform and no X connection
    // exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    int presses = 0;
    const voice::HotkeyHandler count = [&presses](std::int32_t) { ++presses; };
    // With no X connection, both registrations give 0, pressKeys reports false, and the handler is
    // never called.
    EXPECT_EQ(voice::hotkeyService().registerHotkey(nullptr, Qt::Key_F3, Qt::NoModifier, count), 0);
    EXPECT_EQ(voice::hotkeyService().registerHotkey(nullptr, Qt::Key_A, Qt::ControlModifier, count), 0);
    EXPECT_FALSE(voice::keyInjector().pressKeys({Qt::Key_Control, Qt::Key_V}));
    EXPECT_EQ(presses, 0);
}

} // namespace
