// Canvas resize: the refusals, where every pixel of layers, masks, alpha
// channels and the selection lands, the exact way back through the undo
// record and forward again through the redo record, listener events, and
// vector strokes and attached objects staying in register with the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "doc_fixture.h"
#include "doc_hash.h"
#include "image/mask/alpha_channel.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/document/pic.h"
#include "image/document/pic_listener.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/resize_records.h"
#include "image/undo/undo_dispatch.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using doc_fixture::fill_tile_with;
using doc_fixture::tile_pixel;

// A picture with two layers (the upper one masked), one alpha channel and a
// soft selection, every value a function of its position.
class PicResizeTest : public doc_fixture::doc_test {
protected:
    // Tiles are filled whole, so a canvas of 100 x 70 also gets pixel values at x 100 to 127 and y
    // 70 to 127, past its edge. The selection is written only inside w x h. Tests that need a
    // particular tile to be empty rely on the patterns chosen here.
    std::unique_ptr<Pic> make_filled(int w, int h)
    {
        auto pic = make_pic(w, h);
        Layer* bottom = add_layer(pic.get());
        Layer* top = add_layer(pic.get());
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                fill_tile_with(&app.mgr, bottom->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    const int px = 64 * c + x, py = 64 * r + y;
                    // The casts keep the low 8 bits, so positions past 255 wrap: px = 300 is
                    // stored as 44.
                    p[0] = static_cast<unsigned char>(px);
                    p[1] = static_cast<unsigned char>(py);
                    p[2] = static_cast<unsigned char>(px ^ py);
                    p[3] = 255;
                });
                // The upper layer leaves every third tile empty.
                if ((c + r) % 3 != 0)
                    fill_tile_with(&app.mgr, top->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                        // Column 0 has alpha 0 but colour y, so the layer holds transparent pixels
                        // whose colour is not zero.
                        p[0] = p[1] = p[2] = static_cast<unsigned char>(7 * x + y);
                        p[3] = static_cast<unsigned char>(x * 4);
                    });
            }
        // Only mask tile (0, 0) gets a buffer. The others stay without data, so one mask has both
        // kinds of tile to carry through a resize.
        top->mask = std::make_unique<LayerMask>(top);
        ScTiles& mask = *top->mask->tiles;
        ensure_tile(mask, 0, 0);
        for (int i = 0; i < 64 * 64; ++i)
            mask.find(0, 0)->data[i] = static_cast<unsigned char>(i * 3);
        auto* channel = new AlphaChannel(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows, pic.get());
        pic->alpha_channels.push_back(channel);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                if ((c + 2 * r) % 2 == 0) {
                    // Since 2 * r is even, the condition comes down to even columns: tile columns
                    // 0 and 2 get data, 1 and 3 have none. The added c makes equal offsets differ
                    // between the filled columns.
                    ensure_tile(*channel->tiles, c, r);
                    for (int i = 0; i < 64 * 64; ++i)
                        channel->tiles->tile_at(c, r)->data[i] = static_cast<unsigned char>(i + c);
                }
        c_bitmap_shift<unsigned char>& sel = *pic->selection_bitmap();
        // Row 0 and column 0 come out as 0, and (20, 13) gives 260 % 256 = 4, so the selection is
        // soft and not just on or off.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sel.at(x, y) = static_cast<unsigned char>((x * y) % 256);
        // The flag is kept apart from the bytes, so filling the bitmap by hand needs it set by
        // hand as well.
        pic->selection_exists = 1;
        pic->rebuild_tree();
        return pic;
    }

    // The canvas pixels of a layer, blue green red alpha, row by row.
    static std::vector<unsigned char> layer_pixels(Pic& pic, Layer* layer)
    {
        // The row length is the picture's width at the time of the call, so arrays taken before
        // and after a resize need different strides. Widening to size_t first keeps the product
        // out of int range.
        std::vector<unsigned char> out(std::size_t(pic.width) * pic.height * 4);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                tile_pixel(layer->base_tile(x / 64, y / 64), x % 64, y % 64, &out[(std::size_t(y) * pic.width + x) * 4]);
        return out;
    }

    // A tile that is absent or has no buffer reads as 0. That lets a comparison before and after a
    // resize ignore whether an empty area is stored as zeros or not stored.
    static unsigned char channel_value(Pic& pic, int x, int y)
    {
        const t_tile<64, 1>* tile = pic.alpha_channels[0]->tiles->tile_at(x / 64, y / 64);
        return tile && tile->data ? tile->data[(y % 64) * 64 + x % 64] : 0;
    }
};

// A listener counting the two resize events.
struct resize_counter : PicListener {
    resize_counter() : PicListener("resize counter") {}
    void on_canvas_resizing(Pic*, int w, int h) override
    {
        // The size passed to this event is kept so that a test can check that listeners are told
        // the new size, not the one being left.
        ++resizing;
        last_w = w;
        last_h = h;
    }
    void on_canvas_resized(Pic*) override { ++resized; }
    int resizing = 0, resized = 0, last_w = 0, last_h = 0;
};

TEST_F(PicResizeTest, Refusals_ChangeNothing)
{
    // Margins are signed: a positive one adds pixels on its side and a negative one cuts them off.
    // The new width is w + left + right, the new height h + top + bottom.
    struct margin_case {
        int w, h, left, top, right, bottom;
        bool allowed;
    };
    // The rows sit on both sides of each limit. All zeros is refused as no change, -99 on 100
    // leaves one pixel and passes, -100 or -50 with -50 leaves none. 29990 + 10 = 30000 passes and
    // 30001 does not. The last row sums to about 4000000000, more than a 32-bit int holds, so the
    // sum must not wrap into the allowed range.
    const margin_case cases[] = {
        {100, 100, 0, 0, 0, 0, false},
        {100, 100, -99, 0, 0, 0, true},
        {100, 100, -100, 0, 0, 0, false},
        {100, 100, -50, 0, -50, 0, false},
        {100, 100, 0, -60, 0, -40, false},
        {100, 100, 0, 0, 0, -100, false},
        {100, 100, 0, -99, 0, 0, true},
        {29990, 10, 0, 0, 10, 0, true},
        {29990, 10, 0, 0, 11, 0, false},
        {10, 29990, 0, 11, 0, 0, false},
        {10, 10, 2000000000, 0, 2000000000, 0, false},
    };
    for (const margin_case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " by " << k.left << "," << k.top << ","
                                        << k.right << "," << k.bottom);
        auto pic = make_pic(k.w, k.h);
        add_layer(pic.get());
        // The query is checked for each row; the calls that would really resize run only for the
        // refused ones.
        EXPECT_EQ(pic->canvas_resize_allowed(k.left, k.top, k.right, k.bottom), k.allowed);
        if (!k.allowed) {
            EXPECT_FALSE(pic->resize_canvas(k.left, k.top, k.right, k.bottom));
            EXPECT_EQ(pic->width, k.w);
            EXPECT_EQ(pic->height, k.h);
            // One entry is what the list holds without any resize; an accepted resize_canvas
            // brings it to 2, as the last test in this file shows.
            EXPECT_EQ(pic->undo_list.size(), 1);
            // A refusal is false from resize_canvas but an exception from apply_canvas_resize. The
            // latter returns a record the caller owns, hence the delete around a call that is
            // expected not to return.
            EXPECT_THROW_REASON(delete pic->apply_canvas_resize(k.left, k.top, k.right, k.bottom), "error", "pic.canvas_resize_refused");
        }
    }
}

TEST_F(PicResizeTest, Grow_MovesEverythingAndLeavesTheBandEmpty)
{
    auto pic = make_filled(100, 70);
    Layer* bottom = pic->layer_at(0);
    // The old contents are copied out first because the resize replaces the grids these values are
    // read from.
    const std::vector<unsigned char> before = layer_pixels(*pic, bottom);
    std::vector<unsigned char> channel_before, selection_before;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x) {
            channel_before.push_back(channel_value(*pic, x, y));
            selection_before.push_back(pic->selection_bitmap()->at(x, y));
        }
    // The window beyond the canvas edge holds selected pixels (as after
    // select all) that must not come into the new band.
    pic->selection_bitmap()->at(110, 5) = 255;

    // 10 + 100 + 30 = 140 and 5 + 70 + 60 = 135, which take three tiles each way instead of two.
    // The selected byte at (110, 5) would land at (120, 10), inside the new canvas, if it were
    // moved along.
    std::unique_ptr<UndoCanvasSize> record(pic->apply_canvas_resize(10, 5, 30, 60));
    ASSERT_EQ(pic->width, 140);
    ASSERT_EQ(pic->height, 135);
    EXPECT_EQ(pic->tile_columns, 3);
    EXPECT_EQ(pic->tile_rows, 3);
    // Growing on all four sides cuts no selected pixel off, so the record has no selection to
    // keep; the shrinking test below expects one.
    EXPECT_EQ(record->saved_selection, nullptr);
    const std::vector<unsigned char> after = layer_pixels(*pic, bottom);
    for (int y = 0; y < 135; ++y)
        for (int x = 0; x < 140; ++x) {
            // New position back to old: the contents moved by the left and top margins, so new
            // (10, 5) is old (0, 0).
            const int ox = x - 10, oy = y - 5;
            const bool inside = ox >= 0 && oy >= 0 && ox < 100 && oy < 70;
            // For a position outside the old canvas this index is meaningless, possibly wrapped
            // around from a negative. It is used only where inside is true.
            const std::size_t o = std::size_t(oy) * 100 + ox;
            // New x = 110 is old x = 100, where make_filled left pixels past the canvas edge. The
            // expected 0 there shows that only the old canvas area is carried over, not whole
            // tiles.
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(after[(std::size_t(y) * 140 + x) * 4 + k], inside ? before[o * 4 + k] : 0)
                    << x << "," << y;
            ASSERT_EQ(channel_value(*pic, x, y), inside ? channel_before[o] : 0) << x << "," << y;
            ASSERT_EQ(pic->selection_bitmap()->at(x, y), inside ? selection_before[o] : 0) << x << "," << y;
        }
    EXPECT_NO_THROW(pic->check_sizes(140, 135));
    // Tiles lying wholly in the new band count as changed too, such as (2, 2), which begins at x =
    // 128 while the old contents end before x = 110.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_GT(pic->tile_info(c, r)->change_bits, 0);
}

TEST_F(PicResizeTest, ShrinkAndUndo_RestoresCutTilesExactly)
{
    auto pic = make_filled(200, 100);
    // An empty cut tile stays empty through the round trip.
    Layer* top = pic->layer_at(1);
    // make_filled skips the upper layer's tiles where (c + r) % 3 is 0, which includes (0, 0). The
    // test depends on that, so it is asserted first.
    ASSERT_EQ(top->base_tile(0, 0)->data, nullptr);
    const doc_hash::state before = doc_hash::snapshot(*pic);
    std::vector<const unsigned char*> cut_buffers;

    // The cut is 70 and not a multiple of 64, so the surviving pixels change their place inside
    // their tiles and cannot be kept by moving whole tiles.
    std::unique_ptr<UndoCanvasSize> record(pic->apply_canvas_resize(-70, 0, 0, 0));
    EXPECT_EQ(pic->width, 130);
    EXPECT_NE(record->saved_selection, nullptr);
    // Columns 0 and 1 (pixels 0 to 127) are cut, partly or wholly.
    const UndoCanvasSize::c_layer_data* bottom_data = record->layer_data[0];
    // Cutting at x = 70 takes all of column 0 and only 64 to 69 of column 1, yet the tile of
    // column 1 is saved too. Columns 2 and 3 begin at 128 and survive whole, so they have no saved
    // buffer.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bottom_data->saved_tiles->tile_at(c, 0)->data != nullptr, c < 2) << c;
    EXPECT_NE(record->layer_data[1]->saved_mask_tiles, nullptr);

    // The undo hands back the record for the opposite step, and the caller owns it.
    std::unique_ptr<RedoCanvasSize> redo(pic->undo_canvas_resize(record.get()));
    EXPECT_EQ(pic->width, 200);
    EXPECT_TRUE(doc_hash::snapshot(*pic) == before);
    // The pointer is checked besides the hash because a buffer full of zeros would look like an
    // empty tile to anything that reads only pixels.
    EXPECT_EQ(top->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(redo->kind, undo_kind_redo_canvas_size);
    // The redo record carries the margins of the original resize, not their negatives.
    EXPECT_EQ(redo->left, -70);
    EXPECT_EQ(record->old_channel_grids.size(), 0);
}

TEST_F(PicResizeTest, ResizeUndoRedo_ThroughTheRecordsRestoreEveryHash)
{
    auto pic = make_filled(300, 200);
    resize_counter counter;
    pic->add_listener(&counter);
    const doc_hash::state s0 = doc_hash::snapshot(*pic);

    // 300 - 70 + 20 = 250 and 200 + 10 - 5 = 205. The margins mix cutting and growing on both
    // axes. The record is held as its base type because the handlers below work on that.
    std::unique_ptr<UndoData> undo_record(pic->apply_canvas_resize(-70, 10, 20, -5));
    EXPECT_EQ(counter.resizing, 1);
    EXPECT_EQ(counter.resized, 1);
    EXPECT_EQ(counter.last_w, 250);
    EXPECT_EQ(counter.last_h, 205);
    const doc_hash::state s1 = doc_hash::snapshot(*pic);
    // Without a difference here the equalities below would prove nothing.
    EXPECT_FALSE(s1 == s0);

    // The second round undoes with the record that the first redo produced, so a record made by
    // redo must be as complete as one from the first resize.
    for (int round = 0; round < 2; ++round) {
        const undo_kind_handler* undo = undo_handler_for(undo_kind_canvas_size);
        ASSERT_NE(undo, nullptr);
        // The check runs ahead of apply and reports a record that does not fit by throwing, before
        // the picture is touched.
        ASSERT_NO_THROW(undo->check(*pic, *undo_record));
        std::unique_ptr<UndoData> redo_record(undo->apply(*pic, *undo_record));
        EXPECT_EQ(pic->width, 300);
        EXPECT_EQ(pic->height, 200);
        EXPECT_TRUE(doc_hash::snapshot(*pic) == s0) << round;

        const undo_kind_handler* redo = undo_handler_for(undo_kind_redo_canvas_size);
        ASSERT_NE(redo, nullptr);
        ASSERT_NO_THROW(redo->check(*pic, *redo_record));
        // The redo has finished, and its new record exists, before reset deletes the spent undo
        // record.
        undo_record.reset(redo->apply(*pic, *redo_record));
        ASSERT_EQ(undo_record->kind, undo_kind_canvas_size);
        EXPECT_TRUE(doc_hash::snapshot(*pic) == s1) << round;
    }
    // One event pair from the first resize and two from each of the two rounds: 1 + 2 * 2 = 5.
    // Undo and redo thus notify listeners just as a resize does.
    EXPECT_EQ(counter.resizing, 5);
    EXPECT_EQ(counter.resized, 5);
    // The counter is declared after the picture and so is destroyed first. It has to be off the
    // list by then, or the picture would hold a dangling pointer.
    pic->remove_listener(&counter);
}

TEST_F(PicResizeTest, UndoRecord_RefusedWhenItNoLongerFits)
{
    auto pic = make_filled(130, 70);
    std::unique_ptr<UndoCanvasSize> record(pic->apply_canvas_resize(-10, 0, 0, 0));
    // A floating object blocks the undo.
    pic->float_object = std::make_unique<FloatObject>(pic.get());
    EXPECT_THROW_REASON(pic->check_canvas_resize_undo(record.get()), "error", "canvas_undo.no_record_or_float");
    // The undo itself refuses for the same reason as the separate check, so a caller that skips
    // the check cannot get past it.
    EXPECT_THROW_REASON(delete pic->undo_canvas_resize(record.get()), "error", "canvas_undo.no_record_or_float");
    pic->float_object.reset();
    // So does a layer list that is not the one the resize saw.
    Layer* extra = add_layer(pic.get());
    EXPECT_THROW_REASON(pic->check_canvas_resize_undo(record.get()), "error", "canvas_undo.layer_count");
    // Taking the layer out of the list passes it back to the test, which then has to delete it.
    pic->layers->take(extra);
    delete extra;
    // With both obstacles gone the record fits again, so the refusals used up nothing in it. The
    // width is still 130 - 10 = 120, as checking does not undo.
    EXPECT_NO_THROW(pic->check_canvas_resize_undo(record.get()));
    EXPECT_EQ(pic->width, 120);
}

TEST_F(PicResizeTest, LayerMask_EmptyTilesKeepHidingNothing)
{
    auto pic = make_pic(128, 64);
    Layer* layer = add_layer(pic.get());
    layer->mask = std::make_unique<LayerMask>(layer);
    ensure_tile(*layer->mask->tiles, 0, 0);  // all 0: hides tile 0 wholly
    // The canvas grows from 128 to 138 and so from two tile columns to three. New tile (1, 0)
    // covers old x 54 to 117 and mixes a tile with data and one without.
    std::unique_ptr<UndoCanvasSize> record(pic->apply_canvas_resize(10, 0, 0, 0));
    const ScTiles& mask = *layer->mask->tiles;
    ASSERT_NE(mask.find(1, 0)->data, nullptr);
    // Pixels 64 to 73 come from the old hiding tile, 74 on from the old
    // empty one; the new band at the left has no old tile behind it.
    EXPECT_EQ(mask.find(1, 0)->data[5], 0);
    // x = 74 is old x = 64, the first pixel of the tile without data. A mask tile without data
    // hides nothing, so once its pixels share a buffer they must be written as 255; 0 would hide
    // them.
    EXPECT_EQ(mask.find(1, 0)->data[10], 255);
    EXPECT_EQ(mask.find(0, 0)->data[3], 255);
    EXPECT_EQ(mask.find(0, 0)->data[10], 0);
    // New tile 2 begins at old x = 118, so nothing in it comes from the tile with data, and it
    // stays without a buffer.
    EXPECT_EQ(mask.find(2, 0)->data, nullptr);
}

TEST_F(PicResizeTest, VectorStroke_StaysInRegisterThroughResizeAndUndo)
{
    auto pic = make_pic(200, 150);
    Layer* layer = add_layer(pic.get());
    layer->vector_flag = 1;
    auto* stroke = new c_pen_points;
    stroke->add_point(90, 40, 1000, 0);
    stroke->add_point(150, 100, 2000, 0);
    // The bounds come from the points, so this has to follow the last add_point.
    stroke->update_bounds();
    stroke->path.reset(new vec::Path);
    auto* a = new vec::c_path_item;
    a->anchor = {90, 40};
    // The handles are absolute positions, not offsets from the anchor. A resize therefore has to
    // move them like the anchors.
    a->out = {110, 60};
    auto* b = new vec::c_path_item;
    b->anchor = {150, 100};
    b->in = {130, 80};
    stroke->path->items.push_back(a);
    stroke->path->items.push_back(b);
    // The stroke's pixels: an object placed at (80, 30) with an opaque
    // square at its own (10, 10) .. (70, 70).
    auto* object = new c_vec_object(pic.get());
    object->x = 80;
    object->y = 30;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            fill_tile_with(&app.mgr, object->tiles->tile_at(c, r), [&](int x, int y, unsigned char* p) {
                // Tile pixels are turned into the object's own coordinates. With the object at
                // (80, 30) the square's first opaque pixel is canvas (90, 40), exactly the
                // stroke's first point.
                const int ox = 64 * c + x, oy = 64 * r + y;
                const bool on = ox >= 10 && ox < 70 && oy >= 10 && oy < 70;
                p[0] = p[1] = p[2] = 0;
                p[3] = on ? 255 : 0;
            });
    // The object is reachable both from the stroke and from the layer it is attached to. A resize
    // must still move it once: x goes from 80 to 10, not to -60.
    stroke->object = object;
    layer->strokes.push_back(stroke);
    layer->attach_object(object);
    pic->rebuild_tree();

    // The layer is rendered anew on each call, so the alpha read reflects where the object is now
    // and not an earlier rendering.
    auto pixel_alpha = [&](int x, int y) {
        layer->render_all();
        return layer->pixel_at(x, y).alpha;
    };
    ASSERT_EQ(pixel_alpha(90, 40), 255);
    ASSERT_EQ(pixel_alpha(89, 40), 0);

    // Contents move by the left and top margins alone, here by (-70, +10). The right and bottom
    // margins change only the size.
    std::unique_ptr<UndoCanvasSize> record(pic->apply_canvas_resize(-70, 10, 20, -5));
    EXPECT_EQ(stroke->points[0]->x, 20);
    EXPECT_EQ(stroke->points[0]->y, 50);
    EXPECT_EQ(stroke->curve_points[1]->x, 80);
    EXPECT_EQ(stroke->curve_points[1]->y, 110);
    // The test does not call update_bounds again, so the resize itself has to keep the bounds in
    // step: 90 - 70 = 20 and 100 + 10 = 110.
    EXPECT_EQ(stroke->min_x, 20);
    EXPECT_EQ(stroke->max_y, 110);
    EXPECT_EQ(stroke->path->items[0]->out.x, 40);
    EXPECT_EQ(stroke->path->items[1]->in.y, 90);
    EXPECT_EQ(object->x, 10);
    EXPECT_EQ(object->y, 40);
    // The stroke's first point still lies on the first opaque pixel.
    EXPECT_EQ(pixel_alpha(20, 50), 255);
    EXPECT_EQ(pixel_alpha(19, 50), 0);

    std::unique_ptr<RedoCanvasSize> redo(pic->undo_canvas_resize(record.get()));
    // The undo moves everything by (+70, -10), which brings points, bounds, path and object back
    // to the exact numbers set above.
    EXPECT_EQ(stroke->points[0]->x, 90);
    EXPECT_EQ(stroke->points[0]->y, 40);
    EXPECT_EQ(stroke->min_x, 90);
    EXPECT_EQ(stroke->max_y, 100);
    EXPECT_EQ(stroke->path->items[1]->anchor.x, 150);
    EXPECT_EQ(object->x, 80);
    EXPECT_EQ(object->y, 30);
    EXPECT_EQ(pixel_alpha(90, 40), 255);
    EXPECT_EQ(pixel_alpha(89, 40), 0);
}

TEST_F(PicResizeTest, ResizeCanvas_IsOneStepOfTheHistory)
{
    auto pic = make_filled(200, 100);
    const doc_hash::state s0 = doc_hash::snapshot(*pic);
    // This call files its own record, which takes the list from 1 to 2, whereas
    // apply_canvas_resize leaves the record to its caller.
    ASSERT_TRUE(pic->resize_canvas(-70, 10, 20, -5));
    EXPECT_EQ(pic->width, 150);
    EXPECT_EQ(pic->height, 105);
    EXPECT_EQ(pic->undo_list.size(), 2);
    const doc_hash::state s1 = doc_hash::snapshot(*pic);
    EXPECT_EQ(pic->undo(), undo_kind_canvas_size);
    EXPECT_TRUE(doc_hash::snapshot(*pic) == s0);
    EXPECT_EQ(pic->redo_list.back()->kind, undo_kind_redo_canvas_size);
    EXPECT_EQ(pic->redo(), undo_kind_redo_canvas_size);
    EXPECT_TRUE(doc_hash::snapshot(*pic) == s1);
    // This undo runs on the record the redo put back in the list, not on the one from the first
    // resize.
    EXPECT_EQ(pic->undo(), undo_kind_canvas_size);
    EXPECT_EQ(pic->width, 200);
}

}  // namespace
}  // namespace paint
