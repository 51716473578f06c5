// The program's command-line arguments, as the class library hands them
// out: ParamStr(0) is the program, ParamStr(1) to ParamStr(ParamCount())
// the arguments in order.
#pragma once

#include "platform/core/ansi_string.h"

namespace platform {

// Keeps the arguments main received. Until it is called (in tests) the
// program has no arguments and its name is empty.
void set_command_line(int argc, const char* const* argv);

}  // namespace platform

// The number of arguments after the program name.
int ParamCount();
// Argument index (0 the program); empty outside 0 to ParamCount().
AnsiString ParamStr(int index);
