/*
 * Turns an X key symbol and a hardware key code into a Windows virtual-key code, and works out
 * which keyboard layout steers that choice. virtual_key asks by_symbol first: letters, digits and
 * the numbered ranges are computed, other symbols are looked up in a table shared by the layouts
 * and then in the punctuation table of the given layout. If that yields 0, by_position searches
 * the key-position tables instead. Zero means "no match" throughout, so no table entry may map to
 * it. The lookups read constant tables and keep no state between calls.
 */
#include "platform/backend/keymap.h"

#include <algorithm>

namespace platform {

namespace {

// Windows virtual-key codes named by the tables below.
enum : unsigned {
    // Letters and digits have no names here because their virtual-key codes equal the ASCII codes
    // of 'A' to 'Z' and '0' to '9'; the tables write them as character literals.
    vk_cancel = 0x03,
    vk_back = 0x08,
    vk_tab = 0x09,
    // Also the code for begin and kp_begin, the symbol the keypad 5 sends with Num Lock off.
    vk_clear = 0x0c,
    vk_return = 0x0d,
    // Left and right Shift share this code, as the two sides of Control and of Alt share theirs;
    // the two Windows keys keep separate codes.
    vk_shift = 0x10,
    vk_control = 0x11,
    vk_menu = 0x12,  // Alt
    vk_pause = 0x13,
    vk_capital = 0x14,
    vk_kana = 0x15,
    vk_kanji = 0x19,
    vk_escape = 0x1b,
    vk_convert = 0x1c,     // Henkan
    vk_nonconvert = 0x1d,  // Muhenkan
    vk_space = 0x20,
    // Page Up; vk_next is Page Down. X uses the same two words for these keys.
    vk_prior = 0x21,
    vk_next = 0x22,
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_up = 0x26,
    vk_right = 0x27,
    vk_down = 0x28,
    vk_select = 0x29,
    vk_execute = 0x2b,
    vk_snapshot = 0x2c,
    vk_insert = 0x2d,
    vk_delete = 0x2e,
    vk_help = 0x2f,
    vk_lwin = 0x5b,
    vk_rwin = 0x5c,
    vk_apps = 0x5d,
    // Base of a run of ten: by_symbol adds the keypad digit to it, so the other nine need no
    // names.
    vk_numpad0 = 0x60,
    vk_multiply = 0x6a,
    vk_add = 0x6b,
    vk_separator = 0x6c,
    vk_subtract = 0x6d,
    vk_decimal = 0x6e,
    vk_divide = 0x6f,
    // Base of the function keys: F1 to F24 take 0x70 to 0x87 in order, and the tables write F11 as
    // vk_f1 + 10.
    vk_f1 = 0x70,
    vk_numlock = 0x90,
    vk_scroll = 0x91,
    vk_oem_nec_equal = 0x92,
    vk_oem_1 = 0xba,      // US ;:   JP :*
    vk_oem_plus = 0xbb,   // US =+   JP ;+
    vk_oem_comma = 0xbc,
    vk_oem_minus = 0xbd,  // US -_   JP -=
    vk_oem_period = 0xbe,
    vk_oem_2 = 0xbf,      // /?
    vk_oem_3 = 0xc0,      // US `~   JP @`
    vk_abnt_c1 = 0xc1,    // the extra key beside right Shift, on a US layout
    vk_oem_4 = 0xdb,      // [{
    vk_oem_5 = 0xdc,      // US \|   JP yen |
    vk_oem_6 = 0xdd,      // ]}
    vk_oem_7 = 0xde,      // US '"   JP ^~
    vk_oem_102 = 0xe2,    // the extra ISO key; JP: the \_ (ro) key
    vk_dbe_alphanumeric = 0xf0,  // Eisu
    vk_dbe_katakana = 0xf1,
    vk_dbe_hiragana = 0xf2,
    vk_dbe_sbcschar = 0xf3,      // Hankaku
    vk_dbe_dbcschar = 0xf4,      // Zenkaku
    vk_dbe_roman = 0xf5,
};

// X hardware key codes (evdev code + 8) of the keys whose position decides.
enum : unsigned {
    // This key gives vk_oem_minus on both layouts, so jp_positions has no entry for it and the US
    // table answers.
    xk_ae11 = 20,  // right of 0
    xk_ae12 = 21,
    xk_ad11 = 34,  // right of P
    xk_ad12 = 35,
    xk_ac10 = 47,  // right of L
    xk_ac11 = 48,
    xk_tlde = 49,  // left of 1 (JP: Zenkaku/Hankaku)
    xk_bksl = 51,  // US: \ above Enter; JP: ] left of Enter
    xk_caps = 66,
    xk_lsgt = 94,  // ISO key beside left Shift
    xk_ro = 97,    // JP \_ beside right Shift
    xk_yen = 132,  // JP yen beside Backspace
};

// Maps one key symbol to a virtual-key code. Searches stop at the first entry that matches, so a
// symbol listed twice in a table would use its earlier entry.
struct sym_entry {
    std::uint32_t sym;
    unsigned vk;
};

// Keys whose code is the same on every layout.
constexpr sym_entry common_keys[] = {
    {keysym::backspace, vk_back},
    {keysym::tab, vk_tab},
    {keysym::left_tab, vk_tab},
    {keysym::clear, vk_clear},
    {keysym::return_key, vk_return},
    {keysym::pause, vk_pause},
    {keysym::break_key, vk_pause},
    {keysym::scroll_lock, vk_scroll},
    {keysym::sys_req, vk_snapshot},
    {keysym::escape, vk_escape},
    {keysym::delete_key, vk_delete},
    {keysym::kanji, vk_kanji},
    {keysym::muhenkan, vk_nonconvert},
    {keysym::henkan, vk_convert},
    {keysym::romaji, vk_dbe_roman},
    {keysym::hiragana, vk_dbe_hiragana},
    {keysym::katakana, vk_dbe_katakana},
    {keysym::hiragana_katakana, vk_dbe_hiragana},
    {keysym::zenkaku, vk_dbe_dbcschar},
    {keysym::hankaku, vk_dbe_sbcschar},
    {keysym::zenkaku_hankaku, vk_dbe_sbcschar},
    {keysym::kana_lock, vk_kana},
    {keysym::kana_shift, vk_kana},
    {keysym::eisu_shift, vk_dbe_alphanumeric},
    {keysym::eisu_toggle, vk_dbe_alphanumeric},
    {keysym::home, vk_home},
    {keysym::left, vk_left},
    {keysym::up, vk_up},
    {keysym::right, vk_right},
    {keysym::down, vk_down},
    {keysym::prior, vk_prior},
    {keysym::next, vk_next},
    {keysym::end, vk_end},
    {keysym::begin, vk_clear},
    {keysym::select, vk_select},
    {keysym::print, vk_snapshot},
    {keysym::execute, vk_execute},
    {keysym::insert, vk_insert},
    {keysym::menu, vk_apps},
    {keysym::cancel, vk_cancel},
    {keysym::help, vk_help},
    {keysym::num_lock, vk_numlock},
    {keysym::kp_space, vk_space},
    {keysym::kp_tab, vk_tab},
    {keysym::kp_enter, vk_return},
    {keysym::kp_home, vk_home},
    {keysym::kp_left, vk_left},
    {keysym::kp_up, vk_up},
    {keysym::kp_right, vk_right},
    {keysym::kp_down, vk_down},
    {keysym::kp_prior, vk_prior},
    {keysym::kp_next, vk_next},
    {keysym::kp_end, vk_end},
    {keysym::kp_begin, vk_clear},
    {keysym::kp_insert, vk_insert},
    {keysym::kp_delete, vk_delete},
    {keysym::kp_multiply, vk_multiply},
    {keysym::kp_add, vk_add},
    {keysym::kp_separator, vk_separator},
    {keysym::kp_subtract, vk_subtract},
    {keysym::kp_decimal, vk_decimal},
    {keysym::kp_divide, vk_divide},
    {keysym::kp_equal, vk_oem_nec_equal},
    {keysym::shift_l, vk_shift},
    {keysym::shift_r, vk_shift},
    {keysym::control_l, vk_control},
    {keysym::control_r, vk_control},
    {keysym::caps_lock, vk_capital},
    {keysym::shift_lock, vk_capital},
    {keysym::meta_l, vk_menu},
    {keysym::meta_r, vk_menu},
    {keysym::alt_l, vk_menu},
    {keysym::alt_r, vk_menu},
    {keysym::level3_shift, vk_menu},
    {keysym::super_l, vk_lwin},
    {keysym::super_r, vk_rwin},
    {' ', vk_space},
    {keysym::yen, vk_oem_5},
};

// Punctuation, unshifted and shifted symbols of the same key; the shifted
// digits name their digit key.
constexpr sym_entry us_punctuation[] = {
    {';', vk_oem_1}, {':', vk_oem_1}, {'=', vk_oem_plus}, {'+', vk_oem_plus},
    {',', vk_oem_comma}, {'<', vk_oem_comma}, {'-', vk_oem_minus}, {'_', vk_oem_minus},
    {'.', vk_oem_period}, {'>', vk_oem_period}, {'/', vk_oem_2}, {'?', vk_oem_2},
    {'`', vk_oem_3}, {'~', vk_oem_3}, {'[', vk_oem_4}, {'{', vk_oem_4},
    {'\\', vk_oem_5}, {'|', vk_oem_5}, {']', vk_oem_6}, {'}', vk_oem_6},
    {'\'', vk_oem_7}, {'"', vk_oem_7},
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'},
    {'^', '6'}, {'&', '7'}, {'*', '8'}, {'(', '9'}, {')', '0'},
};

// The same characters sit on other keys than in the US table: '@' has its own key instead of being
// shifted 2, '=' shares a key with '-', and '&' is shifted 6 rather than 7. A backslash here means
// the yen key; by_symbol handles the ro key before it searches this table.
constexpr sym_entry jp_punctuation[] = {
    {'-', vk_oem_minus}, {'=', vk_oem_minus}, {'^', vk_oem_7}, {'~', vk_oem_7},
    {'@', vk_oem_3}, {'`', vk_oem_3}, {'[', vk_oem_4}, {'{', vk_oem_4},
    {';', vk_oem_plus}, {'+', vk_oem_plus}, {':', vk_oem_1}, {'*', vk_oem_1},
    {']', vk_oem_6}, {'}', vk_oem_6}, {',', vk_oem_comma}, {'<', vk_oem_comma},
    {'.', vk_oem_period}, {'>', vk_oem_period}, {'/', vk_oem_2}, {'?', vk_oem_2},
    {'\\', vk_oem_5}, {'|', vk_oem_5}, {'_', vk_oem_102},
    {'!', '1'}, {'"', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'},
    {'&', '6'}, {'\'', '7'}, {'(', '8'}, {')', '9'},
};

// Maps one X hardware key code, which names a place on the keyboard, to a virtual-key code. The
// symbol engraved on the key plays no part.
struct code_entry {
    unsigned keycode;
    unsigned vk;
};

// Key positions of a US keyboard, for symbols the tables above do not know.
constexpr code_entry us_positions[] = {
    {9, vk_escape}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'},
    {17, '8'}, {18, '9'}, {19, '0'}, {xk_ae11, vk_oem_minus}, {xk_ae12, vk_oem_plus}, {22, vk_back},
    {23, vk_tab}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'},
    {31, 'I'}, {32, 'O'}, {33, 'P'}, {xk_ad11, vk_oem_4}, {xk_ad12, vk_oem_6}, {36, vk_return},
    {37, vk_control}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'},
    {45, 'K'}, {46, 'L'}, {xk_ac10, vk_oem_1}, {xk_ac11, vk_oem_7}, {xk_tlde, vk_oem_3}, {50, vk_shift},
    {xk_bksl, vk_oem_5}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    {59, vk_oem_comma}, {60, vk_oem_period}, {61, vk_oem_2}, {62, vk_shift}, {63, vk_multiply},
    {64, vk_menu}, {65, vk_space}, {xk_caps, vk_capital}, {67, vk_f1}, {68, vk_f1 + 1}, {69, vk_f1 + 2},
    {70, vk_f1 + 3}, {71, vk_f1 + 4}, {72, vk_f1 + 5}, {73, vk_f1 + 6}, {74, vk_f1 + 7}, {75, vk_f1 + 8},
    {76, vk_f1 + 9}, {77, vk_numlock}, {78, vk_scroll}, {82, vk_subtract}, {86, vk_add},
    {xk_lsgt, vk_oem_102}, {95, vk_f1 + 10}, {96, vk_f1 + 11}, {xk_ro, vk_abnt_c1},
    {98, vk_dbe_katakana}, {99, vk_dbe_hiragana}, {100, vk_convert}, {101, vk_dbe_hiragana},
    {102, vk_nonconvert}, {104, vk_return}, {105, vk_control}, {106, vk_divide}, {107, vk_snapshot},
    {108, vk_menu}, {110, vk_home}, {111, vk_up}, {112, vk_prior}, {113, vk_left}, {114, vk_right},
    {115, vk_end}, {116, vk_down}, {117, vk_next}, {118, vk_insert}, {119, vk_delete}, {127, vk_pause},
    {xk_yen, vk_oem_5}, {133, vk_lwin}, {134, vk_rwin}, {135, vk_apps},
};

// Where a Japanese keyboard differs.
constexpr code_entry jp_positions[] = {
    {xk_ae12, vk_oem_7}, {xk_ad11, vk_oem_3}, {xk_ad12, vk_oem_4}, {xk_ac10, vk_oem_plus},
    {xk_ac11, vk_oem_1}, {xk_tlde, vk_dbe_sbcschar}, {xk_bksl, vk_oem_6}, {xk_caps, vk_dbe_alphanumeric},
    {xk_ro, vk_oem_102}, {xk_yen, vk_oem_5},
};

// Finds the code from what the key writes, or returns 0 to let the position decide. The key code
// is needed for one case only, the two backslash keys of a Japanese keyboard.
unsigned by_symbol(std::uint32_t sym, unsigned keycode, keyboard_layout layout)
{
    // Virtual-key codes exist for capitals only, so 'a' (0x61) becomes 'A' (0x41).
    if (sym >= 'a' && sym <= 'z')
        return sym - 'a' + 'A';
    if ((sym >= 'A' && sym <= 'Z') || (sym >= '0' && sym <= '9'))
        return sym;
    // Keypad digits stay distinct from the top row: kp_0 + 7 gives 0x67, while the symbol '7'
    // gives 0x37.
    if (sym >= keysym::kp_0 && sym <= keysym::kp_0 + 9)
        return vk_numpad0 + (sym - keysym::kp_0);
    // The upper bound is exclusive: f1 + 23 is F24 and gives 0x87, and f1 + 24 is already Shift's
    // neighbour range, outside the run.
    if (sym >= keysym::f1 && sym < keysym::f1 + 24)
        return vk_f1 + (sym - keysym::f1);
    // Searched before the layout is considered, so these symbols, the yen sign and space among
    // them, give the same code on either layout.
    for (const auto& e : common_keys)
        if (e.sym == sym)
            return e.vk;
    if (layout == keyboard_layout::jp) {
        // Two keys of a Japanese keyboard write a backslash: the yen key and
        // the ro key beside right Shift. Only the position tells them apart.
        if (sym == '\\' && keycode == xk_ro)
            return vk_oem_102;
        for (const auto& e : jp_punctuation)
            if (e.sym == sym)
                return e.vk;
        // Stops here instead of going on to the US table, whose codes for the same characters
        // belong to other keys. A symbol missing above is left to by_position.
        return 0;
    }
    for (const auto& e : us_punctuation)
        if (e.sym == sym)
            return e.vk;
    return 0;
}

// Finds the code from the key's place alone, for symbols that by_symbol could not name. Returns 0
// for a place that no table lists.
unsigned by_position(unsigned keycode, keyboard_layout layout)
{
    // Zero stands for an unknown key code, so there is no position to look up.
    if (keycode == 0)
        return 0;
    // The Japanese table holds only overrides and must be searched first: key code 34 gives
    // vk_oem_3 here, but vk_oem_4 in the US table. Key codes it does not list fall through to the
    // US loop.
    if (layout == keyboard_layout::jp)
        for (const auto& e : jp_positions)
            if (e.keycode == keycode)
                return e.vk;
    for (const auto& e : us_positions)
        if (e.keycode == keycode)
            return e.vk;
    return 0;
}

}  // namespace

// The symbol goes first so that a rearranged layout keeps its letters: on a French keyboard key
// code 24 writes 'a' and gives 'A', although its position says 'Q'. A Cyrillic letter from key
// code 38 matches no symbol and gets 'A' from its position.
unsigned virtual_key(std::uint32_t keysym, unsigned keycode, keyboard_layout layout)
{
    if (unsigned vk = by_symbol(keysym, keycode, layout))
        return vk;
    return by_position(keycode, layout);
}

// Picks the entry of the active group and compares its bare name with "jp". An empty list or any
// other name gives the US layout.
keyboard_layout layout_from_xkb(std::string_view layouts, int group)
{
    // The list is comma-separated, one layout per group, each possibly with
    // a variant in parentheses; a group past the end wraps, as XKB does.
    int count = 1 + static_cast<int>(std::count(layouts.begin(), layouts.end(), ','));
    // count is at least 1, even for an empty list, so the remainder is defined. With "us,jp",
    // group 3 gives 3 % 2 = 1, the "jp" entry; a negative group selects the first.
    int wanted = group < 0 ? 0 : group % count;
    // Each pass drops one entry with its comma. wanted is below count, so a comma is there to be
    // found on every pass.
    for (int i = 0; i < wanted; ++i)
        layouts.remove_prefix(layouts.find(',') + 1);
    // The last entry has no comma after it; find then returns npos and substr takes the rest.
    auto entry = layouts.substr(0, layouts.find(','));
    // Allows a space after the comma, as in "us, jp".
    while (!entry.empty() && entry.front() == ' ')
        entry.remove_prefix(1);
    // Cuts the variant off, so "jp(OADG109A)" compares as "jp".
    auto name = entry.substr(0, entry.find('('));
    return name == "jp" ? keyboard_layout::jp : keyboard_layout::us;
}

}  // namespace platform
