// Vector strokes in the document, drawn through the real engine: removing
// and transforming a stroke with undo, the history around the replays, the
// nearest stroke, and what the records free when they go unapplied.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_stroke_undo.h"
#include "brush/types/brush_type_fixture.h"
#include "foundation/settings/setting_values.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/undo/undo_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/exception.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

constexpr int drawing_type = 911;

// Throws as its stroke begins: a replay that fails.
class failing_type : public c_bt_normal {
public:
    static constexpr int id = 912;
    failing_type() { type_id = id; }
    void begin_stroke() override
    {
        c_bt_normal::begin_stroke();
        throw Exception("error");
    }
};

// Remembers the command open whenever a record is pushed.
struct push_log : PicListener {
    explicit push_log(Pic* doc) : PicListener("push"), doc(doc) {}
    void on_undo_pushed() override { commands.push_back(doc->command_id); }
    Pic* doc;
    std::vector<int> commands;
};

class VectorStrokeDoc : public ::testing::Test {
protected:
    VectorStrokeDoc()
    {
        previous = install_services(&app);
        brushes.init();
        colours.set_select_rgb(RGB(0, 0, 0));
        auto* type = new test_support::recording_normal;
        type->type_id = drawing_type;
        engine.add_brush_type(type);
        engine.add_brush_type(new failing_type);
        brush().set_size(8, false);
        brush().slots[bp_curve_interpolation].i = 0;
        brush().slots[bp_brush_type].i = drawing_type;
        brush().slots[bp_opacity].u = 256;
        doc = std::make_unique<Pic>(&app.mgr, 256, 128);
        vector_layer = new Layer(doc.get());
        vector_layer->vector_flag = 1;
        doc->layers->insert(0, vector_layer);
        raster_layer = new Layer(doc.get());
        doc->layers->insert(1, raster_layer);
        doc->current = vector_layer;
    }
    ~VectorStrokeDoc() override
    {
        doc.reset();
        install_services(previous);
    }

    c_brush& brush() { return *brushes.current_brush(); }
    // A horizontal stroke on the current layer; returns the layer's stroke.
    c_pen_points* draw(double x0, double x1, double y)
    {
        engine.begin_paint(doc.get(), nullptr, 2);
        engine.pen_down(x0, y, 4096, 0);
        engine.pen_move((x0 + x1) / 2, y, 4096, 10);
        engine.pen_up(x1, y, 4096, 20);
        engine.end_paint();
        c_pen_points* stroke = doc->current_layer()->strokes.back();
        stroke->update_bounds();
        return stroke;
    }
    // Alpha of the stroke's rendered object at picture pixel (x, y).
    static int object_alpha(const c_pen_points* stroke, int x, int y)
    {
        const t_tile<64, 4>* tile = stroke->object ? stroke->object->tile_under(x, y) : nullptr;
        unsigned char px[4] = {};
        if (tile)
            doc_fixture::tile_pixel(tile, (x - stroke->object->x) % 64, (y - stroke->object->y) % 64, px);
        return px[3];
    }
    // A copy of the stroke's points moved by (dx, dy), with its bounds.
    static c_pen_points* moved(const c_pen_points* stroke, double dx, double dy)
    {
        auto* geometry = new c_pen_points;
        for (const c_pen_point* p : stroke->points)
            geometry->add_point(p->x + dx, p->y + dy, p->pressure, p->time);
        geometry->update_bounds();
        return geometry;
    }
    // The replay's stroke opens with the current brush's type.
    void set_brush_type(int type) { brush().slots[bp_brush_type].i = type; }

    test::program_folder_scope folder;
    doc_fixture::fake_app app;
    app_services* previous = nullptr;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    std::unique_ptr<Pic> doc;
    Layer* vector_layer = nullptr;
    Layer* raster_layer = nullptr;
};

TEST_F(VectorStrokeDoc, RemoveStroke_OneRecordAndUndoRedrawsAtTheEndKeepingRedo)
{
    c_pen_points* a = draw(20, 60, 20);
    c_pen_points* b = draw(20, 60, 60);
    draw(100, 140, 100);
    doc->undo();  // the third stroke waits on the redo list
    ASSERT_EQ(doc->redo_list.size(), 1);
    UndoData* waiting = doc->redo_list.back();

    push_log log(doc.get());
    doc->add_listener(&log);
    const int undo_before = doc->undo_list.size();
    doc->remove_stroke(vector_layer, a);
    doc->remove_listener(&log);
    EXPECT_EQ(log.commands, std::vector<int>{36901});
    EXPECT_EQ(doc->command_id, 0);
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);
    EXPECT_EQ(doc->undo_list.back()->kind, undo_kind_redo_vec_brush);
    EXPECT_EQ(vector_layer->strokes.size(), 1);
    EXPECT_EQ(a->object, nullptr);
    EXPECT_TRUE(doc->redo_list.empty());  // a new action drops the redo list

    doc->redo_list.push_back(waiting = new c_undo_none);  // stands for a waiting redo step
    EXPECT_EQ(doc->undo(), undo_kind_redo_vec_brush);
    ASSERT_EQ(vector_layer->strokes.size(), 2);
    EXPECT_EQ(vector_layer->strokes[0], b);
    EXPECT_EQ(vector_layer->strokes[1], a);  // back at the end, not in its old place
    ASSERT_NE(a->object, nullptr);
    EXPECT_EQ(object_alpha(a, 40, 20), 255);
    EXPECT_EQ(object_alpha(a, 40, 60), 0);
    EXPECT_LE(a->min_x, 20);
    EXPECT_GE(a->max_x, 60);
    ASSERT_EQ(doc->redo_list.size(), 2);
    EXPECT_EQ(doc->redo_list[0], waiting);
    EXPECT_EQ(doc->redo_list[1]->kind, undo_kind_vec_brush);
}

TEST_F(VectorStrokeDoc, Transform_OneRecordAndUndoRedoSwapTheGeometry)
{
    draw(20, 60, 30);
    c_pen_points* s = draw(20, 60, 80);
    draw(150, 200, 30);
    push_log log(doc.get());
    doc->add_listener(&log);
    const int undo_before = doc->undo_list.size();
    doc->transform_vec_brush(&engine, vector_layer, nullptr, s, moved(s, 30, 0));
    doc->remove_listener(&log);
    EXPECT_EQ(doc->undo_list.size(), undo_before + 1);
    // The replay's own paint record comes and goes inside it.
    EXPECT_EQ(log.commands.back(), 36900);
    EXPECT_EQ(doc->command_id, 0);
    EXPECT_EQ(doc->undo_list.back()->kind, undo_kind_vec_brush_transform);
    ASSERT_EQ(vector_layer->strokes.size(), 3);
    EXPECT_EQ(vector_layer->strokes[1], s);  // keeps its place
    EXPECT_EQ(vector_layer->image->objects.size(), 3);

    auto check = [&](double shift) {
        EXPECT_DOUBLE_EQ(s->points[0]->x, 20 + shift);
        EXPECT_DOUBLE_EQ(s->curve_points.back()->x, 60 + shift);
        EXPECT_DOUBLE_EQ(s->min_x, 20 + shift);
        EXPECT_DOUBLE_EQ(s->max_x, 60 + shift);
        ASSERT_NE(s->object, nullptr);
        EXPECT_EQ(object_alpha(s, int(20 + shift) + 2, 80), 255);
        EXPECT_EQ(object_alpha(s, int(60 + shift) + 12, 80), 0);
        EXPECT_EQ(vector_layer->strokes.size(), 3);
        EXPECT_EQ(vector_layer->strokes[1], s);
        EXPECT_EQ(vector_layer->image->objects.size(), 3);
    };
    check(30);
    EXPECT_EQ(doc->undo(), undo_kind_vec_brush_transform);
    check(0);
    EXPECT_EQ(doc->redo(), undo_kind_vec_brush_transform);
    check(30);
}

TEST_F(VectorStrokeDoc, UndoingATransformMakesItsLayerCurrentAndLeavesTheRasterLayerAlone)
{
    c_pen_points* s = draw(20, 60, 30);
    doc->transform_vec_brush(&engine, vector_layer, nullptr, s, moved(s, 30, 0));
    doc->set_current_layer(raster_layer);
    ASSERT_EQ(doc->current_layer(), raster_layer);
    EXPECT_EQ(doc->undo(), undo_kind_vec_brush_transform);
    EXPECT_EQ(doc->current_layer(), vector_layer);
    EXPECT_TRUE(raster_layer->strokes.empty());
    for (int x = 0; x < 256; x += 4)
        EXPECT_EQ(raster_layer->pixel_at(x, 30).alpha, 0) << x;
    EXPECT_EQ(object_alpha(s, 30, 30), 255);
}

TEST_F(VectorStrokeDoc, AReplayThatThrowsLeavesTheSwitchClearAndTheHistoryAsItWas)
{
    c_pen_points* s = draw(20, 60, 30);
    draw(20, 60, 90);
    doc->undo();
    const std::vector<UndoData*> undo_before(doc->undo_list.begin(), doc->undo_list.end());
    const std::vector<UndoData*> redo_before(doc->redo_list.begin(), doc->redo_list.end());
    auto same_history = [&] {
        EXPECT_EQ(std::vector<UndoData*>(doc->undo_list.begin(), doc->undo_list.end()), undo_before);
        EXPECT_EQ(std::vector<UndoData*>(doc->redo_list.begin(), doc->redo_list.end()), redo_before);
        EXPECT_EQ(doc->keep_redo, 0);
        EXPECT_EQ(vector_layer->strokes.size(), 1);
    };

    // The transform itself.
    set_brush_type(failing_type::id);
    std::unique_ptr<c_pen_points> geometry(moved(s, 30, 0));
    EXPECT_THROW(doc->transform_vec_brush(&engine, vector_layer, nullptr, s, geometry.get()), Exception);
    same_history();
    EXPECT_DOUBLE_EQ(geometry->points[0]->x, 50);  // the caller's geometry is its own again
    EXPECT_DOUBLE_EQ(s->points[0]->x, 20);

    // Undoing a transform whose replay throws.
    set_brush_type(drawing_type);
    doc->transform_vec_brush(&engine, vector_layer, nullptr, s, geometry.release());
    const std::vector<UndoData*> undo_after(doc->undo_list.begin(), doc->undo_list.end());
    set_brush_type(failing_type::id);
    EXPECT_THROW(doc->undo(), Exception);
    EXPECT_EQ(std::vector<UndoData*>(doc->undo_list.begin(), doc->undo_list.end()), undo_after);
    EXPECT_TRUE(doc->redo_list.empty());
    EXPECT_EQ(doc->keep_redo, 0);
    EXPECT_EQ(vector_layer->strokes.size(), 1);
    set_brush_type(drawing_type);
    EXPECT_EQ(doc->undo(), undo_kind_vec_brush_transform);  // the record still works
    EXPECT_DOUBLE_EQ(s->points[0]->x, 20);
}

TEST_F(VectorStrokeDoc, NearestStroke_TiesGoLowerThenEarlierAndHiddenLayersAreSkipped)
{
    EXPECT_EQ(doc->nearest_stroke(10, 10), nullptr);
    c_pen_points* low_first = draw(20, 60, 30);
    c_pen_points* low_second = draw(20, 60, 50);
    raster_layer->vector_flag = 1;
    doc->set_current_layer(raster_layer);
    c_pen_points* high = draw(20, 60, 30);
    EXPECT_EQ(doc->nearest_stroke(40, 40), low_first);   // equal to both lower strokes
    EXPECT_EQ(doc->nearest_stroke(40, 31), low_first);   // equal to the upper one too
    EXPECT_EQ(doc->nearest_stroke(40, 49), low_second);
    vector_layer->visible = 0;
    EXPECT_EQ(doc->nearest_stroke(40, 49), high);
    raster_layer->visible = 0;
    EXPECT_EQ(doc->nearest_stroke(40, 49), nullptr);
}

// Records deleted without being applied free the stroke or geometry they
// hold; the sanitizer build checks that nothing leaks or is freed twice.
TEST_F(VectorStrokeDoc, UnappliedRecordsFreeWhatTheyHold)
{
    for (int round = 0; round < 3; ++round) {
        c_pen_points* s = draw(20, 60, 30);
        doc->transform_vec_brush(&engine, vector_layer, nullptr, s, moved(s, 10, 0));
        doc->remove_stroke(vector_layer, s);  // kind 33 on the undo list, holding s
        switch (round) {
        case 0: {  // trimmed away
            const int saved = undo_count;
            undo_count = 1;
            draw(100, 140, 100);
            draw(100, 140, 110);
            undo_count = saved;
            break;
        }
        case 1:  // the history cleared
            doc->clear_undo_history();
            break;
        case 2:  // undone twice, then the redo list dropped
            doc->undo();
            doc->undo();
            draw(100, 140, 100);
            break;
        }
        EXPECT_TRUE(doc->redo_list.empty());
    }
}

}  // namespace
}  // namespace paint
