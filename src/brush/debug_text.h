// Debug output of the brush code.
#pragma once

namespace paint {

void debug_text(const char* text);

}  // namespace paint
