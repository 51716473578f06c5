#include "brush/debug_text.h"

#include <cstdio>

namespace paint {

// TODO: OutputDebugStringA once the platform's debug sink exists.
void debug_text(const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace paint
