/*
 * Holds the global key table and tests it against a text, demanding agreement for each key: a held
 * key the text omits fails the match just as a named key that is up does.
 */
#include "foundation/key_state.h"

#include "foundation/text_utils.h"

unsigned char key_state[key_state_count] = {};

namespace {

// The word naming each byte of the table, in table order.
const char* const modifier_words[key_state_count] = {
    "alt", "shift", "ctrl", "space", "muhenkan", "henkan_", "katakana",
};

}  // namespace

bool key_state_matches(const unsigned char* table, const AnsiString& text)
{
    for (int i = 0; i < key_state_count; ++i) {
        // Values other than 1 count as not held.
        bool held = table[i] == 1;
        bool named = str_contains(text, modifier_words[i]);
        if (held != named)
            return false;
    }
    return true;
}

bool key_state_matches(const AnsiString& text) { return key_state_matches(key_state, text); }
