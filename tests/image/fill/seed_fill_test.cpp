// The seed fill on small pictures drawn as text grids: the searched routes
// (layer colours, composite colours, wall masks), the options, the result
// rectangle, an independent flood as reference on random pictures, and a fill
// that leaves many spans pending on a small stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>
#include <deque>
#include <random>

#include "foundation/dib.h"
#include "foundation/key_state.h"
#include "image/fill/fill_fixture.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/fill/seed_fill.h"
#include "image/mask/alpha_channel.h"
#include "image/paper/be_bitmap.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"

namespace paint {
namespace {

using namespace fill_fixture;

// The initialisers run blue, green, red, alpha. Tolerance 0 tells the two reds apart, while
// tolerance 32 takes them as one, since they differ by 20 in one channel.
const bgra seed_red{0, 0, 255, 255};
const bgra seed_near_red{0, 0, 235, 255};  // seed_red 20 below
const bgra seed_clear{0, 0, 0, 0};

// A test first calls picture() to build the document and then fill() with its settings. The
// picture stays the same between fills, so one picture can serve many settings.
class SeedFill : public ::testing::Test {
protected:
    SeedFill() { previous_ = install_services(&app); }
    ~SeedFill() override
    {
        // The document was built on app, so it goes while app's services are still installed. Left
        // to the member destructors, it would go only after the previous services were back.
        doc.reset();
        install_services(previous_);
    }

    Pic* picture(int w, int h, const pixel_fn& f)
    {
        // Each call replaces the document, so a Pic pointer from an earlier picture() is dead
        // afterwards.
        doc = std::make_unique<fill_doc>(app, w, h, f);
        return doc->pic.get();
    }
    Pic* picture(const std::vector<std::string>& rows, const std::map<char, bgra>& palette)
    {
        // The first row sets the width, so there must be at least one row and the rows should be
        // equally long.
        return picture(int(rows[0].size()), int(rows.size()), grid_pixels(rows, palette));
    }

    // The mask fill from (x, y); the filled area as text.
    std::vector<std::string> fill(int x, int y, c_fill_settings& s)
    {
        Pic* pic = doc->pic.get();
        // Both bitmaps are new and zeroed for each fill, so no mark of an earlier fill can show in
        // the text. This also ends the life of the bitmaps that an earlier result pointed into.
        mask = std::make_unique<c_bitmap<unsigned char>>(pic->width, pic->height, c_bitmap<unsigned char>::zeroed);
        spare = std::make_unique<c_bitmap<unsigned char>>(pic->width, pic->height, c_bitmap<unsigned char>::zeroed);
        c_bitmap<unsigned char>* out = seed_fill_mask(nullptr, pic, x, y, mask.get(), spare.get(), s);
        // An empty vector stands for a null return. It differs from a search that ran and filled
        // nothing, which gives full rows of dots.
        if (!out)
            return {};
        result = out;
        return mask_rows(*out, pic->width, pic->height);
    }

    // Gives the picture a selection with one value everywhere. With 0 the selection exists but
    // holds no walls, so a test can then raise single pixels to make them.
    void select_all(unsigned char value)
    {
        Pic* pic = doc->pic.get();
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x)
                pic->selection_bitmap()->at(x, y) = value;
        pic->selection_exists = 1;
    }

    fill_app app;
    std::unique_ptr<fill_doc> doc;
    std::unique_ptr<c_bitmap<unsigned char>> mask, spare;
    // Points at the bitmap the last successful fill returned, for tests that need the byte values
    // or a single pixel. It owns nothing and is valid only until the next fill().
    c_bitmap<unsigned char>* result = nullptr;

private:
    app_services* previous_;
};

// The four ways to search a picture of opaque pixels agree.
enum class seed_route { layer_colours, composite_colours, layer_walls, composite_walls };

// Two flags choose the route: all_layers picks the composite over the layer, and use_selection
// picks walls over colours. The walls routes therefore need the picture to have no selection if
// they are to match the colour routes.
c_fill_settings seed_route_settings(seed_route r, int tolerance, bool contiguous)
{
    c_fill_settings s;
    s.tolerance = tolerance;
    s.contiguous = contiguous;
    s.all_layers = r == seed_route::composite_colours || r == seed_route::composite_walls;
    // Use selection without a selection takes the wall seed_route and adds no walls.
    s.use_selection = r == seed_route::layer_walls || r == seed_route::composite_walls;
    return s;
}

TEST_F(SeedFill, ToleranceAndContiguityOnEveryRoute)
{
    // The b pixels cut the picture into parts. From (0, 0) a contiguous fill cannot pass column 3
    // or row 3, while a non-contiguous one also takes the a pixels beyond them. The two c pixels
    // join only at tolerance 32.
    const std::vector<std::string> grid = {
        "aaabaaaa",
        "aacbaaaa",
        "aaabbbbb",
        "bbbbaaaa",
        "aaaaaaca",
    };
    struct fill_case {
        int tolerance;
        bool contiguous;
        std::vector<std::string> want;
    };
    const fill_case cases[] = {
        {0, true, {"###.....", "##......", "###.....", "........", "........"}},
        {0, false, {"###.####", "##..####", "###.....", "....####", "######.#"}},
        {32, true, {"###.....", "###.....", "###.....", "........", "........"}},
        {32, false, {"###.####", "###.####", "###.....", "....####", "########"}},
    };
    picture(grid, {{'a', seed_red}, {'b', black}, {'c', seed_near_red}});
    for (seed_route r : {seed_route::layer_colours, seed_route::composite_colours, seed_route::layer_walls, seed_route::composite_walls})
        for (const fill_case& c : cases) {
            // The settings are made anew for each run because fill() takes them by reference and
            // the result rectangle is written into them.
            c_fill_settings s = seed_route_settings(r, c.tolerance, c.contiguous);
            EXPECT_EQ(fill(0, 0, s), c.want) << "seed_route " << int(r) << " tolerance " << c.tolerance;
        }
}

TEST_F(SeedFill, UseSizeKeepsToTheSquareAroundTheSeed)
{
    picture(30, 30, [](int, int) { return white; });
    c_fill_settings s;
    s.use_size = true;
    // The square runs from seed - size up to but not including seed + size: with seed 10 and size
    // 3 that is 7 to 12, six pixels and not seven.
    s.size = 3;
    const std::vector<std::string> rows = fill(10, 10, s);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(rows[y][x] == '#', x >= 7 && x <= 12 && y >= 7 && y <= 12) << x << "," << y;
    // The rectangle is stored as left, right, top, bottom, with right and bottom one past the last
    // filled pixel, hence 13 for a last column of 12.
    EXPECT_EQ((std::vector<int>{s.result[0], s.result[1], s.result[2], s.result[3]}),
              (std::vector<int>{7, 13, 7, 13}));
    // A seed outside the picture finds nothing to search.
    for (auto [x, y] : {std::pair{-1, 3}, std::pair{30, 3}, std::pair{3, -1}, std::pair{3, 30}}) {
        // The four seeds lie just beyond each edge. Both sources are tried, with and without gap
        // closing, because each way has to turn the seed away before it reads a pixel there.
        for (bool all_layers : {false, true}) {
            c_fill_settings outside;
            outside.all_layers = all_layers;
            EXPECT_TRUE(fill(x, y, outside).empty()) << x << "," << y;
            outside.close_gaps = true;
            EXPECT_TRUE(fill(x, y, outside).empty()) << x << "," << y;
        }
    }
}

TEST_F(SeedFill, TransparencyOnTheColourAndWallRoutes)
{
    // The alphas lie on both sides of the limit of 32: a transparent seed takes 20 and 32 but not
    // 33. The colours differ as well, to show that they do not matter to such a seed.
    const bgra alpha32{0, 0, 255, 32}, alpha33{255, 0, 0, 33}, alpha20{0, 255, 0, 20};
    picture({"oots", "gtbt", "gu.t"},
            {{'o', white}, {'t', seed_clear}, {'s', alpha32}, {'u', alpha33}, {'g', alpha20}, {'b', black}, {'.', seed_clear}});
    struct transparency_case {
        const char* what;
        int x, y, tolerance;
        bool walls, contiguous;
        std::vector<std::string> want;
    };
    // In the wall cases the seed at (0, 1) has alpha 20. Tolerance 32 covers that, so the clear
    // pixel at (1, 1) is filled; tolerance 10 does not, so only the like-coloured pixel below the
    // seed joins. In the opaque case the black pixel stays out because all its neighbours are
    // clear.
    const transparency_case cases[] = {
        // An opaque seed never spreads into alpha 0, even at the widest tolerance.
        {"opaque seed", 0, 0, 255, false, true, {"##..", "#...", "##.."}},
        // A transparent seed takes every pixel of alpha <= 32 whatever its colour.
        {"transparent seed", 2, 0, 32, false, false, {"..##", "##.#", "#.##"}},
        // The wall seed_route takes alpha 0 when the seed's alpha is within the tolerance.
        {"wall seed_route", 0, 1, 32, true, true, {"....", "##..", "#..."}},
        {"wall seed_route, narrow", 0, 1, 10, true, true, {"....", "#...", "#..."}},
    };
    for (const transparency_case& c : cases) {
        c_fill_settings s = seed_route_settings(c.walls ? seed_route::layer_walls : seed_route::layer_colours, c.tolerance,
                                           c.contiguous);
        EXPECT_EQ(fill(c.x, c.y, s), c.want) << c.what;
    }
}

TEST_F(SeedFill, ChannelAndSelectionWalls)
{
    Pic* pic = picture(8, 3, [](int, int) { return white; });
    // Channel values by column: 0 0 10 40 0 0 0 0 on every row.
    AlphaChannel* channel = pic->new_alpha_channel();
    // The tile has to exist before tile_at() is asked for it below. One tile is enough, as the
    // picture is only 8 x 3.
    ensure_tile(*channel->tiles, 0, 0);
    {
        // The writer lives in a block of its own so that its access to the tile has ended before
        // the fill reads the channel.
        t_tile_w<64, 1> w(channel->tiles->tile_at(0, 0));
        for (int y = 0; y < 3; ++y) {
            // Tile rows are 64 pixels apart whatever the picture's width, so y * 64 + 2 is column
            // 2 of row y.
            w.pixels[y * 64 + 2] = 10;
            w.pixels[y * 64 + 3] = 40;
        }
    }
    c_fill_settings s;
    s.target = 1;
    s.tolerance = 32;
    // The layer is white throughout, so only the channel can stop this fill: 10 in column 2 is
    // within the tolerance of 32 and 40 in column 3 is not.
    EXPECT_EQ(fill(0, 1, s), (std::vector<std::string>{"###.....", "###.....", "###....."}));
    // A seed on a channel wall fills nothing.
    EXPECT_EQ(fill(3, 1, s), (std::vector<std::string>{"........", "........", "........"}));

    // With use selection, selection values above the tolerance stop a layer
    // fill; on the composite the threshold is 32 whatever the tolerance.
    s = seed_route_settings(seed_route::layer_walls, 100, true);
    select_all(0);
    for (int y = 0; y < 3; ++y) {
        // Each value is one above the threshold it tests: 101 against the layer's tolerance of
        // 100, and 33 against the composite's fixed 32.
        pic->selection_bitmap()->at(4, y) = 101;
        pic->selection_bitmap()->at(6, y) = 33;
    }
    EXPECT_EQ(fill(0, 0, s), (std::vector<std::string>{"####....", "####....", "####...."}));
    s = seed_route_settings(seed_route::composite_walls, 100, true);
    // Column 6 stops the fill at once. Had the tolerance of 100 counted here, 33 would have passed
    // and the fill would have run on to column 5.
    EXPECT_EQ(fill(7, 0, s), (std::vector<std::string>{".......#", ".......#", ".......#"}));
}

TEST_F(SeedFill, SelectionWallsLeaveTransparentPixelsToATransparentSeed)
{
    Pic* pic = picture({"ttttb"}, {{'t', seed_clear}, {'b', black}});
    select_all(0);
    // Value 255 is far above the tolerance of 32 and would stop a fill from an opaque seed. Here
    // seed and pixel are both transparent, so the fill passes column 2 and ends only at the black
    // pixel.
    pic->selection_bitmap()->at(2, 0) = 255;
    c_fill_settings s = seed_route_settings(seed_route::layer_walls, 32, true);
    EXPECT_EQ(fill(0, 0, s), (std::vector<std::string>{"####."}));
}

TEST_F(SeedFill, ResultRectangleGrowsByTheMarginAndStaysInThePicture)
{
    // A 4 x 4 white square in black at (6, 6) of a 20 x 20 picture, and one
    // at the corner.
    picture(20, 20, [](int x, int y) {
        const bool inner = x >= 6 && x < 10 && y >= 6 && y < 10;
        const bool corner = x < 3 && y < 3;
        return inner || corner ? white : black;
    });
    struct margin_case {
        int x, y, expand;
        bool antialias;
        std::array<int, 4> want;
    };
    // The margin is expand plus one more pixel for antialias, on each side. The square spans 6 to
    // 10, so expand 2 with antialias gives 3 to 13. The corner square spans 0 to 3, so a margin of
    // 4 gives 7 on the right and is cut off at 0 on the left.
    const margin_case cases[] = {
        {7, 7, 0, false, {6, 10, 6, 10}}, {7, 7, 0, true, {5, 11, 5, 11}}, {7, 7, 2, false, {4, 12, 4, 12}},
        {7, 7, 2, true, {3, 13, 3, 13}},  {1, 1, 3, true, {0, 7, 0, 7}},
    };
    for (const margin_case& c : cases) {
        c_fill_settings s;
        s.all_layers = true;
        s.expand = c.expand;
        s.antialias = c.antialias;
        fill(c.x, c.y, s);
        EXPECT_EQ((std::array<int, 4>{s.result[0], s.result[1], s.result[2], s.result[3]}), c.want)
            << c.x << " expand " << c.expand << " aa " << c.antialias;
        // Expanded pixels lie within the rectangle and cover the square's rim.
        if (c.expand > 0 && c.x == 7) {
            // For expand 2 this is pixel (4, 7), straight left of the square and as far out as the
            // expansion reaches. It has to be set with and without antialias.
            EXPECT_NE(result->at(6 - c.expand, 7), 0);
        }
    }
}

// ---- the five instances against a plain flood ----

// 4-connected flood of equal values from (sx, sy); the filled bounding box
// as left, right, top, bottom.
std::vector<char> seed_reference_flood(const std::vector<int>& colour, int w, int h, int sx, int sy,
                                  std::array<int, 4>& box)
{
    // Pixels are marked when they are queued, not when they are taken out, so none enters the
    // queue twice.
    std::vector<char> in(colour.size(), 0);
    std::deque<std::pair<int, int>> todo{{sx, sy}};
    const int seed = colour[std::size_t(sy * w + sx)];
    in[std::size_t(sy * w + sx)] = 1;
    box = {sx, sx + 1, sy, sy + 1};
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        // Right and bottom are kept one past the last pixel, as in the fill's own filled_right and
        // filled_bottom, so the two boxes compare directly.
        box = {std::min(box[0], x), std::max(box[1], x + 1), std::min(box[2], y), std::max(box[3], y + 1)};
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            // The bounds test has to come before the index is formed: x = -1 would otherwise land
            // on the last pixel of the row above.
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                continue;
            const std::size_t i = std::size_t(n[1] * w + n[0]);
            if (!in[i] && colour[i] == seed) {
                in[i] = 1;
                todo.push_back({n[0], n[1]});
            }
        }
    }
    return in;
}

TEST_F(SeedFill, EveryInstanceFillsWhatAPlainFloodFills)
{
    const int w = 64, h = 48;
    const bgra palette[3] = {seed_red, black, white};
    // The fixed seed gives the same 200 pictures on every run, so the round number in a failure
    // message is enough to find the picture again.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::vector<int> colour(std::size_t(w * h));
        for (int& c : colour)
            c = int(random() % 3);
        Pic* pic = picture(w, h, [&](int x, int y) { return palette[colour[std::size_t(y * w + x)]]; });
        const int sx = int(random() % w), sy = int(random() % h);
        std::array<int, 4> box;
        const std::vector<char> want = seed_reference_flood(colour, w, h, sx, sy, box);
        const std::uint32_t seed_layer = layer_seed_color(pic->current_layer(), sx, sy);
        const std::uint32_t seed_composite = composite_seed_color(pic, sx, sy);
        // The paper source below reads the paper bitmap directly, so the picture's tiles are
        // loaded into it first.
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                pic->preload_paper_tile(c, r);
        c_src_dib24 dib(pic->composite.get(), w, h);
        c_src_color_bitmap paper(pic->paper_bitmap(), w, h);
        c_bitmap<unsigned char> walls(w, h, c_bitmap<unsigned char>::zeroed);
        // Turns the colours into walls: 0 where a pixel equals the seed's colour and a nonzero
        // value elsewhere. The wall instance then has the same area to find as the colour
        // instances.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                walls.at(x, y) = colour[std::size_t(y * w + x)] == colour[std::size_t(sy * w + sx)] ? 0 : 9;
        c_src_bitmap_byte wall_source(&walls);

        // Generic over the fill type, so one check serves all five instances. It takes the stride
        // separately because the rows of the output may be longer than w. A failed ASSERT leaves
        // only this lambda, not the test.
        auto check = [&](const char* what, auto& fill, const unsigned char* filled, int stride) {
            fill.fill(sx, sy, false, 0, true, nullptr);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(filled[y * stride + x] != 0, want[std::size_t(y * w + x)] != 0)
                        << what << " round " << round << " at " << x << "," << y;
            EXPECT_EQ((std::array<int, 4>{fill.filled_left, fill.filled_right, fill.filled_top, fill.filled_bottom}),
                      box)
                << what << " round " << round;
        };
        {
            // Every mask instance gets its own zeroed output, so it cannot pass on pixels that
            // another one filled.
            c_bitmap<unsigned char> out(w, h, c_bitmap<unsigned char>::zeroed);
            c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> f(
                wall_source, bound_check_bitmap(wall_source), c_fill_bitmap_obj(&out), w, h);
            check("walls", f, out.data, out.stride);
        }
        {
            c_bitmap<unsigned char> out(w, h, c_bitmap<unsigned char>::zeroed);
            c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_bitmap_obj> f(
                dib, c_src_dib24::bound_check_col_range(dib, seed_composite, 0), c_fill_bitmap_obj(&out), w, h);
            check("composite mask", f, out.data, out.stride);
        }
        {
            c_bitmap<unsigned char> out(w, h, c_bitmap<unsigned char>::zeroed);
            c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_bitmap_obj> f(
                paper, c_src_color_bitmap::bound_check_col_range(paper, seed_layer, 0), c_fill_bitmap_obj(&out), w,
                h);
            check("paper mask", f, out.data, out.stride);
        }
        c_bitmap_shift<unsigned char>* sel = pic->selection_bitmap();
        // The selection instances write into the picture's own selection bitmap, and the check
        // takes any nonzero value as filled, so it has to start at zero.
        for (int y = 0; y < h; ++y)
            std::fill(sel->row(y), sel->row(y) + w, 0);
        {
            c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_select_obj> f(
                dib, c_src_dib24::bound_check_col_range(dib, seed_composite, 0), c_fill_select_obj(pic, 255), w, h);
            check("composite selection", f, sel->data, sel->stride);
        }
        // Cleared again, or the marks of the composite run would hide pixels that the paper run
        // misses.
        for (int y = 0; y < h; ++y)
            std::fill(sel->row(y), sel->row(y) + w, 0);
        {
            c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_select_obj> f(
                paper, c_src_color_bitmap::bound_check_col_range(paper, seed_layer, 0), c_fill_select_obj(pic, 255),
                w, h);
            check("paper selection", f, sel->data, sel->stride);
        }
        // An ASSERT that failed inside check() did not end the test, so the loop stops here
        // instead of repeating the failure for the remaining rounds.
        if (HasFatalFailure())
            return;
    }
}

// ---- many pending spans on a small stack ----

struct seed_grating_run {
    bool complete = false;
    std::int32_t peak = 0;
};

// Thread entry for pthread_create. It reports through arg instead of asserting, since the fatal
// gtest assertions need a function that returns void.
void* seed_run_grating(void* arg)
{
    auto* run = static_cast<seed_grating_run*>(arg);
    // A grating row of 12,000 gaps between a closed row, entered at its
    // first gap, and an open row: the open row, filled from that one gap,
    // leaves every other gap of the grating pending at once.
    const int w = 24000, h = 3;
    // Zero is open and nonzero is a wall. Row 0 is closed but for column 0, where the seed lies.
    c_bitmap<unsigned char> walls(w, h, c_bitmap<unsigned char>::zeroed);
    for (int x = 1; x < w; ++x)
        walls.at(x, 0) = 255;
    // Closing the odd columns leaves 12,000 gaps at 0, 2, 4 and so on. The fill goes from (0, 0)
    // through (0, 1) into row 2, fills that row as one span, and then has the other 11,999 gaps
    // above it to visit.
    for (int x = 1; x < w; x += 2)
        walls.at(x, 1) = 255;
    c_bitmap<unsigned char> out(w, h, c_bitmap<unsigned char>::zeroed);
    c_src_bitmap_byte source(&walls);
    c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> fill(source, bound_check_bitmap(source),
                                                                               c_fill_bitmap_obj(&out), w, h);
    fill.fill(0, 0, false, 0, true, nullptr);
    // The fill keeps two stacks, and the larger peak counts, so the test does not depend on which
    // of them takes the pending gaps.
    run->peak = std::max(fill.stack.peak, fill.stack_up.peak);
    bool all = true;
    // Each open pixel is connected to the seed through row 2, so the filled area has to be exactly
    // the pixels that are not walls.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            all = all && ((out.at(x, y) != 0) == (walls.at(x, y) == 0));
    run->complete = all;
    return nullptr;
}

TEST(SeedFillStack, GratingLeavesManySpansPendingOnASmallStack)
{
    seed_grating_run run;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A stack of 256 KiB leaves little room for a fill that would go one call deeper for each
    // pending span.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, seed_run_grating, &run), 0);
    // The join has to come before run is read, and before it goes out of scope, because the thread
    // writes into it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(run.complete);
    // The first allocation holds 10,000 spans, as the next test checks, so a higher peak proves
    // that a stack grew in the middle of a fill.
    EXPECT_GT(run.peak, 10000);
}

TEST(SeedFillStack, GrowsByDoublingAndPopsLastFirst)
{
    seed_fill_stack stack;
    EXPECT_EQ(stack.capacity, 10000);
    for (int i = 0; i < 25000; ++i)
        ASSERT_TRUE(stack.push(i, i + 1, -i));
    // 25,000 spans do not fit into 10,000 or 20,000, so two doublings give 40,000. The values
    // popped below show that the spans survived the moves.
    EXPECT_EQ(stack.capacity, 40000);
    seed_fill_stack::span s;
    ASSERT_TRUE(stack.pop(s));
    EXPECT_EQ(s.x0, 24999);
    EXPECT_EQ(s.y, -24999);
}

// ---- the bitmap's rectangle operations ----

TEST(BitmapRects, CombineAndTexture)
{
    c_bitmap<unsigned char> a(4, 2, c_bitmap<unsigned char>::zeroed), b(4, 2, c_bitmap<unsigned char>::zeroed);
    const unsigned char bv[8] = {0, 7, 0, 9, 5, 0, 0, 1};
    // Copying and comparing 8 bytes in one run relies on rows that follow each other without
    // padding at this width.
    std::copy(bv, bv + 8, b.data);
    a.fill_box(-5, -5, 3, 9, 200);  // clipped: columns 0..2
    // Before this call columns 0 to 2 hold 200 in both rows. Only the pixels where b is nonzero
    // keep it, at (1, 0) and (0, 1). At (3, 0) b is 9 but a was already 0, and it stays 0.
    a.clear_where_zero(b, 0, 0, 4, 2);
    EXPECT_EQ(std::vector<int>(a.data, a.data + 8), (std::vector<int>{0, 200, 0, 0, 200, 0, 0, 0}));
    a.invert_rect(1, 0, 4, 1);
    // The inversion is between zero and nonzero, not 255 - v: the 200 in column 1 becomes 0 and
    // not 55. Column 0 lies outside the rectangle.
    EXPECT_EQ(std::vector<int>(a.data, a.data + 4), (std::vector<int>{0, 0, 255, 255}));
    a.overlay_nonzero(b, 0, 0, 4, 2);
    // Nonzero bytes of b replace those of a, so 200 becomes 5, and zero bytes leave a alone, so
    // the 255 at (2, 0) stays.
    EXPECT_EQ(std::vector<int>(a.data, a.data + 8), (std::vector<int>{0, 7, 255, 9, 5, 0, 0, 1}));
    // The rectangle is clipped to columns 2 and 3 of row 1, where both bitmaps already agree. The
    // 255 at (2, 0) would turn to 0 if the copy touched row 0.
    a.copy_rect(b, 2, 1, 10, 10);
    EXPECT_EQ(std::vector<int>(a.data, a.data + 8), (std::vector<int>{0, 7, 255, 9, 5, 0, 0, 1}));

    // Texture bytes 1, 128, 255 turn mask 255 into 1, 128, 255, tiled from (0, 0).
    c_bitmap<unsigned char> m(5, 2, c_bitmap<unsigned char>::zeroed);
    m.fill_box(0, 0, 5, 2, 255);
    // Width 5 is no multiple of 3, so each mask row ends inside a repeat. Row 1 uses the second
    // texture row and starts again at its first byte, 255.
    const unsigned char texture[2][3] = {{1, 128, 255}, {255, 1, 128}};
    m.multiply_by_texture(&texture[0][0], 3, 2, 3);
    EXPECT_EQ(std::vector<int>(m.data, m.data + 10), (std::vector<int>{1, 128, 255, 1, 128, 255, 1, 128, 255, 1}));
}


// ---- gap closing against a reference written from the steps ----

namespace closing_reference {

using grid = std::vector<unsigned char>;

// Dilates with the largest value under a disc of radius r, or erodes with the smallest. It writes
// to a new grid, so pixels already done do not feed into later ones.
grid morph(const grid& in, int w, int h, int r, bool dilate)
{
    grid out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Starts from the value that cannot win, 0 for a maximum and 255 for a minimum. The
            // disc's centre is always inside the picture, so at least one pixel replaces it.
            int v = dilate ? 0 : 255;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int px = x + dx, py = y + dy;
                    // Pixels beyond the picture count for neither.
                    if (dx * dx + dy * dy > r * r || px < 0 || py < 0 || px >= w || py >= h)
                        continue;
                    const int s = in[std::size_t(py * w + px)];
                    v = dilate ? std::max(v, s) : std::min(v, s);
                }
            out[std::size_t(y * w + x)] = (unsigned char)v;
        }
    return out;
}

// Writes 255 into target where a 4-connected flood from the seed over the
// non-walls reaches.
void flood(const grid& walls, grid& target, int w, int h, int sx, int sy)
{
    // A seed on a wall leaves target as it was, which close_and_fill() relies on when the closing
    // covers the seed.
    if (walls[std::size_t(sy * w + sx)])
        return;
    std::vector<char> seen(walls.size(), 0);
    std::deque<std::pair<int, int>> todo{{sx, sy}};
    seen[std::size_t(sy * w + sx)] = 1;
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        target[std::size_t(y * w + x)] = 255;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            // For a neighbour outside the picture this index is meaningless. It is used only after
            // the bounds tests in the condition below have passed.
            const std::size_t i = std::size_t(n[1] * w + n[0]);
            if (n[0] >= 0 && n[1] >= 0 && n[0] < w && n[1] < h && !seen[i] && !walls[i]) {
                seen[i] = 1;
                todo.push_back({n[0], n[1]});
            }
        }
    }
}

// The gaps are closed, the area beyond them is turned into walls, and the seed then floods what is
// left. Pixels that only the closing added count as open again, so the fill may run into a closed
// gap but not out on the far side.
grid close_and_fill(const grid& walls, int w, int h, int g, int sx, int sy)
{
    grid v = morph(morph(walls, w, h, g, true), w, h, g, false);
    grid b = v;
    // This flood has to come before the next one, which writes into v. With v already flooded, the
    // seed would count as a wall and b would gain nothing.
    flood(v, b, w, h, sx, sy);
    flood(walls, v, w, h, sx, sy);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!b[i])
            v[i] = 0;
        // Swaps the meaning to walls. A pixel added by the closing has v and b at 255 and becomes
        // 0, open. A pixel beyond the gap was reached only over the original walls, so b is 0, v
        // is cleared and it becomes 255, a wall.
        v[i] = v[i] ? 0 : 255;
        if (walls[i])
            v[i] = walls[i];
    }
    grid result(walls.size(), 0);
    flood(v, result, w, h, sx, sy);
    return result;
}

}  // namespace closing_reference

TEST_F(SeedFill, GapClosingMatchesTheReferenceOnBrokenLines)
{
    // The line crosses the whole width, so its gap is the only way from the seed at (5, 5) to the
    // area below.
    const int w = 64, h = 40, line_top = 18, gap_left = 30;
    struct line_case {
        int thickness, gap, radius;
        bool bridged;
    };
    // For thickness 1, gap 1 and radius 1, the dilation covers the gap pixel (30, 18) but not (30,
    // 17), whose disc misses the line. The erosion then finds that 0 and opens the gap again.
    std::vector<line_case> cases;
    // Thin lines: the disc never bridges an end-to-end gap.
    for (int thickness : {1, 2})
        for (int gap : {1, 2, 4})
            for (int radius = 1; radius <= 8; ++radius)
                cases.push_back({thickness, gap, radius, false});
    // With the line on rows 18 to 20, the gap closes in its middle row: each disc of radius 3 that
    // holds (31, 19) touches the line. Pixel (31, 20) stays open, as the disc around (31, 23)
    // holds it and misses the nearest line pixel (29, 20), at 4 + 9 = 13 against 9.
    cases.push_back({3, 4, 3, true});
    for (const line_case& c : cases) {
        auto on_line = [&](int x, int y) {
            return y >= line_top && y < line_top + c.thickness && !(x >= gap_left && x < gap_left + c.gap);
        };
        picture(w, h, [&](int x, int y) { return on_line(x, y) ? black : white; });
        closing_reference::grid walls(std::size_t(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                walls[std::size_t(y * w + x)] = on_line(x, y) ? 255 : 0;
        const closing_reference::grid want = closing_reference::close_and_fill(walls, w, h, c.radius, 5, 5);
        c_fill_settings s;
        s.all_layers = true;
        s.close_gaps = true;
        // gap_size is used as the radius of the closing disc, not as the width of the gap to
        // close, so the reference gets the same number as its g.
        s.gap_size = c.radius;
        fill(5, 5, s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(result->at(x, y) != 0, want[std::size_t(y * w + x)] != 0)
                    << "line " << c.thickness << " gap " << c.gap << " radius " << c.radius << " at " << x << "," << y;
        // Bridged: nothing below the line is reached.
        EXPECT_EQ(result->at(5, h - 2) == 0, c.bridged)
            << "line " << c.thickness << " gap " << c.gap << " radius " << c.radius;
        if (c.bridged) {
            // The closed gap stops the fill inside itself: its far row stays
            // unfilled (the rows toward the seed are filled, as the closed
            // walls there are reachable).
            for (int x = gap_left; x < gap_left + c.gap; ++x)
                EXPECT_EQ(result->at(x, line_top + c.thickness - 1), 0) << "gap pixel " << x;
        }
    }
}

// The gap-closing and wall routes work in bitmaps kept from one fill to the
// next: after fills of other pictures, other seeds and other options, a fill
// gives what it gives with every bitmap new.
TEST_F(SeedFill, KeptWorkBitmapsLeaveNoTraceInTheNextFill)
{
    const int w = 150, h = 90;
    struct fill_case {
        bool close_gaps, use_selection, use_size, antialias;
        int gap, seed_x, seed_y;
    };
    const fill_case cases[] = {
        {true, false, false, true, 3, 20, 20},  {true, false, true, false, 2, 75, 45},
        {true, true, false, false, 4, 100, 60}, {false, true, false, true, 0, 10, 80},
        {false, true, true, false, 0, 140, 5},  {true, false, false, false, 6, 70, 30},
    };
    std::mt19937 random(4242);
    // Random broken lines on white, differing from one picture to the next.
    auto lines = [&] {
        // Each call draws on from the same generator, so the pictures differ from one another but
        // are the same in every run.
        std::vector<bgra> pixels(std::size_t(w * h), white);
        for (int k = 0; k < 12; ++k) {
            const bool across = random() % 2;
            // A gap of 0 leaves the line whole, and one that starts near the end is cut short by
            // the picture's edge.
            const int at = int(random() % (across ? h : w)), gap = int(random() % 6);
            const int gap_at = int(random() % (across ? w : h));
            for (int i = 0; i < (across ? w : h); ++i)
                if (i < gap_at || i >= gap_at + gap)
                    pixels[std::size_t(across ? at * w + i : i * w + at)] = black;
        }
        return pixels;
    };
    auto settings_of = [](const fill_case& c) {
        c_fill_settings s;
        s.all_layers = true;
        s.close_gaps = c.close_gaps;
        s.gap_size = c.gap;
        s.use_selection = c.use_selection;
        s.use_size = c.use_size;
        // The size is set in every case but matters only where use_size is on.
        s.size = 30;
        s.antialias = c.antialias;
        return s;
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gaps " << c.close_gaps << " selection " << c.use_selection << " size "
                                        << c.use_size << " seed " << c.seed_x << ", " << c.seed_y);
        const std::vector<bgra> pixels = lines();
        auto draw = [&] { picture(w, h, [&](int x, int y) { return pixels[std::size_t(y * w + x)]; }); };
        // With every bitmap new.
        fill_bitmaps().release();
        // The picture is drawn anew before each compared fill, since the fill in between needs a
        // picture of its own and replaces this one.
        draw();
        c_fill_settings s = settings_of(c);
        const std::vector<std::string> fresh = fill(c.seed_x, c.seed_y, s);
        // The bytes are copied because the next fill() replaces the bitmap behind result. They
        // also catch differences that the text cannot show, such as another edge value under
        // antialias.
        const std::vector<unsigned char> fresh_bytes(result->data, result->data + std::size_t(result->stride) * h);
        // After a fill of another picture with each case's options, whose
        // bitmaps are then the only ones kept.
        for (const fill_case& other : cases) {
            // Without this, bitmaps from earlier rounds would still be kept, and a failure would
            // not tell which pair of cases caused it.
            fill_bitmaps().release();
            const std::vector<bgra> earlier = lines();
            picture(w, h, [&](int x, int y) { return earlier[std::size_t(y * w + x)]; });
            c_fill_settings o = settings_of(other);
            fill(other.seed_x, other.seed_y, o);
            draw();
            c_fill_settings again = settings_of(c);
            // Compared first, as this call also renews result, whose bytes the next assertion
            // reads.
            ASSERT_EQ(fill(c.seed_x, c.seed_y, again), fresh);
            ASSERT_EQ(std::vector<unsigned char>(result->data, result->data + std::size_t(result->stride) * h),
                      fresh_bytes);
        }
    }
}

}  // namespace
}  // namespace paint
