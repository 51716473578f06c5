// The span fill's row sweeps against the one-span-at-a-time stack fill they
// replaced, kept here as it was: the same bytes in the result mask and the
// selection, the same filled rectangle, the same undo tiles and tile change
// counts, over gratings, random pictures, mazes, tolerances, transparent
// cells, the picture's edges and the size square. And the wall tests' words
// of 64 pixels against their one-pixel forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "foundation/dib.h"
#include "image/fill/fill_fixture.h"
#include "image/fill/seed_fill.h"
#include "image/paper/be_bitmap.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

using namespace fill_fixture;

// ---- the stack fill the sweeps replaced ----

namespace stack_reference {

// A piece of open pixels on row y, from x0 up to but not including x1. A pushed piece is cut to
// the width of the run it was found from, so it may be shorter than its own run until fill widens
// it.
struct span {
    int x0, x1, y;
};

// The span fill as it was: spans popped last in first out, each widened by
// the scans to its run, filled, and the runs under and over it pushed.
// Returns the filled rectangle (left, right, top, bottom).
template <class Wall, class Filler>
std::array<int, 4> fill(const Wall& wall, Filler& filler, int width, int height, int x, int y, bool use_size,
                        int size)
{
    // The limits are half open and cut to the picture. With use_size, a seed at x 10 and size 3
    // may reach columns 7 to 12; a seed at 0 with size 1 reaches column 0 alone.
    int top = 0, bottom = height, left = 0, right = width;
    if (use_size) {
        top = std::max(0, y - size), bottom = std::min(height, y + size);
        left = std::max(0, x - size), right = std::min(width, x + size);
    }
    // The rectangle starts as the seed pixel itself, and that is what comes back when the seed is
    // a wall or lies outside the limits, although nothing is filled then. The sweeps have to
    // report the same.
    std::array<int, 4> filled{x, x + 1, y, y + 1};
    if (x < left || x >= right || y < top || y >= bottom || wall.is_wall(x, y))
        return filled;
    // One mark per pixel of the whole picture, also when the size square is small. The marks are
    // only read in this function: fill_span is given the row and has to set them, or the loop
    // below would push the same runs for ever.
    std::vector<unsigned char> visited(std::size_t(width) * std::size_t(height), 0);
    auto seen_row = [&](int row) { return visited.data() + std::size_t(row) * std::size_t(width); };
    std::vector<span> stack{{x, x + 1, y}};
    // Splits columns a to b of a row into open runs and pushes each one. With a 0, b 6 and a wall
    // at 2, it pushes 0..2 and 3..6, ends excluded. Marked pixels are skipped where a run would
    // start, which keeps the fill from going straight back into the row it came from.
    auto push_row_spans = [&](int a, int b, int row) {
        const unsigned char* seen = seen_row(row);
        int p = a;
        while (p < b) {
            if (seen[p]) {
                while (p < b && seen[p])
                    ++p;
                continue;
            }
            if (wall.is_wall(p, row)) {
                ++p;
                continue;
            }
            const int q = p;
            // The run ends at a wall or at b, not at a mark. What lies beyond b is found later,
            // when the popped span is widened.
            while (p < b && !wall.is_wall(p, row))
                ++p;
            stack.push_back({q, p, row});
        }
    };
    while (!stack.empty()) {
        const span s = stack.back();
        stack.pop_back();
        unsigned char* seen = seen_row(s.y);
        // The same run can be pushed several times, from different gaps above and below, before it
        // is first popped. Runs are filled whole, so the mark of the first pixel answers for the
        // entire span.
        if (seen[s.x0])
            continue;
        filled[2] = std::min(s.y, filled[2]);
        filled[3] = std::max(s.y + 1, filled[3]);
        // Without a wall on the way the run reaches the limit itself. With left 0, x0 5 and a wall
        // at 2, the scan stops at p 2 and l becomes 3.
        int l = left;
        for (int p = s.x0 - 1; p >= left; --p)
            if (wall.is_wall(p, s.y)) {
                l = p + 1;
                break;
            }
        int r = right;
        // The scan starts on the span's last pixel, which is known to be open, so r ends at the
        // first wall after it or at the right limit. Like x1, r is not part of the run.
        for (int p = s.x1 - 1; p < right; ++p)
            if (wall.is_wall(p, s.y)) {
                r = p;
                break;
            }
        filled[0] = std::min(l, filled[0]);
        filled[1] = std::max(r, filled[1]);
        if (r >= l) {
            filler.fill_span(l, r, s.y, seen);
            // The row below is pushed first, so the row above is popped and followed first. Both
            // tests keep the neighbours inside the size square as well as inside the picture.
            if (s.y + 1 < bottom)
                push_row_spans(l, r, s.y + 1);
            if (s.y - 1 >= top)
                push_row_spans(l, r, s.y - 1);
        }
    }
    return filled;
}

}  // namespace stack_reference

// ---- pictures ----

// Wall masks (non-zero: wall) as functions of the pixel and a random source.
enum class shape { grating, shifted_grating, noise, comb, serpentine, spiral, open };

// Only noise uses the random source and density, and it draws once per call. Its walls therefore
// depend on the order in which the pixels are asked for, and asking twice for one pixel may give
// two answers.
bool wall_of(shape s, int x, int y, int w, int h, std::mt19937& random, int density)
{
    switch (s) {
    // Walls are single pixels at odd columns of odd rows, so no two touch and every open pixel can
    // be reached, while each odd row breaks into runs of one pixel.
    case shape::grating: return x % 2 && y % 2;
    // Walls stand on the even columns of rows 1, 4, 7 and so on, which leaves two fully open rows
    // between the broken ones.
    case shape::shifted_grating: return x % 2 == 0 && y % 3 == 1;
    // Density is a percentage: at 20 the draws 0 to 19 out of 0 to 99 become walls.
    case shape::noise: return int(random() % 100) < density;
    case shape::comb:
        // Teeth hanging from a bar on the top row and standing on one at
        // the bottom, interleaved, so the fill turns back at every tooth.
        if (y == 0 || y == h - 1)
            return false;
        return x % 4 == 1 ? y == h - 2 : x % 4 == 3 ? y == 1 : false;
    case shape::serpentine:
        // Columns joined alternately at the top and the bottom.
        if (x % 2 == 0)
            return false;
        // Even columns are open and odd ones are walls with one opening. For x 1, x / 2 is 0 and
        // the opening is on the last row; for x 3 it is on row 0. The fill has to run the full
        // height of each open column to reach the next.
        return (x / 2) % 2 ? y != 0 : y != h - 1;
    case shape::spiral: {
        // Square rings, every ring open on one side at a turning place.
        const int ring = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
        // A ring is the distance to the nearest side of the picture. Even rings are open
        // corridors, so the outermost one is open, and odd rings are walls.
        if (ring % 2 == 0)
            return false;
        // The opening moves round by a side with each wall ring: ring 1 opens on the left at mid
        // height, ring 3 at the top, ring 5 on the right, ring 7 at the bottom, and ring 9 on the
        // left again.
        const int gap = (ring / 2) % 4;
        const int mid_x = w / 2, mid_y = h / 2;
        return !((gap == 0 && y == mid_y && x < mid_x) || (gap == 1 && x == mid_x && y < mid_y) ||
                 (gap == 2 && y == mid_y && x > mid_x) || (gap == 3 && x == mid_x && y > mid_y));
    }
    case shape::open: return false;
    }
    return false;
}

const char* shape_name(shape s)
{
    // The names are looked up by the enum's value, so they must stay in the order of shape, and a
    // new shape needs its name at the same place.
    const char* names[] = {"grating", "shifted grating", "noise", "comb", "serpentine", "spiral", "open"};
    return names[int(s)];
}

// The bitmap's bytes as one vector, row by row.
std::vector<unsigned char> bytes_of(const c_bitmap<unsigned char>& b)
{
    std::vector<unsigned char> out;
    // Only the width bytes of each row are taken, so that any padding between rows stays out of
    // the comparison.
    for (int y = 0; y < b.height; ++y)
        out.insert(out.end(), b.row(y), b.row(y) + b.width);
    return out;
}

// A bitmap of noise bytes, so that a byte written where nothing was filled
// shows.
std::unique_ptr<c_bitmap<unsigned char>> noise_bitmap(int w, int h, std::mt19937& random)
{
    auto b = std::make_unique<c_bitmap<unsigned char>>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->at(x, y) = static_cast<unsigned char>(random() % 3 ? random() % 255 : 0);
    return b;
}

// A fill's starting pixel and its optional size square; size has no effect while use_size is
// false.
struct seed_case {
    int x, y;
    bool use_size;
    int size;
};

// Seeds at the corners and sides and random places, some with the size
// square (small, cut by the sides, larger than the picture).
std::vector<seed_case> seeds_for(int w, int h, std::mt19937& random)
{
    // In very small pictures some of these lie outside: a width of 1 puts w - 2 at -1, and a
    // height of 1 puts row 1 past the end. Such seeds fill nothing, and both fills must still
    // return the seed pixel as the rectangle.
    std::vector<seed_case> seeds = {{0, 0, false, 0},         {w - 1, h - 1, false, 0}, {w - 1, 0, false, 0},
                                    {0, h - 1, false, 0},     {w / 2, h / 2, false, 0}, {0, 0, true, 1},
                                    {w - 1, h - 1, true, 3},  {w / 2, h / 2, true, 17}, {w / 3, 1, true, 70},
                                    {w - 2, h / 2, true, 5000}};
    // Odd turns use the size square, with a size from 1 to 90, and even turns fill without a
    // limit.
    for (int i = 0; i < 6; ++i)
        seeds.push_back({int(random() % unsigned(w)), int(random() % unsigned(h)), i % 2 == 1, 1 + int(random() % 90)});
    return seeds;
}

// ---- the wall-mask route ----

TEST(SeedFillSweeps, WallMaskFillsTheBytesAndRectangleOfTheStackFill)
{
    struct size_case {
        int w, h;
    };
    // Widths and heights of 63, 64 and 65 end just before, on and just after a 64-pixel word, and
    // the sides of one pixel leave no neighbour in that direction.
    const size_case sizes[] = {{1, 1}, {1, 90}, {130, 1}, {63, 65}, {64, 64}, {65, 130}, {200, 150}, {257, 40}};
    const shape shapes[] = {shape::grating, shape::shifted_grating, shape::noise, shape::comb,
                            shape::serpentine, shape::spiral, shape::open};
    // The fixed seed makes a failure repeatable. Walls, seeds and starting bytes all draw from
    // this one source in turn, so adding or moving a case changes the pictures of those after it.
    std::mt19937 random(62);
    for (const size_case& z : sizes)
        for (shape sh : shapes)
            for (int density : {20, 40, 45, 55}) {
                // The other shapes ignore density, so they run once, at 20, instead of four times
                // with the same walls.
                if (sh != shape::noise && density != 20)
                    continue;
                c_bitmap<unsigned char> walls(z.w, z.h, c_bitmap<unsigned char>::zeroed);
                for (int y = 0; y < z.h; ++y)
                    for (int x = 0; x < z.w; ++x)
                        walls.at(x, y) = wall_of(sh, x, y, z.w, z.h, random, density) ? 1 + random() % 255 : 0;
                c_src_bitmap_byte source(&walls);
                for (const seed_case& sc : seeds_for(z.w, z.h, random)) {
                    // Both masks start as copies of the same noise. The comparison then covers the
                    // bytes left alone as well as the filled ones.
                    const auto start = noise_bitmap(z.w, z.h, random);
                    c_bitmap<unsigned char> want(z.w, z.h), got(z.w, z.h);
                    for (int y = 0; y < z.h; ++y) {
                        std::copy(start->row(y), start->row(y) + z.w, want.row(y));
                        std::copy(start->row(y), start->row(y) + z.w, got.row(y));
                    }
                    bound_check_bitmap wall(source);
                    c_fill_bitmap_obj reference_filler(&want);
                    const std::array<int, 4> rect = stack_reference::fill(wall, reference_filler, z.w, z.h, sc.x,
                                                                          sc.y, sc.use_size, sc.size);
                    c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> f(
                        source, wall, c_fill_bitmap_obj(&got), z.w, z.h);
                    f.fill(sc.x, sc.y, sc.use_size, sc.size, true, nullptr);
                    const std::string where = std::string(shape_name(sh)) + " " + std::to_string(z.w) + "x" +
                                              std::to_string(z.h) + " density " + std::to_string(density) +
                                              " seed " + std::to_string(sc.x) + "," + std::to_string(sc.y) +
                                              (sc.use_size ? " size " + std::to_string(sc.size) : "");
                    ASSERT_EQ(bytes_of(got), bytes_of(want)) << where;
                    // The order left, right, top, bottom has to match the array the stack fill
                    // returns.
                    ASSERT_EQ((std::array<int, 4>{f.filled_left, f.filled_right, f.filled_top, f.filled_bottom}),
                              rect)
                        << where;
                }
            }
}

// ---- the colour routes ----

class SeedFillSweepColours : public ::testing::Test {
protected:
    // The installed services point at this fixture's own app. The destructor's body puts the
    // earlier ones back before app itself is destroyed, so nothing is left pointing at it.
    SeedFillSweepColours() { previous_ = install_services(&app); }
    ~SeedFillSweepColours() override { install_services(previous_); }

    fill_app app;

private:
    app_services* previous_;
};

// Colours near a few bases with a random spread, some cells transparent
// with any colour, so that every tolerance cuts the picture differently.
bgra colour_at(std::mt19937& random, int spread, int transparent_share)
{
    // The first two bases differ by only 5, 5 and 10 in their colour values, so small tolerances
    // may part them and larger ones join them. The third is far from both and partly transparent.
    static const bgra bases[3] = {{40, 90, 200, 255}, {45, 95, 190, 255}, {200, 200, 200, 120}};
    // The share is a percentage of cells that get alpha 0. Their colour values are still random,
    // which shows whether a wall test lets the colour of an invisible pixel count.
    if (int(random() % 100) < transparent_share)
        return {int(random() % 256), int(random() % 256), int(random() % 256), 0};
    const bgra& b = bases[random() % 3];
    bgra c;
    for (int i = 0; i < 4; ++i)
        c[std::size_t(i)] = std::clamp(b[std::size_t(i)] + int(random() % unsigned(2 * spread + 1)) - spread, 0, 255);
    // Opaque bases stay fully opaque; only the alpha of the third base keeps its spread.
    if (b[3] == 255)
        c[3] = 255;
    return c;
}

// The composite and the paper, each filled into a mask and into the
// selection, by the sweeps and by the stack fill: every byte of the mask and
// of the selection, the rectangle, the tile change counts, and after undo
// the selection as it was.
TEST_F(SeedFillSweepColours, ColourRoutesGiveTheBytesOfTheStackFill)
{
    struct picture_case {
        int w, h, spread, transparent_share;
    };
    const picture_case pictures[] = {{131, 67, 6, 0}, {64, 64, 30, 10}, {70, 150, 3, 30}, {200, 9, 12, 5}};
    std::mt19937 random(6200);
    for (const picture_case& pc : pictures) {
        // The colours are drawn once and stored because fill_doc may ask for a pixel more than
        // once, and two documents are built from the same function. Drawing inside f would give
        // them different pictures.
        std::vector<bgra> colours(std::size_t(pc.w * pc.h));
        for (bgra& c : colours)
            c = colour_at(random, pc.spread, pc.transparent_share);
        const pixel_fn f = [&](int x, int y) { return colours[std::size_t(y * pc.w + x)]; };
        // One picture for the sweeps and one for the stack fill, so that the
        // selection edits and their undo records stay apart.
        fill_doc sweeps(app, pc.w, pc.h, f), stacked(app, pc.w, pc.h, f);
        for (fill_doc* d : {&sweeps, &stacked})
            for (int r = 0; r < d->pic->tile_rows; ++r)
                for (int c = 0; c < d->pic->tile_columns; ++c)
                    d->pic->preload_paper_tile(c, r);
        for (const seed_case& sc : seeds_for(pc.w, pc.h, random))
            for (int tolerance : {0, 5, 32, 100, 255}) {
                const std::string where = std::to_string(pc.w) + "x" + std::to_string(pc.h) + " seed " +
                                          std::to_string(sc.x) + "," + std::to_string(sc.y) + " tolerance " +
                                          std::to_string(tolerance) +
                                          (sc.use_size ? " size " + std::to_string(sc.size) : "");
                // Both seed colours are read from the sweeps' document and used for the stacked
                // one too, which holds the same pixels. The paper route compares with the layer's
                // colour, the composite route with the composite's.
                const std::uint32_t seed_layer = layer_seed_color(sweeps.layer, sc.x, sc.y);
                const std::uint32_t seed_composite = composite_seed_color(sweeps.pic.get(), sc.x, sc.y);
                // Runs both fills over one source and one wall test, writing into separate masks,
                // so the documents themselves are not edited here. A failed ASSERT leaves only
                // this lambda, not the test.
                auto check_mask = [&](const char* route, const auto& source, const auto& wall) {
                    using source_t = std::decay_t<decltype(source)>;
                    using wall_t = std::decay_t<decltype(wall)>;
                    const auto start = noise_bitmap(pc.w, pc.h, random);
                    c_bitmap<unsigned char> want(pc.w, pc.h), got(pc.w, pc.h);
                    for (int y = 0; y < pc.h; ++y) {
                        std::copy(start->row(y), start->row(y) + pc.w, want.row(y));
                        std::copy(start->row(y), start->row(y) + pc.w, got.row(y));
                    }
                    c_fill_bitmap_obj reference_filler(&want);
                    const std::array<int, 4> rect = stack_reference::fill(wall, reference_filler, pc.w, pc.h, sc.x,
                                                                          sc.y, sc.use_size, sc.size);
                    c_seed_fill<source_t, wall_t, c_fill_bitmap_obj> fill(source, wall, c_fill_bitmap_obj(&got),
                                                                          pc.w, pc.h);
                    fill.fill(sc.x, sc.y, sc.use_size, sc.size, true, nullptr);
                    ASSERT_EQ(bytes_of(got), bytes_of(want)) << route << " mask, " << where;
                    ASSERT_EQ((std::array<int, 4>{fill.filled_left, fill.filled_right, fill.filled_top,
                                                  fill.filled_bottom}),
                              rect)
                        << route << " mask, " << where;
                };
                // Takes functions that build the source and the wall test instead of finished
                // ones, because each document needs its own pair: a selection fill edits the
                // document it is given.
                auto check_selection = [&](const char* route, auto make_source, auto make_wall) {
                    // Filling with 255 or with 0 covers both adding to the selection and taking
                    // from it.
                    const unsigned char value = random() % 2 ? 255 : 0;
                    std::vector<unsigned char> before(std::size_t(pc.w * pc.h));
                    for (unsigned char& v : before)
                        v = static_cast<unsigned char>(random() % 256);
                    // Both documents get the same selection bytes and the same cleared flag before
                    // the edit opens. These bytes are thus the state that undo has to bring back.
                    for (fill_doc* d : {&sweeps, &stacked}) {
                        c_bitmap_shift<unsigned char>* sel = d->pic->selection_bitmap();
                        for (int y = 0; y < pc.h; ++y)
                            std::copy(before.begin() + y * pc.w, before.begin() + (y + 1) * pc.w, sel->row(y));
                        d->pic->selection_exists = 0;
                        d->pic->begin_layer_edit(this, 7);
                    }
                    const auto source_a = make_source(sweeps.pic.get());
                    const auto source_b = make_source(stacked.pic.get());
                    const auto wall_a = make_wall(source_a), wall_b = make_wall(source_b);
                    using source_t = std::decay_t<decltype(source_a)>;
                    using wall_t = std::decay_t<decltype(wall_a)>;
                    // The reference filler works on the stacked document and the sweeps on their
                    // own, so each edit gathers its own undo tiles and change counts.
                    c_fill_select_obj reference_filler(stacked.pic.get(), value);
                    const std::array<int, 4> rect = stack_reference::fill(wall_b, reference_filler, pc.w, pc.h, sc.x,
                                                                          sc.y, sc.use_size, sc.size);
                    {
                        c_seed_fill<source_t, wall_t, c_fill_select_obj> fill(
                            source_a, wall_a, c_fill_select_obj(sweeps.pic.get(), value), pc.w, pc.h);
                        fill.fill(sc.x, sc.y, sc.use_size, sc.size, true, nullptr);
                        ASSERT_EQ((std::array<int, 4>{fill.filled_left, fill.filled_right, fill.filled_top,
                                                      fill.filled_bottom}),
                                  rect)
                            << route << " selection, " << where;
                    }
                    auto selection_bytes = [&](fill_doc& d) {
                        std::vector<unsigned char> out;
                        c_bitmap_shift<unsigned char>* sel = d.pic->selection_bitmap();
                        for (int y = 0; y < pc.h; ++y)
                            out.insert(out.end(), sel->row(y), sel->row(y) + pc.w);
                        return out;
                    };
                    ASSERT_EQ(selection_bytes(sweeps), selection_bytes(stacked)) << route << " selection, " << where;
                    EXPECT_EQ(sweeps.pic->selection_exists, stacked.pic->selection_exists) << route << ", " << where;
                    // The counts are compared while the edit is still open, before ending and
                    // undoing it can touch them. They must agree tile by tile, although the two
                    // fills visit the rows in a different order.
                    for (int r = 0; r < sweeps.pic->tile_rows; ++r)
                        for (int c = 0; c < sweeps.pic->tile_columns; ++c)
                            ASSERT_EQ(sweeps.pic->tile_change_count(c, r), stacked.pic->tile_change_count(c, r))
                                << route << " tile " << c << "," << r << ", " << where;
                    // The edit is closed first so that its record is the one undo takes back. This
                    // also leaves no edit open when the next seed or route begins another.
                    for (fill_doc* d : {&sweeps, &stacked}) {
                        d->pic->end_edit();
                        d->pic->undo();
                    }
                    // Comparing each document with the bytes from before the fill, and not with
                    // each other, also catches an undo that goes wrong in the same way in both.
                    ASSERT_EQ(selection_bytes(sweeps), before) << route << " undo, " << where;
                    ASSERT_EQ(selection_bytes(stacked), before) << route << " undo, " << where;
                };

                c_src_dib24 dib(sweeps.pic->composite.get(), pc.w, pc.h);
                check_mask("composite", dib, c_src_dib24::bound_check_col_range(dib, seed_composite, tolerance));
                c_src_color_bitmap paper(sweeps.pic->paper_bitmap(), pc.w, pc.h);
                check_mask("paper", paper,
                           c_src_color_bitmap::bound_check_col_range(paper, seed_layer, tolerance));
                check_selection(
                    "composite",
                    [&](Pic* p) { return c_src_dib24(p->composite.get(), pc.w, pc.h); },
                    [&](const c_src_dib24& s) {
                        return c_src_dib24::bound_check_col_range(s, seed_composite, tolerance);
                    });
                check_selection(
                    "paper", [&](Pic* p) { return c_src_color_bitmap(p->paper_bitmap(), pc.w, pc.h); },
                    [&](const c_src_color_bitmap& s) {
                        return c_src_color_bitmap::bound_check_col_range(s, seed_layer, tolerance);
                    });
                // A failed ASSERT inside a lambda only returns from that lambda. Without this test
                // the loops would go on and report the remaining seeds and tolerances on documents
                // in an unknown state.
                if (HasFatalFailure())
                    return;
            }
    }
}

// ---- the wall tests a word at a time ----

// Every start and count (whole words take the vector forms) against the
// one-pixel wall test, on random pictures, with seeds of every kind:
// opaque, half transparent and transparent (whose colour bounds are open).
TEST_F(SeedFillSweepColours, WordsOfWallTestsGiveTheOnePixelTests)
{
    // With a width of 150, a whole word can start at any column from 0 to 86, so words begin on
    // and off the 64-pixel tile boundaries and run across them.
    const int w = 150, h = 6;
    std::mt19937 random(3);
    std::vector<bgra> colours(std::size_t(w * h));
    for (bgra& c : colours)
        c = colour_at(random, 20, 15);
    fill_doc doc(app, w, h, [&](int x, int y) { return colours[std::size_t(y * w + x)]; });
    for (int r = 0; r < doc.pic->tile_rows; ++r)
        for (int c = 0; c < doc.pic->tile_columns; ++c)
            doc.pic->preload_paper_tile(c, r);
    c_bitmap<unsigned char> walls(w, h, c_bitmap<unsigned char>::zeroed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            walls.at(x, y) = random() % 2 ? 0 : static_cast<unsigned char>(random() % 256);
    c_src_dib24 dib(doc.pic->composite.get(), w, h);
    c_src_color_bitmap paper(doc.pic->paper_bitmap(), w, h);
    c_src_bitmap_byte bytes(&walls);

    // Bit i of the word stands for pixel x + i and is set when that pixel is open. Three pixels
    // with a wall in the middle give binary 101, which is 5. The expected word has no bits from
    // count upwards, so stray bits past the asked pixels fail too.
    auto compare = [&](const char* what, const auto& wall) {
        for (int y = 0; y < h; ++y)
            for (int count = 1; count <= 64; ++count)
                for (int x = 0; x + count <= w; ++x) {
                    std::uint64_t want = 0;
                    for (int i = 0; i < count; ++i)
                        want |= std::uint64_t(!wall.is_wall(x + i, y)) << i;
                    ASSERT_EQ(wall.open_bits(x, count, y), want) << what << " at " << x << "," << y << " count " << count;
                }
    };
    // The composite's whole words on the kernels of every instruction set
    // this processor runs.
    auto compare_sets = [&](const char* what, const c_src_dib24::bound_check_col_range& wall) {
        for (instruction_set set : {instruction_set::sse2, instruction_set::avx2, instruction_set::avx512}) {
            // The enum's order is used as a ranking: a set above the one this processor's kernels
            // use is skipped, since running its instructions could stop the program.
            if (kernel_instruction_set() < set)
                continue;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x + 64 <= w; ++x) {
                    std::uint64_t want = 0;
                    for (int i = 0; i < 64; ++i)
                        want |= std::uint64_t(!wall.is_wall(x + i, y)) << i;
                    ASSERT_EQ(wall.open_bits_on(set, x, 64, y), want)
                        << what << " on " << instruction_set_name(set) << " at " << x << "," << y;
                }
        }
    };
    const std::uint32_t seeds[] = {0x00000000u, 0x10FFFFFFu, 0xFF5A28C8u, 0x78C8C8C8u, 0xFFC05F2Du};
    for (std::uint32_t seed : seeds)
        for (int tolerance : {0, 1, 7, 32, 128, 255}) {
            const std::string at = std::to_string(seed) + " tolerance " + std::to_string(tolerance);
            // The joined string is a temporary that lives until the whole call has returned, so
            // the pointer from c_str() stays valid while compare uses it.
            compare(("composite " + at).c_str(), c_src_dib24::bound_check_col_range(dib, seed, tolerance));
            compare_sets(("composite " + at).c_str(), c_src_dib24::bound_check_col_range(dib, seed, tolerance));
            const c_src_dib24::bound_check_col_range composite(dib, seed, tolerance);
            // The wider form is built from the composite's own test and only where that test says
            // it has one. It goes through the same comparison, against its own one-pixel answers.
            if (composite.has_wide())
                compare(("composite, wider words, " + at).c_str(), c_src_dib24::wide_check_col_range(composite));
            compare(("paper " + at).c_str(), c_src_color_bitmap::bound_check_col_range(paper, seed, tolerance));
            if (HasFatalFailure())
                return;
        }
    // The mask's wall test depends on no seed colour or tolerance, so one pass outside the loops
    // is enough.
    compare("wall mask", bound_check_bitmap(bytes));
}

}  // namespace
}  // namespace paint
