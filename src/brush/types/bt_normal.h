// The normal brush (type id 1): the ordinary dab brush, the type base as it
// stands.
#pragma once

#include "brush/types/brush_type.h"

namespace paint {

class c_bt_normal : public c_brush_type {
public:
    static constexpr int id = 1;
    c_bt_normal() { type_id = id; }

    void begin_stroke() override { c_brush_type::begin_stroke(); }
    void end_stroke() override { c_brush_type::end_stroke(); }
};

}  // namespace paint
