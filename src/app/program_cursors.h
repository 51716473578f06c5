// The program's cursors: the screen's cursor table filled from the cursor
// folder at start-up. Ids 1 to 13, 18 and 19 come from their files only (a
// missing or damaged file leaves the default cursor); the lasso cursors 14
// to 17 fall back to the copies built into the executable.
#pragma once

namespace paint {

struct program_cursor {
    int id;
    const char* file;      // in the program folder's cursor/ folder, without ".cur"
    bool embedded;         // also built in as file + "_cursor"
};

extern const program_cursor program_cursors[19];

void load_program_cursors();

}  // namespace paint
