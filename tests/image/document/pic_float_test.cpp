// Floating selections: lifting whole tiles or split pixels, moving and
// dropping them against a pixel reference, the move records and their
// inverses, folder moves, the float record's lifetime, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "image/blend/over_rows.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/float_records.h"
#include "image/undo/undo_dispatch.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

using pixels = std::vector<unsigned char>;

// Every pixel of a grid, row by row over the whole tile area; zeros where a
// tile is empty.
pixels grid_pixels(const Tiles* grid)
{
    // Width and height cover the full tile area, not the picture size: a 200 x 150 picture has 4 x
    // 3 tiles, so the result is 256 x 192 pixels of four bytes.
    const int w = grid->columns * 64;
    pixels out(std::size_t(w) * grid->rows * 64 * 4, 0);
    for (int r = 0; r < grid->rows; ++r)
        for (int c = 0; c < grid->columns; ++c) {
            // An empty tile leaves its zeros in place, so it compares equal to an allocated tile
            // full of zeros. Tests that care about the difference check the tile's data pointer as
            // well.
            t_tile_r<64, 4> t(grid->find(c, r));
            if (!t.pixels)
                continue;
            // One tile row is 64 pixels of 4 bytes, hence the 256 byte stride and copy length. Row
            // y of tile (c, r) starts at pixel (r * 64 + y) * w + c * 64 of the output.
            for (int y = 0; y < 64; ++y)
                std::memcpy(&out[(std::size_t(r * 64 + y) * w + c * 64) * 4], t.pixels + y * 256, 256);
        }
    return out;
}

// A pixel of varied colour and alpha, 0 to 255 both.
std::array<unsigned char, 4> pattern(int x, int y)
{
    // Unsigned arithmetic wraps instead of overflowing, so the same coordinates give the same
    // pixel on each call and a failing comparison can be repeated.
    const unsigned v = unsigned(x * 2654435761u) ^ unsigned(y * 40503u + 17u);
    // Columns divisible by 7 are opaque and the others take their alpha from the top byte, so one
    // tile exercises both opaque and translucent blending.
    return {static_cast<unsigned char>(v >> 3), static_cast<unsigned char>(v >> 11),
        static_cast<unsigned char>(v >> 19), static_cast<unsigned char>(x % 7 == 0 ? 255 : (v >> 24))};
}

// Pixels are written straight into the layer's tiles and no undo record is pushed, so a new
// document's history still has its single entry when a test begins. The size checks on undo_list
// below count from that one.
class PicFloatTest : public doc_test {
protected:
    // Paints the pattern into the layer's tiles listed.
    void paint_tiles(Pic* pic, Layer* layer, std::initializer_list<std::pair<int, int>> tiles)
    {
        (void)pic;
        for (const auto& tile : tiles) {
            // The lambda below captures these two ints; structured bindings could not be captured
            // there before C++20.
            const int c = tile.first, r = tile.second;
            fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                // The pattern is taken at layer coordinates rather than tile coordinates, so two
                // tiles differ in content and a tile that lands in the wrong place fails the
                // comparison.
                auto v = pattern(c * 64 + x, r * 64 + y);
                std::memcpy(p, v.data(), 4);
            });
        }
    }
    // The tree is rebuilt after the layer is added and before it becomes current. The returned
    // pointer is only borrowed, as the document holds the layer.
    Layer* current_layer_with_pixels(Pic* pic, std::initializer_list<std::pair<int, int>> tiles)
    {
        Layer* layer = add_layer(pic);
        pic->rebuild_tree();
        pic->set_current_layer(layer);
        paint_tiles(pic, layer, tiles);
        return layer;
    }
};

TEST_F(PicFloatTest, NoSelection_MovesWholeTilesIntoTheFloat)
{
    auto pic = make_pic(200, 150);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}, {2, 1}});
    const pixels before = grid_pixels(layer->image->base.get());
    // Kept for its address only: finding the same pointer in the float later shows that the buffer
    // was handed over and not copied.
    const unsigned char* moved = layer->base_tile(2, 1)->data;

    pic->float_selection();

    ASSERT_NE(pic->float_object, nullptr);
    EXPECT_EQ(pic->float_object->layer, layer);
    // The buffers themselves moved: the layer is empty, the float holds the
    // tiles unchanged.
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(layer->base_tile(2, 1)->data, nullptr);
    EXPECT_EQ(pic->float_object->tiles->tile_at(2, 1)->data, moved);
    // Before any move the float uses the layer's own tile positions, so the two grids can be
    // compared directly without an offset.
    EXPECT_EQ(grid_pixels(pic->float_object->tiles.get()), before);
    // One record, holding copies of exactly the lifted tiles.
    ASSERT_EQ(pic->undo_list.size(), 2);
    // The dynamic cast checks the record's real type, which the later tests take for granted with
    // a static cast.
    auto* record = dynamic_cast<UndoMoveSelect*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(pic->float_record, record);
    EXPECT_EQ(record->layer, layer);
    // The float now owns the original buffers, so the record needs pixels of its own; otherwise
    // undo would have nothing to put back once the float is dropped.
    EXPECT_EQ(grid_pixels(record->saved.get()), before);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            EXPECT_EQ(record->saved_flags->get(c, r), (c == 0 && r == 0) || (c == 2 && r == 1) ? 1 : 0);
}

TEST_F(PicFloatTest, PartlySelectedPixel_SplitsAlphaBetweenFloatAndLayer)
{
    auto pic = make_pic(128, 64);
    Layer* layer = add_layer(pic.get());
    pic->set_current_layer(layer);
    // alpha, selection -> float alpha, layer alpha (both truncated).
    struct split_case {
        int alpha, s, lifted, kept;
    };
    // Both parts round down on their own, so their sum can fall one short. Alpha 200 with
    // selection 128 gives 200 * 128 / 255 = 100 and 200 * 127 / 255 = 99, together 199. Alpha 10
    // with selection 1 lifts nothing, yet the layer keeps only 9.
    const split_case cases[] = {
        {200, 128, 100, 99}, {255, 255, 255, 0}, {255, 0, 0, 255}, {10, 1, 0, 9}, {255, 128, 128, 127}, {0, 200, 0, 0},
    };
    // The six cases sit side by side at the start of row 0. The rest of the tile gets alpha 77, a
    // value that none of the cases uses, to show that unselected pixels are left alone.
    fill_tile_with(&app.mgr, layer->base_tile(0, 0), [&](int x, int y, unsigned char* p) {
        p[0] = 10;
        p[1] = 20;
        p[2] = 30;
        p[3] = y == 0 && x < 6 ? static_cast<unsigned char>(cases[x].alpha) : 77;
    });
    fill_tile_with(&app.mgr, layer->base_tile(1, 0), [&](int, int, unsigned char* p) { p[3] = p[0] = 50; });
    const unsigned char* untouched = layer->base_tile(1, 0)->data;
    // The flag is set separately from the mask bytes. The test above leaves it unset, and there
    // whole tiles are lifted instead of split pixels.
    pic->selection_exists = 1;
    for (int x = 0; x < 6; ++x)
        pic->selection->at(x, 0) = static_cast<unsigned char>(cases[x].s);

    pic->float_selection();

    ASSERT_NE(pic->float_object, nullptr);
    for (int x = 0; x < 6; ++x) {
        unsigned char lifted[4], kept[4];
        tile_pixel(pic->float_object->tiles->tile_at(0, 0), x, 0, lifted);
        tile_pixel(layer->base_tile(0, 0), x, 0, kept);
        EXPECT_EQ(lifted[3], cases[x].lifted) << "case " << x;
        EXPECT_EQ(kept[3], cases[x].kept) << "case " << x;
        // Only alpha is divided. Colour stays the same in both halves, even where one half ends
        // with alpha 0, so the colours are not premultiplied.
        for (const unsigned char* p : {lifted, kept}) {
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[1], 20);
            EXPECT_EQ(p[2], 30);
        }
    }
    // Unselected pixels stay whole in the layer; a tile without selection
    // is neither lifted nor saved.
    unsigned char p[4];
    tile_pixel(layer->base_tile(0, 0), 9, 9, p);
    EXPECT_EQ(p[3], 77);
    // An unchanged address is a stronger check than equal pixels: the tile was not even
    // reallocated.
    EXPECT_EQ(layer->base_tile(1, 0)->data, untouched);
    EXPECT_EQ(pic->float_object->tiles->tile_at(1, 0)->data, nullptr);
    auto* record = static_cast<UndoMoveSelect*>(pic->float_record);
    EXPECT_EQ(record->saved_flags->get(0, 0), 1);
    EXPECT_EQ(record->saved_flags->get(1, 0), 0);
}

// The layer after float, move by (70, 30) and commit, pixel by pixel: the
// remainder of the split with the lifted part drawn over it at the offset.
pixels moved_reference(const pixels& layer, const pixels& selection, int w, int h, int dx, int dy)
{
    // The layer has four bytes per pixel and the selection one, so index i in the selection
    // matches byte 4 * i in the layer. Both buffers must cover the same w by h area.
    pixels kept(layer.size()), lifted(layer.size());
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const unsigned s = selection[i], a = layer[4 * i + 3];
        for (int k = 0; k < 3; ++k)
            kept[4 * i + k] = lifted[4 * i + k] = layer[4 * i + k];
        // The product is at most 255 * 255 = 65025, so it cannot overflow. The division must
        // truncate here and in the next line, as the table in the split test expects, or the
        // comparison would be off by one.
        lifted[4 * i + 3] = static_cast<unsigned char>(s * a / 255);
        kept[4 * i + 3] = static_cast<unsigned char>(a * (255 - s) / 255);
    }
    // The lifted pixels stay in a buffer of their own, so drawing into the result cannot disturb a
    // source pixel that is still to be read.
    pixels out = kept;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The loop runs over destinations and looks back to the source. With dx = 70, column
            // 69 would read source column -1 and is skipped, while column 70 reads column 0.
            // Pixels moved past the edge are lost.
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            unsigned char* o = &out[(std::size_t(y) * w + x) * 4];
            over_rows_scalar(o, o, &lifted[(std::size_t(sy) * w + sx) * 4], 1);
        }
    return out;
}

TEST_F(PicFloatTest, FloatMoveCommit_LandsLikeTheReference_UndoAndRedoRoundTrip)
{
    auto pic = make_pic(200, 150);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}, {1, 0}, {1, 1}, {2, 2}});
    // The reference has to use the tile area as well, because grid_pixels compares it whole.
    // Selected column 149 lands at 219, beyond the 200 pixel picture but inside the 256 pixel
    // grid.
    const int w = pic->tile_columns * 64, h = pic->tile_rows * 64;
    pic->selection_exists = 1;
    pixels selection(std::size_t(w) * h, 0);
    // The same value goes into the document's mask and the reference's copy. Columns 20 to 39 are
    // partly selected, for example (20 * 13 + 10) % 256 = 14 at (20, 10), and the columns from 40
    // on are fully selected.
    for (int y = 10; y < 100; ++y)
        for (int x = 20; x < 150; ++x)
            selection[std::size_t(y) * w + x] = pic->selection->at(x, y) =
                static_cast<unsigned char>(x < 40 ? (x * 13 + y) % 256 : 255);
    const pixels before = grid_pixels(layer->image->base.get());

    pic->float_selection();
    pic->move_float(70, 30);
    // The pointer is taken before the commit because the document forgets float_record when the
    // float lands. The history still holds the record, so it can be compared afterwards.
    auto* record = static_cast<UndoMoveSelect*>(pic->float_record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->x, 70);
    EXPECT_EQ(record->y, 30);
    pic->commit_float();

    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_EQ(pic->float_record, nullptr);
    const pixels after = grid_pixels(layer->image->base.get());
    EXPECT_EQ(after, moved_reference(before, selection, w, h, 70, 30));
    // The commit adds no second record: the one pushed by the lift also takes the tiles
    // overwritten by the drop, so a single undo covers both.
    ASSERT_EQ(pic->undo_list.back(), record);

    // Undo: the single record restores hole and overwritten tiles alike.
    EXPECT_EQ(pic->undo(), undo_kind_move_select);
    ASSERT_EQ(pic->redo_list.size(), 1);
    EXPECT_EQ(pic->redo_list.back()->kind, redo_kind_move_select);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), before);
    // Redo lifts, moves and drops again; the lift's record comes back.
    EXPECT_EQ(pic->redo(), redo_kind_move_select);
    ASSERT_EQ(pic->undo_list.back()->kind, undo_kind_move_select);
    // The record is read from the list again, since redo performs a fresh lift and the earlier
    // pointer can no longer be relied on.
    EXPECT_EQ(static_cast<UndoMoveSelect*>(pic->undo_list.back())->x, 70);
    EXPECT_EQ(pic->float_record, nullptr);
    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), after);
    // The second round trip tests the record that redo built: it must have saved the hole and the
    // overwritten tiles as completely as the first one did.
    EXPECT_EQ(pic->undo(), undo_kind_move_select);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), before);
    EXPECT_EQ(pic->redo(), redo_kind_move_select);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), after);
}

// Whole tiles lifted from an otherwise empty layer and dropped (dx, 0)
// further right: the pixels drawn over nothing.
pixels shifted_right(const pixels& before, int w, int h, int dx)
{
    // With w = 192 and dx = 64, source columns 0 to 127 land at 64 to 191, and columns 128 to 191
    // fall off the right edge.
    pixels out(before.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x + dx < w; ++x)
            over_rows_scalar(&out[(std::size_t(y) * w + x + dx) * 4], &out[(std::size_t(y) * w + x + dx) * 4],
                &before[(std::size_t(y) * w + x) * 4], 1);
    return out;
}

TEST_F(PicFloatTest, MoveByOneTile_OverwritesTheNextColumn_RecordSavesBoth)
{
    auto pic = make_pic(192, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}, {1, 0}});
    const pixels before = grid_pixels(layer->image->base.get());
    pic->float_selection();
    pic->move_float(64, 0);
    pic->commit_float();
    auto* record = static_cast<UndoMoveSelect*>(pic->undo_list.back());
    EXPECT_EQ(record->saved_flags->get(0, 0), 1);
    // Tile (1, 0) is both lifted from and landed on. Its saved copy must remain the one from
    // before the lift, or the undo below would bring back a half-finished state.
    EXPECT_EQ(record->saved_flags->get(1, 0), 1);
    // This tile was empty before the drop. It is flagged all the same, so that undo knows to empty
    // it again.
    EXPECT_EQ(record->saved_flags->get(2, 0), 1);
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), shifted_right(before, 192, 64, 64));
    EXPECT_EQ(pic->undo(), undo_kind_move_select);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), before);
}

TEST_F(PicFloatTest, UndoWhileFloating_CommitsFirst_RedoWhileFloatingRefuses)
{
    auto pic = make_pic(192, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    const pixels before = grid_pixels(layer->image->base.get());
    pic->float_selection();
    pic->move_float(64, 0);
    // One call both lands the float and takes the move back, so the layer ends as it was before
    // the lift and not with the pixels at column 64.
    EXPECT_EQ(pic->undo(), undo_kind_move_select);
    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), before);
    pic->float_selection();
    // Unlike undo, redo does not land the float for the caller; it raises and leaves the float in
    // place, so the commit below still works.
    EXPECT_THROW_REASON(pic->redo(), "logical_error", "history.redo_while_floating");
    // Without a move the pixels land where they were lifted, and the layer must match byte for
    // byte.
    pic->commit_float();
    EXPECT_EQ(grid_pixels(layer->image->base.get()), before);
}

TEST_F(PicFloatTest, MoveToTheSameOffset_ChangesAndMarksNothing)
{
    auto pic = make_pic(128, 128);
    current_layer_with_pixels(pic.get(), {{0, 0}});
    pic->float_selection();
    pic->move_float(5, 5);
    // Counted after the first move, which is a real one and marks tiles. move_float takes the
    // offset from the lifted position, not a step, so the same arguments again mean no change.
    const int count = pic->tile_change_count(0, 0);
    pic->move_float(5, 5);
    EXPECT_EQ(pic->tile_change_count(0, 0), count);
    // A real move marks the tiles under the old and the new place.
    const int right = pic->tile_change_count(1, 0);
    // At offset 5 the lifted tile covers columns 5 to 68, at offset 70 it starts at column 70.
    // Tile (0, 0) therefore lies only under the old place, and its count rises because the float
    // leaves it.
    pic->move_float(70, 5);
    EXPECT_GT(pic->tile_change_count(0, 0), count);
    EXPECT_GT(pic->tile_change_count(1, 0), right);
}

// The float record never outlives its record: deleting it while the
// pixels float leaves the document without a pointer to it, and the float
// still goes back (without a record).
TEST_F(PicFloatTest, FloatRecordDeletedWhileFloating_IsForgotten_FloatStillLands)
{
    auto pic = make_pic(128, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    const pixels before = grid_pixels(layer->image->base.get());
    pic->float_selection();
    ASSERT_NE(pic->float_record, nullptr);
    // The history owns the lift's record, so clearing it deletes the record while the document
    // still has a float. Both ways of asking for the record must then give null.
    pic->clear_undo_history();
    EXPECT_EQ(pic->float_record, nullptr);
    EXPECT_EQ(pic->live_float_record(), nullptr);
    pic->move_float(64, 0);
    // This float was lifted with a record that has since gone, and landing it is allowed. A float
    // that was built without a record and lands outside an edit is refused in a later test.
    EXPECT_NO_THROW(pic->commit_float());
    EXPECT_EQ(pic->float_object, nullptr);
    // Only the entry left by the clearing is there; the commit did not push a replacement record.
    EXPECT_EQ(pic->undo_list.size(), 1);
    EXPECT_EQ(grid_pixels(layer->image->base.get()), shifted_right(before, 128, 64, 64));
}

TEST_F(PicFloatTest, FloatRecordTrimmedFromTheHistory_IsForgotten)
{
    auto pic = make_pic(128, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    pic->float_selection();
    // Records pushed while the pixels float (a clipping change keeps a
    // float) push the lift's record out at the bottom.
    for (int i = 0; i <= undo_count + 1; ++i)
        pic->push_undo(new UndoSet);
    // The loop pushes undo_count + 2 sets and the history keeps undo_count + 1 records. With a
    // count of 20 that is 22 pushes for 21 places, so the lift's record is certain to be gone.
    EXPECT_EQ(pic->float_record, nullptr);
    pic->move_float(64, 0);
    EXPECT_NO_THROW(pic->commit_float());
    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_NE(layer->base_tile(1, 0)->data, nullptr);
}

TEST_F(PicFloatTest, RecordDeletedAfterItsFloat_AndFolderFloat_LeaveNoStalePointer)
{
    auto pic = make_pic(128, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    pic->float_selection();
    // Still valid to the end of the test, because the record stays in the undo list and nothing
    // here trims or clears it.
    auto* record = static_cast<UndoMoveSelect*>(pic->float_record);
    pic->move_float(3, 4);
    pic->commit_float();
    EXPECT_EQ(pic->float_record, nullptr);
    // A folder float has no record: moving it writes into no old record.
    Layer* folder = add_layer(pic.get());
    folder->kind = layer_kind_open_folder;
    pic->rebuild_tree();
    pic->set_current_layer(folder);
    paint_tiles(pic.get(), folder, {{0, 0}});
    pic->float_selection();
    EXPECT_EQ(pic->float_record, nullptr);
    pic->move_float(40, 40);
    // The values from the first float's move are still there, so moving the folder's float by (40,
    // 40) did not write into the older record.
    EXPECT_EQ(record->x, 3);
    EXPECT_EQ(record->y, 4);
    pic->drop_float();
    (void)layer;
}

TEST_F(PicFloatTest, FolderFloat_CommitsAsOneSetOfMemberMoves)
{
    auto pic = make_pic(192, 64);
    // Bottom to top: end marker, three members, the folder.
    Layer* end = add_layer(pic.get());
    end->kind = layer_kind_folder_end;
    Layer* members[3];
    for (Layer*& m : members) {
        m = add_layer(pic.get());
        paint_tiles(pic.get(), m, {{0, 0}});
    }
    Layer* folder = add_layer(pic.get());
    folder->kind = layer_kind_open_folder;
    Layer* outside = add_layer(pic.get());
    paint_tiles(pic.get(), outside, {{0, 0}});
    // Membership follows from the order of the layers and their kinds, and the kinds are set after
    // add_layer, so the tree must be rebuilt before layer_in_folder is asked.
    pic->rebuild_tree();
    ASSERT_TRUE(pic->layer_in_folder(folder, members[1]));
    ASSERT_FALSE(pic->layer_in_folder(folder, outside));
    ASSERT_FALSE(pic->layer_in_folder(nullptr, members[1]));
    paint_tiles(pic.get(), folder, {{0, 0}});  // its composite
    pic->set_current_layer(folder);
    // The three members were painted with the same pattern in the same tile, so one snapshot
    // serves as the reference for all of them.
    const pixels before = grid_pixels(members[0]->image->base.get());

    pic->float_selection();
    ASSERT_NE(pic->float_object, nullptr);
    EXPECT_EQ(pic->undo_list.size(), 1);  // nothing pushed for the lift
    pic->move_float(64, 0);
    pic->commit_float();

    ASSERT_EQ(pic->undo_list.size(), 2);
    auto* set = dynamic_cast<UndoSet*>(pic->undo_list.back());
    ASSERT_NE(set, nullptr);
    // Three moves only: the end marker, the folder itself and the layer above it get none.
    ASSERT_EQ(set->members.size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* move = dynamic_cast<c_undo_move_select2*>(set->members[i]);
        ASSERT_NE(move, nullptr);
        // The set lists its moves from the bottom member up, the order in which the layers were
        // added.
        EXPECT_EQ(move->layer, members[i]);
        EXPECT_EQ(move->x, 64);
        EXPECT_EQ(members[i]->base_tile(0, 0)->data, nullptr);
        EXPECT_NE(members[i]->base_tile(1, 0)->data, nullptr);
    }
    EXPECT_NE(outside->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(outside->base_tile(1, 0)->data, nullptr);

    // The set undoes as one step, its members last to first, and redoes as
    // one.
    EXPECT_EQ(pic->undo(), undo_kind_set);
    for (Layer* m : members)
        EXPECT_EQ(grid_pixels(m->image->base.get()), before);
    auto* redo = dynamic_cast<UndoSet*>(pic->redo_list.back());
    ASSERT_NE(redo, nullptr);
    ASSERT_EQ(redo->members.size(), 3);
    EXPECT_EQ(redo->members[0]->kind, redo_kind_move_select2);
    // Undo runs through the set backwards and collects the inverses as it goes, so the top member
    // comes first here. Redo reverses them again, which restores the first order.
    EXPECT_EQ(static_cast<RedoMoveSelect2*>(redo->members[0])->layer, members[2]);
    EXPECT_EQ(pic->redo(), undo_kind_set);
    for (Layer* m : members) {
        EXPECT_EQ(m->base_tile(0, 0)->data, nullptr);
        EXPECT_NE(m->base_tile(1, 0)->data, nullptr);
    }
}

TEST_F(PicFloatTest, FloatWithoutRecord_SavesIntoTheOpenEdit_OrRefuses)
{
    auto pic = make_pic(128, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    // Builds a float by hand, with no lift and so no record. The layer's own tile stays where it
    // is, and the opaque float tile is placed one tile to the right.
    auto make_float = [&] {
        auto* object = new FloatObject(pic.get());
        object->layer = layer;
        fill_tile_with(&app.mgr, object->tiles->tile_at(0, 0), [](int, int, unsigned char* p) {
            p[0] = p[1] = p[2] = 9;
            p[3] = 255;
        });
        object->x = 64;
        pic->float_object.reset(object);
    };
    make_float();
    // The refusal leaves the float in place, and the commit further down lands this same float.
    EXPECT_THROW_REASON(pic->commit_float(), "error", "float.drop_without_record");
    UndoPaintData edit(&app.mgr, pic->tile_columns, pic->tile_rows);
    pic->paint_record = &edit;
    pic->commit_float();
    // The document holds a plain pointer to a local record that is destroyed before the document,
    // so it must be cleared here.
    pic->paint_record = nullptr;
    EXPECT_EQ(pic->float_object, nullptr);
    // Nothing was lifted from this tile and nothing lands on it, so the edit has no reason to save
    // it.
    EXPECT_EQ(edit.saved_flags->get(0, 0), 0);
    EXPECT_EQ(edit.saved_flags->get(1, 0), 1);
    unsigned char p[4];
    tile_pixel(layer->base_tile(1, 0), 5, 5, p);
    EXPECT_EQ(p[0], 9);
    EXPECT_EQ(p[3], 255);
}

TEST_F(PicFloatTest, SecondFloat_NeedsAnEdit_SavesEachTileOnce)
{
    auto pic = make_pic(128, 64);
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    const unsigned char* original = layer->base_tile(0, 0)->data;
    auto* object = new FloatObject(pic.get());
    object->layer = layer;
    fill_tile_with(&app.mgr, object->tiles->tile_at(0, 0), [](int, int, unsigned char* p) {
        p[0] = p[1] = p[2] = 1;
        p[3] = 255;
    });
    pic->float_object2 = object;
    EXPECT_THROW_REASON(pic->commit_float2(), "error", "float.drop_without_record");
    UndoPaintData edit(&app.mgr, pic->tile_columns, pic->tile_rows);
    // Only the flag is set and the saved tile stays empty, so a second save of this tile would
    // show up as a buffer in edit.saved.
    edit.saved_flags->set(1, 0, 1);  // already saved earlier in the edit
    pic->paint_record = &edit;
    // An offset of 32 spreads the tile over columns 32 to 95, half in each layer tile, so the drop
    // meets one tile that is not yet saved and one already flagged.
    object->x = 32;
    pic->commit_float2();
    pic->paint_record = nullptr;
    EXPECT_EQ(pic->float_object2, nullptr);
    // The layer's former buffer itself went into the record, and the layer got a new one to draw
    // on.
    EXPECT_EQ(edit.saved->tile_at(0, 0)->data, original);
    EXPECT_EQ(edit.saved->tile_at(1, 0)->data, nullptr);
    unsigned char p[4];
    // The first pixel of the second tile is layer column 64, which shows column 32 of the float.
    tile_pixel(layer->base_tile(1, 0), 0, 0, p);
    EXPECT_EQ(p[0], 1);
}

TEST_F(PicFloatTest, Refusals_NoLayerOrLayerGone)
{
    auto pic = make_pic(64, 64);
    EXPECT_THROW_REASON(pic->float_layer(), "error", "float.no_current_layer");
    EXPECT_THROW_REASON(pic->move_layer_pixels(nullptr, 1, 1), "error", "float.move_pixels_no_layer");
    // Moving with no float does nothing, unlike the two calls above, which raise.
    EXPECT_NO_THROW(pic->move_float(3, 3));
    Layer* layer = current_layer_with_pixels(pic.get(), {{0, 0}});
    // move_layer_pixels returns its record to the caller instead of pushing it, so the test has to
    // own it.
    std::unique_ptr<c_undo_move_select2> move(pic->move_layer_pixels(layer, 10, 0));
    pic->layers->take(layer);
    // The layer is out of the document but stays alive, so the records' pointers remain valid and
    // the check has to look for the layer in the document.
    std::unique_ptr<Layer> gone(layer);
    pic->current = nullptr;
    pic->rebuild_tree();
    RedoMoveSelect redo(layer, 1, 1);
    RedoMoveSelect2 redo2(layer, 1, 1);
    for (UndoData* record : {static_cast<UndoData*>(move.get()), static_cast<UndoData*>(&redo),
             static_cast<UndoData*>(&redo2)}) {
        const undo_kind_handler* handler = undo_handler_for(record->kind);
        ASSERT_NE(handler, nullptr);
        // The check is called directly, without an apply, so the refusal comes before any pixel is
        // touched. The three kinds give the same reason.
        EXPECT_THROW_REASON(handler->check(*pic, *record), "error", "history.float_layer_gone");
    }
}

}  // namespace
}  // namespace paint
