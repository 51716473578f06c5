// What the tests of the formats with vector strokes share: the format
// fixture plus a brush manager, the colours and a brush engine whose
// drawing type records its dabs, so that replayed strokes really draw.
#pragma once

#include <array>
#include <memory>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/brush_type_fixture.h"
#include "formats/formats_fixture.h"
#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "support/program_folder_scope.h"

namespace vector_formats_fixture {

// The brush type the fixture's brushes draw with.
constexpr int recording_type_id = 921;

// Throws as its stroke begins: a replay that fails.
class failing_stroke_type : public paint::c_bt_normal {
public:
    static constexpr int id = 922;
    failing_stroke_type() { type_id = id; }
    void begin_stroke() override
    {
        paint::c_bt_normal::begin_stroke();
        throw Exception("error", "test.failing_type");
    }
};

class vector_formats_test : public formats_fixture::formats_test {
protected:
    vector_formats_test()
    {
        brushes.init();
        colours.set_select_rgb(RGB(10, 20, 30));
        type = new paint::test_support::recording_normal;
        type->type_id = recording_type_id;
        engine.add_brush_type(type);
        engine.add_brush_type(new failing_stroke_type);
        brush().set_size(6, false);
        brush().slots[paint::bp_curve_interpolation].i = 0;
        brush().slots[paint::bp_brush_type].i = recording_type_id;
        brush().slots[paint::bp_opacity].u = 256;
    }

    paint::c_brush& brush() { return *brushes.current_brush(); }
    // A vector layer appended to the picture, made current.
    paint::Layer* add_vector_layer(paint::Pic* pic)
    {
        paint::Layer* layer = add_layer(pic);
        layer->vector_flag = 1;
        pic->rebuild_tree();
        pic->current = layer;
        return layer;
    }
    // The pixel (blue, green, red, alpha) a stroke's drawn object has at
    // picture pixel (x, y); zeros where it has none.
    static std::array<int, 4> stroke_pixel(const paint::c_pen_points* stroke, int x, int y)
    {
        const paint::t_tile<64, 4>* tile = stroke->object ? stroke->object->tile_under(x, y) : nullptr;
        unsigned char px[4] = {};
        if (tile)
            doc_fixture::tile_pixel(tile, (x - stroke->object->x) % 64, (y - stroke->object->y) % 64, px);
        return {px[0], px[1], px[2], px[3]};
    }

    test::program_folder_scope folder;
    paint::c_brush_mgr brushes;
    paint::ColorMgr colours;
    paint::BrushEngine engine;
    paint::test_support::recording_normal* type = nullptr;
};

}  // namespace vector_formats_fixture
