// Copy, cut and clear of the selected pixels of the current layer, and
// pasting a clip as a new layer, with the alpha rules of each.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "foundation/busy_window.h"
#include "image/document/history_fixture.h"
#include "image/object/clip_object.h"
#include "image/transfer/clip_rows.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace history_fixture;

// One pixel of row 0 of tile (0, 0) per case: its alpha, the selection
// over it, and what copying and clearing make of the alpha.
struct alpha_case {
    // Checks copying, cutting and clearing the selected pixels of the current layer, and pasting a
    // clip as a new layer. A table pairs alpha and selection values with the alpha expected after
    // a copy and after a clear, and the fixture paints it into the first row of one tile. Tiles
    // with only pixels or only a selection show which tiles are left out. A larger random picture
    // compares the copy with the plain row function, and undo and redo confirm that the layer
    // changes can be reversed.
    int alpha, selection, copied, cleared;
};
// Both results are rounded down, with different divisors. For alpha 200 under selection 64 the
// copy gets 200 * 64 / 256 = 50, while the clear keeps 200 * (255 - 64) / 255 = 149.8, so 149. The
// two need not add up to the old alpha.
constexpr alpha_case alpha_cases[] = {
    {255, 255, 254, 0},   // copies are never quite opaque: the scale divides by 256
    {255, 128, 127, 127},
    {255, 0, 0, 255},
    {100, 255, 99, 0},
    {200, 64, 50, 149},
    {0, 255, 0, 0},
};

class PicClipboardTest : public history_test {
protected:
    // Tile (0, 0) holds the cases in row 0 (colour 30, 60, 90) and opaque
    // grey elsewhere, selected as the cases say; tile (1, 0) has pixels but
    // no selection; tile (2, 0) a selection but no pixels.
    std::unique_ptr<history_pic> make_clip_doc()
    {
        auto pic = make_doc();
        fill_tile_with(&app.mgr, layer->base_tile(0, 0), [](int x, int y, unsigned char* p) {
            p[0] = 30;
            p[1] = 60;
            p[2] = 90;
            p[3] = y == 0 && x < int(std::size(alpha_cases)) ? alpha_cases[x].alpha : 255;
        });
        fill_grey(&app.mgr, layer->base_tile(1, 0), 50);
        for (int x = 0; x < int(std::size(alpha_cases)); ++x)
            pic->selection->at(x, 0) = static_cast<unsigned char>(alpha_cases[x].selection);
        // Column 130 / 64 = 2, so this single pixel selects part of tile (2, 0), which has no
        // pixels.
        pic->selection->at(130, 5) = 255;
        // Values in the mask are not enough: while this flag is 0, copying returns null.
        pic->selection_exists = 1;
        return pic;
    }

    static int alpha_at(const t_tile<64, 4>* tile, int x, int y)
    {
        unsigned char p[4];
        tile_pixel(tile, x, y, p);
        return p[3];
    }
};

TEST_F(PicClipboardTest, Copy_ScalesAlphaBySelectionOverTwoHundredFiftySix)
{
    auto pic = make_clip_doc();
    std::unique_ptr<ClipObject> clip(pic->copy_selection());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->layer, layer);
    EXPECT_EQ(clip->doc, pic.get());
    EXPECT_EQ(clip->x, 0);
    const auto* tile = clip->tiles->tile_at(0, 0);
    ASSERT_NE(tile->data, nullptr);
    for (int x = 0; x < int(std::size(alpha_cases)); ++x)
        EXPECT_EQ(alpha_at(tile, x, 0), alpha_cases[x].copied) << "case " << x;
    EXPECT_EQ(alpha_at(tile, 10, 10), 0);  // unselected
    unsigned char p[4];
    tile_pixel(tile, 0, 0, p);
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 60);
    EXPECT_EQ(p[2], 90);
    EXPECT_EQ(clip->tiles->tile_at(1, 0)->data, nullptr);  // pixels, no selection
    EXPECT_EQ(clip->tiles->tile_at(2, 0)->data, nullptr);  // selection, no pixels
    // The one record comes from setting up the layer.
    EXPECT_TRUE(pic->undo_list.size() == 1);               // copying pushes nothing
}

TEST_F(PicClipboardTest, Copy_OfManyTilesMatchesTheRowKernelTileByTile)
{
    // 701 x 450, 11 x 8 tiles (enough for the workers), the last column and
    // row partly outside the picture. Some tiles hold no pixels, some blocks
    // of the selection were never written; the rest are random pixels under
    // random selection values with runs of 0 and 255.
    auto pic = std::make_unique<history_pic>(&app.mgr, 701, 450);
    layer = add_layer(pic.get());
    pic->current = layer;
    // A fixed seed gives the same pixels and mask on every run, so a mismatch can be repeated.
    std::mt19937 random(20261218);
    auto byte = [&] { return static_cast<unsigned char>(random() & 255); };
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            if ((c * 7 + r * 3) % 5 != 0)
                fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int, int, unsigned char* p) {
                    for (int k = 0; k < 4; ++k)
                        p[k] = byte();
                });
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x) {
            // Leaves whole blocks of the mask unwritten. The loop below uses the same formula to
            // know which tiles must be missing from the clip, so the two have to change together.
            if ((x / 64 + 2 * (y / 64)) % 7 == 3)
                continue;
            // Two of the four draws pin the value to 0 or 255, so both ends of the range turn up
            // often among the random bytes.
            const unsigned k = random() % 4;
            pic->selection->at(x, y) = k == 0 ? 0 : k == 1 ? 255 : byte();
        }
    pic->selection_exists = 1;
    const c_bitmap_shift<unsigned char>& mask = *pic->selection_bitmap();
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "windows kept answering" : "plain");
        // Optional, so that the window exists only in the second pass; both passes must give the
        // same clip.
        std::optional<c_busy_window> window;
        if (busy)
            window.emplace();
        std::unique_ptr<ClipObject> clip(pic->copy_selection());
        ASSERT_NE(clip, nullptr);
        int copied = 0;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                const auto* source = layer->base_tile(c, r);
                const auto* cell = clip->tiles->find(c, r);
                if (!source->data || (c + 2 * r) % 7 == 3) {
                    // A cell may be absent or be there without data; either way nothing was copied
                    // for it.
                    EXPECT_TRUE(!cell || !cell->data) << c << ", " << r;
                    continue;
                }
                ASSERT_TRUE(cell && cell->data) << c << ", " << r;
                ++copied;
                unsigned char expected[64 * 4];
                for (int y = 0; y < 64; ++y) {
                    // A tile row is 64 pixels of 4 bytes, hence the step of 256. Whole tiles are
                    // compared, so in the last column and row this also reads mask positions
                    // outside the picture.
                    selected_alpha_row_plain(expected, source->data + 256 * y, mask.row(64 * r + y) + 64 * c, 64);
                    ASSERT_EQ(std::memcmp(cell->data + 256 * y, expected, sizeof expected), 0)
                        << "tile " << c << ", " << r << " row " << y;
                }
            }
        // Keeps the test from passing merely because nearly all tiles were skipped.
        EXPECT_GT(copied, 40);
    }
}

TEST_F(PicClipboardTest, Copy_WithoutSelectionOrLayer)
{
    auto pic = make_clip_doc();
    pic->selection_exists = 0;
    EXPECT_EQ(pic->copy_selection(), nullptr);
    // A selection that is zero everywhere gives a clip without tiles.
    pic->selection_exists = 1;
    pic->selection->bitmap->fill(0);
    std::unique_ptr<ClipObject> clip(pic->copy_selection());
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < clip->tiles->columns * clip->tiles->rows; ++i)
        EXPECT_EQ(clip->tiles->find(i % clip->tiles->columns, i / clip->tiles->columns), nullptr);
    // The selection flag is still set here, so it is the missing layer that makes all four calls
    // throw.
    pic->current = nullptr;
    EXPECT_THROW_REASON(pic->copy_selection(), "error", "pic.no_current_layer");
    EXPECT_THROW_REASON(pic->cut_selection(), "error", "pic.no_current_layer");
    EXPECT_THROW_REASON(pic->clear_selection_area(), "error", "pic.no_current_layer");
    EXPECT_THROW_REASON(pic->paste_as_layer(clip.get()), "error", "pic.no_current_layer");
}

TEST_F(PicClipboardTest, Clear_KeepsAlphaTimesUnselectedOver255AndUndoes)
{
    auto pic = make_clip_doc();
    const int count = pic->tile_change_count(0, 0);
    pic->clear_selection_area();
    const auto* tile = layer->base_tile(0, 0);
    for (int x = 0; x < int(std::size(alpha_cases)); ++x)
        EXPECT_EQ(alpha_at(tile, x, 0), alpha_cases[x].cleared) << "case " << x;
    EXPECT_EQ(alpha_at(tile, 10, 10), 255);
    EXPECT_EQ(alpha_at(layer->base_tile(1, 0), 3, 3), 255);
    // The tile's change count rises by one for the whole clear, not per pixel, and the unselected
    // neighbour keeps its count.
    EXPECT_EQ(pic->tile_change_count(0, 0), count + 1);
    EXPECT_EQ(pic->tile_change_count(1, 0), count);

    ASSERT_EQ(pic->undo_list.back()->kind, undo_kind_paint);
    auto* record = static_cast<UndoPaintData*>(pic->undo_list.back());
    // Only the tile with both pixels and selection is saved in the record; the other two have
    // nothing to restore.
    EXPECT_EQ(record->saved_flags->get(0, 0), 1);
    EXPECT_EQ(record->saved_flags->get(1, 0), 0);
    EXPECT_EQ(record->saved_flags->get(2, 0), 0);
    ASSERT_EQ(pic->undo(), undo_kind_paint);
    for (int x = 0; x < int(std::size(alpha_cases)); ++x)
        EXPECT_EQ(alpha_at(layer->base_tile(0, 0), x, 0), alpha_cases[x].alpha) << "case " << x;
    ASSERT_EQ(pic->redo(), undo_kind_paint);
    EXPECT_EQ(alpha_at(layer->base_tile(0, 0), 1, 0), 127);
}

TEST_F(PicClipboardTest, Clear_PushesARecordEvenWhenNothingIsSelected)
{
    auto pic = make_clip_doc();
    pic->selection->bitmap->fill(0);
    pic->clear_selection_area();
    // One record from the setup and one from the clear, although no pixel changed.
    ASSERT_EQ(pic->undo_list.size(), 2);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_paint);
    EXPECT_EQ(alpha_at(layer->base_tile(0, 0), 0, 0), 255);
}

TEST_F(PicClipboardTest, Cut_CopiesThenClearsWithOneRecord)
{
    auto pic = make_clip_doc();
    std::unique_ptr<ClipObject> clip(pic->cut_selection());
    ASSERT_NE(clip, nullptr);
    // The copy has to come before the clear: the clip holds alpha 254 while the layer is already
    // down to 0.
    EXPECT_EQ(alpha_at(clip->tiles->tile_at(0, 0), 0, 0), 254);
    EXPECT_EQ(alpha_at(layer->base_tile(0, 0), 0, 0), 0);
    EXPECT_EQ(pic->undo_list.size(), 2);
    pic->undo();
    EXPECT_EQ(alpha_at(layer->base_tile(0, 0), 0, 0), 255);

    // Without a selection the cut copies nothing but still clears.
    pic->selection_exists = 0;
    EXPECT_EQ(pic->cut_selection(), nullptr);
    // The undo brought the count back to 1, so 2 means the clear pushed its record even though no
    // clip was made.
    EXPECT_EQ(pic->undo_list.size(), 2);
}

struct added_listener : PicListener {
    added_listener() : PicListener("added") {}
    void on_layer_added(Layer* l) override { added.push_back(l); }
    std::vector<Layer*> added;
};

TEST_F(PicClipboardTest, Paste_MakesOneLayerAboveTheCurrentOneThatOneUndoRemoves)
{
    auto pic = make_clip_doc();
    Layer* top = add_layer(pic.get());  // the paste goes between the two
    std::unique_ptr<ClipObject> clip(pic->copy_selection());
    added_listener listener;
    pic->add_listener(&listener);
    // Counted after the second layer is in, so the difference is the paste alone.
    const int records = pic->undo_list.size();

    Layer* pasted = pic->paste_as_layer(clip.get());
    ASSERT_EQ(pic->layer_count(), 3);
    EXPECT_EQ(pic->layer_index(pasted), 1);
    EXPECT_EQ(pic->layer_index(top), 2);
    EXPECT_EQ(pic->current_layer(), pasted);
    EXPECT_EQ(listener.added, std::vector<Layer*>{pasted});
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    for (int x = 0; x < int(std::size(alpha_cases)); ++x)
        EXPECT_EQ(alpha_at(pasted->base_tile(0, 0), x, 0), alpha_cases[x].copied) << "case " << x;
    // The layer has its own buffer, so painting on it cannot change the clip, which may be pasted
    // again.
    EXPECT_NE(pasted->base_tile(0, 0)->data, clip->tiles->tile_at(0, 0)->data);  // a copy
    EXPECT_EQ(pasted->base_tile(1, 0)->data, nullptr);
    EXPECT_EQ(pic->tile_info(0, 0)->change_bits & 1, 1);

    EXPECT_NE(pic->undo(), 0);
    EXPECT_EQ(pic->layer_count(), 2);
    // Not listed any more, but the history keeps the layer alive: the redo below puts the same
    // object back at index 1.
    EXPECT_EQ(pic->layer_index(pasted), -1);
    EXPECT_EQ(pic->current_layer(), layer);
    EXPECT_NE(pic->redo(), 0);
    EXPECT_EQ(pic->layer_index(pasted), 1);
    EXPECT_EQ(alpha_at(pasted->base_tile(0, 0), 0, 0), 254);
    pic->remove_listener(&listener);
}

TEST_F(PicClipboardTest, Paste_OntoASmallerPictureKeepsTheTilesInside)
{
    auto source = make_clip_doc();
    // Gives the clip a tile at column 3, row 2, which has no place in the 2 x 2 grid of the
    // smaller picture.
    fill_grey(&app.mgr, layer->base_tile(3, 2), 90);
    source->selection->bitmap->fill(255);
    std::unique_ptr<ClipObject> clip(source->copy_selection());
    ASSERT_NE(clip->tiles->tile_at(3, 2)->data, nullptr);

    auto small = std::make_unique<history_pic>(&app.mgr, 100, 70);  // 2 x 2 tiles
    Layer* base = add_layer(small.get());
    // The paste needs a current layer in the receiving picture; without one it throws.
    small->current = base;
    Layer* pasted = small->paste_as_layer(clip.get());
    EXPECT_EQ(alpha_at(pasted->base_tile(0, 0), 0, 0), 254);
    EXPECT_EQ(alpha_at(pasted->base_tile(1, 0), 0, 0), 254);
    // Inside the smaller picture, but the source had no pixels there, so the tile stays empty
    // despite the full selection.
    EXPECT_EQ(pasted->base_tile(1, 1)->data, nullptr);
    EXPECT_EQ(small->layer_count(), 2);
}

}  // namespace
}  // namespace paint
