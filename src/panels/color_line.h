// A line of config/col.txt: a name up to the first "#" or "@", then six
// hexadecimal digits ("#RRGGBB", anything after them ignored) or three
// decimal numbers ("@R G B", each taken modulo 256, anything but digits
// between them).
#pragma once

#include <optional>
#include <string_view>

#include "foundation/geometry/color.h"
#include "platform/core/ansi_string.h"

namespace paint {

struct named_color {
    AnsiString name;
    Rgb color;
};

// Nothing for a line that fails those rules, including a number too long
// for an int.
std::optional<named_color> parse_color_line(std::string_view line);

}  // namespace paint
