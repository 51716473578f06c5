// The tool box buttons' default glyphs, built into the executable: the
// 25 x 25 icons (BMP files) by their names ("brush", "erase", ...).
#pragma once

#include <cstddef>

namespace paint {

// False for a name without an icon.
bool default_tool_icon(const char* name, const unsigned char*& bytes, std::size_t& size);

}  // namespace paint
