// The key-state table: which modifier keys are held. The tool data writes
// it from key events; tools read the bytes directly.
#pragma once

#include "platform/core/ansi_string.h"

enum key_state_index {
    key_state_alt = 0,
    key_state_shift = 1,
    key_state_ctrl = 2,
    key_state_space = 3,
    key_state_muhenkan = 4,  // the no-conversion key, virtual key 29
    key_state_henkan = 5,    // the conversion key, virtual key 28
    key_state_katakana = 6,  // never set, so it always reads 0
    key_state_count = 7,
};

// Each byte 1 while its key is held, else 0; zeros at start.
extern unsigned char key_state[key_state_count];

// True when, for each modifier in table order, its byte is 1 exactly when
// text contains its word: "alt", "shift", "ctrl", "space", "muhenkan",
// "henkan_", "katakana". The conversion key's word has a trailing underscore
// so that "muhenkan" does not also name it. "ctrl" matches Ctrl alone, not
// Ctrl with Shift; words may come in any order, joined by anything.
bool key_state_matches(const unsigned char* table, const AnsiString& text);
// The same against the global table.
bool key_state_matches(const AnsiString& text);
