// The stroke tags of the line eraser: every painting stroke writes its tag
// into the reference byte of the cells it covers, and the line eraser (the
// eraser with Shift) removes exactly the pixels of one tag. These are single
// values for the whole program; the engine changes them on the user-interface
// thread between dabs, the kernels only read them.
#pragma once

#include <cstdint>

namespace paint {

// Tag of the running stroke, 1..254 (wraps back to 1).
extern std::int32_t stroke_tag;
// -2 after a paint is prepared; -1 while the line eraser waits for its first
// dab to pick the tag under it; otherwise the tag the line-erase kernel
// removes.
extern std::int32_t line_erase_target;
// When set, the brush types run the tag kernel after the dab kernel.
extern std::uint8_t stroke_tagging_flag;

}  // namespace paint
