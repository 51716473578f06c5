// The redraw pipeline: paint while another view edits, the smoothing pass
// after the delay, the idle step's budget, re-rendering only the footprint of
// a changed picture tile, the selection outline animation, and scrolling at
// zoom 1 giving the same pixels as a fresh render.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numbers>
#include <vector>

#include "image/paper/be_bitmap.h"
#include "platform/core/clock.h"
#include "views/view_fixture.h"

namespace paint {
namespace {

using namespace view_fixture;

rgb pattern(int x, int y) { return {(x * 5 + y * 9) & 255, (x * 3) & 255, (y * 7) & 255}; }

class ViewRedraw : public view_test {
protected:
    bool window_equals_blit_buffer()
    {
        for (int y = 0; y < view->height; ++y)
            for (int x = 0; x < view->width; ++x)
                if (window_at(window(), x, y) != buffer_at(view->blit_buffer, x, y))
                    return false;
        return true;
    }
    // A second view of the same picture, drawn fresh, off screen.
    std::unique_ptr<PicView> fresh_view_like(const PicView& v)
    {
        auto other = std::make_unique<PicView>(nullptr, nullptr, pic.get());
        other->resize(v.width, v.height);
        other->set_view(v.center_x, v.center_y, v.zoom, v.angle);
        other->render_rect(0, 0, v.width, v.height, false);
        return other;
    }
};

TEST_F(ViewRedraw, PaintDrawsNothingWhileAnotherViewEdits)
{
    picture(200, 150, pattern);
    show(96, 64);
    PicView other(nullptr, nullptr, pic.get());
    pic->edit_owner = &other;
    view->mark_all_tiles_dirty();
    const std::uint64_t renders = view->render_rect_calls.load();
    view->paint();
    EXPECT_EQ(view->render_rect_calls.load(), renders);
    pic->edit_owner = nullptr;
    view->paint();
    EXPECT_GT(view->render_rect_calls.load(), renders);
}

// After a zoom, a turn or a mirroring the smoothing pass waits until the
// view has been still for half a second.
TEST_F(ViewRedraw, SmoothingPassWaitsHalfASecondAndKeepsToTheBudget)
{
    picture(300, 200, pattern);
    show(192, 128);  // 3 x 2 screen tiles
    struct change_case {
        const char* name;
        void (*apply)(PicView&);
    };
    for (change_case c : {change_case{"zoom", [](PicView& v) { v.set_zoom(0.7); }},
             change_case{"turn", [](PicView& v) { v.rotate_by(0.3); }},
             change_case{"turn to tenths", [](PicView& v) { v.set_angle_tenths(450); }},
             change_case{"mirror", [](PicView& v) { v.set_mirror_h(!v.mirror_h); }},
             change_case{"mirror vertically", [](PicView& v) { v.set_mirror_v(!v.mirror_v); }}}) {
        wait_ms(1000);
        c.apply(*view);
        view->draw_rect(0, 0, 192, 128, 0);
        for (const screen_tile& t : view->tiles) {
            EXPECT_EQ(t.unrefined, 1) << c.name;
            EXPECT_EQ(t.dirty, 0) << c.name;
        }
        // Too early: nothing is refined, whatever the budget.
        wait_ms(100);
        int budget = 1000;
        bool done = true;
        view->render_step(1, &budget, &done);
        for (const screen_tile& t : view->tiles)
            EXPECT_EQ(t.unrefined, 1) << c.name;
        wait_ms(500);
        budget = 1000;
        const std::uint64_t renders = view->render_rect_calls.load();
        view->render_step(1, &budget, &done);
        EXPECT_TRUE(done) << c.name;
        EXPECT_EQ(view->render_rect_calls.load(), renders + 6) << c.name;
        for (const screen_tile& t : view->tiles)
            EXPECT_EQ(t.unrefined, 0) << c.name;
    }
}

TEST_F(ViewRedraw, RenderStepOutOfBudgetResumesAtTheNextTile)
{
    picture(300, 300, pattern);  // 5 tile rows
    show(96, 64);
    view->set_view(150, 150, 0.25, 0);  // every picture tile visible
    view->next_update_row = 2;
    int budget = -1;  // spent before it starts
    bool done = true;
    view->render_step(1, &budget, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(view->next_update_row, 2);
    EXPECT_EQ(view->next_update_column, 1);
    budget = 1000;
    done = true;
    view->render_step(1, &budget, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(view->next_update_row, 2);
    EXPECT_EQ(view->next_update_column, 0);
}

// A picture changed as a whole composites, in the view's idle steps, only
// what the view shows; steps with no time left each do one tile and go on
// where the last stopped, and end with the picture and the view as one
// whole step leaves them.
TEST_F(ViewRedraw, IdleStepsCutBetweenTilesEndAsOneWholeStep)
{
    const auto second = [](int x, int y) { return rgb{(x * 11 + y) & 255, (y * 13) & 255, (x ^ y) & 255}; };
    struct split_case {
        const char* name;
        int steps;  // 0: one step with time to spare
    };
    picture(320, 256, pattern);  // 5 x 4 tiles
    show(96, 64);
    view->set_view(160, 128, 0.25, 0);
    const auto paint_layer = [this](const pixel_fn& f) {
        Layer* layer = pic->current_layer();
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int col = 0; col < pic->tile_columns; ++col) {
                t_tile_w<64, 4> px(layer->base_tile(col, r));
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const rgb v = f(col * 64 + x, r * 64 + y);
                        unsigned char* p = px.pixels + (y * 64 + x) * 4;
                        p[0] = std::uint8_t(v[2]), p[1] = std::uint8_t(v[1]), p[2] = std::uint8_t(v[0]);
                    }
            }
        pic->mark_all_for_rebuild();
    };
    for (split_case c : {split_case{"whole", 0}, split_case{"one tile a step", 20}, split_case{"wrapping", 33}}) {
        paint_layer(pattern);
        int budget = 1000;
        bool done = true;
        view->render_step(1, &budget, &done);
        paint_layer(second);
        view->next_update_row = 1;
        for (int i = 0; i < c.steps; ++i) {
            budget = -1;
            done = true;
            view->render_step(1, &budget, &done);
            EXPECT_FALSE(done) << c.name;
            if (i == 0) {
                EXPECT_NE(pic->tile_info(2, 1)->change_bits, 0) << c.name << ": more than a tile in a step";
            }
        }
        if (c.steps == 0) {
            budget = 1000;
            done = true;
            view->render_step(1, &budget, &done);
            EXPECT_TRUE(done) << c.name;
        }
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int col = 0; col < pic->tile_columns; ++col)
                EXPECT_EQ(pic->tile_info(col, r)->change_bits, 0) << c.name << " tile " << col << "," << r;
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 320; ++x)
                wrong += buffer_at(pic->composite.get(), x + 1, y + 1) != second(x, y);
        EXPECT_EQ(wrong, 0) << c.name;
        const std::unique_ptr<PicView> fresh = fresh_view_like(*view);
        EXPECT_TRUE(same_pixels(view->blit_buffer, fresh->render_buffer, 0, 0, 80, 64)) << c.name;
        EXPECT_TRUE(window_equals_blit_buffer()) << c.name;
    }
}

TEST_F(ViewRedraw, AChangedPictureTileReRendersOnlyItsFootprint)
{
    picture(512, 512, pattern);
    show(320, 256);  // 5 x 4 screen tiles
    view->set_view(256, 256, 1, 0);
    view->update_changed_tiles();
    ASSERT_TRUE(view->is_fully_drawn());
    // Picture tile (3, 3) is picture 192..255, at view 96..159 x 64..127.
    pic->mark_tile_dirty(nullptr, 3, 3);
    const std::uint64_t renders = view->render_rect_calls.load();
    view->update_changed_tiles();
    // Its footprint, one pixel wider, covers screen columns 1..2, rows 1..2.
    EXPECT_EQ(view->render_rect_calls.load(), renders + 4);
    EXPECT_TRUE(view->is_fully_drawn());
}

// At 100 % without a turn a changed picture tile renders, copies and shows
// only its footprint's part of each screen tile it straddles: after every
// change, one tile or neighbouring ones, the window shows what a fresh
// render of the whole view shows, however the picture's tiles fall against
// the screen's, mirrored too, and where the picture ends inside the view.
TEST_F(ViewRedraw, ChangedPartsOfScreenTilesShowWhatAFreshRenderShows)
{
    picture(512, 384, pattern);
    show(300, 200);
    struct placement {
        double cx, cy;
        bool mirror_h, mirror_v;
    };
    const placement cases[] = {
        {256, 192, false, false}, {237, 201, false, false}, {290, 171, true, false},
        {120, 90, false, true},   {421, 317, true, true},
    };
    std::uint32_t seed = 99;
    const auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 12) % std::uint32_t(n));
    };
    int colour = 0;
    for (const placement& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.cx << "," << c.cy << " mirrored " << c.mirror_h << ","
                                        << c.mirror_v);
        view->set_view(c.cx, c.cy, 1, 0);
        view->set_mirror_h(c.mirror_h);
        view->set_mirror_v(c.mirror_v);
        view->redraw_all();
        for (int change = 0; change < 6; ++change) {
            // A run of one to three picture tiles in a colour of their own,
            // a few rows of the first alone now and then.
            const int row = next(6), first = next(7), count = 1 + next(3);
            const int rows = change % 3 == 2 ? 3 : 64;
            colour += 37;
            Layer* layer = pic->current_layer();
            for (int col = first; col < std::min(first + count, 8); ++col) {
                t_tile_w<64, 4> px(layer->base_tile(col, row));
                for (int i = 0; i < 64 * (col == first ? rows : 64); ++i) {
                    unsigned char* p = px.pixels + 4 * i;
                    p[0] = BYTE(colour), p[1] = BYTE(255 - colour), p[2] = BYTE(colour * 3), p[3] = 255;
                }
                pic->mark_tile_dirty(nullptr, col, row);
            }
            pic->recomposite_dirty(1);
            view->update_changed_tiles();
            EXPECT_TRUE(window_equals_blit_buffer()) << "change " << change;
            PicView fresh(nullptr, nullptr, pic.get());
            fresh.resize(view->width, view->height);
            fresh.set_view(c.cx, c.cy, 1, 0);
            fresh.set_mirror_h(c.mirror_h);
            fresh.set_mirror_v(c.mirror_v);
            fresh.render_rect(0, 0, view->width, view->height, false);
            int differing = 0;
            for (int y = 0; y < view->height; ++y)
                for (int x = 0; x < view->width; ++x)
                    differing += window_at(window(), x, y) != buffer_at(fresh.render_buffer, x, y);
            ASSERT_EQ(differing, 0) << "change " << change;
        }
    }
}

// A stroke's commit stores only the rows it painted, and the view looks
// again only at those rows' footprint: after every commit the window shows
// what a fresh render shows, for bands across tile edges, a few rows deep,
// a change marked whole between the commits, and a view that missed a
// commit.
TEST_F(ViewRedraw, ACommitsPaintedRowsShowAsAFreshRenderShows)
{
    picture(512, 384, pattern);
    show(300, 200);
    // The picture's bands (x, y, w, h) painted one a commit.
    const int bands[][4] = {{100, 150, 90, 3}, {130, 120, 20, 40}, {60, 127, 140, 2}, {190, 60, 5, 200},
                            {101, 190, 1, 1},  {64, 130, 100, 2},  {0, 0, 512, 1},   {150, 140, 50, 30}};
    struct placement {
        double cx, cy;
        bool mirror_h;
    };
    for (const placement c : {placement{256, 192, false}, placement{170, 171, false}, placement{201, 163, true}}) {
        SCOPED_TRACE(testing::Message() << "centre " << c.cx << "," << c.cy << " mirrored " << c.mirror_h);
        view->set_view(c.cx, c.cy, 1, 0);
        view->set_mirror_h(c.mirror_h);
        view->redraw_all();
        pic->begin_layer_edit(view.get(), 2);
        int shade = 0;
        for (const auto& k : bands) {
            SCOPED_TRACE(testing::Message() << "band " << k[0] << "," << k[1] << " " << k[2] << " x " << k[3]);
            shade += 0x1111;
            pic->prepare_paper_rect_undo(k[0], k[1], k[2], k[3]);
            be_bitmap* cells = pic->paper_cells_for_brush();
            for (int y = k[1]; y < k[1] + k[3]; ++y)
                for (int x = k[0]; x < k[0] + k[2]; ++x) {
                    paper_cell& cell = cells->at(x, y);
                    cell.g = std::uint16_t(cell.g / 2 + shade);
                    cell.r = std::uint16_t(cell.r ^ shade);
                }
            if (k[3] == 200) {
                // A whole change of a tile the band's commit stores part of.
                t_tile_w<64, 4> px(pic->current_layer()->base_tile(3, 1));
                px.pixels[4 * (64 * 63 + 63) + 1] ^= 0x5A;
                pic->mark_tile_dirty(nullptr, 3, 1);
            }
            // The view misses the commit of the single pixel (it follows
            // another view's edit); the next one, other rows of the same
            // tile, it sees.
            const bool missed = k[2] == 1;
            if (missed)
                pic->edit_owner = &shade;
            pic->commit_and_recomposite();
            pic->edit_owner = view.get();
            if (missed)
                continue;
            view->update_changed_tiles();
            EXPECT_TRUE(window_equals_blit_buffer());
            PicView fresh(nullptr, nullptr, pic.get());
            fresh.resize(view->width, view->height);
            fresh.set_view(c.cx, c.cy, 1, 0);
            fresh.set_mirror_h(c.mirror_h);
            fresh.render_rect(0, 0, view->width, view->height, false);
            int differing = 0;
            for (int y = 0; y < view->height; ++y)
                for (int x = 0; x < view->width; ++x)
                    differing += window_at(window(), x, y) != buffer_at(fresh.render_buffer, x, y);
            ASSERT_EQ(differing, 0);
        }
        pic->end_edit();
    }
}

// Neighbouring screen tiles to show go to the window together: a change
// across a row of picture tiles shows in the window to the last pixel of
// the run, as a fresh render has it, inside the view and up to its cut
// right edge.
TEST_F(ViewRedraw, AChangeAcrossNeighbouringTilesShowsWholeInTheWindow)
{
    picture(512, 512, pattern);
    show(400, 200);
    view->set_view(256, 256, 1, 0);
    view->update_changed_tiles();
    ASSERT_TRUE(view->is_fully_drawn());
    Layer* layer = pic->current_layer();
    // Picture tiles 2..4 of row 3 show in screen tiles 1..4 of 7; all of
    // row 4 reaches the view's right edge.
    for (int col = 0; col < 8; ++col)
        for (int row : {3, 4}) {
            if (row == 3 && (col < 2 || col > 4))
                continue;
            t_tile_w<64, 4> px(layer->base_tile(col, row));
            for (int i = 0; i < 64 * 64; ++i) {
                unsigned char* p = px.pixels + 4 * i;
                p[0] = 10, p[1] = 200, p[2] = BYTE(90 + row), p[3] = 255;
            }
            pic->mark_tile_dirty(nullptr, col, row);
        }
    pic->recomposite_dirty(1);
    view->update_changed_tiles();
    EXPECT_TRUE(window_equals_blit_buffer());
    const auto fresh = fresh_view_like(*view);
    for (int y = 0; y < view->height; ++y)
        for (int x = 0; x < view->width; ++x)
            ASSERT_EQ(buffer_at(view->blit_buffer, x, y), buffer_at(fresh->render_buffer, x, y)) << x << "," << y;
}

TEST_F(ViewRedraw, SelectionEditToolLeavesTheStripesOut)
{
    picture(200, 150, [](int, int) { return rgb{90, 160, 40}; });
    show(96, 64);
    pic->select_all();
    view->set_tool(5);
    view->redraw_all();
    view->render_rows(0, 0, 96, 64);
    EXPECT_TRUE(same_pixels(view->blit_buffer, view->render_buffer, 0, 0, 96, 64));
    EXPECT_TRUE(window_equals_blit_buffer());
    // With the brush the sweep draws the outline into the blit buffer only.
    view->set_tool(2);
    view->set_view(100, 75, 1, 0);
    view->ants_row = 0;
    view->render_next_rows(4);
    EXPECT_EQ(view->ants_phase, 4);
    EXPECT_EQ(view->ants_row, 100);
    EXPECT_TRUE(window_equals_blit_buffer());
}

TEST_F(ViewRedraw, EveryStretchOfTheOutlineShowsInEveryPhase)
{
    // Edges at 45 degrees on a white picture at zoom 1, where the white
    // stripes do not show.
    picture(300, 200, [](int, int) { return rgb{255, 255, 255}; });
    show(300, 200);
    const octagon selection{150, 100, 80, 33};
    selection.select(*pic);
    view->set_tool(2);
    view->set_view(150, 100, 1, 0);
    view->redraw_all();
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        // One sweep of the animation, as the idle work runs it.
        view->ants_row = 0;
        while (view->ants_row < view->height)
            view->render_next_rows(phase);
        EXPECT_EQ(selection.broken_pixels([&](int x, int y) { return window_at(window(), x, y); }, 0, 0), 0);
    }
}

// Each tile is rendered wholly by one thread, so the workers give the
// bytes of one thread: in the smoothing pass, and in a direct pass with
// whole rows to render (10 tiles across), plain and with the selection
// tinted, turned, and unturned and mirrored, whose supersampling blends
// source rows once per tile.
TEST_F(ViewRedraw, WorkersRenderTheSamePixelsAsOneThread)
{
    picture(700, 300, pattern);
    show(640, 192);
    struct pass_case {
        const char* name;
        bool smoothing;
        int tool;
        double zoom = 0.7, angle = 0.5;
        bool mirrored = false;
    };
    for (pass_case c : {pass_case{"smoothing", true, 2}, pass_case{"direct", false, 2},
             pass_case{"direct tinted", false, 5}, pass_case{"unturned smoothing", true, 2, 0.33, 0, true},
             pass_case{"unturned direct", false, 2, 0.33, 0, true},
             pass_case{"unturned smoothing tinted", true, 5, 0.7, 0, false},
             pass_case{"smoothing at zoom 1, 30 degrees", true, 2, 1, std::numbers::pi / 6, false},
             pass_case{"smoothing at zoom 0.4, mirrored", true, 2, 0.4, 2.2, true},
             pass_case{"smoothing at zoom 1.5, tinted", true, 5, 1.5, 4, false}}) {
        if (c.tool == 5)
            pic->select_all();
        view->set_tool(c.tool);
        std::vector<BYTE> pixels[2];
        for (bool workers : {false, true}) {
            view->use_workers = workers;
            view->set_view(0, 0, 1, 0);
            view->mirror_h = c.mirrored;
            view->set_view(330.5, 140.25, c.zoom, c.angle);
            const std::uint64_t renders = view->render_rect_calls.load();
            if (c.smoothing)
                wait_ms(600);
            view->mark_all_tiles_dirty();
            int budget = c.smoothing ? 100000 : 0;
            bool done = true;
            view->render_step(1, &budget, &done);
            EXPECT_EQ(view->render_rect_calls.load(), renders + 30) << c.name;  // 10 x 3 tiles
            const c_dib24* b = view->render_buffer;
            pixels[workers].assign(b->bits, b->bits + std::size_t(b->stride) * b->height);
        }
        EXPECT_EQ(pixels[0], pixels[1]) << c.name;
    }
}

// On the workers the smoothing pass runs its rows in one batch; each row is
// still smoothed whole or not at all, while the budget lasts, and the next
// idle step refines what the budget left.
TEST_F(ViewRedraw, SmoothingOnTheWorkersKeepsToTheBudgetRowByRow)
{
    picture(700, 300, pattern);
    show(640, 192);  // 10 x 3 screen tiles
    view->use_workers = true;
    view->set_view(330.5, 140.25, 0.7, 0.5);
    view->draw_rect(0, 0, 640, 192, 0);
    wait_ms(600);
    // A clock that moves on a millisecond at every reading: the pass reads
    // it at its start and for the first row, then once for each later row.
    std::atomic<std::uint32_t> now{ui.screen().time()};
    platform::set_clock([&now] { return now.fetch_add(1); });
    view->draw_rect(0, 0, 640, 192, 2);
    ui.screen().advance(now.load() - ui.screen().time());
    platform::set_clock([&screen = ui.screen()] { return screen.time(); });
    int refined_rows = 0;
    for (int r = 0; r < 3; ++r) {
        int refined = 0;
        for (int c = 0; c < 10; ++c)
            refined += !view->tiles[std::size_t(r) * 10 + c].unrefined;
        EXPECT_TRUE(refined == 0 || refined == 10) << "row " << r << ": " << refined;
        refined_rows += refined == 10;
    }
    EXPECT_EQ(view->tiles[0].unrefined, 0);
    EXPECT_LT(refined_rows, 3);
    int budget = 100000;
    bool done = true;
    view->render_step(1, &budget, &done);
    for (const screen_tile& t : view->tiles)
        EXPECT_EQ(t.unrefined, 0);
}

TEST_F(ViewRedraw, ScrollingMatchesAFreshRender)
{
    picture(400, 300, pattern);
    show(160, 128);
    struct scroll_case {
        int dx, dy;
    };
    for (scroll_case c : {scroll_case{13, -7}, scroll_case{-40, 21}, scroll_case{0, 33}}) {
        view->set_view(200, 150, 1, 0);
        view->redraw_all();
        view->scroll_by(c.dx, c.dy);
        auto fresh = fresh_view_like(*view);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(window_at(window(), x, y), buffer_at(fresh->render_buffer, x, y))
                    << x << "," << y << " by " << c.dx << "," << c.dy;

        view->set_view(200, 150, 1, 0);
        view->redraw_all();
        view->scroll_by_clamped(c.dx, c.dy);
        view->paint();
        fresh = fresh_view_like(*view);
        EXPECT_TRUE(same_pixels(view->blit_buffer, fresh->render_buffer, 0, 0, 160, 128)) << c.dx << "," << c.dy;
        EXPECT_TRUE(window_equals_blit_buffer()) << c.dx << "," << c.dy;
    }
}

// The reduced copies a zoomed-out view reads are brought up to date before
// it renders: a change recomposited shows at once at every zoom, in the
// direct pass and in the smoothing pass, as a view of the picture with
// every copy made anew shows it.
TEST_F(ViewRedraw, AChangeShowsAtEveryZoomThroughTheCopyItReads)
{
    picture(600, 460, pattern);
    show(192, 128);
    struct zoom_case {
        double zoom, angle;
        bool supersample, smoothing;
    };
    const zoom_case cases[] = {
        {0.1, 0, false, false},  {0.1, 0, true, false},  {0.1, 0.3, true, true}, {0.125, 0, false, true},
        {0.2, 0, false, false},  {0.2, 0.3, true, false}, {0.2, 0.3, true, true}, {0.25, 0, true, true},
        {0.5, 0.3, false, false}, {0.5, 0.3, true, true}, {1.5, 0.3, true, true},
    };
    int colour = 0;
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", angle " << c.angle << ", supersample "
                                        << c.supersample << (c.smoothing ? ", smoothing" : ""));
        view->supersample = c.supersample ? 1 : 0;
        view->set_view(300, 230, c.zoom, c.angle);
        view->redraw_all();
        // A block across four tiles in a colour of its own.
        colour += 40;
        Layer* layer = pic->current_layer();
        for (int r = 1; r <= 3; ++r)
            for (int col = 1; col <= 3; ++col) {
                t_tile_w<64, 4> px(layer->base_tile(col, r));
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        unsigned char* p = px.pixels + (y * 64 + x) * 4;
                        if ((col * 64 + x - 200) * (col * 64 + x - 200) + (r * 64 + y - 150) * (r * 64 + y - 150)
                            < 70 * 70) {
                            p[0] = BYTE(colour);
                            p[1] = BYTE(255 - colour);
                            p[2] = BYTE(colour * 3);
                        }
                    }
                pic->mark_tile_dirty(nullptr, col, r);
            }
        pic->recomposite_dirty(1);
        view->update_changed_tiles();
        if (c.smoothing) {
            wait_ms(600);
            int budget = 100000;
            bool done = true;
            view->render_step(1, &budget, &done);
        }
        // The reference: every reduced copy brought up to date, then a fresh
        // view.
        pic->update_reduced_copies(8, 0, 0, pic->tile_columns, pic->tile_rows);
        PicView fresh(nullptr, nullptr, pic.get());
        fresh.supersample = view->supersample;
        fresh.resize(192, 128);
        fresh.set_view(300, 230, c.zoom, c.angle);
        // Screen tile by screen tile, as the view renders.
        for (int ty = 0; ty < 2; ++ty)
            for (int tx = 0; tx < 3; ++tx)
                fresh.render_rect(tx * 64, ty * 64, 64, 64, c.smoothing);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 192; ++x)
                ASSERT_EQ(buffer_at(view->render_buffer, x, y), buffer_at(fresh.render_buffer, x, y))
                    << x << "," << y;
    }
}

}  // namespace
}  // namespace paint
