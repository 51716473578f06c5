// Tiles into the paper's 16-bit cells and back, mask tiles, and keeping the
// alpha of another tile.
#include <gtest/gtest.h>

#include "image/document/doc_fixture.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper_transfer.h"

namespace paint {
namespace {

using namespace doc_fixture;

class PaperTransferTest : public doc_test {};

TEST_F(PaperTransferTest, BorderedCellsAddressedFromMinusOne)
{
    be_bitmap bm(3, 2);
    EXPECT_EQ(bm.row_count, 4);
    EXPECT_EQ(bm.cells_per_row, 5);
    bm.at(-1, -1).a = 1;
    bm.at(3, 2).a = 2;
    EXPECT_EQ(bm.row_starts[0][-1].a, 1);
    EXPECT_EQ(bm.allocations[3][4].a, 2);
}

TEST_F(PaperTransferTest, LoadAndStoreTile)
{
    be_bitmap bm(130, 64);
    standalone_tile tile;
    fill_tile_with(&app.mgr, &tile, [](int x, int y, unsigned char* p) {
        p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 200;
        p[3] = x == 5 ? 0 : static_cast<unsigned char>(x + y + 1);
    });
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
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[3], 0);

    // Colour from the cells where the alpha source shows, its alpha always.
    standalone_tile alpha_source;
    fill_tile_with(&app.mgr, &alpha_source, [](int x, int, unsigned char* q) { q[3] = x < 2 ? 0 : 77; });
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

TEST_F(PaperTransferTest, MaskTilesAndDefault)
{
    be_bitmap bm(64, 64);
    load_paper_mask(nullptr, 0, 0, &bm, 255);
    EXPECT_EQ(bm.at(63, 63).a, 255 << 8);
    ScTiles mask(&app.sc_mgr, 1, 1);
    ensure_tile(mask, 0, 0);
    {
        t_tile_w<64, 1> w(mask.tile_at(0, 0));
        w.pixels[64 * 2 + 3] = 120;
    }
    load_paper_mask(mask.tile_at(0, 0), 0, 0, &bm, 255);
    EXPECT_EQ(bm.at(3, 2).a, 120 << 8);
    EXPECT_EQ(bm.at(4, 2).a, 0);
    bm.at(4, 2).a = 0x3412;
    store_paper_mask(mask.tile_at(0, 0), 0, 0, &bm);
    t_tile_r<64, 1> r(mask.tile_at(0, 0));
    EXPECT_EQ(r.pixels[64 * 2 + 4], 0x34);
    EXPECT_EQ(r.pixels[64 * 2 + 3], 120);
}

}  // namespace
}  // namespace paint
