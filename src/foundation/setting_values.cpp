#include "foundation/setting_values.h"

namespace paint {

int simd_level = 4;

}  // namespace paint
