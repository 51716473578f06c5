// Reading a new-image size from a line of the user's preset sizes file.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

// The first three runs of decimal digits in the line give width, height and
// resolution; anything between them is ignored, so "640 x 480" and
// "1200 x 1700 350" both read. With at least two runs, width and height are
// set (resolution only when a third run exists) and the result is true;
// otherwise nothing is set. A run too long for an int reads as the largest
// int, which the new-image size check then refuses.
bool parse_preset_size(const AnsiString& line, int& width, int& height, int& resolution);

}  // namespace paint
