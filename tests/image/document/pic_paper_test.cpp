// The document's paper operations: preparing rectangles, which border cells
// are cleared, refusing an occupied undo slot, and the paper's tile helpers.
#include <gtest/gtest.h>

#include "image/document/paper_fixture.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace paper_fixture;

class PicPaperTest : public paper_test {
protected:
    std::string states()
    {
        std::string text;
        for (int r = 0; r < pic->tile_rows; ++r) {
            for (int c = 0; c < pic->tile_columns; ++c)
                text += char('0' + pic->paper()->state_at(c, r)->state);
            text += '/';
        }
        return text;
    }
};

TEST_F(PicPaperTest, PrepareRect_ClipsAndPreparesTheCoveredTiles)
{
    struct rect_case {
        int x, y, w, h;
        const char* states;
    };
    // 200 x 150: 4 x 3 tiles.
    const rect_case cases[] = {
        {-50, 70, 10, 10, "0000/2000/0000/"},   // wholly left: column 0 of the row
        {0, 0, 0, 0, "2000/0000/0000/"},        // empty at the origin: tile (0, 0)
        {63, 63, 2, 2, "2200/2200/0000/"},
        {150, 100, 500, 500, "0000/0022/0022/"},  // clipped at the right and bottom
        {-10, -10, 1000, 1000, "2222/2222/2222/"},
    };
    for (const rect_case& k : cases) {
        make(200, 150);
        pic->prepare_paper_rect(k.x, k.y, k.w, k.h);
        EXPECT_EQ(states(), k.states) << k.x << "," << k.y << " " << k.w << "x" << k.h;
    }
}

TEST_F(PicPaperTest, PrepareRect_LoadsCleanTilesOnlyAndKeepsDirtyOnes)
{
    make(128, 64);
    fill_layer_tile(layer, 0, 0, {1, 2, 3, 255});
    fill_layer_tile(layer, 1, 0, {4, 5, 6, 255});
    pic->paper()->state_at(1, 0)->state = paper_state_stored;  // the paper agrees already
    pic->paper_bitmap()->at(64, 0).a = 7;
    pic->prepare_paper_rect(0, 0, 128, 64);
    EXPECT_EQ(pic->paper_bitmap()->at(0, 0).b, 1 << 8);
    EXPECT_EQ(pic->paper_bitmap()->at(64, 0).a, 7);

    pic->begin_layer_edit(this, 2);
    pic->paper_tile(0, 0);
    paint_cell(5, 5, {9, 9, 9, 255});
    pic->prepare_paper_rect(0, 0, 10, 10);
    EXPECT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_dirty);
    pic->commit_paper();
    EXPECT_EQ(layer_pixel_at(layer, 5, 5), (std::array<int, 4>{9, 9, 9, 255}));
}

TEST_F(PicPaperTest, PaperTile_ClearsOnlyTheLeftAndTopBorders)
{
    make(100, 70);  // 2 x 2 tiles, 128 x 128 cells
    be_bitmap* cells = pic->paper_bitmap();
    ASSERT_EQ(cells->width, 128);
    ASSERT_EQ(cells->height, 128);
    for (int i = -1; i <= 128; ++i) {
        cells->at(-1, i).a = cells->at(128, i).a = 0x1234;
        cells->at(i, -1).a = cells->at(i, 128).a = 0x1234;
    }
    pic->begin_layer_edit(this, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            pic->paper_tile(c, r);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(cells->at(-1, i).a, 0) << i;
        EXPECT_EQ(cells->at(i, -1).a, 0) << i;
        EXPECT_EQ(cells->at(128, i).a, 0x1234) << i;
        EXPECT_EQ(cells->at(i, 128).a, 0x1234) << i;
    }
    // The corners belong to no tile's row or column.
    EXPECT_EQ(cells->at(-1, -1).a, 0x1234);
    EXPECT_EQ(cells->at(128, 128).a, 0x1234);
}

TEST_F(PicPaperTest, PaperTile_OccupiedUndoSlotRaisesAndLeavesTheState)
{
    make(64, 64);
    pic->begin_layer_edit(this, 2);
    auto* slot = pic->paint_record->saved->tile_at(0, 0);
    app.mgr.alloc(slot);
    EXPECT_THROW_REASON(pic->paper_tile(0, 0), "error", "pic.paper_slot_taken");
    EXPECT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_clean);
    EXPECT_EQ(pic->paint_record->saved_flags->get(0, 0), 0);
}

TEST_F(PicPaperTest, PreloadAndMarkTaken)
{
    make(128, 64);
    fill_layer_tile(layer, 1, 0, {1, 2, 3, 4});
    pic->preload_paper_tile(1, 0);
    EXPECT_EQ(pic->paper_bitmap()->at(64, 0).r, 3 << 8);
    EXPECT_EQ(pic->paper()->state_at(1, 0)->state, paper_state_clean);
    pic->preload_paper_tile(2, 0);  // outside: nothing
    pic->preload_paper_tile(-1, 0);

    c_paper* paper = pic->paper();
    EXPECT_EQ(paper->mark_taken(1, 0, 7)->edit_counter, 7);
    EXPECT_EQ(paper->mark_taken(2, 0, 7), nullptr);
    pic->begin_layer_edit(this, 2);
    pic->paper_tile(0, 0);
    EXPECT_EQ(paper->state_at(0, 0)->edit_counter, pic->edit_counter);
}

TEST_F(PicPaperTest, CurrentLayerVisible)
{
    EXPECT_EQ(current_layer_visible(nullptr), 0);
    make(64, 64);
    EXPECT_EQ(current_layer_visible(pic.get()), 1);
    layer->visible = 0;
    EXPECT_EQ(current_layer_visible(pic.get()), 0);
    Pic empty(&app.mgr, 10, 10);
    EXPECT_EQ(current_layer_visible(&empty), 0);
}

}  // namespace
}  // namespace paint
