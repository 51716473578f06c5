// Virtual-key codes for the keys of the desktop's keyboard.
//
// The desktop reports a key as an X key symbol (GDK key values are the same
// numbers) and a hardware key code; the window system speaks Windows
// virtual-key codes. The punctuation keys get different codes on a US and a
// Japanese keyboard, so the layout takes part. Display-free: the desktop
// backend asks it, tests check it as a table.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class keyboard_layout {
    us,  // US 101/104 keys and every layout that is not Japanese
    jp,  // Japanese 106/109 keys
};

// The key symbols the mapping names beyond printable ASCII (whose symbols
// are their character codes).
namespace keysym {
enum : std::uint32_t {
    backspace = 0xff08,
    tab = 0xff09,
    clear = 0xff0b,
    return_key = 0xff0d,
    pause = 0xff13,
    scroll_lock = 0xff14,
    sys_req = 0xff15,
    escape = 0xff1b,
    kanji = 0xff21,
    muhenkan = 0xff22,
    henkan = 0xff23,
    romaji = 0xff24,
    hiragana = 0xff25,
    katakana = 0xff26,
    hiragana_katakana = 0xff27,
    zenkaku = 0xff28,
    hankaku = 0xff29,
    zenkaku_hankaku = 0xff2a,
    kana_lock = 0xff2d,
    kana_shift = 0xff2e,
    eisu_shift = 0xff2f,
    eisu_toggle = 0xff30,
    home = 0xff50,
    left = 0xff51,
    up = 0xff52,
    right = 0xff53,
    down = 0xff54,
    prior = 0xff55,
    next = 0xff56,
    end = 0xff57,
    begin = 0xff58,
    select = 0xff60,
    print = 0xff61,
    execute = 0xff62,
    insert = 0xff63,
    menu = 0xff67,
    cancel = 0xff69,
    help = 0xff6a,
    break_key = 0xff6b,
    mode_switch = 0xff7e,
    num_lock = 0xff7f,
    kp_space = 0xff80,
    kp_tab = 0xff89,
    kp_enter = 0xff8d,
    kp_home = 0xff95,
    kp_left = 0xff96,
    kp_up = 0xff97,
    kp_right = 0xff98,
    kp_down = 0xff99,
    kp_prior = 0xff9a,
    kp_next = 0xff9b,
    kp_end = 0xff9c,
    kp_begin = 0xff9d,
    kp_insert = 0xff9e,
    kp_delete = 0xff9f,
    kp_multiply = 0xffaa,
    kp_add = 0xffab,
    kp_separator = 0xffac,
    kp_subtract = 0xffad,
    kp_decimal = 0xffae,
    kp_divide = 0xffaf,
    kp_0 = 0xffb0,  // to kp_9 = 0xffb9
    kp_equal = 0xffbd,
    f1 = 0xffbe,    // to f24 = 0xffd5
    shift_l = 0xffe1,
    shift_r = 0xffe2,
    control_l = 0xffe3,
    control_r = 0xffe4,
    caps_lock = 0xffe5,
    shift_lock = 0xffe6,
    meta_l = 0xffe7,
    meta_r = 0xffe8,
    alt_l = 0xffe9,
    alt_r = 0xffea,
    super_l = 0xffeb,
    super_r = 0xffec,
    level3_shift = 0xfe03,  // AltGr
    left_tab = 0xfe20,      // Shift+Tab
    delete_key = 0xffff,
    yen = 0xa5,
};
}  // namespace keysym

// The virtual-key code of a key. keysym is the key's symbol without Shift
// (the desktop backend looks it up at level 0; a shifted symbol is still
// understood); keycode is the X hardware key code (evdev code + 8), 0 when
// unknown. A symbol the table does not know (other scripts, dead keys) falls
// back to the key's position on the keyboard. 0 when neither tells.
unsigned virtual_key(std::uint32_t keysym, unsigned keycode, keyboard_layout layout);

// The layout of the X keyboard from the layouts list of its XKB rule names
// ("us", "jp", "us,jp", "jp(OADG109A)", ...) and the active group (0-based).
keyboard_layout layout_from_xkb(std::string_view layouts, int group);

}  // namespace platform
