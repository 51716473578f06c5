// The stroke interface on a real document: the edit bracket and undo around
// a paint, strokes through the document's paper, vector layers, the ruler,
// and the replays of recorded vector strokes.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_stroke_undo.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_random.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_other.h"
#include "brush/types/bt_particle.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tasks/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "image/paper/paper_rows.h"
#include "image/path/sub_path.h"
#include "image/undo/undo_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/exception.h"
#include "platform/core/system_info.h"
#include "support/program_folder_scope.h"
#include "support/setting_guard.h"
#include "brush/types/brush_type_fixture.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using test_support::recording_normal;
using test_support::test_canvas;

// The recording normal brush under a type id of its own, so that a brush
// picks it through the engine's type table.
constexpr int recording_id = 901;

// Throws once it has drawn its first segment: a failure in the middle of a
// stroke.
class failing_type : public c_bt_normal {
public:
    static constexpr int id = 902;
    failing_type() { type_id = id; }
    void subdivide_bezier(const Pos2d& q0, const Pos2d& q1, const Pos2d& q2, const Pos2d& q3, double pa,
                          double pb, double ta, double tb) override
    {
        c_bt_normal::subdivide_bezier(q0, q1, q2, q3, pa, pb, ta, tb);
        throw Exception("error", "test.failing_curve");
    }
    void begin_stroke() override
    {
        c_bt_normal::begin_stroke();
        if (fail_at_begin)
            throw Exception("error", "test.failing_begin");
    }
    bool fail_at_begin = false;
};

struct recorder_app : doc_fixture::fake_app {
    bool recorder_notify_flag() override { return recorder_on; }
    void notify_recorder() override { ++recorder_calls; }
    bool recorder_on = false;
    int recorder_calls = 0;
};

class BrushEnginePaint : public ::testing::Test {
protected:
    BrushEnginePaint()
    {
        previous = install_services(&app);
        brushes.init();
        colours.set_select_rgb(RGB(0, 0, 0));
        recorder = new recording_normal;
        recorder->type_id = recording_id;
        engine.add_brush_type(recorder);
        failing = new failing_type;
        engine.add_brush_type(failing);
    }
    ~BrushEnginePaint() override
    {
        install_services(previous);
    }

    // A document of w x h pixels with one empty layer, current.
    Pic* make_doc(int w, int h)
    {
        docs.push_back(std::make_unique<Pic>(&app.mgr, w, h));
        Pic* doc = docs.back().get();
        auto* layer = new Layer(doc);
        doc->layers->insert(0, layer);
        doc->current = layer;
        return doc;
    }
    // Such a document whose paper's memory holds `garbage` in every paint
    // byte, as memory no stroke has prepared may; with whole_tiles its
    // layer's tiles are all stored (white, transparent), so that a stroke
    // loads whole tiles instead of the rows it prepares.
    Pic* make_doc_over_garbage(int w, int h, unsigned char garbage, bool whole_tiles)
    {
        Pic* doc = make_doc(w, h);
        be_bitmap* cells = doc->paper_cells_for_brush();
        for (int y = 0; y < cells->height; ++y)
            for (int x = 0; x < cells->width; ++x)
                std::memset(&cells->at(x, y), garbage, offsetof(paper_cell, reference));
        for (int r = 0; r < doc->tile_rows && whole_tiles; ++r)
            for (int c = 0; c < doc->tile_columns; ++c)
                doc_fixture::fill_tile_with(&app.mgr, doc->current_layer()->base_tile(c, r),
                                            [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255, p[3] = 0; });
        return doc;
    }
    c_brush& brush() { return *brushes.current_brush(); }
    // The recording type, straight segments, constant pressure, size s.
    void straight_brush(double s, int type = recording_id)
    {
        brush().set_size(s, false);
        brush().set_curve_interpolation(false, false);
        brush().slots[bp_brush_type].i = type;
        brush().slots[bp_opacity].u = 256;
    }
    void stroke(Pic* doc, std::initializer_list<Pos2d> points)
    {
        engine.begin_paint(doc, nullptr, tool_brush);
        double t = 0;
        bool first = true;
        for (const Pos2d& p : points) {
            if (first)
                engine.pen_down(p.x, p.y, 4096, t);
            else
                engine.pen_move(p.x, p.y, 4096, t);
            first = false;
            t += 10;
        }
        const Pos2d& last = *(points.end() - 1);
        engine.pen_up(last.x, last.y, 4096, t);
        engine.end_paint();
    }
    // Every pixel of the current layer, row by row.
    static std::vector<layer_pixel> pixels(Pic* doc)
    {
        std::vector<layer_pixel> out;
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x)
                out.push_back(doc->current_layer()->pixel_at(x, y));
        return out;
    }

    test::program_folder_scope folder;
    recorder_app app;
    app_services* previous = nullptr;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    recording_normal* recorder = nullptr;  // owned by the engine
    failing_type* failing = nullptr;       // owned by the engine
    std::vector<std::unique_ptr<Pic>> docs;
    test::setting_guard settings{stroke_tag, line_erase_target};
};

// One dab stamped by hand between begin_paint and end_paint lands in the
// layer as the tip at the dab's opacity; undo takes it out again.
TEST_F(BrushEnginePaint, HandDrivenDab_LandsInLayerAndUndoes)
{
    straight_brush(30);
    auto dab = [&](c_brush_canvas* canvas) {
        c_brush_type* type = engine.current_type;
        ASSERT_EQ(type, recorder);
        type->dab_opacity = 128;
        type->prepare_area(20, 20, 40, 40);
        type->stamp_dab(canvas, 40.3, 40.6, 15, rgb16{}, std::nullopt);
    };

    // The same dab on plain cells: what the paper must hold.
    test_canvas reference(128, 128);
    engine.canvas = &reference;
    engine.prepare_stroke(nullptr, nullptr, tool_brush);
    dab(&reference);
    engine.canvas = nullptr;

    Pic* doc = make_doc(128, 128);
    int undo_before = doc->undo_list.size();
    engine.begin_paint(doc, nullptr, tool_brush);
    EXPECT_EQ(doc->edit_tool_id, 2);
    EXPECT_EQ(engine.picture, doc);
    dab(engine.canvas);
    engine.end_paint();
    EXPECT_EQ(engine.picture, nullptr);
    EXPECT_EQ(doc->edit_tool_id, 0);
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);

    int peak = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const paper_cell& want = reference.cells[static_cast<std::size_t>(y * 128 + x)];
            layer_pixel got = doc->current_layer()->pixel_at(x, y);
            ASSERT_EQ(got.alpha, want.a / 256) << x << "," << y;
            if (got.alpha > 0) {
                ASSERT_EQ(got.red, 0);
            }
            peak = std::max(peak, int(got.alpha));
        }
    EXPECT_EQ(peak, 127);  // 255 x 128 / 256: the tip at half opacity

    EXPECT_EQ(doc->undo(), undo_kind_paint);
    for (const layer_pixel& p : pixels(doc))
        ASSERT_EQ(p.alpha, 0);
}

// Size 20 along y = 128 on a real document: the dab count and reach of the
// cell-fixture stroke hold in the layer, workers change no byte, undo
// restores the layer.
TEST_F(BrushEnginePaint, StraightStroke_OnDocument)
{
    auto paint_with = [&](int processors) {
        platform::set_processor_count(processors);
        delete_task_mgr();
        Pic* doc = make_doc(256, 256);
        straight_brush(20);
        recorder->dabs.clear();
        recorder->distance_since_dab = 0;
        stroke_tag = 0;
        stroke(doc, {Pos2d(20, 128), Pos2d(236, 128)});
        return doc;
    };
    Pic* one = paint_with(1);
    std::size_t dabs = recorder->dabs.size();
    Pic* all = paint_with(0);
    platform::set_processor_count(0);
    delete_task_mgr();

    EXPECT_NEAR(static_cast<double>(dabs), 138, 1);
    std::vector<layer_pixel> a = pixels(one);
    EXPECT_EQ(a, pixels(all));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            bool reach = x >= 20 - 11 && x <= 236 + 11 && std::abs(y - 128) <= 11;
            if (!reach) {
                ASSERT_EQ(a[static_cast<std::size_t>(y * 256 + x)].alpha, 0) << x << "," << y;
            }
        }
    EXPECT_EQ(a[128 * 256 + 128].alpha, 255);
    // Only the tiles the stroke reached hold buffers.
    Tiles* base = one->current_layer()->image->base.get();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(base->tile_at(column, row)->data != nullptr, row == 1 || row == 2) << column << "," << row;

    EXPECT_EQ(one->undo(), undo_kind_paint);
    for (const layer_pixel& p : pixels(one))
        ASSERT_EQ(p.alpha, 0);
}

TEST_F(BrushEnginePaint, PressAndReleaseWithoutMoving_DrawsNoDab)
{
    Pic* doc = make_doc(128, 128);
    straight_brush(20);
    stroke(doc, {Pos2d(60, 60)});
    EXPECT_TRUE(recorder->dabs.empty());
    for (const layer_pixel& p : pixels(doc))
        ASSERT_EQ(p.alpha, 0);
    EXPECT_EQ(doc->edit_tool_id, 0);
}

TEST_F(BrushEnginePaint, EndPaint_NotifiesTheRecorderAndCountsTheStroke)
{
    Pic* doc = make_doc(64, 64);
    straight_brush(10);
    app.recorder_on = true;
    std::int16_t counter = engine.stroke_counter;
    stroke(doc, {Pos2d(10, 10), Pos2d(30, 10)});
    EXPECT_EQ(app.recorder_calls, 1);
    EXPECT_EQ(engine.stroke_counter, counter + 1);
    app.recorder_on = false;
    stroke(doc, {Pos2d(10, 20), Pos2d(30, 20)});
    EXPECT_EQ(app.recorder_calls, 1);
}

// A refused edit changes nothing; a failure after the edit opened closes it
// again without a record, and the document takes the next paint.
TEST_F(BrushEnginePaint, BeginPaint_FailureLeavesNoHalfState)
{
    Pic* doc = make_doc(64, 64);
    straight_brush(10);
    int undo_before = doc->undo_list.size();
    EXPECT_THROW_REASON(engine.begin_paint(doc, nullptr, tool_zoom), "error", "edit.unknown_tool");  // no kind of edit
    EXPECT_EQ(engine.picture, nullptr);
    EXPECT_EQ(doc->edit_tool_id, 0);

    doc->current_layer()->vector_flag = 1;
    straight_brush(10, failing_type::id);
    failing->fail_at_begin = true;
    EXPECT_THROW_REASON(engine.begin_paint(doc, &engine, tool_brush), "error", "test.failing_begin");
    EXPECT_EQ(engine.picture, nullptr);
    EXPECT_EQ(engine.recorded_stroke, nullptr);
    EXPECT_EQ(doc->edit_tool_id, 0);
    EXPECT_EQ(doc->edit_owner, nullptr);
    EXPECT_EQ(doc->open_edit, nullptr);
    EXPECT_EQ(doc->paint_record, nullptr);
    EXPECT_EQ(doc->undo_list.size(), undo_before);

    failing->fail_at_begin = false;
    doc->current_layer()->vector_flag = 0;
    straight_brush(10);
    stroke(doc, {Pos2d(10, 10), Pos2d(30, 10)});
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);
    EXPECT_GT(doc->current_layer()->pixel_at(20, 10).alpha, 0);
}

// A stroke on a vector layer becomes a stroke record of the layer: its
// points, a copy of the brush, the colour, and an attached object holding
// the stroke's pixels; the paint record names it.
TEST_F(BrushEnginePaint, VectorLayer_RecordsAndAttachesTheStroke)
{
    Pic* doc = make_doc(128, 128);
    Layer* layer = doc->current_layer();
    layer->vector_flag = 1;
    straight_brush(12);
    colours.set_select_rgb(RGB(255, 0, 0));
    engine.begin_paint(doc, nullptr, tool_brush);
    ASSERT_NE(engine.recorded_stroke, nullptr);
    c_pen_points* recorded = engine.recorded_stroke.get();
    engine.pen_down(20, 30, 4096, 0);
    engine.pen_move(60, 30, 3000, 10);
    engine.pen_move(100, 40, 2000, 20);
    engine.pen_up(100, 40, 2000, 30);
    engine.end_paint();
    EXPECT_EQ(engine.recorded_stroke, nullptr);

    ASSERT_EQ(layer->strokes.size(), 1);
    c_pen_points* stroke = layer->strokes[0];
    EXPECT_EQ(stroke, recorded);
    ASSERT_EQ(stroke->points.size(), 4);
    EXPECT_EQ(stroke->curve_points.size(), 4);
    EXPECT_DOUBLE_EQ(stroke->points[1]->x, 60);
    EXPECT_DOUBLE_EQ(stroke->points[2]->pressure, 2000);
    EXPECT_DOUBLE_EQ(stroke->points[3]->time, 30);
    EXPECT_NE(stroke->points[0], stroke->curve_points[0]);  // two lists, two objects
    auto* kept = dynamic_cast<c_brush*>(stroke->brush.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &brush());
    EXPECT_DOUBLE_EQ(kept->size, 12);
    EXPECT_EQ(static_cast<std::uint16_t>(stroke->color[2]), 65280);  // red
    EXPECT_EQ(stroke->color[0], 0);

    ASSERT_NE(stroke->object, nullptr);
    EXPECT_EQ(layer->image->objects.index_of(stroke->object), 0);
    unsigned char px[4];
    doc_fixture::tile_pixel(stroke->object->tiles->tile_at(0, 0), 40, 30, px);
    EXPECT_EQ(px[3], 255);  // the object holds the stroke
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(layer->image->base->tile_at(0, 0)->data, nullptr);  // the base gave its pixels up

    auto* record = dynamic_cast<UndoPaintData*>(doc->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->stroke, stroke);
}

// Undo takes the stroke and its pixels out of the vector layer; redo draws
// the same stroke in again through the engine, with its pixels back.
TEST_F(BrushEnginePaint, VectorLayer_UndoRemovesTheStrokeAndRedoDrawsItAgain)
{
    Pic* doc = make_doc(128, 128);
    Layer* layer = doc->current_layer();
    layer->vector_flag = 1;
    straight_brush(12);
    stroke(doc, {Pos2d(20, 30), Pos2d(60, 30), Pos2d(100, 40)});
    ASSERT_EQ(layer->strokes.size(), 1);
    c_pen_points* drawn = layer->strokes[0];
    const int undo_steps = doc->undo_list.size();

    EXPECT_EQ(doc->undo(), undo_kind_paint);
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(layer->image->objects.size(), 0);
    EXPECT_EQ(layer->pixel_at(40, 30).alpha, 0);
    ASSERT_TRUE(doc->can_redo());

    EXPECT_EQ(doc->redo(), undo_kind_redo_vec_brush);
    ASSERT_EQ(layer->strokes.size(), 1);
    EXPECT_EQ(layer->strokes[0], drawn);  // the same stroke, not a copy
    ASSERT_NE(drawn->object, nullptr);
    EXPECT_EQ(layer->image->objects.size(), 1);
    EXPECT_EQ(drawn->points.size(), 4);  // down, two moves, up
    unsigned char px[4];
    doc_fixture::tile_pixel(drawn->object->tiles->tile_at(0, 0), 40, 30, px);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(doc->undo_list.size(), undo_steps);

    EXPECT_EQ(doc->undo(), undo_kind_vec_brush);
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(doc->redo(), undo_kind_redo_vec_brush);
    EXPECT_EQ(layer->strokes.size(), 1);
}

TEST_F(BrushEnginePaint, RulerPullsPointsOntoTheLineOrTheGuideCurve)
{
    Pic* doc = make_doc(64, 64);
    engine.picture = doc;
    struct {
        int mode;
        double x1, y1, x2, y2;
        bool shown;
        double x, y, want_x, want_y;
    } cases[] = {
        {1, 10, 0, 10, 50, true, 3, 7, 10, 7},    // vertical: x := x2
        {2, 0, 20, 50, 20, true, 3, 7, 3, 20},    // horizontal: y := y2
        {3, 0, 0, 10, 10, true, 10, 0, 5, 5},     // the foot of the perpendicular
        {1, 10, 0, 10, 50, false, 3, 7, 3, 7},    // ruler hidden
        {0, 10, 0, 10, 50, true, 3, 7, 3, 7},     // no ruler
    };
    for (const auto& c : cases) {
        engine.ruler_mode = c.mode;
        engine.ruler_x1 = c.x1, engine.ruler_y1 = c.y1, engine.ruler_x2 = c.x2, engine.ruler_y2 = c.y2;
        doc->ruler_shown = c.shown;
        double x = c.x, y = c.y;
        engine.constrain_to_ruler(x, y);
        EXPECT_NEAR(x, c.want_x, 1e-9) << c.mode;
        EXPECT_NEAR(y, c.want_y, 1e-9) << c.mode;
    }

    // The curve ruler: the guide's current sub-path, here a straight cubic
    // along y = 30 from x = 0 to x = 60.
    doc->ruler_shown = 1;
    engine.ruler_mode = 4;
    double x = 25, y = 41;
    engine.constrain_to_ruler(x, y);  // no sub-path: unchanged
    EXPECT_EQ(x, 25);
    SubPath curve;
    for (double ax : {0.0, 60.0}) {
        auto* node = new c_path_item;
        node->anchor = Pos2d(ax, 30);
        node->in = Pos2d(ax - 20, 30);
        node->out = Pos2d(ax + 20, 30);
        curve.items.push_back(node);
    }
    doc->guide_subpath = &curve;
    engine.constrain_to_ruler(x, y);
    EXPECT_NEAR(x, 25, 0.1);
    EXPECT_NEAR(y, 30, 1e-9);
    doc->guide_subpath = nullptr;
    engine.picture = nullptr;
}

// A stroke with three points replays as pen_down, pen_move, pen_up inside
// command cmd::brush_freehand, as one paint with its record, and leaves no stroke brush.
TEST_F(BrushEnginePaint, DrawPenPoints_ReplaysAsOnePaint)
{
    Pic* doc = make_doc(128, 128);
    straight_brush(10);
    c_pen_points path_stroke;
    path_stroke.add_point(20, 20, 4096, 0);
    path_stroke.add_point(60, 20, 4096, 10);
    path_stroke.add_point(60, 80, 4096, 20);
    auto* kept = new c_brush();
    kept->copy_from(brush());
    path_stroke.brush.reset(kept);
    path_stroke.color[0] = static_cast<std::int16_t>(0);
    path_stroke.color[1] = static_cast<std::int16_t>(255 * 256);
    path_stroke.color[2] = static_cast<std::int16_t>(0);
    int undo_before = doc->undo_list.size();
    engine.draw_pen_points(doc, nullptr, &path_stroke);

    EXPECT_EQ(engine.stroke_brush, nullptr);
    EXPECT_EQ(engine.picture, nullptr);
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);
    EXPECT_EQ(doc->command_id, 0);
    layer_pixel p = doc->current_layer()->pixel_at(40, 20);
    EXPECT_EQ(p.alpha, 255);
    EXPECT_EQ(p.green, 255);  // the stroke's colour, not the select colour
    EXPECT_EQ(p.red, 0);
}

// Renders a stroke's path into the layer without an undo record: the select
// colour, the transparent flag and the current brush are as before, and a
// new object holds the layer's base pixels.
TEST_F(BrushEnginePaint, DrawPenPath_RendersWithoutRecordAndPutsStateBack)
{
    Pic* doc = make_doc(128, 128);
    straight_brush(10);
    colours.set_select_rgb(RGB(10, 20, 30));
    colours.set_transparent(true);
    c_brush* current = brushes.current_brush();

    c_pen_points path_stroke;
    auto* kept = new c_brush();
    kept->copy_from(brush());
    kept->slots[bp_opacity].u = 256;
    path_stroke.brush.reset(kept);
    path_stroke.color[0] = static_cast<std::int16_t>(255 * 256);  // blue
    path_stroke.path.reset(new vec::Path);
    for (double ax : {20.0, 100.0}) {
        auto* node = new vec::c_path_item;
        node->anchor = Pos2d(ax, 64);
        node->in = Pos2d(ax - 10, 64);
        node->out = Pos2d(ax + 10, 64);
        for (double& p : node->pressure)
            p = 4096;
        path_stroke.path->items.push_back(node);
    }
    int undo_before = doc->undo_list.size();
    std::int16_t counter = engine.stroke_counter;
    ImageObject* object = engine.draw_pen_path(doc, nullptr, &path_stroke);

    ASSERT_NE(object, nullptr);
    EXPECT_EQ(doc->undo_list.size(), undo_before);
    EXPECT_EQ(doc->edit_tool_id, 0);
    EXPECT_EQ(doc->edit_owner, nullptr);
    EXPECT_EQ(engine.stroke_counter, counter);
    EXPECT_EQ(brushes.current_brush(), current);
    EXPECT_EQ(colours.get_select_rgb().r, 10);
    EXPECT_EQ(colours.get_select_rgb().b, 30);
    EXPECT_EQ(colours.transparent, 1);
    unsigned char px[4];
    doc_fixture::tile_pixel(object->tiles->tile_at(0, 1), 60 - 0, 0, px);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[0], 255);  // blue
}

// A throw in the middle of the path leaves the brush, the colour, the
// transparent flag and the document as they were: the layer unchanged, the
// edit closed, and later edits accepted.
TEST_F(BrushEnginePaint, DrawPenPath_ThrowLeavesEverythingAsItWas)
{
    Pic* doc = make_doc(128, 128);
    Layer* layer = doc->current_layer();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            doc_fixture::fill_tile_with(&app.mgr, layer->image->base->tile_at(column, row),
                                        [](int, int, unsigned char* p) {
                                            p[0] = 10, p[1] = 20, p[2] = 200, p[3] = 255;
                                        });
    std::vector<layer_pixel> before = pixels(doc);
    straight_brush(10);
    colours.set_select_rgb(RGB(1, 2, 3));
    colours.set_transparent(true);
    std::array<c_color, 2> colours_before = colours.colors;
    c_brush* current = brushes.current_brush();

    c_pen_points path_stroke;
    auto* kept = new c_brush();
    kept->copy_from(brush());
    kept->slots[bp_brush_type].i = failing_type::id;
    path_stroke.brush.reset(kept);
    path_stroke.path.reset(new vec::Path);
    for (double ax : {20.0, 100.0}) {
        auto* node = new vec::c_path_item;
        node->anchor = Pos2d(ax, 64);
        node->in = node->out = node->anchor;
        node->pressure[0] = 4096;
        path_stroke.path->items.push_back(node);
    }
    int undo_before = doc->undo_list.size();
    EXPECT_THROW_REASON(engine.draw_pen_path(doc, &engine, &path_stroke), "error", "test.failing_curve");

    EXPECT_EQ(brushes.current_brush(), current);
    EXPECT_EQ(colours.colors[0].rgb.r, colours_before[0].rgb.r);
    EXPECT_EQ(colours.get_select_rgb().b, 3);
    EXPECT_EQ(colours.transparent, 1);
    EXPECT_EQ(engine.stroke_brush, nullptr);
    EXPECT_EQ(doc->edit_tool_id, 0);
    EXPECT_EQ(doc->edit_owner, nullptr);
    EXPECT_EQ(doc->undo_list.size(), undo_before);
    doc->commit_paper();  // nothing half drawn is left to commit
    EXPECT_EQ(pixels(doc), before);

    colours.set_select_rgb(RGB(0, 0, 0));
    stroke(doc, {Pos2d(10, 100), Pos2d(60, 100)});
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);
    EXPECT_EQ(doc->current_layer()->pixel_at(30, 100).red, 0);
}


// A border brush (type 204) that picks up the colour under its first point
// and blurs each dab's border, as the "Gペン 12_150" sample: its strokes must
// not depend on what the engine's and the document's fresh memory held. Two
// engines and documents are made while the allocator fills new blocks with
// different bytes; the same stroke comes out alike on both.
// A brush that picks up colour, with a border blur (type 204).
constexpr const char* pick_up_border_brush =
    "b.bitmap_file=|b.bitmap_folder=|b.n1=35.882524556927|b.n10=3|b.n100=|b.n11=1|b.n12=0|b.n13=76|"
    "b.n14=247|b.n15=5|b.n16=12|b.n17=28|b.n18=72|b.n2=200|b.n201=0 0 1344 842 4096 4096|"
    "b.n202=0 0 4096 4096|b.n203=0 0 3136 1341 4096 4096|b.n21=1|b.n22=204|b.n23=0|b.n24=0|b.n25=0|"
    "b.n26=100|b.n27=0|b.n28=8|b.n29=22|b.n3=9|b.n30=0|b.n31=0|b.n32=0|b.n33=0|b.n34=1|b.n35=0|"
    "b.n36=1|b.n37=3|b.n38=219|b.n39=1|b.n4=44|b.n40=0|b.n41=1|b.n42=0|b.n43=1|b.n44=2|b.n45=0|"
    "b.n46=0|b.n48=128|b.n5=229|b.n6=0|b.n8=境界|b.texture_file=|b.texture_folder=|";

TEST_F(BrushEnginePaint, PickUpBorderBrushDoesNotDependOnFreshMemory)
{
    brushes.read_brush_text(pick_up_border_brush);
    ASSERT_EQ(brush().iparam(bp_brush_type), 204);
    ASSERT_GT(brush().iparam(bp_blur), 0);
    colours.set_select_rgb(RGB(40, 90, 160));

    auto paint_with_fresh_bytes = [&](int fill) {
        // New blocks (calloc's aside) start as fill's complement.
        mallopt(M_PERTURB, fill);
        auto painter = std::make_unique<BrushEngine>();
        // 150 x 100: the picture ends inside its last tile column and row.
        Pic* doc = make_doc(150, 100);
        mallopt(M_PERTURB, 0);
        painter->begin_paint(doc, nullptr, tool_brush);
        const Pos2d points[] = {{12, 20}, {60, 52}, {118, 96}, {146, 60}, {140, 8}, {70, 30}};
        double t = 0;
        painter->pen_down(points[0].x, points[0].y, 4096, t);
        for (const Pos2d& p : points)
            painter->pen_move(p.x, p.y, 3000, t += 10);
        painter->pen_up(points[5].x, points[5].y, 3000, t + 10);
        painter->end_paint();
        return pixels(doc);
    };
    const std::vector<layer_pixel> first = paint_with_fresh_bytes(0x33);
    const std::vector<layer_pixel> second = paint_with_fresh_bytes(0x5A);
    ASSERT_EQ(first.size(), second.size());
    int painted = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "pixel " << i % 150 << "," << i / 150;
        painted += first[i].alpha > 0;
    }
    EXPECT_GT(painted, 500);
}

// A stroke over empty layer tiles loads only the paper rows it prepares;
// over tiles of transparent pixels it loads whole tiles, which hold the
// same cells. Whatever the rows not prepared hold (here garbage, as a
// paper's memory may) must not reach the picture: not through a dab's
// neighbourhood, a second stroke over the same tiles or the commit.
TEST_F(BrushEnginePaint, PaperRowsNotPreparedDoNotReachThePicture)
{
    straight_brush(9, c_bt_normal::id);
    colours.set_select_rgb(RGB(40, 90, 160));
    std::vector<layer_pixel> seen[2];
    for (int rows_only = 0; rows_only < 2; ++rows_only) {
        // 150 x 100: the picture ends inside its last tile column and row.
        Pic* doc = make_doc_over_garbage(150, 100, 0xA5, !rows_only);
        stroke(doc, {{12, 20}, {60, 24}, {118, 30}, {146, 70}});
        stroke(doc, {{140, 8}, {70, 50}, {20, 90}});
        for (layer_pixel p : pixels(doc))
            seen[rows_only].push_back(p.alpha ? p : layer_pixel{});
    }
    EXPECT_EQ(seen[1], seen[0]);
}

// Whatever the paper's memory holds outside the cells a stroke prepares
// must not reach the picture, over empty layer tiles (rows loaded as dabs
// need them) and over tiles of transparent pixels (whole tiles loaded):
// the same strokes over two different garbages come out alike, for a wide
// normal brush with dabs close together and for a border brush that picks
// up the colour under its first point, and for the other brush types: a
// stroke over empty tiles loads only the quarter rows of 16 cells its
// rectangles reach, so a type reading beyond them shows here. Each run has
// an engine of its own (the distance walked since the last dab carries over
// from one stroke to the next, so a second run in the same engine places
// other dabs) and starts the brush types' random numbers afresh: the spray
// (type 51) draws them for every dot, so without that its runs would differ
// however the paper were prepared.
TEST_F(BrushEnginePaint, StrokesDoNotReadUnpreparedPaperMemory)
{
    struct brush_case {
        const char* name;
        std::function<void()> choose;
        int least_painted = 3000;  // pixels the strokes paint at the least
    };
    const brush_case cases[] = {
        {"normal 41", [&] { straight_brush(41, c_bt_normal::id); }},
        {"pick-up border", [&] { brushes.read_brush_text(pick_up_border_brush); }},
        {"type 5", [&] { straight_brush(41, c_bt_s1::id); }, 1000},
        {"type 13", [&] { straight_brush(41, c_bt_p4::id); }, 1000},
        {"type 201", [&] { straight_brush(41, c_bt_t1::id); }, 1000},
        {"type 203", [&] { straight_brush(41, c_bt_t3::id); }, 1000},
        {"type 204", [&] { straight_brush(41, c_bt_t4::id); }, 1000},
        {"type 205", [&] { straight_brush(41, c_bt_t5::id); }, 1000},
        {"type 206", [&] { straight_brush(41, c_bt_t6::id); }, 1000},
        {"type 51", [&] { straight_brush(41, c_bt_a1::id); }, 1000},
        {"type 10", [&] { straight_brush(41, c_bt_p1::id); }, 1000},
        {"type 11", [&] { straight_brush(41, c_bt_p2::id); }, 1000},
        {"type 12", [&] { straight_brush(41, c_bt_p3::id); }, 1000},
        {"type 100", [&] { straight_brush(41, c_bt_p1b::id); }, 1000},
        {"type 4", [&] { straight_brush(41, c_bt_letter::id); }, 1000},
        // Jitter scaled by the coverage around each dot, read before the
        // dot is placed (last: the other cases keep the brush's jitter off).
        {"type 51, coverage jitter",
         [&] {
             straight_brush(41, c_bt_a1::id);
             brush().slots[bp_jitter].d = 10;
             brush().slots[bp_layer_opacity_jitter].i = 1;
         },
         1000},
    };
    for (const brush_case& c : cases) {
        c.choose();
        colours.set_select_rgb(RGB(40, 90, 160));
        // Rows, garbage A; rows, garbage B; whole tiles, A; whole tiles, B.
        std::vector<layer_pixel> seen[4];
        for (int run = 0; run < 4; ++run) {
            const bool whole_tiles = run >= 2;
            const unsigned char garbage = run % 2 ? 0x3C : 0xA5;
            seed_brush_random(7);
            {
                BrushEngine painter;
                // 150 x 100: the picture ends inside its last tile column and row.
                Pic* doc = make_doc_over_garbage(150, 100, garbage, whole_tiles);
                auto draw = [&](std::initializer_list<Pos2d> points) {
                    painter.begin_paint(doc, nullptr, tool_brush);
                    double t = 0;
                    painter.pen_down(points.begin()->x, points.begin()->y, 4096, t);
                    for (const Pos2d& p : points)
                        painter.pen_move(p.x, p.y, 4096, t += 10);
                    painter.pen_up((points.end() - 1)->x, (points.end() - 1)->y, 4096, t + 10);
                    painter.end_paint();
                };
                draw({{12, 20}, {60, 24}, {118, 30}, {146, 70}});
                draw({{140, 8}, {70, 50}, {20, 90}});
                for (layer_pixel p : pixels(doc))
                    seen[run].push_back(p.alpha ? p : layer_pixel{});
            }
            SCOPED_TRACE(::testing::Message() << c.name << (whole_tiles ? ", whole tiles, " : ", rows, ")
                                              << (run % 2 ? "garbage B" : "garbage A"));
            for (std::size_t i = 0; i < seen[0].size(); ++i)
                ASSERT_EQ(seen[run][i], seen[0][i]) << "pixel " << i % 150 << "," << i / 150;
        }
        int painted = 0;
        for (layer_pixel p : seen[0])
            painted += p.alpha > 0;
        EXPECT_GT(painted, c.least_painted) << c.name;
    }
}

// The particles of the p3 brush stop at the lines of the reference layer,
// not at the stroke tags the line eraser has painting strokes write over the
// same byte: the stroke comes out alike whatever tag the program's stroke
// count has reached, with and without a reference layer, and a reference
// line holds the particles back.
TEST_F(BrushEnginePaint, ParticlesAreHeldBackByTheReferenceLayerNotByStrokeTags)
{
    test::setting_guard guard{stroke_tag, use_line_eraser};
    use_line_eraser = true;
    straight_brush(21, c_bt_p3::id);
    std::vector<layer_pixel> seen[2][2];
    for (int with_reference = 0; with_reference < 2; ++with_reference)
        for (int high_tag = 0; high_tag < 2; ++high_tag) {
            // Tags 10 and 120: below and above the walk's limit of 50.
            stroke_tag = high_tag ? 119 : 9;
            seed_brush_random(7);
            BrushEngine painter;
            Pic* doc = make_doc(150, 100);
            if (with_reference) {
                auto* lines = new Layer(doc);
                doc->layers->insert(1, lines);
                for (int c = 0; c < doc->tile_columns; ++c)
                    doc_fixture::fill_tile_with(&app.mgr, lines->base_tile(c, 0),
                        [](int, int y, unsigned char* p) { p[0] = p[1] = p[2] = 0, p[3] = y == 45 ? 255 : 0; });
                doc->set_secondary_layer(lines);
            }
            colours.set_select_rgb(RGB(40, 90, 160));
            painter.begin_paint(doc, nullptr, tool_brush);
            painter.pen_down(10, 30, 4096, 0);
            double t = 0;
            for (double x = 10; x <= 140; x += 10)
                painter.pen_move(x, 30, 4096, t += 10);
            painter.pen_up(140, 30, 4096, t + 10);
            painter.end_paint();
            for (layer_pixel p : pixels(doc))
                seen[with_reference][high_tag].push_back(p.alpha ? p : layer_pixel{});
        }
    EXPECT_TRUE(seen[0][1] == seen[0][0]) << "without a reference layer";
    EXPECT_TRUE(seen[1][1] == seen[1][0]) << "with a reference line";
    // Particles walking down toward their targets stop above the line.
    int below[2] = {};
    for (int r = 0; r < 2; ++r)
        for (std::size_t i = 150 * 70; i < seen[r][0].size(); ++i)
            below[r] += seen[r][0][i].alpha > 0;
    EXPECT_GT(below[0], 0);
    EXPECT_LT(below[1], below[0]);
}

// The line eraser (Shift with the eraser) looks for the stroke to erase
// around its first dab, out to 14 pixels, before that dab prepares its
// cells: a small eraser starting 12 pixels below a line must find the line,
// not whatever the unprepared rows between them hold, and erase where it
// crosses it, over empty tiles (rows loaded) and transparent ones (whole
// tiles loaded) alike.
TEST_F(BrushEnginePaint, LineEraserLooksOnlyAtPreparedCells)
{
    test::setting_guard guard{key_state[key_state_shift], use_line_eraser, stroke_tagging_flag};
    use_line_eraser = true;
    colours.set_select_rgb(RGB(40, 90, 160));
    straight_brush(5, c_bt_normal::id);
    std::vector<layer_pixel> seen[2];
    for (int rows_only = 0; rows_only < 2; ++rows_only) {
        BrushEngine painter;
        Pic* doc = make_doc_over_garbage(150, 100, 0xA5, !rows_only);
        auto draw = [&](std::initializer_list<Pos2d> points) {
            double t = 0;
            painter.pen_down(points.begin()->x, points.begin()->y, 4096, t);
            for (const Pos2d& p : points)
                painter.pen_move(p.x, p.y, 4096, t += 10);
            painter.pen_up((points.end() - 1)->x, (points.end() - 1)->y, 4096, t + 10);
            painter.end_paint();
        };
        key_state[key_state_shift] = 0;
        painter.begin_paint(doc, nullptr, tool_brush);
        draw({{10, 20}, {140, 20}});
        key_state[key_state_shift] = 1;
        painter.tool_id = tool_eraser;
        painter.begin_paint(doc, nullptr, tool_eraser);
        draw({{70, 32}, {70, 5}});
        for (layer_pixel p : pixels(doc))
            seen[rows_only].push_back(p.alpha ? p : layer_pixel{});
    }
    for (std::size_t i = 0; i < seen[0].size(); ++i)
        ASSERT_EQ(seen[1][i], seen[0][i]) << "pixel " << i % 150 << "," << i / 150;
    // The line is cut where the eraser crossed it, and kept beside that.
    EXPECT_EQ(seen[0][20 * 150 + 70].alpha, 0);
    EXPECT_GT(seen[0][20 * 150 + 50].alpha, 0);
}

// A tile's saved copy (a tail's or a checkpoint's) holds the whole tile as
// the picture has it, rows no dab has prepared yet included, and a copy
// written back stays: over a paper whose memory holds garbage.
TEST_F(BrushEnginePaint, TileCopiesHoldRowsNoDabPrepared)
{
    Pic* doc = make_doc_over_garbage(150, 100, 0xA5, false);
    engine.begin_paint(doc, nullptr, tool_brush);
    c_brush_canvas& canvas = *engine.canvas;
    // Rows 20-29 of tiles (0, 0) and (1, 0) only.
    ASSERT_TRUE(canvas.prepare_rect(10, 20, 100, 10));
    canvas.save_tile_copy(0, 0);
    const paper_cell* copy = canvas.tile_copy(0, 0);
    ASSERT_NE(copy, nullptr);
    std::vector<paper_cell> empty(64);
    paper_rows::load_empty_plain(empty.data(), 64);
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(std::memcmp(&copy[i], &empty[std::size_t(i % 64)], offsetof(paper_cell, reference)), 0) << i;
    std::vector<paper_cell> written(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        written[std::size_t(i)] = {std::uint16_t(i), 0x1100, 0x2200, 0x3300, 0, 0, 0, 0};
    canvas.write_tile(1, 0, written.data());
    engine.end_paint();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(doc->current_layer()->pixel_at(64 + x, y).alpha, (64 * y + x) >> 8) << x << "," << y;
}

}  // namespace
}  // namespace paint
