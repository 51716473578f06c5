// The document's paper operations: preparing rectangles, which border cells
// are cleared, refusing an occupied undo slot, and the paper's tile helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/document/paper_fixture.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace paper_fixture;

// Paints of a paper row of a tile (y is the picture row), as fills leave
// their cells.
struct paint_case {
    const char* what;
    std::function<void(int y, paper_cell* cells)> paint;
};
const std::vector<paint_case>& paint_cases()
{
    static const std::vector<paint_case> cases = {
        {"nothing", [](int, paper_cell*) {}},
        {"plain colour on rows 10-40",
         [](int y, paper_cell* cells) {
             if (y % 64 >= 10 && y % 64 <= 40)
                 for (int x = 5; x < 64; x += 2)
                     cells[x] = {0xFF00, 0x1200, 0x3400, 0x5600, 0, 0, cells[x].reference, cells[x].reference_alpha};
         }},
        {"low bytes from row 20",
         [](int y, paper_cell* cells) {
             if (y % 64 >= 20)
                 for (int x = 0; x < 64; x += 3)
                     cells[x].b = std::uint16_t(cells[x].b ^ 0x0101);
         }},
        {"a flag on the last row",
         [](int y, paper_cell* cells) {
             if (y % 64 == 63)
                 cells[17].outer = 9;
         }},
        // A fill at full cover over opaque pixels: one cell with low bytes
        // everywhere, then from row 30 on a second one or plain pixels.
        {"one cell with low bytes",
         [](int, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 cells[x] = {0xFFFF, 0xC801, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
         }},
        // A low byte that follows each pixel: held as a cell table where the
        // tile has at most four pixel values, kept elsewhere.
        {"a low byte on every blue",
         [](int, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 cells[x].b = std::uint16_t(cells[x].b | 1);
         }},
        {"a low byte on every blue from row 20",
         [](int y, paper_cell* cells) {
             if (y % 64 >= 20)
                 for (int x = 0; x < 64; ++x)
                     cells[x].b = std::uint16_t(cells[x].b | 1);
         }},
        {"a low byte on every blue, one cell of row 50 another",
         [](int y, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 cells[x].b = std::uint16_t(cells[x].b | 1);
             if (y % 64 == 50)
                 cells[37].r = std::uint16_t(cells[37].r | 2);
         }},
        {"one cell, but the last of row 40",
         [](int y, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 cells[x] = {0xFFFF, 0xC801, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
             if (y % 64 == 40)
                 cells[63].g = 0x3C02;
         }},
        {"one cell, but the last of each row",
         [](int, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 cells[x] = {0xFFFF, 0xC801, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
             cells[63].g = 0x3C02;
         }},
        {"one cell to row 29, another below",
         [](int y, paper_cell* cells) {
             const std::uint16_t blue = y % 64 < 30 ? 0xC801 : 0xC802;
             for (int x = 0; x < 64; ++x)
                 cells[x] = {0xFFFF, blue, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
         }},
        {"one cell to row 29, plain pixels below",
         [](int y, paper_cell* cells) {
             for (int x = 0; x < 64; ++x)
                 if (y % 64 < 30)
                     cells[x] = {0xFFFF, 0xC801, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
                 else
                     cells[x] = {0xFF00, 0x1200, 0x3400, 0x5600, 0, 0, cells[x].reference, cells[x].reference_alpha};
         }},
        // Cells made from what was loaded: a wrong load shows in the pixels.
        {"red from the blue's low byte",
         [](int, paper_cell* cells) {
             for (int x = 0; x < 64; x += 2)
                 cells[x].r = std::uint16_t((cells[x].b & 0xFF) << 8 | 0x80);
         }},
    };
    return cases;
}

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

    // 200 x 150: 4 x 3 tiles of random pixels (opaque enough), but (0, 0)
    // and (3, 2) without data, (1, 0) partly transparent, (1, 1) a grating
    // of two pixel values and (2, 2) one of five (more than a cell table
    // holds), (0, 1) rows that repeat in bands of eight but for the last
    // pixel of row 13; (3, 1) held by the paper already, one cell with more
    // than its pixel.
    void make_mixed_picture()
    {
        make(200, 150);
        std::mt19937 rng(75);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                if ((c == 0 && r == 0) || (c == 3 && r == 2))
                    continue;
                doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    for (int i = 0; i < 4; ++i)
                        p[i] = static_cast<unsigned char>(rng());
                    if (c == 1 && r == 1)
                        p[0] = p[1] = p[2] = p[3] = (x % 2 && y % 2) ? 40 : 250;
                    if (c == 2 && r == 2)
                        p[0] = p[1] = p[2] = p[3] = static_cast<unsigned char>(60 + 30 * ((x + 2 * y) % 5));
                    if (c == 0 && r == 1) {
                        p[0] = static_cast<unsigned char>(x == 63 && y == 13 ? 1 : 3 * x);
                        p[1] = static_cast<unsigned char>(20 * (y / 8));
                        p[2] = 7;
                        p[3] = 200;
                    }
                    if (c == 1 && r == 0 && rng() % 2)
                        p[3] = 0;
                    else
                        p[3] |= 1;
                });
            }
        pic->preload_paper_tile(3, 1);
        pic->paper()->state_at(3, 1)->state = paper_state_stored;
        pic->paper_bitmap()->at(64 * 3 + 1, 64 + 2).g |= 0x33;
    }

    // Every layer tile's pixels, zeros for a tile without data.
    std::vector<unsigned char> layer_bytes()
    {
        std::vector<unsigned char> out;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile_r<64, 4> t(layer->base_tile(c, r));
                if (t.pixels)
                    out.insert(out.end(), t.pixels, t.pixels + 64 * 64 * 4);
                else
                    out.insert(out.end(), std::size_t(64 * 64 * 4), 0);
            }
        return out;
    }

    // The tiles make_mixed_picture's fills paint: all but (2, 1).
    static constexpr int columns[] = {0, 1, 2, 3, 0, 1, 3, 0, 1, 2, 3};
    static constexpr int rows[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    static constexpr int count = int(std::size(columns));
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

// A painting tool's rectangle over a layer tile without pixels loads only
// the tile's rows it covers; whatever reads the tiles afterwards finds what
// loading the whole tiles first leaves. Each reader after one stroke of two
// bands, loading whole tiles (route 0) and rows (route 1): the cells read
// whole, the commit, its undo, a second stroke over other rows (plain and
// with transparency kept), a fill's take and a layer-mask stroke.
TEST_F(PicPaperTest, PrepareRectUndo_RowsOfEmptyTilesReadAsWholeTiles)
{
    // The picture's bands: (x, y, w, h), across a tile edge and over the
    // tile with pixels.
    const int bands[][4] = {{10, 20, 150, 17}, {60, 100, 30, 20}, {0, 58, 70, 9}};
    auto stroke = [&](int route, int first_band, int last_band, int shade) {
        for (int b = first_band; b <= last_band; ++b) {
            const int* k = bands[b];
            if (route == 0) {
                int c0, r0, c1, r1;
                pic->paper_tile_range(k[0], k[1], k[2], k[3], c0, r0, c1, r1);
                for (int r = r0; r <= r1; ++r)
                    for (int c = c0; c <= c1; ++c)
                        pic->paper_tile(c, r);
            }
            pic->prepare_paper_rect_undo(k[0], k[1], k[2], k[3]);
            be_bitmap* cells = pic->paper_cells_for_brush();
            for (int y = k[1]; y < k[1] + k[3]; ++y)
                for (int x = k[0]; x < k[0] + k[2]; x += 3) {
                    paper_cell& c = cells->at(x, y);
                    c.a = std::uint16_t(std::min(0xFFFF, c.a + 0x4000 + shade));
                    c.g = std::uint16_t(c.g / 2 + 0x1234);
                }
        }
    };
    auto second_stroke = [&](int route, int tool) {
        pic->end_edit();
        pic->begin_layer_edit(this, tool);
        stroke(route, 2, 2, 0x0101);
        pic->end_edit();
    };
    struct reader_case {
        const char* what;
        std::function<void(int route)> read;
    };
    const reader_case readers[] = {
        {"the cells read whole", [&](int) {}},
        {"the commit", [&](int) { pic->end_edit(); }},
        {"its undo",
         [&](int) {
             pic->end_edit();
             pic->undo();
         }},
        {"a second stroke over other rows", [&](int route) { second_stroke(route, 2); }},
        {"a second stroke keeping transparency",
         [&](int route) {
             layer->protect = 1;
             second_stroke(route, 2);
         }},
        {"a fill's take",
         [&](int) {
             pic->end_edit();
             pic->begin_layer_edit(this, 8);
             pic->paper_tiles(columns, rows, count, [](int, int y, paper_cell* cells) {
                 for (int x = y % 5; x < 64; x += 5)
                     cells[x].b = std::uint16_t(cells[x].b ^ 0x8080);
             });
             pic->end_edit();
         }},
        {"a layer-mask stroke",
         [&](int route) {
             pic->end_edit();
             app.mask_editing = 1;
             pic->begin_layer_edit(this, 2);
             stroke(route, 2, 2, 0);
             pic->end_edit();
             app.mask_editing = 0;
         }},
    };
    for (const reader_case& reader : readers) {
        std::vector<unsigned char> seen[2];
        for (int route = 0; route < 2; ++route) {
            make(250, 150);  // 4 x 3 tiles
            fill_layer_tile(layer, 1, 1, {10, 20, 30, 200});
            pic->begin_layer_edit(this, 2);
            stroke(route, 0, 1, 0);
            if (route == 1) {
                EXPECT_NE(pic->paper()->rows_due(0, 0), 0u) << reader.what;
            }
            reader.read(route);
            seen[route] = layer_bytes();
            const std::vector<unsigned char> cells = next_edit_cells(*pic, *layer);
            seen[route].insert(seen[route].end(), cells.begin(), cells.end());
            for (int y = 0; y < pic->height; y += 7)
                for (int x = 0; x < pic->width; ++x)
                    for (int v : composite_at(x, y))
                        seen[route].push_back(static_cast<unsigned char>(v));
        }
        EXPECT_EQ(seen[1], seen[0]) << reader.what;
    }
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

// Tiles painted past the paper against the same tiles painted in it: the
// layer's bytes after the commit and the cells the next edit finds (the
// paper's where it holds a tile, else the layer's loaded) must agree, for
// paints whose cells the pixels hold whole, paints whose cells follow a few
// pixel values (held as cell tables) and paints that leave more in them
// from the first row or only from a later one, over an empty tile, opaque
// and partly transparent ones, gratings of two and five pixel values and
// tiles cut by the picture's edge, with the layer's buffers moving into an
// edit's record or painted in place; and where rows are painted in bands,
// past the paper told which rows are painted as the row above, over empty
// tiles and one whose rows repeat in other bands; and where each row is
// painted as the one two above it in pairs of pairs, past the paper told
// so, over those and a grating of rows that repeat two apart.
TEST_F(PicPaperTest, PaperTiles_PastThePaperLeaveWhatThePaperWould)
{
    int table_tiles = 0, rows_taken = 0, rows_taken_two_above = 0;
    for (const paint_case& k : paint_cases())
        for (const bool edit : {true, false}) {
            // 0 through the paper, 1 past it; 2 and 3 the same with the rows
            // painted in bands of four, each as the band's last row, and 3
            // told so: a row whose pixels are the row above's takes that
            // row's result there. 4 and 5 with rows 4n + 2 and 4n + 3
            // painted as rows 4n and 4n + 1, and 5 told so.
            std::vector<unsigned char> stored[6], next_edit[6];
            std::atomic<int> painted_rows[6] = {};
            for (int route = 0; route < 6; ++route) {
                const int past = route % 2;
                make_mixed_picture();
                const std::vector<unsigned char> before = layer_bytes();
                if (edit)
                    pic->begin_layer_edit(this, 8);
                pic->paint_past_paper = std::uint8_t(past);
                auto paint = [&](int, int y, paper_cell* cells) {
                    ++painted_rows[route];
                    k.paint(route >= 4 ? y & ~2 : route >= 2 ? y | 3 : y, cells);
                };
                if (route == 3)
                    pic->paper_tiles(columns, rows, count, paint,
                                     [](int, int y, int above) { return above == 1 && y % 4 != 0; });
                else if (route == 5)
                    pic->paper_tiles(columns, rows, count, paint,
                                     [](int, int y, int above) { return above == 2 && y % 4 >= 2; });
                else
                    pic->paper_tiles(columns, rows, count, paint);
                for (int i = 0; i < count; ++i)
                    table_tiles += pic->paper()->state_at(columns[i], rows[i])->state == paper_state_table;
                if (edit) {
                    pic->end_edit();
                } else {
                    pic->commit_paper();
                }
                stored[route] = layer_bytes();
                next_edit[route] = paper_fixture::next_edit_cells(*pic, *layer);
                if (edit) {
                    pic->undo();
                    EXPECT_EQ(layer_bytes(), before) << k.what << ", route " << route;
                }
            }
            for (int route : {1, 3, 5}) {
                EXPECT_EQ(stored[route], stored[route - 1]) << k.what << ", edit " << edit << ", route " << route;
                EXPECT_EQ(next_edit[route], next_edit[route - 1])
                    << k.what << ", edit " << edit << ", route " << route;
            }
            rows_taken += painted_rows[2] - painted_rows[3];
            rows_taken_two_above += painted_rows[4] - painted_rows[5];
        }
    // Tiles of one cell were held as cell tables, not kept; rows told to
    // be painted as the row above, or the one above that, took its result.
    EXPECT_GT(table_tiles, 0);
    EXPECT_GT(rows_taken, 0);
    EXPECT_GT(rows_taken_two_above, 0);
}

// A second paper_tiles in one edit paints past the paper the layer's own
// buffer in place, which has lost the pixels of the row above by the time
// it comes to a row: told that every row is painted as the row above, each
// must still be painted. Rows in a ramp of blue, each one more than the
// row above, with a paint that adds one: against the same through the
// paper.
TEST_F(PicPaperTest, PaperTiles_InPlaceEveryRowIsPainted)
{
    const int column = 0, row = 0;
    const auto every_row = [](int, int, int) { return true; };
    std::vector<unsigned char> stored[2];
    for (int past = 0; past < 2; ++past) {
        make(64, 64);
        doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(0, 0), [](int x, int y, unsigned char* p) {
            p[0] = static_cast<unsigned char>(y);
            p[1] = static_cast<unsigned char>(x);
            p[2] = 9;
            p[3] = 255;
        });
        pic->begin_layer_edit(this, 8);
        pic->paint_past_paper = std::uint8_t(past);
        pic->paper_tiles(&column, &row, 1, [](int, int, paper_cell*) {}, every_row);
        pic->paper_tiles(&column, &row, 1, [](int, int, paper_cell* cells) {
            for (int x = 0; x < 64; ++x)
                cells[x].b = std::uint16_t(cells[x].b + 0x100);
        }, every_row);
        pic->end_edit();
        t_tile_r<64, 4> t(layer->base_tile(0, 0));
        ASSERT_NE(t.pixels, nullptr);
        stored[past].assign(t.pixels, t.pixels + 64 * 64 * 4);
        EXPECT_EQ(stored[past][4 * 64 * 63], 64) << past;
    }
    EXPECT_EQ(stored[1], stored[0]);
}

// A fill over tiles the last fill left as cell tables loads their rows
// through the tables (past the paper, or through it on the workers) instead
// of having the tables written into the paper first. Against writing them
// first: the layer's bytes after the commit and the cells the next edit
// finds, for the second fill in an edit of its own (undo then gives back
// the first fill's pixels), in the first fill's edit, and with no edit;
// and past the paper, a tile the second fill leaves plain or as a table
// again has no cell of the paper written.
TEST_F(PicPaperTest, PaperTiles_OverCellTablesLeaveWhatWritingThemFirstWould)
{
    enum second_route { tables_written_first, past_paper, through_paper };
    enum edit_mode { own_edit, first_edits, no_edit };
    const char* const route_names[] = {"tables written first", "past the paper", "through the paper"};
    const std::uint64_t poison = 0xA55A'C33C'0FF0'9669ull;
    // First fills that leave cell tables: of one cell on every tile, of
    // the grating's two cells, of one cell and an odd one in row 40, and of
    // two cells, one above the other.
    const std::string leaving_tables[] = {"one cell with low bytes", "a low byte on every blue",
                                          "one cell, but the last of row 40", "one cell to row 29, another below"};
    int tabled = 0, past_untouched = 0;
    for (const paint_case& first : paint_cases())
        for (const paint_case& second : paint_cases())
            for (const edit_mode mode : {own_edit, first_edits, no_edit}) {
                if (std::find(std::begin(leaving_tables), std::end(leaving_tables), first.what) ==
                    std::end(leaving_tables))
                    continue;
                std::vector<unsigned char> stored[3], next_edit[3];
                bool any_table = false;
                for (int route = tables_written_first; route <= through_paper; ++route) {
                    const std::string what = std::string(first.what) + ", then " + second.what + ", edit mode " +
                        std::to_string(mode) + ", " + route_names[route];
                    make_mixed_picture();
                    if (mode != no_edit)
                        pic->begin_layer_edit(this, 8);
                    pic->paper_tiles(columns, rows, count, [&](int, int y, paper_cell* cells) { first.paint(y, cells); });
                    std::vector<int> held;
                    for (int i = 0; i < count; ++i)
                        if (pic->paper()->state_at(columns[i], rows[i])->state == paper_state_table)
                            held.push_back(i);
                    any_table = !held.empty();
                    if (!any_table)
                        break;
                    if (mode == own_edit) {
                        pic->end_edit();
                        pic->begin_layer_edit(this, 8);
                    } else if (mode == no_edit) {
                        pic->commit_paper();
                    }
                    const std::vector<unsigned char> after_first = layer_bytes();
                    // Writing the tables first, as any other take of the tile
                    // does; else the tiles' cells hold what the paper held.
                    be_bitmap* cells = pic->paper_bitmap();
                    for (int i : held) {
                        if (route == tables_written_first) {
                            pic->preload_paper_tile(columns[i], rows[i]);
                            continue;
                        }
                        for (int y = 64 * rows[i]; y < 64 * rows[i] + 64; ++y)
                            for (int x = 64 * columns[i]; x < 64 * columns[i] + 64; ++x)
                                std::memcpy(&cells->at(x, y), &poison, sizeof poison);
                    }
                    pic->paint_past_paper = std::uint8_t(route != through_paper);
                    pic->paper_tiles(columns, rows, count, [&](int, int y, paper_cell* row) { second.paint(y, row); });
                    if (route == past_paper)
                        for (int i : held) {
                            const int state = pic->paper()->state_at(columns[i], rows[i])->state;
                            if (state != paper_state_clean && state != paper_state_table)
                                continue;
                            ++past_untouched;
                            bool untouched = true;
                            for (int y = 64 * rows[i]; y < 64 * rows[i] + 64; ++y)
                                for (int x = 64 * columns[i]; x < 64 * columns[i] + 64; ++x)
                                    untouched = untouched && std::memcmp(&cells->at(x, y), &poison, sizeof poison) == 0;
                            EXPECT_TRUE(untouched) << what << ", tile " << columns[i] << ", " << rows[i];
                        }
                    if (mode != no_edit)
                        pic->end_edit();
                    else
                        pic->commit_paper();
                    stored[route] = layer_bytes();
                    next_edit[route] = paper_fixture::next_edit_cells(*pic, *layer);
                    if (mode == own_edit) {
                        pic->undo();
                        EXPECT_EQ(layer_bytes(), after_first) << what;
                    }
                }
                if (!any_table)
                    continue;
                ++tabled;
                for (int route : {past_paper, through_paper}) {
                    EXPECT_EQ(stored[route], stored[tables_written_first])
                        << first.what << ", then " << second.what << ", edit mode " << mode << ", " << route_names[route];
                    EXPECT_EQ(next_edit[route], next_edit[tables_written_first])
                        << first.what << ", then " << second.what << ", edit mode " << mode << ", " << route_names[route];
                }
            }
    EXPECT_GT(tabled, 0);
    EXPECT_GT(past_untouched, 0);
}

// A row told to be painted as the row above, over a tile held as a cell
// table with a cell of its own place in that row, still loads that cell:
// against the table written into the paper first.
TEST_F(PicPaperTest, PaperTiles_RowsTakenFromAboveKeepTheTablesOddCells)
{
    const int column = 0, row = 0;
    auto plain_but_one = [](int, int y, paper_cell* cells) {
        for (int x = 0; x < 64; ++x)
            cells[x] = {0xFF00, 0x1200, 0x3400, 0x5600, 0, 0, cells[x].reference, cells[x].reference_alpha};
        if (y == 40)
            cells[63].g = 0x3401;
    };
    std::vector<unsigned char> stored[2], next_edit[2];
    for (const bool written_first : {true, false}) {
        make(64, 64);
        fill_layer_tile(layer, 0, 0, {10, 20, 30, 255});
        pic->begin_layer_edit(this, 8);
        pic->paper_tiles(&column, &row, 1, plain_but_one);
        pic->end_edit();
        ASSERT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_table);
        ASSERT_EQ(pic->paper()->cell_table_at(0, 0)->odd.size(), 1u);
        if (written_first)
            pic->preload_paper_tile(0, 0);
        pic->begin_layer_edit(this, 8);
        pic->paint_past_paper = 1;
        pic->paper_tiles(&column, &row, 1, [](int, int, paper_cell*) {}, [](int, int, int) { return true; });
        pic->end_edit();
        stored[written_first] = layer_bytes();
        next_edit[written_first] = paper_fixture::next_edit_cells(*pic, *layer);
    }
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_EQ(next_edit[0], next_edit[1]);
}

// A fill whose take of a tile held as a cell table fails (its undo slot is
// taken) leaves the tile held as that table.
TEST_F(PicPaperTest, PaperTiles_FailedTakeKeepsTheCellTable)
{
    make(64, 64);
    fill_layer_tile(layer, 0, 0, {10, 20, 30, 255});
    const int column = 0, row = 0;
    auto one_cell = [](int, int, paper_cell* cells) {
        for (int x = 0; x < 64; ++x)
            cells[x] = {0xFFFF, 0xC801, 0x3C01, 0x1E01, 0, 0, cells[x].reference, cells[x].reference_alpha};
    };
    pic->begin_layer_edit(this, 8);
    pic->paper_tiles(&column, &row, 1, one_cell);
    pic->end_edit();
    ASSERT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_table);
    const paper_rows::cell_table held = *pic->paper()->cell_table_at(0, 0);
    ASSERT_EQ(held.count, 1);

    pic->begin_layer_edit(this, 8);
    app.mgr.alloc(pic->paint_record->saved->tile_at(0, 0));
    EXPECT_THROW_REASON(pic->paper_tiles(&column, &row, 1, one_cell), "error", "pic.paper_slot_taken");
    EXPECT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_table);
    const paper_rows::cell_table& kept = *pic->paper()->cell_table_at(0, 0);
    ASSERT_EQ(kept.count, held.count);
    EXPECT_EQ(kept.pixel[0], held.pixel[0]);
    EXPECT_EQ(std::memcmp(&kept.cell[0], &held.cell[0], offsetof(paper_cell, reference)), 0);
}

// A take of many tiles in an edit has the system provide the memory of the
// record's slots from its first tile to its last at once, the slots it
// does not write between them included (rows 1 to 52 here, between tiles
// of the first and the last row); the fill undoes as ever.
TEST_F(PicPaperTest, PaperTiles_ManyTilesHaveTheirRecordSlotsProvided)
{
    make(54 * 64, 54 * 64);  // a record grid of its own pages
    std::vector<int> columns, rows;
    for (int c = 31; c >= 0; --c) {
        columns.insert(columns.end(), {c, c});
        rows.insert(rows.end(), {53, 0});
    }
    pic->begin_layer_edit(this, 8);
    pic->paint_past_paper = 1;
    pic->paper_tiles(columns.data(), rows.data(), int(columns.size()),
                     [](int, int, paper_cell* cells) { cells[0] = {0xFFFF, 0x8000, 0x8000, 0x8000, 0, 0, 0, 0}; });
    ASSERT_NE(pic->paint_record, nullptr);
    Tiles& saved = *pic->paint_record->saved;
    const std::size_t between = std::size_t(saved.tile_at(0, 53) - saved.tile_at(0, 1)) * sizeof(t_tile<64, 4>);
    EXPECT_GE(platform::keep_held_pages(saved.tile_at(0, 1), between, SIZE_MAX),
              between - 2 * platform::page_bytes());
    pic->end_edit();
    EXPECT_EQ(layer_pixel_at(layer, 64 * 5, 0), (std::array<int, 4>{128, 128, 128, 255}));
    pic->undo();
    EXPECT_EQ(layer_pixel_at(layer, 64 * 5, 0), (std::array<int, 4>{0, 0, 0, 0}));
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
