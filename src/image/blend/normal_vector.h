// Shared by the vector paths of the normal composite kernel (internal).
#pragma once

#include <cstdint>

namespace paint::detail {

// The weight of one pixel spread over blue, green and red, alpha lane 0, so
// the alpha byte comes out of the formula unchanged (d * 255 * 257 + 256 >> 16 = d).
inline std::uint32_t spread_weight(unsigned char w) { return w * 0x010101u; }

}  // namespace paint::detail
