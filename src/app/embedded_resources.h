// The resources built into the executable, made at build time from the files
// under resources/ (src/CMakeLists.txt): the lasso cursors
// "lasso_plus_cursor", "lasso_minus_cursor", "lasso_fill_plus_cursor",
// "lasso_fill_minus_cursor" and the 20 × 20 bitmaps "folder_open" and
// "folder_close".
#pragma once

#include <cstddef>

#include "platform/core/embedded_resources.h"

namespace paint {

extern const platform::embedded_resource embedded_resources[];
extern const std::size_t embedded_resource_count;

}  // namespace paint
