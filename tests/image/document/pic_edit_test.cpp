// The edit bracket round a paint edit: which tiles are taken into the paper,
// what the open record holds, what the commit writes back and recomposites,
// and what opening and closing refuse.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "image/document/paper_fixture.h"
#include "foundation/command_ids.h"
#include "image/document/pending_command.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace paper_fixture;

// Counts the update notices, so a test can show that one commit sends a single notice however many
// tiles it covers.
struct update_listener : PicListener {
    update_listener() : PicListener("test") {}
    void on_picture_updated() override { ++updates; }
    int updates = 0;
};

class PicEditTest : public paper_test {
protected:
    // Copies the change counts row by row, so tile (c, r) is at r * tile_columns + c. Being a
    // copy, it stays put while later marks raise the live counts.
    std::vector<int> change_counts()
    {
        std::vector<int> counts;
        for (int i = 0; i < pic->tile_records->count; ++i)
            counts.push_back(pic->tile_records->records[i].change_count);
        return counts;
    }
};

TEST_F(PicEditTest, ThreeTilesPainted_CommitAndRecompositeExactlyThose)
{
    make(300, 200);  // 5 x 4 tiles
    // Only this tile has pixels before the edit, so the three painted tiles cover both a loaded
    // tile and empty ones.
    fill_layer_tile(layer, 1, 1, {10, 20, 30, 255});
    // The address is kept to prove later that the buffer was moved and not copied.
    unsigned char* former_buffer = layer->base_tile(1, 1)->data;
    pic->rebuild_tree();
    pic->recomposite_all();
    update_listener listener;
    pic->add_listener(&listener);
    // Taken after the full recomposite, so any later difference comes from the edit alone.
    const std::vector<int> before = change_counts();

    pic->begin_layer_edit(this, 2);
    auto* record = static_cast<UndoPaintData*>(pic->open_edit);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, undo_kind_paint);
    EXPECT_EQ(pic->paint_record, record);
    EXPECT_EQ(record->layer, layer);

    // The first and last tiles of the grid and one inside. Tile (4, 3) reaches past the canvas,
    // which ends at 300 x 200 while the tile runs to 320 x 256.
    const std::set<std::pair<int, int>> painted = {{0, 0}, {1, 1}, {4, 3}};
    for (auto [c, r] : painted) {
        // A tile has to be taken into the paper before it is painted: this call saves the layer's
        // tile in the record and loads its pixels. The cell painted in tile (1, 1) is (69, 70).
        pic->paper_tile(c, r);
        paint_cell(64 * c + 5, 64 * r + 6, {200, 100, 50, 255});
    }
    // If a repeat moved the tile again, the layer's now empty tile would replace the saved pixels
    // and undo would lose them.
    pic->paper_tile(1, 1);  // a second time: nothing moves again
    // The layer tile moved into the record: the record holds the very buffer.
    EXPECT_EQ(record->saved->tile_at(1, 1)->data, former_buffer);
    EXPECT_EQ(layer->base_tile(1, 1)->data, nullptr);

    pic->commit_and_recomposite();
    EXPECT_EQ(listener.updates, 1);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            const bool was_painted = painted.count({c, r}) > 0;
            SCOPED_TRACE(testing::Message() << c << "," << r);
            EXPECT_EQ(record->saved_flags->get(c, r), was_painted ? 1 : 0);
            // A committed tile ends as stored, while tiles the edit did not touch stay clean.
            EXPECT_EQ(pic->paper()->state_at(c, r)->state, was_painted ? paper_state_stored : paper_state_clean);
            // The recomposite has used up the change bits. After commit_paper alone they stay set,
            // as the mask test below shows.
            EXPECT_EQ(pic->tile_info(c, r)->change_bits, 0);
            const int i = r * pic->tile_columns + c;
            // One mark for each painted tile and none elsewhere, so the neighbours are not
            // recomposited needlessly.
            EXPECT_EQ(change_counts()[std::size_t(i)], before[std::size_t(i)] + (was_painted ? 1 : 0));
            // Tile (1, 1) has pixels again, in another buffer: its former one stays in the record
            // for undo.
            EXPECT_EQ(layer->base_tile(c, r)->data != nullptr, was_painted);
        }
    // Painted cells reach the layer and the composite; the rest of a loaded
    // tile keeps the layer's former pixels.
    EXPECT_EQ(layer_pixel_at(layer, 69, 70), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(layer_pixel_at(layer, 70, 70), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(layer_pixel_at(layer, 0, 0), (std::array<int, 4>{255, 255, 255, 0}));  // loaded empty: white
    // The composite lists its channels in the reverse order of the layer pixels, so a painted
    // {200, 100, 50} reads {50, 100, 200}.
    EXPECT_EQ(composite_at(5, 6), (std::array<int, 3>{50, 100, 200}));
    EXPECT_EQ(composite_at(256 + 5, 192 + 6), (std::array<int, 3>{50, 100, 200}));
    EXPECT_EQ(composite_at(70, 70), (std::array<int, 3>{30, 20, 10}));
    // The listener is a local while the document belongs to the fixture, so it must be taken off
    // before it goes out of scope.
    pic->remove_listener(&listener);
}

TEST_F(PicEditTest, EndEdit_PushesTheRecordAndClosesTheEdit)
{
    make(300, 200);
    pic->begin_layer_edit(this, 3);
    for (auto [c, r] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{4, 3}})
        pic->paper_tile(c, r);
    // end_edit clears open_edit, so the pointer is kept to show that this very record, not a copy,
    // lands on the undo list.
    UndoData* record = pic->open_edit;
    pic->end_edit();
    EXPECT_EQ(pic->open_edit, nullptr);
    EXPECT_EQ(pic->paint_record, nullptr);
    EXPECT_EQ(pic->edit_tool_id, 0);
    EXPECT_EQ(pic->edit_owner, nullptr);
    ASSERT_FALSE(pic->undo_list.empty());
    ASSERT_EQ(pic->undo_list.back(), record);
    auto* pushed = static_cast<UndoPaintData*>(record);
    EXPECT_EQ(pushed->kind, undo_kind_paint);
    int saved = 0;
    // Flags are 0 or 1, so the sum counts the tiles saved. No cell was painted here: taking a tile
    // into the paper is enough to save it.
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            saved += pushed->saved_flags->get(c, r);
    EXPECT_EQ(saved, 3);
}

TEST_F(PicEditTest, EditWithoutTiles_StillPushesAndOpeningClearsRedo)
{
    make(64, 64);
    // Put there by hand so that opening the edit has something to clear.
    pic->redo_list.push_back(new c_undo_saved);
    pic->begin_layer_edit(this, 8);
    EXPECT_TRUE(pic->redo_list.empty());  // at once, before anything is painted
    // Counted after the edit is open, so the extra record below can only come from end_edit.
    const int records = pic->undo_list.size();
    pic->end_edit();
    ASSERT_EQ(pic->undo_list.size(), records + 1);
    auto* pushed = static_cast<UndoPaintData*>(pic->undo_list.back());
    EXPECT_EQ(pushed->kind, undo_kind_paint);
    EXPECT_EQ(pushed->saved_flags->get(0, 0), 0);

    pic->begin_layer_edit(this, 34);  // a selection edit pushes its record too
    pic->end_edit();
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_select);
}

TEST_F(PicEditTest, PreserveTransparency_KeepsEveryAlpha)
{
    make(128, 64);
    layer->protect = 1;
    // Tile 0: left half opaque grey, right half transparent; tile 1 empty.
    doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(0, 0), [](int x, int, unsigned char* p) {
        p[0] = p[1] = p[2] = 90;
        // Three bands: alpha 255 in columns 0 to 31, 100 in columns 32 to 47 and 0 from 48 on.
        p[3] = x < 32 ? 255 : (x < 48 ? 100 : 0);
    });
    pic->begin_layer_edit(this, 2);
    for (int c = 0; c < 2; ++c) {
        // Both tiles are painted all over with opaque colour, so only the protection can keep the
        // former alpha.
        pic->paper_tile(c, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                paint_cell(64 * c + x, y, {1, 2, 3, 255});
    }
    pic->commit_paper();
    // The columns lie on both sides of each band edge, where an alpha taken from a neighbouring
    // pixel would show.
    for (int x : {0, 31, 32, 47, 48, 63}) {
        const int alpha = x < 32 ? 255 : (x < 48 ? 100 : 0);
        // Where alpha is 0 the colour goes to zero too, although the layer held grey 90 there
        // before the edit.
        const std::array<int, 4> expect = alpha ? std::array<int, 4>{1, 2, 3, alpha} : std::array<int, 4>{0, 0, 0, 0};
        EXPECT_EQ(layer_pixel_at(layer, x, 9), expect) << x;
    }
    EXPECT_EQ(layer_pixel_at(layer, 64 + 7, 7)[3], 0);  // empty before: stays transparent
}

TEST_F(PicEditTest, PreserveTransparencyWithoutRecord_ReadsTheLiveTile)
{
    make(64, 64);
    layer->protect = 1;
    doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(0, 0), [](int x, int, unsigned char* p) {
        p[0] = p[1] = p[2] = 90;
        p[3] = x < 10 ? 200 : 0;
    });
    // A new document starts with 1 here. Zero selects the plain commit, which writes the paper's
    // colour unmixed: {7, 8, 9} arrives as painted.
    pic->stroke_opacity_paper = 0;
    pic->begin_edit(this, 2);  // a record-less edit: the live tile never moves
    EXPECT_EQ(pic->open_edit, nullptr);
    pic->paper_tile(0, 0);
    // Without a record there is nowhere to move the tile, so the commit must take the former alpha
    // from the same buffer it writes to.
    EXPECT_NE(layer->base_tile(0, 0)->data, nullptr);
    for (int x = 0; x < 64; ++x)
        paint_cell(x, 4, {7, 8, 9, 255});
    pic->commit_paper();
    // Column 3 takes the new colour but keeps alpha 200, column 30 stays transparent, and row 5,
    // which was not painted, keeps its grey.
    EXPECT_EQ(layer_pixel_at(layer, 3, 4), (std::array<int, 4>{7, 8, 9, 200}));
    EXPECT_EQ(layer_pixel_at(layer, 30, 4)[3], 0);
    EXPECT_EQ(layer_pixel_at(layer, 3, 5), (std::array<int, 4>{90, 90, 90, 200}));
}

TEST_F(PicEditTest, StrokeOpacityPaper_MergesAtTheBrushOpacity)
{
    struct merge_case {
        const char* what;
        int mode;
        std::array<int, 4> former;  // blue green red alpha; alpha 0 = empty tile
        std::array<int, 4> stroke;
        std::array<int, 4> expect;
    };
    // At opacity 128. Over an empty layer normal scales alpha by 128 / 256
    // and multiply and screen by about 128 / 255; over pixels the normal,
    // multiply and screen formulas.
    const merge_case cases[] = {
        {"normal over empty", 0, {0, 0, 0, 0}, {40, 80, 120, 255}, {40, 80, 120, 127}},
        {"multiply over empty", 1, {0, 0, 0, 0}, {40, 80, 120, 255}, {40, 80, 120, 128}},
        {"screen over empty", 2, {0, 0, 0, 0}, {40, 80, 120, 255}, {40, 80, 120, 128}},
        // sa = 127, e = 65025: c = (127 s + 128 d) / 255, alpha 255.
        {"normal over opaque", 0, {200, 100, 0, 255}, {0, 200, 255, 255}, {100, 149, 127, 255}},
        // sa = 128: c = (128 (s d / 255) + 127 d) / 255.
        {"multiply over opaque", 1, {200, 100, 0, 255}, {0, 200, 255, 255}, {99, 89, 0, 255}},
        // c = (128 (255 - (255 - s)(255 - d) / 255) + 127 d) / 255.
        {"screen over opaque", 2, {200, 100, 0, 255}, {0, 200, 255, 255}, {200, 161, 128, 255}},
        {"unpainted pixel keeps the layer", 0, {200, 100, 0, 255}, {255, 255, 255, 0}, {200, 100, 0, 255}},
    };
    // Traced for the opaque cases: normal gives blue (127 * 0 + 128 * 200) / 255 = 100. Multiply
    // gives blue 127 * 200 / 255 = 99. Screen gives green 255 - 55 * 155 / 255 = 221.57 first,
    // then (128 * 221.57 + 127 * 100) / 255 = 161. Results are cut down, not rounded.
    for (const merge_case& k : cases) {
        SCOPED_TRACE(k.what);
        make(64, 64);
        // A former alpha of 0 leaves the layer tile without a buffer, so the merge meets a missing
        // tile and not just a transparent one.
        if (k.former[3])
            fill_layer_tile(layer, 0, 0, k.former);
        // Opacity and mode are set before the edit opens, since begin_layer_edit decides from them
        // whether to use stroke-opacity paper.
        app.stroke_opacity = 128;
        app.merge_mode = k.mode;
        pic->begin_layer_edit(this, 2);
        ASSERT_EQ(pic->stroke_opacity_paper, 1);
        pic->paper_tile(0, 0);
        // The stroke is painted on an empty paper, yet the layer's tile
        // still moved into the record.
        EXPECT_EQ(pic->paper_bitmap()->at(1, 1).a, 0);
        EXPECT_EQ(pic->paint_record->saved_flags->get(0, 0), 1);
        paint_cell(1, 1, k.stroke);
        pic->commit_paper();
        // The document has taken over the application's opacity and still holds it after the
        // commit.
        EXPECT_EQ(pic->stroke_opacity, 128);
        EXPECT_EQ(layer_pixel_at(layer, 1, 1), k.expect);
        // The edit is still open, so the document is dropped together with it and the next case
        // starts afresh.
        pic.reset();
    }
}

TEST_F(PicEditTest, StrokeOpacityPaper_OnlyForTheBrushBelowFullAndNotTransparent)
{
    make(64, 64);
    const struct {
        int tool, opacity;
        bool transparent;
        int expect;
    } cases[] = {{2, 128, false, 1}, {2, 256, false, 0}, {3, 128, false, 0}, {2, 128, true, 0}};
    // The first row meets all three conditions and each other row breaks one: opacity 256, which
    // is full, another tool, or transparent painting.
    for (auto k : cases) {
        app.stroke_opacity = k.opacity;
        app.transparent = k.transparent;
        pic->begin_layer_edit(this, k.tool);
        EXPECT_EQ(pic->stroke_opacity_paper, k.expect) << k.tool << " " << k.opacity;
        // The edit must be closed before the next case, as opening a second one raises.
        pic->end_edit();
    }
}

TEST_F(PicEditTest, BeginLayerEditWhileOpen_RaisesAndLeavesThePaperAlone)
{
    make(128, 128);
    pic->begin_layer_edit(this, 2);
    // This tile is the witness: it turns dirty, and a paper reset by a refused call would lose
    // that state.
    pic->paper_tile(1, 1);
    UndoData* open = pic->open_edit;
    const int counter = pic->edit_counter;
    app.mask_editing = 1;      // would reset every paper state
    app.stroke_opacity = 100;  // so would stroke-opacity paper mode
    // A paint tool and a selection tool are both refused, so the check does not depend on which
    // record would be made.
    for (int tool : {2, 5}) {
        EXPECT_THROW_REASON(pic->begin_layer_edit(this, tool), "error", "edit.already_open");
    }
    // The refusal comes before any state is touched. Otherwise the strokes of the open edit would
    // be lost although the call failed.
    EXPECT_EQ(pic->paper()->state_at(1, 1)->state, paper_state_dirty);
    EXPECT_EQ(pic->open_edit, open);
    EXPECT_EQ(pic->edit_counter, counter);
    // Still 0 although the application now has mask editing on: a refused call does not take over
    // the new mode.
    EXPECT_EQ(pic->layer_mask_mode_seen, 0);
    EXPECT_EQ(pic->edit_tool_id, 2);
    EXPECT_THROW_REASON(pic->begin_edit(this, 2), "error", "edit.already_open");
}

TEST_F(PicEditTest, RefusedToolIds_RaiseErrorAndOpenNothing)
{
    make(64, 64);
    // Stored states together with a low opacity would reveal a paper reset done before the tool id
    // is checked.
    pic->paper()->set_all_states(paper_state_stored);
    app.stroke_opacity = 100;
    // 0 is also the value edit_tool_id has while no edit is open. The other ids lie beside ones
    // that open an edit in these tests.
    for (int tool : {0, 1, 4, 9, 35}) {
        EXPECT_THROW_REASON(pic->begin_layer_edit(this, tool), "error", "edit.unknown_tool") << tool;
        EXPECT_EQ(pic->open_edit, nullptr);
        EXPECT_EQ(pic->edit_tool_id, 0);
    }
    EXPECT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_stored);
    try {
        pic->end_edit();  // no edit: tool id 0
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "error");
    }
    // begin_edit accepts a tool id that begin_layer_edit refuses, so here the error comes only
    // when the edit is closed.
    pic->begin_edit(this, 9);
    EXPECT_THROW_REASON(pic->end_edit(), "error", "edit.end_unknown_tool");
    // The edit is still open after the failed end. Changing its id to a paint tool gets past the
    // tool check and on to the missing record.
    pic->edit_tool_id = 2;  // a record-less paint edit cannot be closed by end_edit
    EXPECT_THROW_REASON(pic->end_edit(), "error", "edit.end_without_record");
    // A failed end leaves the tool id set, so the edit still counts as open and the current layer
    // cannot be changed.
    EXPECT_EQ(pic->edit_tool_id, 2);
}

TEST_F(PicEditTest, SelectionEdit_SavesEachSelectionTileOnce)
{
    make(128, 64);
    pic->selection_exists = 1;
    // Column 70 is column 6 of tile 1, so the saved copy holds this cell at 3 * 64 + 6.
    pic->selection_bitmap()->at(70, 3) = 200;
    pic->begin_layer_edit(this, 5);
    auto* record = static_cast<UndoSelectData*>(pic->open_edit);
    ASSERT_EQ(record->kind, undo_kind_select);
    EXPECT_EQ(record->selection_existed, 1);
    // paint_record is set for paint edits only, while open_edit holds a record of either kind.
    EXPECT_EQ(pic->paint_record, nullptr);
    const int count = pic->tile_change_count(1, 0);
    // Columns 65 to 74 lie wholly in tile column 1, so tile (0, 0) must stay unsaved. The copy is
    // taken now, while the cell still reads 200.
    pic->prepare_paper_rect_undo(65, 0, 10, 10);
    pic->selection_bitmap()->at(70, 3) = 50;  // the edit changes the selection
    pic->backup_selection_tile(1, 0);          // saved already: the copy stays
    // Both calls raise the count, even the second, which saved nothing: marking a tile and saving
    // it are separate steps.
    EXPECT_EQ(pic->tile_change_count(1, 0), count + 2);
    EXPECT_EQ(record->saved_flags->get(0, 0), 0);
    ASSERT_EQ(record->saved_flags->get(1, 0), 1);
    EXPECT_EQ(record->saved->tile_at(1, 0)->data[3 * 64 + 6], 200);
}

TEST_F(PicEditTest, SelectionEdit_SavesClearBlocksWithoutBuffersAndUndoesEveryByte)
{
    // 200 x 130: the last tile column and row reach past the canvas. Block
    // (0, 0) holds random values, block (3, 1) a value only in the margin
    // past the canvas edge, block (1, 1) one in its last byte; the rest are
    // clear. The edit writes random values everywhere.
    make(200, 130);
    c_bitmap<unsigned char>& bits = *pic->selection_bitmap()->bitmap;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(77);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pic->selection_bitmap()->row(y)[x] = static_cast<unsigned char>(random());
    // Column 230 is past the 200-wide canvas but inside tile column 3, which runs from 192 to 255.
    pic->selection_bitmap()->at(230, 70) = 9;
    // The last cell of block (1, 1), which a scan for clear blocks that stops early would miss.
    pic->selection_bitmap()->at(127, 127) = 1;
    pic->selection_exists = 1;
    // Copies stride times height bytes, so the margin past the canvas is compared as well.
    auto snapshot = [&] { return std::vector<unsigned char>(bits.data, bits.data + std::size_t(bits.stride) * bits.height); };
    const std::vector<unsigned char> before = snapshot();
    pic->begin_layer_edit(this, 5);
    auto* record = static_cast<UndoSelectData*>(pic->open_edit);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            // The backup has to come before the block is overwritten, or the record would hold the
            // new bytes.
            pic->backup_selection_tile(c, r);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    pic->selection_bitmap()->row(64 * r + y)[64 * c + x] = static_cast<unsigned char>(random());
        }
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            const bool held = (c == 0 && r == 0) || (c == 3 && r == 1) || (c == 1 && r == 1);
            // The flag says that a block was saved, not its buffer: flag 1 with null data means
            // the block was clear. Undo must then write zeros, not skip the block.
            EXPECT_EQ(record->saved_flags->get(c, r), 1) << c << ", " << r;
            EXPECT_EQ(record->saved->tile_at(c, r)->data != nullptr, held) << c << ", " << r;
        }
    pic->end_edit();
    const std::vector<unsigned char> after = snapshot();
    // Undo brings back the margin bytes too. For the redo below to work, the edited bytes have to
    // be kept when undo replaces them.
    ASSERT_EQ(pic->undo(), undo_kind_select);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(pic->redo(), undo_kind_select);
    EXPECT_EQ(snapshot(), after);
}

TEST_F(PicEditTest, MaskMode_PaintsAndCommitsIntoTheLayerMask)
{
    make(64, 64);
    app.mask_editing = 1;
    pic->begin_layer_edit(this, 2);
    EXPECT_EQ(pic->layer_mask_mode_seen, 1);
    pic->paper_tile(0, 0);
    ASSERT_NE(layer->mask, nullptr);
    // The paper holds alpha with 8 extra low bits, so 255 is stored as 65280, and the 40 << 8
    // written below is 10240 and reaches the mask as 40.
    EXPECT_EQ(pic->paper_bitmap()->at(9, 9).a, 255 << 8);  // an empty mask loads as 255
    EXPECT_EQ(pic->paint_record->saved_mask_flags->get(0, 0), 1);
    pic->paper_bitmap()->at(9, 9).a = 40 << 8;
    pic->commit_paper();
    const auto* mask_tile = layer->mask->tiles->tile_at(0, 0);
    ASSERT_NE(mask_tile->data, nullptr);
    EXPECT_EQ(mask_tile->data[9 * 64 + 9], 40);
    EXPECT_EQ(mask_tile->data[9 * 64 + 10], 255);
    // In mask mode the layer's own pixels are left alone; the edit's only output is the mask.
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(pic->tile_info(0, 0)->change_bits, 3);
}

// Notes the id of each following command it is told about, so a missing or repeated notice shows
// up in the list.
struct counting_command : c_command {
    void on_next_command(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

TEST_F(PicEditTest, BeginCommand_TellsThePendingCommandOnce)
{
    make(64, 64);
    counting_command curve;
    pic->begin_command(36003, &curve);
    // Ending clears the scope only. The command stays pending and must still hear of the next one.
    pic->begin_command(0, nullptr);  // an end: the pending command stays
    EXPECT_EQ(pic->command_scope, nullptr);
    // Beginning the same command again is not a following command, so it is not told.
    pic->begin_command(36003, &curve);
    // Undo is the first different command, so the pending one is told here and then let go; the
    // redo after it finds nothing pending.
    pic->begin_command(cmd::undo, nullptr);
    pic->begin_command(cmd::redo, nullptr);
    EXPECT_EQ(curve.ids, std::vector<int>{cmd::undo});
    EXPECT_EQ(pic->command_id, cmd::redo);
}

}  // namespace
}  // namespace paint
