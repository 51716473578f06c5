/*
 * Checks the two steps that turn a key press into a Windows virtual-key code: layout_from_xkb
 * picks the US or Japanese layout from the XKB layout list and the active group, and virtual_key
 * maps the X key symbol, the hardware code and that layout to the code. Both tests walk a table
 * and keep no state between rows. The symbol decides where it can; the hardware code settles
 * symbols that two keys share and those with no entry of their own.
 */
#include "platform/backend/keymap.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr auto us = keyboard_layout::us;
constexpr auto jp = keyboard_layout::jp;

struct key_case {
    const char* what;
    // The X key symbol after modifiers, so Shift changes it: the US 2 key arrives as '@' with code
    // 11 and must still give '2'.
    std::uint32_t sym;
    // Tells apart keys that write the same symbol: a Japanese backslash is 220 from code 132 but
    // 226 from code 97. It also gives the answer for a symbol without an entry, as 0x6c6 with code
    // 38 gives 'A'.
    unsigned keycode;  // X hardware code, 0 when the test does not care
    // The same character can mean different codes: ';' is 186 on a US keyboard and 187 on a
    // Japanese one.
    keyboard_layout layout;
    // 0 means no virtual key, as for an unknown symbol with hardware code 0.
    unsigned vk;
};

// The virtual-key codes each key reports with the given keyboard layout.
const key_case keys[] = {
    {"letter", 'a', 38, us, 'A'},
    {"shifted letter", 'Z', 52, us, 'Z'},
    {"digit", '7', 16, jp, '7'},
    {"space", ' ', 65, jp, 32},
    {"Return", keysym::return_key, 36, us, 13},
    {"keypad Enter", keysym::kp_enter, 104, us, 13},
    {"Backspace", keysym::backspace, 22, us, 8},
    {"Shift+Tab", keysym::left_tab, 23, us, 9},
    {"Escape", keysym::escape, 9, us, 27},
    {"Delete", keysym::delete_key, 119, us, 46},
    {"Insert", keysym::insert, 118, us, 45},
    {"Page Up", keysym::prior, 112, us, 33},
    {"Page Down", keysym::next, 117, us, 34},
    {"Home", keysym::home, 110, us, 36},
    {"End", keysym::end, 115, us, 35},
    {"left", keysym::left, 113, us, 37},
    {"up", keysym::up, 111, us, 38},
    {"right", keysym::right, 114, us, 39},
    {"down", keysym::down, 116, us, 40},
    {"F1", keysym::f1, 67, us, 112},
    {"F12", keysym::f1 + 11, 96, jp, 123},
    {"left Shift", keysym::shift_l, 50, us, 16},
    {"right Shift", keysym::shift_r, 62, jp, 16},
    {"Ctrl", keysym::control_l, 37, us, 17},
    {"Alt", keysym::alt_l, 64, us, 18},
    {"AltGr", keysym::level3_shift, 108, us, 18},
    {"Windows key", keysym::super_l, 133, us, 91},
    {"menu key", keysym::menu, 135, us, 93},
    {"Caps Lock", keysym::caps_lock, 66, us, 20},
    {"Print Screen", keysym::print, 107, us, 44},
    {"Pause", keysym::pause, 127, us, 19},
    {"Num Lock", keysym::num_lock, 77, us, 144},
    {"keypad 0", keysym::kp_0, 90, us, 96},
    {"keypad 9", keysym::kp_0 + 9, 81, us, 105},
    {"keypad 7 without Num Lock", keysym::kp_home, 79, us, 36},
    {"keypad .", keysym::kp_decimal, 91, us, 110},
    {"keypad + - * /", keysym::kp_add, 86, us, 107},
    {"keypad -", keysym::kp_subtract, 82, us, 109},
    {"keypad *", keysym::kp_multiply, 63, us, 106},
    {"keypad /", keysym::kp_divide, 106, us, 111},

    // US punctuation.
    {"US ;", ';', 47, us, 186},
    {"US =", '=', 21, us, 187},
    {"US ,", ',', 59, us, 188},
    {"US -", '-', 20, us, 189},
    {"US .", '.', 60, us, 190},
    {"US /", '/', 61, us, 191},
    {"US `", '`', 49, us, 192},
    {"US [", '[', 34, us, 219},
    {"US \\", '\\', 51, us, 220},
    {"US ]", ']', 35, us, 221},
    {"US '", '\'', 48, us, 222},
    {"US shifted ; is still the ; key", ':', 47, us, 186},
    {"US shifted 2", '@', 11, us, '2'},

    // Japanese punctuation: the same characters sit on other keys.
    {"JP -", '-', 20, jp, 189},
    {"JP ^", '^', 21, jp, 222},
    {"JP @", '@', 34, jp, 192},
    {"JP [", '[', 35, jp, 219},
    {"JP ;", ';', 47, jp, 187},
    {"JP :", ':', 48, jp, 186},
    {"JP ]", ']', 51, jp, 221},
    {"JP ,", ',', 59, jp, 188},
    {"JP .", '.', 60, jp, 190},
    {"JP /", '/', 61, jp, 191},
    {"JP yen key writing a backslash", '\\', 132, jp, 220},
    {"JP yen key writing yen", keysym::yen, 132, jp, 220},
    {"JP ro key writing a backslash", '\\', 97, jp, 226},
    {"JP shifted ro key", '_', 97, jp, 226},
    {"JP shifted 2", '"', 11, jp, '2'},
    {"JP shifted ; is still the ; key", '+', 47, jp, 187},
    {"JP shifted : is still the : key", '*', 48, jp, 186},

    // Japanese keys.
    {"Henkan", keysym::henkan, 100, jp, 28},
    {"Muhenkan", keysym::muhenkan, 102, jp, 29},
    {"Henkan on a US layout", keysym::henkan, 0, us, 28},
    {"Hiragana/Katakana", keysym::hiragana_katakana, 101, jp, 0xf2},
    {"Zenkaku/Hankaku", keysym::zenkaku_hankaku, 49, jp, 0xf3},
    {"Eisu", keysym::eisu_toggle, 66, jp, 0xf0},
    {"Kanji", keysym::kanji, 49, jp, 0x19},
    {"Kana lock", keysym::kana_lock, 0, jp, 0x15},

    // Symbols the tables do not know go by the key's position.
    {"Cyrillic letter on the A key", 0x6c6, 38, us, 'A'},
    {"dead acute on the ' key", 0xfe51, 48, us, 222},
    {"kana on the @ key of a JP keyboard", 0x4de, 34, jp, 192},
    {"Mode_switch on the Henkan key", keysym::mode_switch, 100, jp, 28},
    {"unknown symbol on an unknown key", 0x1008ff11, 0, us, 0},
};

// The Henkan and Kana lock rows with hardware code 0 show that the symbol alone is enough for
// them.
TEST(Keymap, KeySymbolAndLayoutGiveTheWindowsVirtualKey)
{
    for (const auto& k : keys)
        EXPECT_EQ(virtual_key(k.sym, k.keycode, k.layout), k.vk) << k.what;
}

// The group is an index into the comma-separated list, taken modulo its length: with the single
// entry jp, group 2 gives 2 % 1 = 0. A variant in parentheses is ignored, the name must match
// whole, so japan is not jp, and an empty or other name falls back to US.
TEST(Keymap, LayoutComesFromTheActiveXkbGroup)
{
    struct {
        const char* layouts;
        int group;
        keyboard_layout expected;
    } cases[] = {
        {"us", 0, us},
        {"jp", 0, jp},
        {"jp(OADG109A)", 0, jp},
        {"us,jp", 0, us},
        {"us,jp", 1, jp},
        {"jp,us", 1, us},
        {"jp", 2, jp},  // a group past the list wraps
        {"", 0, us},
        {"de,ru", 1, us},
        {"japan", 0, us},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout_from_xkb(c.layouts, c.group), c.expected) << c.layouts << " group " << c.group;
}

}  // namespace
}  // namespace platform
