// The paper's holder: sizes, tile states, snapshots and the size check.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/paper/paper.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Checks how a paper is laid out over 64 by 64 tiles, what its states, snapshots and selection
// answer inside and past its edges, and that cells loaded late by quarter rows end up as whole
// rows would. The first two tests go through the paper of a 100 by 70 picture. The third makes two
// papers without a picture, gives both the same random work, and compares their cells before, and
// again after, the rest is loaded. In between it stores every tile of both and compares the
// pixels.
class PaperTest : public doc_test {};

TEST_F(PaperTest, SizesFollowTheCanvasRoundedToTiles)
{
    // 100 and 70 both round up to two tiles of 64, hence 2 columns, 2 rows and a bitmap of 128 by
    // 128.
    auto pic = make_pic(100, 70);
    c_paper* paper = pic->paper();
    EXPECT_EQ(paper->columns, 2);
    EXPECT_EQ(paper->rows, 2);
    EXPECT_EQ(paper->bitmap->width, 128);
    EXPECT_EQ(paper->bitmap->height, 128);
    // The selection's bitmap is 15 larger each way than the area it covers (128 + 15 = 143), while
    // its own width stays 128.
    EXPECT_EQ(paper->selection->bitmap->width, 143u);
    EXPECT_EQ(paper->selection->bitmap->height, 143);
    EXPECT_EQ(paper->selection->width, 128);
    EXPECT_EQ(paper->selection->at(127, 127), 0);
    EXPECT_EQ(paper->state_at(1, 1)->state, paper_state_clean);
    // Column 2 is the first past the edge, and the answer is null, so callers have to test for it.
    EXPECT_EQ(paper->state_at(2, 0), nullptr);
    EXPECT_NO_THROW(paper->check_size(100, 70));
    // Sizes are matched by tiles, not pixels: 128 by 65 still needs 2 by 2. 129 would need a third
    // column and a height of 64 only one row, so a smaller picture is refused as well as a larger
    // one.
    EXPECT_NO_THROW(paper->check_size(128, 65));
    EXPECT_THROW_REASON(paper->check_size(129, 70), "error", "paper.sizes_mismatch");
    EXPECT_THROW_REASON(paper->check_size(100, 64), "error", "paper.sizes_mismatch");
    EXPECT_THROW_REASON(c_paper(pic.get(), 0, 5), "error", "paper.side_out_of_range");
}

TEST_F(PaperTest, StatesSnapshotsAndSelection)
{
    auto pic = make_pic(100, 70);
    c_paper* paper = pic->paper();
    // The result, 4, covers the whole 2 by 2 grid.
    EXPECT_EQ(paper->set_all_states(paper_state_stored), 4);
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_stored);
    paper->invalidate_for_layer(nullptr);  // the source layer field: no change
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_stored);
    Layer* layer = add_layer(pic.get());
    paper->invalidate_for_layer(layer);
    EXPECT_EQ(paper->state_at(0, 1)->state, paper_state_clean);

    CanvasTile* snapshot = paper->canvas_tile(1, 1);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->cells, nullptr);
    snapshot->cells = new paper_cell[64 * 64];  // freed with the paper
    EXPECT_EQ(paper->canvas_tile(2, 1), nullptr);
    EXPECT_EQ(paper->canvas_tile(-1, 0), nullptr);

    EXPECT_FALSE(paper->tile_has_selection(1, 0));
    // Pixel (127, 63) is the last column and last row of tile (1, 0), so a scan that stopped one
    // cell short would miss it.
    paper->selection->at(127, 63) = 255;
    EXPECT_TRUE(paper->tile_has_selection(1, 0));
    EXPECT_TRUE(pic->tile_has_selection(1, 0));
}

// A tile taken with its rows due loads, for each rectangle a stroke
// prepares, only the quarters of 16 cells the rectangle reaches. The
// reference loads the rectangle's rows whole, as the paper did before.
// From two different garbages, with the same cells painted inside the
// rectangles: the cells inside agree, the stored tiles agree, and loading
// what is left due gives the same paper.
TEST_F(PaperTest, DueQuartersLoadAndStoreAsWholeRowsWould)
{
    constexpr int width = 192, height = 128;  // 3 x 2 tiles
    // Painting and comparing stop before the reference member, so the differing garbage from there
    // on cannot fail a comparison.
    constexpr std::size_t painted_bytes = offsetof(paper_cell, reference);
    // The fixed seed repeats the same trials on each run with the same standard library, so a
    // trial number in a failure can be found again.
    std::mt19937 rng(88);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        c_paper quarters(nullptr, width, height), whole(nullptr, width, height);
        // Rows and cells start at -1 and end one past the size, so the border is filled too: width
        // + 2 cells from row(y) - 1. The two patterns differ, so a cell that was never loaded
        // cannot agree by chance.
        for (int y = -1; y <= height; ++y) {
            std::memset(quarters.bitmap->row(y) - 1, 0xA5, sizeof(paper_cell) * (width + 2));
            std::memset(whole.bitmap->row(y) - 1, 0x3C, sizeof(paper_cell) * (width + 2));
        }
        // Every tile taken from an empty layer tile; some with rows loaded
        // whole before.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                // All 64 bits set: each row of the tile is still to be loaded.
                quarters.set_rows_due(c, r, ~std::uint64_t(0));
                whole.set_rows_due(c, r, ~std::uint64_t(0));
                // The first factor makes the count 0 for about half of the tiles; the others get
                // up to 40 single rows, and a row may come up twice.
                for (int n = pick(0, 1) * pick(0, 40); n > 0; --n) {
                    const int j = pick(0, 63);
                    quarters.load_due_rows(c, r, j, 1);
                    whole.load_due_rows(c, r, j, 1);
                }
            }
        // Marks the cells inside some rectangle. Only these have to agree before the rest is
        // loaded.
        std::vector<unsigned char> prepared(std::size_t(width) * height, 0);
        for (int k = pick(1, 12); k > 0; --k) {
            // Rectangles may start up to 8 cells outside and are clipped. With x = -5 and a width
            // of 3, x1 is -2 and x0 is 0, so nothing is left and it is skipped.
            const int x = pick(-8, width - 1), y = pick(-8, height - 1);
            const int x1 = std::min(x + pick(1, 80), width), y1 = std::min(y + pick(1, 80), height);
            const int x0 = std::max(x, 0), y0 = std::max(y, 0);
            if (x1 <= x0 || y1 <= y0)
                continue;
            // x1 and y1 are exclusive, hence the -1: a rectangle ending at y1 = 64 stays in tile
            // row 0.
            for (int r = y0 / 64; r <= (y1 - 1) / 64; ++r)
                for (int c = x0 / 64; c <= (x1 - 1) / 64; ++c) {
                    // The rectangle in the tile's own coordinates. For y0 = 50 and y1 = 70, tile
                    // row 0 gets 50 to 64 and tile row 1 gets 0 to 6.
                    const int first = std::max(y0 - 64 * r, 0), last = std::min(y1 - 64 * r, 64);
                    const int from = std::max(x0 - 64 * c, 0), to = std::min(x1 - 64 * c, 64);
                    // For cells 20 to 40 this reaches quarters 1 and 2, while the reference loads
                    // all 64 cells of the same rows.
                    quarters.load_due_cells(c, r, first, last - first, from, to - from);
                    whole.load_due_rows(c, r, first, last - first);
                }
            // Painting comes after the load, since loading cells that are still due would write
            // over the paint.
            for (int n = pick(0, 40); n > 0; --n) {
                const int px = pick(x0, x1 - 1), py = pick(y0, y1 - 1);
                paper_cell cell{};
                cell.a = std::uint16_t(rng()), cell.b = std::uint16_t(rng()), cell.r = std::uint16_t(rng());
                cell.inner = std::uint8_t(rng());
                std::memcpy(&quarters.bitmap->at(px, py), &cell, painted_bytes);
                std::memcpy(&whole.bitmap->at(px, py), &cell, painted_bytes);
            }
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                    prepared[std::size_t(py) * width + px] = 1;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (prepared[std::size_t(y) * width + x]) {
                    ASSERT_EQ(std::memcmp(&quarters.bitmap->at(x, y), &whole.bitmap->at(x, y), painted_bytes), 0)
                        << x << "," << y;
                }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                // A row due in the reference must be due in the quarters paper too. The reverse is
                // allowed: a narrow rectangle finishes a row there but leaves its other quarters
                // due here.
                EXPECT_EQ(whole.rows_due(c, r) & ~quarters.rows_due(c, r), 0u) << c << "," << r;
                standalone_tile a, b;
                app.mgr.alloc(&a);
                app.mgr.alloc(&b);
                // Stored while cells are still due, so garbage that reached a pixel would show as
                // a difference between the two tiles.
                quarters.store_tile(&a, c, r);
                whole.store_tile(&b, c, r);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        unsigned char pa[4], pb[4];
                        tile_pixel(&a, x, y, pa);
                        tile_pixel(&b, x, y, pb);
                        ASSERT_EQ(std::memcmp(pa, pb, 4), 0) << "tile " << c << "," << r << " pixel " << x << "," << y;
                    }
            }
        // Now every cell is compared, not just the prepared ones. A late load that wrote over
        // paint in a partly loaded row would show here, as the reference has that row loaded
        // already.
        quarters.load_all_due_rows();
        whole.load_all_due_rows();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(std::memcmp(&quarters.bitmap->at(x, y), &whole.bitmap->at(x, y), painted_bytes), 0)
                    << "after loading the rest: " << x << "," << y;
    }
}

}  // namespace
}  // namespace paint
