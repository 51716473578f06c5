// Real edits through the history: a paint edit over three paper tiles is
// undone and redone byte for byte, the saved marker follows save, edit,
// undo and redo, and a selection edit comes back with its flag.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "image/document/paper_fixture.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"

namespace paint {
namespace {

using namespace paper_fixture;

class PicEditUndoTest : public paper_test {
protected:
    // One edit with the brush that paints one cell in each of three tiles.
    void paint_three_tiles(std::array<int, 4> bgra)
    {
        pic->begin_layer_edit(this, 2);
        for (auto [c, r] : tiles) {
            pic->paper_tile(c, r);
            paint_cell(64 * c + 5, 64 * r + 6, bgra);
        }
        pic->end_edit();
    }

    const std::pair<int, int> tiles[3] = {{0, 0}, {1, 1}, {4, 3}};
};

TEST_F(PicEditUndoTest, ThreeTileEdit_UndoRestoresOriginalBuffersAndRedoThePainted)
{
    make(300, 200);  // 5 x 4 tiles
    fill_layer_tile(layer, 1, 1, {10, 20, 30, 255});
    unsigned char* former = layer->base_tile(1, 1)->data;
    paint_three_tiles({200, 100, 50, 255});

    ASSERT_EQ(pic->undo_list.size(), 2);
    auto* record = static_cast<UndoPaintData*>(pic->undo_list.back());
    ASSERT_EQ(record->kind, undo_kind_paint);
    int saved = 0;
    for (int i = 0; i < pic->tile_columns * pic->tile_rows; ++i)
        saved += record->saved_flags->values[i];
    EXPECT_EQ(saved, 3);
    unsigned char* painted[3];
    for (int i = 0; i < 3; ++i)
        painted[i] = layer->base_tile(tiles[i].first, tiles[i].second)->data;

    ASSERT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_EQ(layer->base_tile(1, 1)->data, former);
    EXPECT_EQ(layer_pixel_at(layer, 69, 70), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(layer->base_tile(4, 3)->data, nullptr);
    for (auto [c, r] : tiles)
        EXPECT_EQ(pic->tile_info(c, r)->change_bits, 1);
    // A view recompositing the marked tiles shows the layer as it was.
    pic->recomposite_dirty(1);
    EXPECT_EQ(composite_at(69, 70), (std::array<int, 3>{30, 20, 10}));

    ASSERT_EQ(pic->redo(), undo_kind_paint);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layer->base_tile(tiles[i].first, tiles[i].second)->data, painted[i]);
    EXPECT_EQ(layer_pixel_at(layer, 69, 70), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(layer_pixel_at(layer, 70, 70), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(layer_pixel_at(layer, 256 + 5, 192 + 6), (std::array<int, 4>{200, 100, 50, 255}));

    // After an undo the paper is clean there, so the next edit loads the
    // layer's restored pixels rather than the undone paint.
    ASSERT_EQ(pic->undo(), undo_kind_paint);
    paint_three_tiles({1, 2, 3, 255});
    EXPECT_TRUE(pic->redo_list.empty());
    EXPECT_EQ(layer_pixel_at(layer, 70, 70), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(layer_pixel_at(layer, 69, 70), (std::array<int, 4>{1, 2, 3, 255}));
}

TEST_F(PicEditUndoTest, SavedMarker_ThroughSaveEditUndoRedo)
{
    make(300, 200);
    EXPECT_TRUE(pic->is_unmodified());
    paint_three_tiles({200, 100, 50, 255});
    EXPECT_FALSE(pic->is_unmodified());
    pic->push_saved_marker();
    EXPECT_TRUE(pic->is_unmodified());
    paint_three_tiles({1, 2, 3, 255});
    EXPECT_FALSE(pic->is_unmodified());
    ASSERT_EQ(pic->undo(), undo_kind_paint);
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_EQ(layer_pixel_at(layer, 5, 6), (std::array<int, 4>{200, 100, 50, 255}));
    ASSERT_EQ(pic->undo(), undo_kind_paint);  // past the save
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    ASSERT_EQ(pic->redo(), undo_kind_paint);  // back to the saved state
    EXPECT_TRUE(pic->is_unmodified());
    ASSERT_EQ(pic->redo(), undo_kind_paint);
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_EQ(layer_pixel_at(layer, 5, 6), (std::array<int, 4>{1, 2, 3, 255}));
}

TEST_F(PicEditUndoTest, SelectionEdit_UndoRestoresMaskAndFlag)
{
    make(300, 200);
    pic->begin_layer_edit(this, 34);
    pic->backup_selection_tile(2, 1);
    pic->selection->at(130, 70) = 255;
    pic->selection_exists = 1;
    pic->end_edit();
    ASSERT_EQ(pic->undo_list.back()->kind, undo_kind_select);
    ASSERT_EQ(pic->undo(), undo_kind_select);
    EXPECT_EQ(pic->selection->at(130, 70), 0);
    EXPECT_EQ(pic->selection_exists, 0);
    ASSERT_EQ(pic->redo(), undo_kind_select);
    EXPECT_EQ(pic->selection->at(130, 70), 255);
    EXPECT_EQ(pic->selection_exists, 1);
}

}  // namespace
}  // namespace paint
