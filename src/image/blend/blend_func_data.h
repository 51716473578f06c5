// One blend function of a loaded blend plug-in. The application loads the
// libraries and owns the list; a layer set to such a function points at its
// entry and carries the key "qass".
#pragma once

#include <cstdint>

#include "image/blend/blend_plugin.h"
#include "platform/core/ansi_string.h"

namespace paint {

class c_blend_func_data {
public:
    fp_blend_fn blend = nullptr;
    fp_merge_fn merge = nullptr; // null when the library has none
    AnsiString name;
    AnsiString key;              // four characters
    std::int32_t index = 0;      // the function's index within its library
};

}  // namespace paint
