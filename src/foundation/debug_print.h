// Debug output: text for the developer on the debugger's channel
// (OutputDebugStringA); nothing is shown to the user.
#pragma once

#include "platform/core/ansi_string.h"

// Holds text waiting to go out with the next debug_print; at program end a
// text still pending is written.
class c_dprinter {
public:
    c_dprinter() = default;
    ~c_dprinter();
    c_dprinter(const c_dprinter&) = delete;
    c_dprinter& operator=(const c_dprinter&) = delete;

    AnsiString pending;
};

// The one printer of the program.
c_dprinter& dprinter();

// Writes the printer's pending text followed by text, and clears the
// pending text.
void debug_print(const AnsiString& text);
void debug_print_int(int value);
