// Reading a new-image size from a line of the user's preset sizes file.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ansi_string.h"

namespace paint {

// The free-standing runs of decimal digits of a preset line, in order, as
// they stand (leading zeros kept). A run joined to a letter belongs to a
// name ("A4", "B5", "4K") and is skipped, so "A4 2480 x 3508" gives 2480
// and 3508 like "2480 x 3508 A4".
std::vector<std::string> preset_numbers(const AnsiString& line);

// The first three free-standing runs (preset_numbers) give width, height
// and resolution; anything between them is ignored, so "640 x 480" and
// "1200 x 1700 350" both read. With at least two runs, width and height are
// set (resolution only when a third run exists) and the result is true;
// otherwise nothing is set. A run too long for an int reads as the largest
// int, which the new-image size check then refuses.
bool parse_preset_size(const AnsiString& line, int& width, int& height, int& resolution);

}  // namespace paint
