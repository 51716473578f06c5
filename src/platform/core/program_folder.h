// The program folder: the folder of the executable (the build folder during
// development). Configuration, brushes, icons and plug-ins are found below it.
#pragma once

#include "platform/core/ansi_string.h"

namespace platform {

// The folder without a trailing "/", found once from /proc/self/exe (the
// current folder when that cannot be read) and kept for the run, unless a
// test has set one.
AnsiString program_folder();

// Sets the folder tests run against (an empty text goes back to the
// executable's folder).
void set_program_folder(const AnsiString& folder);

}  // namespace platform
