/*
 * Gives the shared stroke-tag state its storage and starting values.
 */
#include "brush/kernels/stroke_tags.h"

namespace paint {

// Starts at the lowest valid tag.
std::int32_t stroke_tag = 1;
std::int32_t line_erase_target = -1;
std::uint8_t stroke_tagging_flag = 1;

}  // namespace paint
