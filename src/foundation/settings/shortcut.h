// c_shortcut: a key with its modifier state, as the command table keeps its
// default shortcuts. The modifier bytes are in the order of the key-state
// table: Alt, Shift, Ctrl.
#pragma once

class c_shortcut {
public:
    c_shortcut() = default;
    // From a key character: no modifiers, the character code as key code,
    // except "-", "[" and "]", which become the virtual-key codes of those
    // keys (189, 219, 221).
    c_shortcut(char key_char);
    c_shortcut(unsigned char alt_flag, unsigned char shift_flag, unsigned char ctrl_flag, int key_code)
        : alt(alt_flag), shift(shift_flag), ctrl(ctrl_flag), key(key_code)
    {
    }

    // Alt in the low byte, Shift in the second, Ctrl in the third.
    unsigned packed_modifiers() const { return alt | (unsigned(shift) << 8) | (unsigned(ctrl) << 16); }
    // A key code of 0 never matches a key press.
    bool matches(unsigned modifiers, int key_code) const { return key_code != 0 && key == key_code && packed_modifiers() == modifiers; }
    // Present when the key code or any flag is set.
    bool present() const { return key != 0 || alt != 0 || shift != 0 || ctrl != 0; }

    unsigned char alt = 0;
    unsigned char shift = 0;
    unsigned char ctrl = 0;
    int key = 0;
};
