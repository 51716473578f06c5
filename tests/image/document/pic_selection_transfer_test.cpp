// The selection as a whole: its bounds, growth and shrinking against the
// definition (the largest or smallest value within the radius, counting
// canvas pixels only), and the transfer to and from alpha channels with the
// record that takes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "doc_fixture.h"
#include "doc_hash.h"
#include "image/mask/alpha_channel.h"
#include "image/bitmap/bitmap.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/resize_records.h"
#include "image/undo/undo_records.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using bitmap8 = c_bitmap<unsigned char>;

// Setup writes straight into the selection bitmap and the channel tiles, so it pushes no undo
// step; each step a test counts comes from the document call under test.
class PicSelectionTransferTest : public doc_fixture::doc_test {
protected:
    static void set_pixel(Pic& pic, int x, int y, unsigned char v)
    {
        pic.selection_bitmap()->at(x, y) = v;
        // The flag is set by hand because a plain write to the bitmap does not touch it.
        pic.selection_exists = 1;
    }

    AlphaChannel* add_channel(Pic& pic)
    {
        // The channel is built from the document's own tile manager and grid size, so its tiles
        // line up with the selection's. Only the raw pointer goes into the list, and the document
        // deletes it at the end.
        auto* channel = new AlphaChannel(pic.sc_tile_mgr, pic.tile_columns, pic.tile_rows, &pic);
        pic.alpha_channels.push_back(channel);
        return channel;
    }

    static unsigned char channel_at(const AlphaChannel& channel, int x, int y)
    {
        // Splits the position into a tile and a row-major offset inside it: (70, 60) is tile (1,
        // 0), byte 60 * 64 + 6 = 3846. A missing tile or one without data reads as 0.
        const t_tile<64, 1>* tile = channel.tiles->tile_at(x / 64, y / 64);
        return tile && tile->data ? tile->data[(y % 64) * 64 + x % 64] : 0;
    }
};

TEST_F(PicSelectionTransferTest, Bounds)
{
    auto pic = make_pic(100, 80);
    // With no selected canvas pixel, all four bounds are -1.
    EXPECT_EQ(pic->selection_left(), -1);
    EXPECT_EQ(pic->selection_top(), -1);
    EXPECT_EQ(pic->selection_right(), -1);
    EXPECT_EQ(pic->selection_bottom(), -1);
    // Beyond the canvas edge (inside the 128 x 128 window) does not count.
    set_pixel(*pic, 110, 90, 255);
    EXPECT_EQ(pic->selection_right(), -1);
    // Any nonzero value counts, even 1. Left and top are inclusive while right and bottom lie one
    // past the last pixel, so a single pixel at x = 10 gives 10 and 11.
    set_pixel(*pic, 10, 20, 1);
    EXPECT_EQ(pic->selection_left(), 10);
    EXPECT_EQ(pic->selection_right(), 11);
    EXPECT_EQ(pic->selection_top(), 20);
    EXPECT_EQ(pic->selection_bottom(), 21);
    // Two pixels move all four bounds: (99, 3) sets right to 100 and top to 3, and (4, 79) sets
    // left to 4 and bottom to 80.
    set_pixel(*pic, 99, 3, 7);
    set_pixel(*pic, 4, 79, 7);
    EXPECT_EQ(pic->selection_left(), 4);
    EXPECT_EQ(pic->selection_right(), 100);
    EXPECT_EQ(pic->selection_top(), 3);
    EXPECT_EQ(pic->selection_bottom(), 80);
}

// The definition of growing: each canvas pixel takes the largest (smallest)
// value of the canvas pixels within the radius.
unsigned char reference_at(const c_bitmap_shift<unsigned char>& sel, int w, int h, int x, int y, int r, bool expand)
{
    // The start value is the one that loses every comparison. For a position on the canvas the
    // centre itself is in range, so at least one real value replaces or equals it.
    int best = expand ? 0 : 255;
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
            const int sx = x + i, sy = y + j;
            // The shape is a disc with its rim included: for r = 2, offset (2, 0) counts since 4
            // <= 4, and (2, 1) does not since 5 > 4. Positions off the canvas are skipped, not
            // read as 0, otherwise contracting would eat inwards from the canvas edges.
            if (i * i + j * j > r * r || sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            best = expand ? std::max<int>(best, sel.at(sx, sy)) : std::min<int>(best, sel.at(sx, sy));
        }
    return static_cast<unsigned char>(best);
}

TEST_F(PicSelectionTransferTest, Grow_MatchesTheDefinition)
{
    // A canvas that is not a whole number of tiles, with soft blobs, grey
    // specks and a band touching the edges.
    const int w = 150, h = 100;
    // 150 x 100 needs 3 x 2 tiles, so the selection window is 192 x 128 and leaves a margin to the
    // right and below.
    auto pic = make_pic(w, h);
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    c_bitmap_shift<unsigned char>& sel = *pic->selection_bitmap();
    for (int k = 0; k < 5; ++k) {
        const int cx = int(rng() % w), cy = int(rng() % h), rad = 4 + int(rng() % 18);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Blob values run from 165 to 255 and change from pixel to pixel: d2 = 100 gives
                // 255 - 9 = 246. Where blobs overlap the larger value stays, so the result does
                // not depend on which came first.
                if (d2 <= rad * rad)
                    sel.at(x, y) = std::max<unsigned char>(sel.at(x, y), static_cast<unsigned char>(255 - d2 % 91));
            }
    }
    // Specks overwrite what is there and may be darker than their surroundings, which gives
    // contracting isolated low values to spread and expanding isolated high ones.
    for (int k = 0; k < 200; ++k)
        sel.at(int(rng() % w), int(rng() % h)) = static_cast<unsigned char>(rng() % 256);
    for (int x = 0; x < w; ++x)
        sel.at(x, h - 1) = 200;
    // Selected pixels beyond the canvas must neither spread in nor stay.
    for (int x = w; x < sel.width; ++x)
        sel.at(x, 10) = 255;
    // The pixels above were written without set_pixel, so the flag has to be set here.
    pic->selection_exists = 1;

    for (bool expand : {true, false})
        for (int r : {1, 2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << (expand ? "expand" : "contract") << " by " << r);
            // grown_selection returns a new bitmap that the caller owns. The selection must stay
            // as it was, since later passes and the reference read the same pixels again.
            std::unique_ptr<bitmap8> out(pic->grown_selection(r, expand));
            // The result has the size of the whole window, not of the canvas.
            ASSERT_EQ(int(out->width), sel.width);
            ASSERT_EQ(out->height, sel.height);
            for (int y = 0; y < out->height; ++y)
                for (int x = 0; x < int(out->width); ++x) {
                    // Everything past the canvas is expected to be 0, including row 10, where the
                    // source holds 255 from x = 150 on.
                    const unsigned char want = x < w && y < h ? reference_at(sel, w, h, x, y, r, expand) : 0;
                    ASSERT_EQ(out->at(x, y), want) << x << "," << y;
                }
        }
}

TEST_F(PicSelectionTransferTest, Grow_EdgeCases)
{
    auto pic = make_pic(40, 30);
    set_pixel(*pic, 20, 15, 255);
    std::unique_ptr<bitmap8> disc(pic->grown_selection(2, true));
    int count = 0;
    for (int y = 0; y < disc->height; ++y)
        for (int x = 0; x < int(disc->width); ++x)
            count += disc->at(x, y) == 255;
    // The disc of radius 2 covers rows of 1, 3, 5, 3 and 1 pixels, 13 in all. The pixel is far
    // enough from the edges that nothing is cut off.
    EXPECT_EQ(count, 13);

    // A fully selected canvas stays fully selected up to its edges.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            set_pixel(*pic, x, y, 255);
    // Radius 7 reaches past the canvas from each edge pixel; the 255s survive only if those
    // outside positions are left out of the minimum.
    std::unique_ptr<bitmap8> shrunk(pic->grown_selection(7, false));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(shrunk->at(x, y), 255) << x << "," << y;
    // Column 40 is the first one beyond the canvas but still inside the window, so it must come
    // out as 0.
    EXPECT_EQ(shrunk->at(40, 0), 0);
    // The delete frees the result should the call return instead of throwing, so a failing check
    // leaks nothing.
    EXPECT_THROW_REASON(delete pic->grown_selection(-1, true), "error", "pic.grow_negative_radius");
}

TEST_F(PicSelectionTransferTest, GridToBitmap_ZerosForEmptyTilesAndClips)
{
    auto pic = make_pic(100, 70);
    ScTiles grid(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows);
    // Only tile (1, 1) of the 2 x 2 grid gets data; the other three stay empty and must read as
    // zeros.
    ensure_tile(grid, 1, 1);
    // Each byte is its column within the tile plus 1, so the values run from 1 to 64. None is 0,
    // which keeps copied pixels apart from those of empty tiles.
    for (int i = 0; i < 64 * 64; ++i)
        grid.tile_at(1, 1)->data[i] = static_cast<unsigned char>(i % 64 + 1);
    // The bitmap is smaller than the 128 x 128 area of the grid, so the copy has to stop at column
    // 90 and row 70.
    bitmap8 bm(90, 70);
    // Filling with 77 first shows that the zeros for empty tiles are really written and were not
    // there before.
    bm.fill(77);
    pic->grid_to_bitmap(&grid, &bm);
    EXPECT_EQ(bm.at(5, 5), 0);
    // x = 70 is column 6 of the second tile, hence 7; the last pixel, x = 89, is column 25, hence
    // 26.
    EXPECT_EQ(bm.at(70, 65), 70 - 64 + 1);
    EXPECT_EQ(bm.at(89, 69), 89 - 64 + 1);
    // A null grid or a null bitmap must be accepted; the test asks only that both calls return.
    pic->grid_to_bitmap(nullptr, &bm);
    pic->grid_to_bitmap(&grid, nullptr);
}

TEST_F(PicSelectionTransferTest, SaveToChannel_AndTheRecordSwapsBack)
{
    auto pic = make_pic(100, 70);
    AlphaChannel* channel = add_channel(*pic);
    ensure_tile(*channel->tiles, 0, 0);
    // (0, 0) is set in the channel alone and (1, 0) in both, so replacing gives 0 and 30 where
    // keeping the larger value would give 50 and 50.
    channel->tiles->tile_at(0, 0)->data[0] = 50;   // (0, 0)
    channel->tiles->tile_at(0, 0)->data[1] = 50;   // (1, 0)
    set_pixel(*pic, 1, 0, 30);
    set_pixel(*pic, 70, 60, 200);
    ScTiles* former = channel->tiles.get();

    // With false the channel gets a new grid made from the selection, and the old grid moves into
    // the record as the same object, not as a copy.
    std::unique_ptr<UndoAlphaSaveSelect> record(pic->apply_selection_to_channel(channel, false));
    EXPECT_EQ(record->kind, undo_kind_alpha_save_select);
    EXPECT_EQ(record->former.get(), former);
    EXPECT_EQ(channel_at(*channel, 0, 0), 0);
    EXPECT_EQ(channel_at(*channel, 1, 0), 30);
    EXPECT_EQ(channel_at(*channel, 70, 60), 200);
    // The new grid holds data for each tile, also where the selection is empty.
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            EXPECT_NE(channel->tiles->tile_at(c, r)->data, nullptr);
    ScTiles* saved = channel->tiles.get();

    const undo_kind_handler* handler = undo_handler_for(undo_kind_alpha_save_select);
    ASSERT_NE(handler, nullptr);
    // The check runs before apply and must pass while the channel is still in the document.
    ASSERT_NO_THROW(handler->check(*pic, *record));
    // Applying hands the former grid back to the channel, which leaves the used record empty, and
    // returns the opposite record. That one holds the saved grid, so applying it restores the very
    // same pointer.
    std::unique_ptr<UndoData> redo(handler->apply(*pic, *record));
    EXPECT_EQ(channel->tiles.get(), former);
    EXPECT_EQ(record->former.get(), nullptr);
    EXPECT_EQ(channel_at(*channel, 0, 0), 50);
    std::unique_ptr<UndoData> again(handler->apply(*pic, *redo));
    EXPECT_EQ(channel->tiles.get(), saved);
    EXPECT_EQ(channel_at(*channel, 1, 0), 30);

    // The add form keeps the larger of the channel and the selection.
    std::unique_ptr<UndoAlphaSaveSelect> added(pic->apply_selection_to_channel(channel, true));
    EXPECT_EQ(channel_at(*channel, 1, 0), 30);
    // Channel and selection now differ both ways: 30 against 10 keeps 30, and 0 against 90 takes
    // 90.
    set_pixel(*pic, 1, 0, 10);
    set_pixel(*pic, 2, 0, 90);
    std::unique_ptr<UndoAlphaSaveSelect> added2(pic->apply_selection_to_channel(channel, true));
    EXPECT_EQ(channel_at(*channel, 1, 0), 30);
    EXPECT_EQ(channel_at(*channel, 2, 0), 90);
    EXPECT_EQ(channel_at(*channel, 70, 60), 200);

    // A record whose channel has left the document is refused.
    pic->alpha_channels.remove(channel);
    EXPECT_THROW_REASON(handler->check(*pic, *added2), "error", "history.save_select_channel_gone");
    // The channel goes back into the list so that the document owns it again and deletes it at the
    // end.
    pic->alpha_channels.push_back(channel);
}

TEST_F(PicSelectionTransferTest, ExpandAndContract_OneStepEachThroughTheHistory)
{
    auto pic = make_pic(150, 100);
    // Without a selection nothing happens and nothing is pushed.
    pic->expand_selection(3);
    // The one entry is already there in a new document, so the steps below are counted from 1.
    EXPECT_EQ(pic->undo_list.size(), 1);
    for (int y = 30; y < 60; ++y)
        for (int x = 40; x < 90; ++x)
            set_pixel(*pic, x, y, static_cast<unsigned char>(x * 5));
    const std::uint64_t s0 = doc_hash::selection_hash(*pic);
    // The expected result has to be computed before the call, because expand_selection replaces
    // the selection it is derived from.
    std::unique_ptr<bitmap8> want(pic->grown_selection(4, true));

    pic->expand_selection(4);
    EXPECT_EQ(pic->undo_list.size(), 2);
    for (int y = 0; y < pic->selection_bitmap()->height; ++y)
        for (int x = 0; x < pic->selection_bitmap()->width; ++x)
            ASSERT_EQ(pic->selection_bitmap()->at(x, y), want->at(x, y)) << x << "," << y;
    const std::uint64_t s1 = doc_hash::selection_hash(*pic);
    // This starts from the already expanded selection, as contract_selection will.
    std::unique_ptr<bitmap8> want2(pic->grown_selection(6, false));
    pic->contract_selection(6);
    EXPECT_EQ(pic->selection_bitmap()->at(60, 40), want2->at(60, 40));
    const std::uint64_t s2 = doc_hash::selection_hash(*pic);
    EXPECT_NE(s2, s1);

    // Each call made one step, so two undos walk the hashes back from s2 to s1 and s0, and two
    // redos walk them forward again.
    EXPECT_EQ(pic->undo(), undo_kind_select);
    EXPECT_EQ(doc_hash::selection_hash(*pic), s1);
    EXPECT_EQ(pic->undo(), undo_kind_select);
    EXPECT_EQ(doc_hash::selection_hash(*pic), s0);
    EXPECT_EQ(pic->redo(), undo_kind_select);
    EXPECT_EQ(doc_hash::selection_hash(*pic), s1);
    EXPECT_EQ(pic->redo(), undo_kind_select);
    EXPECT_EQ(doc_hash::selection_hash(*pic), s2);
}

TEST_F(PicSelectionTransferTest, ChannelToSelection_LoadAndAddWithUndo)
{
    auto pic = make_pic(100, 70);
    AlphaChannel* channel = add_channel(*pic);
    ensure_tile(*channel->tiles, 1, 0);
    channel->tiles->tile_at(1, 0)->data[0] = 40;        // (64, 0)
    channel->tiles->tile_at(1, 0)->data[64 * 5 + 6] = 9; // (70, 5)
    set_pixel(*pic, 3, 3, 200);
    set_pixel(*pic, 70, 5, 100);
    const std::uint64_t s0 = doc_hash::selection_hash(*pic);

    // Adding keeps the larger value per pixel: 200 over 0, 40 over 0, and 100 over 9.
    pic->add_channel_to_selection(channel);
    EXPECT_EQ(pic->selection_bitmap()->at(3, 3), 200);
    EXPECT_EQ(pic->selection_bitmap()->at(64, 0), 40);
    EXPECT_EQ(pic->selection_bitmap()->at(70, 5), 100);
    // Loading replaces the selection, so (3, 3) drops to 0 and (70, 5) takes the channel's 9
    // although it is lower.
    pic->load_selection_from_channel(channel);
    EXPECT_EQ(pic->selection_bitmap()->at(3, 3), 0);
    EXPECT_EQ(pic->selection_bitmap()->at(64, 0), 40);
    EXPECT_EQ(pic->selection_bitmap()->at(70, 5), 9);
    EXPECT_EQ(pic->selection_exists, 1);

    EXPECT_EQ(pic->undo(), undo_kind_select);
    // The first undo takes back only the load and returns the merged selection; the second takes
    // back the add.
    EXPECT_EQ(pic->selection_bitmap()->at(70, 5), 100);
    EXPECT_EQ(pic->undo(), undo_kind_select);
    EXPECT_EQ(doc_hash::selection_hash(*pic), s0);
}

TEST_F(PicSelectionTransferTest, SaveToChannel_UndoGivesTheFormerGridBack_RedoTheSelection)
{
    auto pic = make_pic(100, 70);
    AlphaChannel* channel = add_channel(*pic);
    ensure_tile(*channel->tiles, 0, 0);
    channel->tiles->tile_at(0, 0)->data[10] = 77;
    ScTiles* former = channel->tiles.get();
    set_pixel(*pic, 10, 0, 5);
    set_pixel(*pic, 99, 69, 255);
    const std::uint64_t c0 = doc_hash::channel_hash(*pic);

    pic->save_selection_to_channel(channel);
    EXPECT_EQ(channel_at(*channel, 10, 0), 5);
    EXPECT_EQ(channel_at(*channel, 99, 69), 255);
    const std::uint64_t c1 = doc_hash::channel_hash(*pic);
    EXPECT_EQ(pic->undo(), undo_kind_alpha_save_select);
    // Undo must return the same grid object, not merely equal pixels.
    EXPECT_EQ(channel->tiles.get(), former);
    EXPECT_EQ(doc_hash::channel_hash(*pic), c0);
    EXPECT_EQ(pic->redo(), undo_kind_alpha_save_select);
    EXPECT_EQ(doc_hash::channel_hash(*pic), c1);

    pic->add_selection_to_channel(channel);
    // Adding a selection the channel already contains changes no pixel, yet it still pushes a
    // step.
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_alpha_save_select);
    EXPECT_EQ(doc_hash::channel_hash(*pic), c1);
}

}  // namespace
}  // namespace paint
