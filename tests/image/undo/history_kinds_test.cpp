// Applying the history's own records: paint records exchange tile records
// between record and layer (mask tiles too), selection records copy blocks
// of the selection back, and records that no longer fit are refused before
// anything moves.
#include <gtest/gtest.h>

#include <cstring>

#include "image/document/history_fixture.h"
#include "image/paper/paper.h"
#include "image/tiles/tile_access.h"
#include "image/undo/history_kinds.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace history_fixture;

// Takes records through undo and redo on a small document and checks where the tile buffers end
// up. make_doc sets up the document and the fixture's layer; paint_tile puts new grey into the
// layer and the old tile into the record, and push_undo hands the record to the document. undo
// applies it and puts the inverse at the back of redo_list, and redo goes the other way. The paint
// tests compare buffer addresses, because these records swap buffers, while the selection test
// compares bytes.
class HistoryKindsTest : public history_test {};

// Samples the first channel of one inner pixel. A tile without a buffer reads as 0, which the
// check of tile (1, 1) after redo relies on.
unsigned char grey_of(const t_tile<64, 4>* tile)
{
    unsigned char p[4];
    tile_pixel(tile, 17, 33, p);
    return p[0];
}

TEST_F(HistoryKindsTest, PaintRecord_UndoBringsBackBuffersAndRedoThePaintedOnes)
{
    auto pic = make_doc();
    // Three tiles: two had pixels, one was empty before the edit.
    fill_grey(&app.mgr, layer->base_tile(0, 0), 10);
    fill_grey(&app.mgr, layer->base_tile(3, 1), 20);
    // The addresses are taken before painting, so that the checks after undo can tell the original
    // buffers from copies with equal bytes.
    unsigned char* original[2] = {layer->base_tile(0, 0)->data, layer->base_tile(3, 1)->data};
    auto* record = new_paint_record(*pic);
    paint_tile(&app.mgr, *record, layer, 0, 0, 110);
    paint_tile(&app.mgr, *record, layer, 3, 1, 120);
    paint_tile(&app.mgr, *record, layer, 2, 2, 130);
    unsigned char* painted[3] = {layer->base_tile(0, 0)->data, layer->base_tile(3, 1)->data,
        layer->base_tile(2, 2)->data};
    pic->push_undo(record);
    // Undoing paint must leave this count alone, unlike undoing a selection, which raises it by
    // one.
    const int count_before = pic->tile_change_count(2, 2);

    ASSERT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_EQ(pic->commits, 1);
    EXPECT_EQ(layer->base_tile(0, 0)->data, original[0]);
    EXPECT_EQ(layer->base_tile(3, 1)->data, original[1]);
    // The tile was empty before the edit, so undo takes its buffer away instead of clearing the
    // pixels to 0.
    EXPECT_EQ(layer->base_tile(2, 2)->data, nullptr);
    EXPECT_EQ(grey_of(layer->base_tile(0, 0)), 10);
    EXPECT_EQ(grey_of(layer->base_tile(3, 1)), 20);
    for (auto [c, r] : {std::pair{0, 0}, {3, 1}, {2, 2}}) {
        EXPECT_EQ(pic->tile_info(c, r)->change_bits, 1) << c << "," << r;
        EXPECT_EQ(pic->paper_object->state_at(c, r)->state, paper_state_clean);
        EXPECT_EQ(layer->tile_states->at(c, r)->render_flag, 1);
    }
    EXPECT_EQ(pic->tile_change_count(2, 2), count_before);
    EXPECT_EQ(pic->tile_info(1, 0)->change_bits, 0);

    // The inverse holds exactly the three painted tiles.
    ASSERT_EQ(pic->redo_list.size(), 1);
    auto* inverse = static_cast<UndoPaintData*>(pic->redo_list.back());
    EXPECT_EQ(inverse->layer, layer);
    int saved = 0;
    // The sum runs over the whole grid, so a tile flagged by mistake shows up as well as a missing
    // one.
    for (int i = 0; i < pic->tile_columns * pic->tile_rows; ++i)
        saved += inverse->saved_flags->values[i];
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(inverse->saved_mask, nullptr);

    ASSERT_EQ(pic->redo(), undo_kind_paint);
    EXPECT_EQ(layer->base_tile(0, 0)->data, painted[0]);
    EXPECT_EQ(layer->base_tile(3, 1)->data, painted[1]);
    EXPECT_EQ(layer->base_tile(2, 2)->data, painted[2]);
    EXPECT_EQ(grey_of(layer->base_tile(0, 0)), 110);
    EXPECT_EQ(grey_of(layer->base_tile(3, 1)), 120);
    EXPECT_EQ(grey_of(layer->base_tile(2, 2)), 130);
    EXPECT_EQ(grey_of(layer->base_tile(1, 1)), 0);
    EXPECT_TRUE(pic->redo_list.empty());
}

TEST_F(HistoryKindsTest, PaintRecord_ExchangesMaskTilesAndGivesTheLayerAMask)
{
    auto pic = make_doc();
    auto* record = new_paint_record(*pic);
    // saved_mask can be null, as in the inverse checked in the test above, so the store has to
    // exist before a tile is taken from it.
    record->ensure_mask_store();
    auto* saved = record->saved_mask->tile_at(1, 2);
    app.sc_mgr.alloc(saved);
    std::memset(saved->data, 77, saved->data_size);
    unsigned char* buffer = saved->data;
    record->saved_mask_flags->set(1, 2, 1);
    pic->push_undo(record);
    ASSERT_FALSE(layer->has_mask());

    ASSERT_EQ(pic->undo(), undo_kind_paint);
    ASSERT_TRUE(layer->has_mask());
    EXPECT_EQ(layer->mask->tiles->tile_at(1, 2)->data, buffer);
    auto* inverse = static_cast<UndoPaintData*>(pic->redo_list.back());
    ASSERT_NE(inverse->saved_mask, nullptr);
    EXPECT_EQ(inverse->saved_mask_flags->get(1, 2), 1);
    // The layer had no mask before, so the inverse keeps tile (1, 2) flagged but empty. Redo then
    // empties that tile, while the layer's mask itself stays.
    EXPECT_EQ(inverse->saved_mask->tile_at(1, 2)->data, nullptr);
    EXPECT_EQ(pic->tile_info(1, 2)->change_bits, 1);

    ASSERT_EQ(pic->redo(), undo_kind_paint);
    EXPECT_EQ(layer->mask->tiles->tile_at(1, 2)->data, nullptr);
    EXPECT_EQ(static_cast<UndoPaintData*>(pic->undo_list.back())->saved_mask->tile_at(1, 2)->data, buffer);
}

TEST_F(HistoryKindsTest, PaintRecord_RefusedWhileItsLayerIsNotListed)
{
    auto pic = make_doc();
    fill_grey(&app.mgr, layer->base_tile(0, 0), 10);
    auto* record = new_paint_record(*pic);
    paint_tile(&app.mgr, *record, layer, 0, 0, 110);
    pic->push_undo(record);
    // take unlists the layer without deleting it: the checks below still read its tiles, and
    // insert puts the same object back.
    pic->layers->take(layer);
    EXPECT_THROW_REASON(pic->undo(), "error", "history.paint_layer_gone");
    EXPECT_EQ(pic->undo_list.back(), record);
    EXPECT_TRUE(pic->redo_list.empty());
    EXPECT_EQ(grey_of(layer->base_tile(0, 0)), 110);
    EXPECT_EQ(record->saved_flags->get(0, 0), 1);
    // Back in the list, the same record undoes.
    pic->layers->insert(0, layer);
    EXPECT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_EQ(grey_of(layer->base_tile(0, 0)), 10);
}

TEST_F(HistoryKindsTest, PaintRecord_FailedPaperCommitMovesNothing)
{
    auto pic = make_doc();
    fill_grey(&app.mgr, layer->base_tile(1, 1), 10);
    auto* record = new_paint_record(*pic);
    paint_tile(&app.mgr, *record, layer, 1, 1, 110);
    pic->push_undo(record);
    // The commit has to come before the exchange. If it threw after a swap, the layer would show
    // 10 and the record would hold 110.
    pic->refuse_commit = true;
    EXPECT_THROW_REASON(pic->undo(), "error", "test.refused_commit");
    EXPECT_EQ(grey_of(layer->base_tile(1, 1)), 110);
    EXPECT_EQ(grey_of(record->saved->tile_at(1, 1)), 10);
    EXPECT_EQ(pic->undo_list.back(), record);
    pic->refuse_commit = false;
    EXPECT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_EQ(grey_of(layer->base_tile(1, 1)), 10);
}

TEST_F(HistoryKindsTest, PaintRecord_RefusedWhenItsGridDoesNotFitTheDocument)
{
    auto pic = make_doc();
    auto* record = new UndoPaintData(&app.mgr, 2, 2);  // made before a canvas resize
    // The layer is set as in a usable record, so that the refusal comes from the 2 by 2 grid.
    record->layer = layer;
    pic->push_undo(record);
    EXPECT_THROW_REASON(pic->undo(), "error", "history.paint_saved_grid_size");
    EXPECT_EQ(pic->undo_list.back(), record);
}

TEST_F(HistoryKindsTest, StrokeRecordWithoutStrokeHandler_RaisesNop)
{
    auto pic = make_doc();
    auto* record = new_paint_record(*pic);
    int stroke = 0;
    // A non-null stroke sends the record to the stroke handler. The handler below does not read
    // the pointer, so the address of a local will do.
    record->stroke = &stroke;
    pic->push_undo(record);
    EXPECT_THROW_REASON(pic->undo(), "nop", "history.no_stroke_handler");
    EXPECT_EQ(pic->undo_list.back(), record);
    // With a handler installed the stroke record goes to it.
    set_paint_stroke_handler({nullptr, [](Pic&, UndoData&) -> UndoData* { return new logged_record(5); }});
    EXPECT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_EQ(pic->redo_list.back()->kind, logged_kind);
    // The handler is not part of the document, so it is removed here; otherwise it would outlive
    // this test.
    set_paint_stroke_handler({});
}

TEST_F(HistoryKindsTest, SelectRecord_SwapsBlocksAndTheSelectionFlag)
{
    auto pic = make_doc();
    auto& mask = *pic->selection;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mask.at(64 + x, y) = 200;  // tile (1, 0) selected now
    pic->selection_exists = 1;
    // The record saved tile (1, 0) empty and tile (0, 1) half selected.
    auto* record = new UndoSelectData(&app.sc_mgr, pic->tile_columns, pic->tile_rows);
    // Flagged without a buffer means saved as empty, so undo has to turn the 200s of this tile
    // into 0.
    record->saved_flags->set(1, 0, 1);
    auto* half = record->saved->tile_at(0, 1);
    app.sc_mgr.alloc(half);
    std::memset(half->data, 128, half->data_size);
    record->saved_flags->set(0, 1, 1);
    record->selection_existed = 0;
    pic->push_undo(record);
    const int count = pic->tile_change_count(1, 0);

    ASSERT_EQ(pic->undo(), undo_kind_select);
    // (69, 5) lies in tile (1, 0) and (10, 74) in tile (0, 1): one sample for each saved tile.
    EXPECT_EQ(mask.at(64 + 5, 5), 0);
    EXPECT_EQ(mask.at(10, 64 + 10), 128);
    // The flag comes from the record's selection_existed, not from the bytes: tile (0, 1) is half
    // selected now, yet the flag is 0.
    EXPECT_EQ(pic->selection_exists, 0);
    EXPECT_EQ(pic->tile_change_count(1, 0), count + 1);
    ASSERT_EQ(pic->redo(), undo_kind_select);
    EXPECT_EQ(mask.at(64 + 5, 5), 200);
    EXPECT_EQ(mask.at(10, 64 + 10), 0);
    EXPECT_EQ(pic->selection_exists, 1);
}

}  // namespace
}  // namespace paint
