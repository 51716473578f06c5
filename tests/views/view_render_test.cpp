// The renderer as a view drives it: which level and kernel each zoom takes,
// the grey outside the picture, mirroring, where a pixel lands, the tint of
// the selection tools, the paper, the selection outline, and views far off
// the picture or at tiny zooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "foundation/settings/setting_values.h"
#include "image/display/dib_cache.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper_cell.h"
#include "tools/tool_data.h"
#include "views/view_fixture.h"

namespace paint {
namespace {

using namespace view_fixture;

using std::numbers::pi;

rgb render_pattern(int x, int y) { return {(x * 7 + y * 3) & 255, (x * 13) & 255, (y * 11 + x) & 255}; }

class ViewRender : public view_test {
protected:
    void render_all(bool smooth_pass) { view->render_rect(0, 0, view->width, view->height, smooth_pass); }
    rgb at(int x, int y) { return buffer_at(view->render_buffer, x, y); }
};

TEST_F(ViewRender, HalfZoomCopiesTheHalfSizeLevelByteForByte)
{
    picture(300, 200, render_pattern);
    show(64, 48);
    view->set_view(150, 100, 0.5, 0);
    const c_dib24* level = pic->reduced[0]->image.get();
    for (bool supersample : {true, false})
        for (bool smooth_pass : {false, true}) {
            view->set_show_flag2(supersample);
            render_all(smooth_pass);
            // View (0, 0) is picture (86, 52): level pixel (44, 27).
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(at(x, y), buffer_at(level, 44 + x, 27 + y)) << x << "," << y << " " << supersample;
        }
}

TEST_F(ViewRender, SmoothingAboveZoomTwoIsThePlainBilinearSample)
{
    picture(300, 200, render_pattern);
    show(64, 48);
    view->set_view(100.3, 60.7, 3, 0);
    render_all(false);
    std::vector<rgb> direct;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            direct.push_back(at(x, y));
    render_all(true);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(at(x, y), direct[std::size_t(y * 64 + x)]) << x << "," << y;
    // One pixel from the formula: the sample at the pixel's centre, half a
    // level pixel on for the frame, weights through the table.
    Pos2d p = view->view_to_pic(10.5, 20.5);
    std::int64_t fx64 = std::int64_t((p.x + 0.5) * 65536), fy64 = std::int64_t((p.y + 0.5) * 65536);
    int ix = int(fx64 >> 16), iy = int(fy64 >> 16);
    int fx = view->weight_table[(fx64 >> 8) & 255], fy = view->weight_table[(fy64 >> 8) & 255];
    rgb expected;
    for (int k = 0; k < 3; ++k) {
        // Level pixel i holds picture pixel i - 1.
        auto c = [&](int dx, int dy) { return render_pattern(ix + dx - 1, iy + dy - 1)[std::size_t(k)]; };
        expected[std::size_t(k)] = (c(0, 0) * (255 - fx) * (255 - fy) + c(1, 0) * fx * (255 - fy) +
                                       c(0, 1) * (255 - fx) * fy + c(1, 1) * fx * fy) >> 16;
    }
    EXPECT_EQ(at(10, 20), expected);
}

TEST_F(ViewRender, SamplesLeftOfOrAboveThePictureAreGreyInEveryKernel)
{
    picture(300, 200, [](int, int) { return rgb{255, 255, 255}; });
    show(64, 48);
    struct kernel_case {
        const char* name;
        double zoom;
        bool fast;
        bool smooth_pass;
        bool paper;
    };
    const kernel_case cases[] = {
        {"copy", 1.0, false, false, false},
        {"nearest", 1.3, true, false, false},
        {"bilinear", 3.0, false, false, false},
        {"2x2", 0.7, false, false, false},
        {"4x4", 0.7, false, true, false},
        {"paper nearest", 1.3, true, false, true},
        {"paper bilinear", 1.3, false, false, true},
    };
    for (const kernel_case& c : cases) {
        view->fast_draw = c.fast;
        view->show_paper = c.paper;
        // The picture's top-left corner at the view's centre.
        view->set_view(0, 0, c.zoom, 0);
        render_all(c.smooth_pass);
        EXPECT_EQ(at(2, 2), (rgb{117, 117, 117})) << c.name;
        EXPECT_EQ(at(2, 40), (rgb{117, 117, 117})) << c.name;
        EXPECT_EQ(at(50, 2), (rgb{117, 117, 117})) << c.name;
    }
    view->fast_draw = 0;
    view->show_paper = 0;
    view->set_view(150, 100, 3.0, 0);
    render_all(false);
    EXPECT_EQ(at(30, 20), (rgb{253, 253, 253}));
}

TEST_F(ViewRender, OneMirrorFlagReversesThatAxisOnly)
{
    picture(300, 200, render_pattern);
    show(64, 48);
    view->fast_draw = 1;
    view->set_view(150, 100, 2, 0);
    render_all(false);
    std::vector<rgb> plain;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            plain.push_back(at(x, y));
    view->set_mirror_h(true);
    render_all(false);
    for (int y = 0; y < 48; ++y)
        for (int x = 1; x < 64; ++x)
            ASSERT_EQ(at(x, y), plain[std::size_t(y * 64 + 64 - x)]) << x << "," << y;
    view->set_mirror_h(false);
    view->set_mirror_v(true);
    render_all(false);
    for (int y = 1; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(at(x, y), plain[std::size_t((48 - y) * 64 + x)]) << x << "," << y;
}

// A small picture at Home in a view drawn tile by tile as the view's workers
// draw it, with the picture across the tiles' seams: every quarter turn with
// every mirror shows each picture pixel as a whole zoom x zoom square.
TEST_F(ViewRender, QuarterTurnsAndMirrorsShowEachPixelAsAWholeSquare)
{
    // Colours far from the grey outside the picture.
    auto colour = [](int x, int y) { return rgb{40 + 90 * x, 20 + 70 * y, 230}; };
    for (const auto& size : {std::pair{1, 1}, std::pair{2, 3}}) {
        const int pw = size.first, ph = size.second;
        view.reset();
        picture(pw, ph, colour);
        show(128, 128);
        view->fast_draw = 1;
        for (double zoom : {2.0, 4.0, 8.0, 16.0})
            for (int turn = 0; turn < 4; ++turn)
                for (int mirror = 0; mirror < 4; ++mirror) {
                    view->set_view(pw / 2.0, ph / 2.0, zoom, 0);
                    view->set_angle_tenths(900 * turn);
                    view->set_mirror_h(mirror & 1);
                    view->set_mirror_v(mirror & 2);
                    for (int row = 0; row < 2; ++row)
                        for (int column = 0; column < 2; ++column)
                            view->render_rect(column * 64, row * 64, 64, 64, false);
                    const std::string where = std::to_string(pw) + "x" + std::to_string(ph) + " zoom " +
                                              std::to_string(zoom) + " turn " + std::to_string(turn) + " mirror " +
                                              std::to_string(mirror);
                    for (int py = 0; py < ph; ++py)
                        for (int px = 0; px < pw; ++px) {
                            // The square around the pixel's centre: whole,
                            // nothing of its colour outside it.
                            const Pos2d c = view->pic_to_view(px + 0.5, py + 0.5);
                            const int half = int(zoom) / 2;
                            const int left = int(std::lround(c.x)) - half, top = int(std::lround(c.y)) - half;
                            int inside = 0, outside = 0;
                            for (int y = 0; y < 128; ++y)
                                for (int x = 0; x < 128; ++x) {
                                    if (at(x, y) != colour(px, py))
                                        continue;
                                    const bool in = x >= left - 1 && x <= left + 2 * half && y >= top - 1 &&
                                                    y <= top + 2 * half;
                                    (in ? inside : outside) += 1;
                                }
                            EXPECT_EQ(inside, int(zoom * zoom)) << where << " pixel " << px << "," << py;
                            EXPECT_EQ(outside, 0) << where << " pixel " << px << "," << py;
                        }
                    // The picture as a whole: zoom x size, turned.
                    int x0 = 128, x1 = -1, y0 = 128, y1 = -1;
                    for (int y = 0; y < 128; ++y)
                        for (int x = 0; x < 128; ++x)
                            if (at(x, y) != (rgb{117, 117, 117})) {
                                x0 = std::min(x0, x), x1 = std::max(x1, x);
                                y0 = std::min(y0, y), y1 = std::max(y1, y);
                            }
                    const int across = int(zoom) * (turn % 2 ? ph : pw), down = int(zoom) * (turn % 2 ? pw : ph);
                    EXPECT_EQ(x1 - x0 + 1, across) << where;
                    EXPECT_EQ(y1 - y0 + 1, down) << where;
                }
    }
}

TEST_F(ViewRender, ABlackPixelShowsWhereTheTransformPutsIt)
{
    const int bx = 141, by = 93;
    picture(300, 200, [&](int x, int y) { return x == bx && y == by ? rgb{0, 0, 0} : rgb{255, 255, 255}; });
    show(96, 80);
    for (double zoom : {1.0, 1.25, 1.5, 2.0, 3.0, 4.5, 8.0})
        for (double angle : {0.0, 0.3, 2.0, 4.5})
            for (int mirror = 0; mirror < 4; ++mirror) {
                view->set_view(bx + 3.3, by - 2.1, zoom, angle);
                view->set_mirror_h(mirror & 1);
                view->set_mirror_v(mirror & 2);
                render_all(false);
                // The darkness-weighted centre of what the pixel became.
                double sum_w = 0, sum_x = 0, sum_y = 0;
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 96; ++x) {
                        rgb v = at(x, y);
                        // White renders as 253 through the bilinear weights.
                        double w = std::max(0, 740 - (v[0] + v[1] + v[2]));
                        sum_w += w, sum_x += w * (x + 0.5), sum_y += w * (y + 0.5);
                    }
                ASSERT_GT(sum_w, 0) << zoom << " " << angle << " " << mirror;
                const double cx = sum_x / sum_w, cy = sum_y / sum_w;
                Pos2d where = view->pic_to_view(bx + 0.5, by + 0.5);
                EXPECT_LE(std::fabs(cx - where.x), 1.0) << zoom << " " << angle << " " << mirror;
                EXPECT_LE(std::fabs(cy - where.y), 1.0) << zoom << " " << angle << " " << mirror;
            }
}

TEST_F(ViewRender, SelectionToolsTintTheSelectionAndDrawNoOutline)
{
    picture(300, 200, [](int, int) { return rgb{255, 255, 255}; });
    show(64, 48);
    pic->select_all();
    c_tool_data tools;
    tool_data = &tools;
    tools.set_tool(5);
    view->set_tool(5);
    // The picture's top-left corner, the selection's edge, at view (32, 24).
    view->set_view(0, 0, 1, 0);
    render_all(false);
    tool_data = nullptr;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(at(x, y), (x >= 32 && y >= 24 ? rgb{227, 137, 142} : rgb{117, 117, 117})) << x << "," << y;
}

TEST_F(ViewRender, PaperOverWhite)
{
    picture(300, 200, [](int, int) { return rgb{0, 0, 0}; });
    show(64, 48);
    view->show_paper = 1;
    view->set_view(150, 100, 1.3, 0);
    // Transparent cells around the view's centre.
    for (int y = 80; y < 120; ++y)
        for (int x = 120; x < 180; ++x)
            pic->paper_bitmap()->at(x, y) = paper_cell{};
    view->fast_draw = 1;
    render_all(false);
    EXPECT_EQ(at(30, 20), (rgb{254, 254, 254}));
    view->fast_draw = 0;
    render_all(false);
    EXPECT_EQ(at(30, 20), (rgb{252, 252, 252}));
    // An opaque cell shows its colour over white through the nearest kernel:
    // each 8-bit channel times 255, shifted down by 8.
    paper_cell& cell = pic->paper_bitmap()->at(150, 100);
    cell.a = 0xFF00;
    cell.r = 0x1000;
    cell.g = 0x2000;
    cell.b = 0x3000;
    view->fast_draw = 1;
    view->set_view(150, 100, 4.0, 0.2);
    Pos2d v = view->pic_to_view(150.5, 100.5);
    render_all(false);
    EXPECT_EQ(at(int(v.x), int(v.y)), (rgb{0x10 * 255 >> 8, 0x20 * 255 >> 8, 0x30 * 255 >> 8}));
}

TEST_F(ViewRender, SelectionOutlineMarksOnlyTheBlockEdgeInPhaseStripes)
{
    picture(300, 200, [](int, int) { return rgb{90, 160, 40}; });
    show(64, 48);
    c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
    mask.fill(0);
    mask.fill_rect(140, 90, 20, 20, 255);
    pic->set_selection(mask);
    view->set_tool(2);
    view->set_view(150, 100, 1, 0);
    // View (0, 0) is picture (118, 76): the block is view 22..41 x 14..33.
    for (int phase : {0, 4}) {
        view->ants_phase = phase;
        render_all(false);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                bool in = x >= 22 && x < 42 && y >= 14 && y < 34;
                bool edge = in && (x == 22 || x == 41 || y == 14 || y == 33);
                rgb expected = !edge ? rgb{90, 160, 40}
                                     : ((x + y + phase) & 4) ? rgb{255, 255, 255} : rgb{0, 0, 0};
                ASSERT_EQ(at(x, y), expected) << x << "," << y << " phase " << phase;
            }
    }
}

// Select All on a small picture: at every zoom the outline's rectangle is
// the picture's, the stripes on its first and last view pixels.
TEST_F(ViewRender, TheOutlineOfAllLiesOnThePictureEdgeAtEveryZoom)
{
    picture(8, 8, [](int, int) { return rgb{90, 160, 40}; });
    show(200, 200);
    pic->select_all();
    view->set_tool(2);
    for (double zoom : {1.0, 2.0, 4.0, 16.0}) {
        SCOPED_TRACE(zoom);
        view->set_view(4, 4, zoom, 0);
        render_all(false);
        const Pos2d from = view->pic_to_view(0, 0), to = view->pic_to_view(8, 8);
        // The outline's extent: every view pixel of the stripes' colours.
        int left = 200, top = 200, right = -1, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (at(x, y) == rgb{255, 255, 255} || at(x, y) == rgb{0, 0, 0}) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, int(std::lround(from.x)));
        EXPECT_EQ(top, int(std::lround(from.y)));
        EXPECT_EQ(right + 1, int(std::lround(to.x)));
        EXPECT_EQ(bottom + 1, int(std::lround(to.y)));
    }
}

TEST_F(ViewRender, FarOffAndTinyZoomRenderGrey)
{
    picture(300, 200, render_pattern);
    show(64, 48);
    view->set_view(150, 100, 1.3, 0.4);
    view->center_x = 1000000;  // where a long hand drag leaves it
    view->invalidate();
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 5)
            ASSERT_EQ(at(x, y), (rgb{117, 117, 117})) << x << "," << y;
    view->set_view(150, 100, 1, 0);
    view->set_zoom(1e-6);
    render_all(false);
    render_all(true);
    // The picture is far below one screen pixel: at most the pixel under the
    // centre shows anything but grey.
    int other = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            other += at(x, y) != rgb{117, 117, 117};
    EXPECT_LE(other, 1);
}

}  // namespace
}  // namespace paint
