/*
 * Turns a key character into a key code for the command table's default shortcuts.
 */
#include "foundation/settings/shortcut.h"

c_shortcut::c_shortcut(char key_char)
{
    switch (key_char) {
    case '-':
        key = 189;  // VK_OEM_MINUS
        break;
    case '[':
        key = 219;  // VK_OEM_4
        break;
    case ']':
        key = 221;  // VK_OEM_6
        break;
    default:
        // Without the cast, characters above 127 could give negative key codes.
        key = static_cast<unsigned char>(key_char);
        break;
    }
}
