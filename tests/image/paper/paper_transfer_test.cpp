// Tiles into the paper's 16-bit cells and back, mask tiles, and keeping the
// alpha of another tile.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper_transfer.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Checks the way between tiles of 8-bit channels and the paper's 16-bit cells, where a byte
// becomes the high byte of a word and comes back from it. Tiles are filled with known or random
// bytes, loaded or stored at a cell offset, and read back pixel by pixel. A tile needs a buffer
// from the fixture's manager before a store writes to it, and the tests release the buffers they
// took. Masks go the same way through the alpha word alone.
class PaperTransferTest : public doc_test {};

TEST_F(PaperTransferTest, BorderedCellsAddressedFromMinusOne)
{
    // One border cell on each side makes 3 by 2 into 5 cells per row and 4 rows.
    be_bitmap bm(3, 2);
    EXPECT_EQ(bm.row_count, 4);
    EXPECT_EQ(bm.cells_per_row, 5);
    bm.at(-1, -1).a = 1;
    bm.at(3, 2).a = 2;
    // row_starts points at cell 0 of a row, past the border, while allocations starts at the
    // border itself. So cell (3, 2) is row 3, entry 4 there.
    EXPECT_EQ(bm.row_starts[0][-1].a, 1);
    EXPECT_EQ(bm.allocations[3][4].a, 2);
}

TEST_F(PaperTransferTest, LoadAndStoreTile)
{
    be_bitmap bm(130, 64);
    standalone_tile tile;
    fill_tile_with(&app.mgr, &tile, [](int x, int y, unsigned char* p) {
        p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 200;
        // Alpha is at least 1 and at most 127 outside column 5, so that column alone is clear.
        // Blue and green carry x and y, which would show swapped axes.
        p[3] = x == 5 ? 0 : static_cast<unsigned char>(x + y + 1);
    });
    // A leftover value, to show that loading resets inner to 0.
    bm.at(64 + 4, 3).inner = 9;
    load_paper_tile(&tile, 64, 0, &bm);
    const paper_cell& c = bm.at(64 + 4, 3);
    EXPECT_EQ(c.a, (4 + 3 + 1) << 8);
    EXPECT_EQ(c.b, 4 << 8);
    EXPECT_EQ(c.g, 3 << 8);
    EXPECT_EQ(c.r, 200 << 8);
    EXPECT_EQ(c.inner, 0);
    const paper_cell& clear = bm.at(64 + 5, 3);  // alpha 0: colour words 0xFFFF
    EXPECT_EQ(clear.a, 0);
    EXPECT_EQ(clear.b, 0xFFFF);
    EXPECT_EQ(clear.r, 0xFFFF);

    load_paper_tile(nullptr, 0, 0, &bm);  // empty tile
    EXPECT_EQ(bm.at(10, 10).a, 0);
    EXPECT_EQ(bm.at(10, 10).g, 0xFFFF);

    load_paper_alpha(&tile, 64, 0, &bm);
    // The reference keeps the alpha as a plain byte, 4 + 3 + 1 = 8, not shifted like the cell's
    // own alpha.
    EXPECT_EQ(bm.at(64 + 4, 3).reference, 8);

    standalone_tile back;
    store_paper_tile(&back, 64, 0, &bm);  // no buffer: nothing
    EXPECT_EQ(back.data, nullptr);
    app.mgr.alloc(&back);
    store_paper_tile(&back, 64, 0, &bm);
    unsigned char p[4];
    tile_pixel(&back, 4, 3, p);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[2], 200);
    EXPECT_EQ(p[3], 8);
    tile_pixel(&back, 5, 3, p);
    // The 0xFFFF colour of a clear cell comes back as 255, so the pixel is transparent white and
    // not the colour first filled in.
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[3], 0);

    // Colour from the cells where the alpha source shows, its alpha always.
    standalone_tile alpha_source;
    fill_tile_with(&app.mgr, &alpha_source, [](int x, int, unsigned char* q) { q[3] = x < 2 ? 0 : 77; });
    // Colour 1 and alpha 255 occur in neither source at the pixels read below, so what was kept
    // and what was written can be told apart.
    fill_tile_with(&app.mgr, &back, [](int, int, unsigned char* q) { q[0] = q[1] = q[2] = 1, q[3] = 255; });
    store_paper_colour_keep_alpha(&back, 64, 0, &bm, &alpha_source);
    tile_pixel(&back, 1, 3, p);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 0);
    tile_pixel(&back, 4, 3, p);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[3], 77);
    app.mgr.release(&back);
    app.mgr.release(&tile);
    app.mgr.release(&alpha_source);
}

TEST_F(PaperTransferTest, StoringSomeCellsWritesTheirBytesOfAWholeStoreAndNoOthers)
{
    // Random cells and random tile bytes: the cells' quarter rows chosen
    // take what a whole store gives them (due ones stored as transparent
    // white), every other byte stays.
    be_bitmap bm(128, 64);
    // The same numbers on each run. The low 8 bits are dropped because they repeat after short
    // periods in such a generator.
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            paper_cell& c = bm.at(x, y);
            c.a = std::uint16_t(next() & 1 ? 0xFFFF : next());
            c.b = std::uint16_t(next()), c.g = std::uint16_t(next()), c.r = std::uint16_t(next());
        }
    using quarters = std::array<std::uint64_t, 4>;
    // Three draws of 24 bits at shifts 40, 20 and 0 overlap a little and together reach all 64
    // bits.
    const auto random_rows = [&] { return std::uint64_t(next()) << 40 ^ std::uint64_t(next()) << 20 ^ next(); };
    struct quarter_case {
        const char* name;
        // Entry q stands for cells 16q to 16q + 15 of a row, and bit j for row j.
        quarters due, cells;
    };
    const quarter_case cases[] = {
        {"none", {}, {}},
        {"every cell", {}, {~0ull, ~0ull, ~0ull, ~0ull}},
        {"first and last rows", {}, {1ull | 1ull << 63, 0, 0, 1ull << 63}},
        {"a middle band of two quarters", {}, {0, 0xFF0ull, 0xFF0ull, 0}},
        {"every cell, some due", {random_rows(), 0, random_rows(), ~0ull}, {~0ull, ~0ull, ~0ull, ~0ull}},
        {"random, some due", {random_rows(), random_rows(), 0, random_rows()},
         {random_rows(), random_rows(), random_rows(), random_rows()}},
    };
    for (const quarter_case& c : cases) {
        SCOPED_TRACE(c.name);
        standalone_tile whole, some;
        const auto noise = [&](int, int, unsigned char* p) {
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<unsigned char>(next());
        };
        fill_tile_with(&app.mgr, &some, noise);
        app.mgr.alloc(&whole);
        // Both tiles start from the same bytes, and before keeps a copy, as the store below
        // changes some in place.
        std::memcpy(whole.data, some.data, 64 * 64 * 4);
        const std::vector<unsigned char> before(some.data, some.data + 64 * 64 * 4);
        store_paper_tile(&whole, 64, 0, &bm, c.due);
        store_paper_tile_cells(&some, 64, 0, &bm, c.due, c.cells);
        int differing = 0;
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                // Pixel (20, 5) is looked up in entry 1, bit 5, and lies at byte 4 * (64 * 5 + 20)
                // = 1360.
                const bool chosen = c.cells[std::size_t(i / 16)] >> j & 1;
                const unsigned char* want = (chosen ? whole.data : before.data()) + 4 * (64 * j + i);
                // Differences are counted so that a broken store gives one failure per case, not
                // up to 4096.
                differing += std::memcmp(some.data + 4 * (64 * j + i), want, 4) != 0;
            }
        EXPECT_EQ(differing, 0);
        app.mgr.release(&whole);
        app.mgr.release(&some);
    }
}

TEST_F(PaperTransferTest, MaskTilesAndDefault)
{
    be_bitmap bm(64, 64);
    // Without a mask tile the default passed in fills the cells, shifted like any mask byte.
    load_paper_mask(nullptr, 0, 0, &bm, 255);
    EXPECT_EQ(bm.at(63, 63).a, 255 << 8);
    ScTiles mask(&app.sc_mgr, 1, 1);
    ensure_tile(mask, 0, 0);
    {
        // The inner block ends the write access before the tile is read.
        t_tile_w<64, 1> w(mask.tile_at(0, 0));
        w.pixels[64 * 2 + 3] = 120;
    }
    load_paper_mask(mask.tile_at(0, 0), 0, 0, &bm, 255);
    EXPECT_EQ(bm.at(3, 2).a, 120 << 8);
    // The default of 255 does not apply once a tile exists: its unwritten pixels load as 0.
    EXPECT_EQ(bm.at(4, 2).a, 0);
    // Only the high byte is stored, so 0x3412 becomes 0x34.
    bm.at(4, 2).a = 0x3412;
    store_paper_mask(mask.tile_at(0, 0), 0, 0, &bm);
    t_tile_r<64, 1> r(mask.tile_at(0, 0));
    EXPECT_EQ(r.pixels[64 * 2 + 4], 0x34);
    EXPECT_EQ(r.pixels[64 * 2 + 3], 120);
}

}  // namespace
}  // namespace paint
