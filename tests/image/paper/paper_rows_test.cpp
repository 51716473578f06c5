// The row kernels between pixels and paper cells, and the tile transfers
// built on them, against the pixel-at-a-time transfer the paper used
// before (kept here as the reference): every byte of the cells and of the
// tile must agree, the reference and spare bytes and everything outside the
// block untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper_rows.h"
#include "image/paper/paper_transfer.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

using namespace doc_fixture;

// ---- the earlier transfer, pixel by pixel ----

template <class Bitmap, class F>
void reference_block(Bitmap* bitmap, int x, int y, F f)
{
    const int x0 = std::max(0, -x), x1 = std::min(64, bitmap->width - x);
    const int y0 = std::max(0, -y), y1 = std::min(64, bitmap->height - y);
    for (int j = y0; j < y1; ++j) {
        auto* row = bitmap->row(y + j) + x;
        for (int i = x0; i < x1; ++i)
            f(row[i], j * 64 + i);
    }
}

void reference_load(const unsigned char* pixels, int x, int y, be_bitmap* bitmap)
{
    reference_block(bitmap, x, y, [&](paper_cell& c, int k) {
        const unsigned char* p = pixels ? pixels + 4 * k : nullptr;
        if (p && p[3]) {
            c.a = std::uint16_t(p[3] << 8);
            c.b = std::uint16_t(p[0] << 8);
            c.g = std::uint16_t(p[1] << 8);
            c.r = std::uint16_t(p[2] << 8);
        } else {
            c.a = 0;
            c.b = c.g = c.r = 0xFFFF;
        }
        c.inner = 0;
        c.outer = 0;
    });
}

void reference_store(unsigned char* pixels, int x, int y, const be_bitmap* bitmap)
{
    reference_block(bitmap, x, y, [&](const paper_cell& c, int k) {
        unsigned char* p = pixels + 4 * k;
        p[0] = static_cast<unsigned char>(c.b >> 8);
        p[1] = static_cast<unsigned char>(c.g >> 8);
        p[2] = static_cast<unsigned char>(c.r >> 8);
        p[3] = static_cast<unsigned char>(c.a >> 8);
    });
}

// Random bytes, with a transparent pixel (alpha 0, other bytes anything)
// about every third pixel and runs of them, as painted layers have.
void random_pixels(std::mt19937& rng, unsigned char* p, int count)
{
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 4; ++k)
            p[4 * i + k] = static_cast<unsigned char>(rng());
        if (rng() % 3 == 0 || (i / 9) % 5 == 0)
            p[4 * i + 3] = 0;
    }
}

void random_cells(std::mt19937& rng, paper_cell* cells, std::size_t count)
{
    auto* bytes = reinterpret_cast<unsigned char*>(cells);
    for (std::size_t i = 0; i < count * sizeof(paper_cell); ++i)
        bytes[i] = static_cast<unsigned char>(rng());
}

std::vector<unsigned char> cell_bytes(const be_bitmap& bm)
{
    std::vector<unsigned char> out;
    for (int y = -1; y <= bm.height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(bm.row(y) - 1);
        out.insert(out.end(), row, row + std::size_t(bm.cells_per_row) * sizeof(paper_cell));
    }
    return out;
}

// ---- the row kernels ----

// Whether two runs of cells hold the same bytes (an empty run has no
// storage to compare).
bool same_cell_bytes(const std::vector<paper_cell>& a, const std::vector<paper_cell>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(paper_cell)) == 0);
}


// The store the tile transfers call and each vector form of it the
// processor runs.
struct store_form {
    const char* name;
    void (*store)(const paper_cell*, unsigned char*, int);
};

std::vector<store_form> store_forms()
{
    std::vector<store_form> forms{{"store", paper_rows::store}};
#if defined(__SSE2__)
    forms.push_back({"store_sse2", paper_rows::store_sse2});
    if (kernel_instruction_set() >= instruction_set::avx2)
        forms.push_back({"store_avx2", paper_rows::store_avx2});
    if (kernel_instruction_set() >= instruction_set::avx512)
        forms.push_back({"store_avx512", paper_rows::store_avx512});
#endif
    return forms;
}

// Every length up to two tiles' width and starting cells at every offset
// of a 16-byte line; the buffers end where the row ends, so a read or write
// beyond it shows under the address checker.
TEST(PaperRows, VectorFormsWriteThePlainFormsBytes)
{
    std::mt19937 rng(62);
    for (int count = 0; count <= 131; ++count)
        for (int skip = 0; skip < 4; ++skip) {
            std::vector<unsigned char> pixels(std::size_t(4 * (count + skip)));
            random_pixels(rng, pixels.data(), count + skip);
            std::vector<paper_cell> plain(std::size_t(count + skip)), fast;
            random_cells(rng, plain.data(), plain.size());
            fast = plain;
            paper_rows::load_plain(pixels.data() + 4 * skip, plain.data() + skip, count);
            paper_rows::load(pixels.data() + 4 * skip, fast.data() + skip, count);
            ASSERT_TRUE(same_cell_bytes(plain, fast)) << "load, count " << count << " skip " << skip;

            random_cells(rng, plain.data(), plain.size());
            fast = plain;
            paper_rows::load_empty_plain(plain.data() + skip, count);
            paper_rows::load_empty(fast.data() + skip, count);
            ASSERT_TRUE(same_cell_bytes(plain, fast)) << "load_empty, count " << count << " skip " << skip;

            random_cells(rng, plain.data(), plain.size());
            std::vector<unsigned char> plain_out(pixels.size());
            for (std::size_t i = 0; i < plain_out.size(); ++i)
                plain_out[i] = static_cast<unsigned char>(rng());
            const std::vector<unsigned char> before = plain_out;
            paper_rows::store_plain(plain.data() + skip, plain_out.data() + 4 * skip, count);
            for (const store_form& form : store_forms()) {
                std::vector<unsigned char> fast_out = before;
                form.store(plain.data() + skip, fast_out.data() + 4 * skip, count);
                ASSERT_EQ(plain_out, fast_out) << form.name << ", count " << count << " skip " << skip;
            }
        }
}

// Cells loaded from pixels come back from them; one cell changed in each
// way the pixels cannot carry (a low byte of a word, a flag, a transparent
// cell's colour that is not white) makes the run fail, a change of its
// reference or spare byte does not. Both forms answer as storing and
// loading again shows, at every length and start.
TEST(PaperRows, RoundTripsTellWhetherThePixelsHoldAllTheCellsDo)
{
    struct change {
        const char* what;
        std::size_t byte;  // of the cell
        unsigned char value;
        bool transparent_cell;  // applied to a transparent cell, else an opaque one
        bool holds;
    };
    const change changes[] = {
        {"nothing", 0, 0, false, true},
        {"alpha low byte", 0, 1, false, false},
        {"blue low byte", 2, 0x80, false, false},
        {"green low byte", 4, 0xFF, false, false},
        {"red low byte", 6, 1, false, false},
        {"inner flag", 8, 1, false, false},
        {"outer flag", 9, 0x40, true, false},
        {"reference byte", 10, 0x55, false, true},
        {"spare byte", 11, 0xAA, true, true},
        {"transparent, alpha below a level", 0, 0x7F, true, false},
        {"transparent, blue not white", 3, 0xFE, true, false},
        {"transparent, red low byte", 6, 0, true, false},
    };
    std::mt19937 rng(71);
    for (int count = 1; count <= 70; ++count)
        for (int skip = 0; skip < 4; ++skip)
            for (const change& k : changes) {
                std::vector<unsigned char> pixels(std::size_t(4 * (count + skip)));
                random_pixels(rng, pixels.data(), count + skip);
                const int at = skip + int(rng() % unsigned(count));
                pixels[std::size_t(4 * at + 3)] = k.transparent_cell ? 0 : 200;
                std::vector<paper_cell> cells(std::size_t(count + skip));
                random_cells(rng, cells.data(), cells.size());
                paper_rows::load(pixels.data() + 4 * skip, cells.data() + skip, count);
                reinterpret_cast<unsigned char*>(&cells[std::size_t(at)])[k.byte] = k.value;
                // What storing and loading again does.
                std::vector<unsigned char> stored(pixels.size());
                paper_rows::store_plain(cells.data() + skip, stored.data() + 4 * skip, count);
                std::vector<paper_cell> again = cells;
                paper_rows::load_plain(stored.data() + 4 * skip, again.data() + skip, count);
                EXPECT_EQ(same_cell_bytes(again, cells), k.holds) << k.what << ", count " << count;
                EXPECT_EQ(paper_rows::round_trips_plain(cells.data() + skip, count), k.holds)
                    << k.what << ", count " << count << " skip " << skip;
                EXPECT_EQ(paper_rows::round_trips(cells.data() + skip, stored.data() + 4 * skip, count), k.holds)
                    << k.what << ", count " << count << " skip " << skip;
            }
}

// ---- whole tiles ----

class PaperTileTransfer : public doc_test {};

// Blocks inside the paper and cut by each edge, over cells that held
// anything before (flags, reference and spare bytes included), from a
// random tile, an empty one and a recorded one (an edge of a painted
// stroke: opaque, partly covered and transparent pixels with colour left
// in them).
TEST_F(PaperTileTransfer, LoadAndStoreGiveTheBytesOfThePixelByPixelTransfer)
{
    std::mt19937 rng(7);
    const struct {
        int x, y;
    } places[] = {{64, 64}, {0, 0}, {-5, -3}, {-63, 10}, {150, 20}, {100, 150}, {190, 190}, {-70, 0}, {0, 200}};
    standalone_tile random_tile, recorded_tile;
    fill_tile_with(&app.mgr, &random_tile, [&](int, int, unsigned char* p) { random_pixels(rng, p, 1); });
    fill_tile_with(&app.mgr, &recorded_tile, [](int x, int y, unsigned char* p) {
        const int edge = 20 + (y * 7) % 23;
        p[0] = 30, p[1] = 60, p[2] = 200;
        p[3] = x < edge ? 255 : x < edge + 3 ? static_cast<unsigned char>(255 - 80 * (x - edge)) : 0;
    });
    const t_tile<64, 4>* sources[] = {&random_tile, nullptr, &recorded_tile};
    for (const t_tile<64, 4>* source : sources)
        for (const auto& place : places) {
            SCOPED_TRACE(testing::Message() << "block at " << place.x << ", " << place.y
                                            << (source ? "" : ", empty tile"));
            be_bitmap fast(197, 201), plain(197, 201);
            for (int y = -1; y <= fast.height; ++y)
                random_cells(rng, fast.row(y) - 1, std::size_t(fast.cells_per_row));
            for (int y = -1; y <= fast.height; ++y)
                std::memcpy(plain.row(y) - 1, fast.row(y) - 1, std::size_t(fast.cells_per_row) * sizeof(paper_cell));

            load_paper_tile(source, place.x, place.y, &fast);
            t_tile_r<64, 4> r(source);
            reference_load(r.pixels, place.x, place.y, &plain);
            ASSERT_EQ(cell_bytes(plain), cell_bytes(fast));

            // Back into a tile that held other pixels: outside the paper
            // they stay.
            standalone_tile back;
            fill_tile_with(&app.mgr, &back, [&](int, int, unsigned char* p) { random_pixels(rng, p, 1); });
            std::vector<unsigned char> expected(64 * 64 * 4);
            {
                t_tile_r<64, 4> before(&back);
                std::memcpy(expected.data(), before.pixels, expected.size());
            }
            for (int y = -1; y <= fast.height; ++y)
                random_cells(rng, fast.row(y) - 1, std::size_t(fast.cells_per_row));
            store_paper_tile(&back, place.x, place.y, &fast);
            reference_store(expected.data(), place.x, place.y, &fast);
            {
                t_tile_r<64, 4> after(&back);
                ASSERT_EQ(0, std::memcmp(expected.data(), after.pixels, expected.size()));
            }
            app.mgr.release(&back);
        }
    app.mgr.release(&random_tile);
    app.mgr.release(&recorded_tile);
}

}  // namespace
}  // namespace paint
