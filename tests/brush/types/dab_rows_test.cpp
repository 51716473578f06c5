#include "brush/types/dab_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush_type_fixture.h"
#include "foundation/tool_kinds.h"
#include "platform/core/system_info.h"

namespace paint {
namespace {

using test_support::test_canvas;

// A full-coverage stamp of size s prepared on the engine's stamp buffer.
class DabRows : public test_support::brush_type_test {
protected:
    DabRows() { platform::set_processor_count(4); delete_task_mgr(); }
    ~DabRows() override
    {
        platform::set_processor_count(0);
        delete_task_mgr();
    }
    void stamp(int s, int left, int top) { stamp_on(canvas, s, left, top); }
    void stamp_on(test_canvas& target, int s, int left, int top)
    {
        BrushBitmap tip(s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                tip.at(x, y) = 255;
        engine.stamp.prepare_dab(&tip, target.picture, left, top, 256, brush(), false);
        type->draw_dab_rows(&target, left, top, rgb16{}, std::nullopt, s);
    }
    int covered() const
    {
        int n = 0;
        for (const paper_cell& c : canvas.cells)
            n += c.a != 0;
        return n;
    }

    test_canvas canvas{64, 64};
};

TEST_F(DabRows, SmallDabsStayOnTheCallingThreadLargeOnesTakeOneTaskPerRow)
{
    constexpr int small = dab_row_task_threshold;
    constexpr int large = dab_row_task_threshold + 1;
    test_canvas wide(600, 600);
    begin(wide);
    stamp_on(wide, small, 0, 0);
    EXPECT_TRUE(engine.row_tasks.empty());
    stamp_on(wide, large, 300, 0);
    EXPECT_EQ(engine.row_tasks.size(), static_cast<std::size_t>(large));
    // Rows outside the picture are cut away before any task is queued: the
    // tasks kept are reused, no more are made.
    stamp_on(wide, large, 0, 600 - 9);
    EXPECT_EQ(engine.row_tasks.size(), static_cast<std::size_t>(large));
    int n = 0;
    for (const paper_cell& c : wide.cells)
        n += c.a != 0;
    EXPECT_EQ(n, small * small + large * large + large * 9);
}

TEST_F(DabRows, DabOutsideDrawsNothingAndOneProcessorDrawsAlone)
{
    begin(canvas);
    stamp(300, 70, 10);
    stamp(300, -310, -310);
    EXPECT_EQ(covered(), 0);
    EXPECT_TRUE(engine.row_tasks.empty());

    platform::set_processor_count(1);
    delete_task_mgr();
    stamp(40, 0, 0);
    EXPECT_EQ(covered(), 40 * 40);
    EXPECT_TRUE(engine.row_tasks.empty());
}

TEST_F(DabRows, SelectionBrushChangesOnlyTheMask)
{
    canvas.picture.edit_tool_id = tool_selection_brush;
    begin(canvas);
    stamp(8, 2, 2);
    EXPECT_EQ(covered(), 0);
    EXPECT_EQ(canvas.mask[static_cast<std::size_t>(3 * canvas.paper.stride + 3)], 255);
    EXPECT_EQ(canvas.selection_exists, 1);
}

// A selection-brush stroke with dabs past the row threshold draws its rows
// on the workers; the selection comes out as one worker draws it, and the
// selection flag is set for the stroke.
TEST_F(DabRows, SelectionBrushStrokeWithLargeDabsMatchesOneWorker)
{
    auto draw = [this](int processors) {
        platform::set_processor_count(processors);
        delete_task_mgr();
        // A fresh type each time: a type carries its stepping state from one
        // stroke into the next.
        type = new test_support::recording_normal;
        engine.add_brush_type(type);
        test_canvas wide(640, 400);
        wide.picture.edit_tool_id = tool_selection_brush;
        straight_brush(dab_row_task_threshold + 40);
        stroke(wide, {{150, 200}, {320, 180}, {480, 220}});
        EXPECT_EQ(wide.selection_exists, 1);
        return wide.mask;
    };
    std::vector<std::uint8_t> parallel = draw(4);
    EXPECT_FALSE(engine.row_tasks.empty());
    std::vector<std::uint8_t> alone = draw(1);
    EXPECT_EQ(parallel, alone);
    EXPECT_GT(std::count(alone.begin(), alone.end(), 255), 200 * 200);
}

TEST_F(DabRows, FullEraseCurveErasesInsteadOfPainting)
{
    for (paper_cell& c : canvas.cells)
        c = paper_cell{65280, 0, 0, 65280, 0, 0, 0, 0};
    brush().set_string_param(bp_curve_erase, "0 4096 4096 4096");
    begin(canvas);
    colours.set_select_rgb(RGB(0, 255, 0));
    type->dab_pressure = 4096;
    stamp(8, 0, 0);
    const paper_cell& c = canvas.cells[0];
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(c.g, 0);  // no green painted
}

// A small dab's rows, drawn through the whole row chain row by row or
// through draw_dab_rows (which skips a round tip's empty corners where the
// kernel allows and takes the chain once for the dab), leave the same
// cells and add the same sums to the running average: for the normal
// kernel with and without the stroke tag, other blends and the border with
// and without it, the eraser, a pressure erase below and above half (which
// takes the blend's place) with and without the running average and the
// tag, the average alone, with a texture limit, and with the colour
// windows of mix modes 2 (refilled after the kernels or, with the texture
// colour, before) and 5, and with an override kernel, over paint of varied
// alpha, on every kernel path.
TEST_F(DabRows, RowsOfASmallDabMatchTheRowChainCellForCell)
{
    struct chain_case {
        dab_kernel_id kernel;
        bool tagged;
        int texture_effect;
        const char* erase_curve = "0 0 4096 0";
        int average_factor = 0;  // the running average's q; 0: none
        int mix_mode = 0;
        int brush_texture_effect = 0;
        kernel_override override_kernel = std::nullopt;
    };
    const chain_case cases[] = {
        {dab_kernel_id::dab_normal, false, -1},
        {dab_kernel_id::dab_normal, true, -1},
        {dab_kernel_id::dab_multiply, false, -1},
        {dab_kernel_id::dab_multiply, true, -1},
        {dab_kernel_id::dab_screen, false, -1},
        {dab_kernel_id::dab_screen, true, -1},
        {dab_kernel_id::dab_border, false, -1},
        {dab_kernel_id::dab_border, true, -1},
        {dab_kernel_id::dab_erase, false, -1},
        {dab_kernel_id::dab_erase, true, -1},
        {dab_kernel_id::dab_normal, false, texture_effect_layer_opacity},
        {dab_kernel_id::dab_normal, false, -1, "0 1500 4096 1500"},
        {dab_kernel_id::dab_normal, true, -1, "0 1500 4096 1500"},
        {dab_kernel_id::dab_border, true, -1, "0 1500 4096 1500"},
        {dab_kernel_id::dab_normal, true, -1, "0 3000 4096 3000"},
        {dab_kernel_id::dab_normal, false, -1, "0 0 4096 0", 180},
        {dab_kernel_id::dab_normal, true, -1, "0 0 4096 0", 180},
        {dab_kernel_id::dab_border, true, -1, "0 1500 4096 1500", 180},
        {dab_kernel_id::dab_screen, false, -1, "0 3000 4096 3000", 256},
        // Beyond 256 the average pulls past it (clamped), beyond 1024 it
        // runs its scalar kernel on every path.
        {dab_kernel_id::dab_normal, true, -1, "0 1500 4096 1500", 300},
        {dab_kernel_id::dab_normal, true, -1, "0 1500 4096 1500", 1023},
        {dab_kernel_id::dab_normal, false, -1, "0 0 4096 0", 1100},
        // The colour windows: sampled and refilled after the kernels, or
        // refilled first (texture colour), or the wet kernel's alone.
        {dab_kernel_id::dab_normal, false, -1, "0 0 4096 0", 0, mix_mode_fine},
        {dab_kernel_id::dab_screen, true, -1, "0 0 4096 0", 0, mix_mode_fine},
        {dab_kernel_id::dab_normal, true, -1, "0 1500 4096 1500", 180, mix_mode_fine},
        {dab_kernel_id::dab_normal, true, -1, "0 0 4096 0", 0, mix_mode_fine, texture_effect_colour},
        {dab_kernel_id::dab_wet_normal, true, -1, "0 0 4096 0", 0, mix_mode_fine2},
        // An override kernel alone, whatever the brush's kernel, erase,
        // average and tag, between the colour windows' steps; with a
        // texture limit the rows go one by one.
        {dab_kernel_id::dab_border, true, -1, "0 1500 4096 1500", 180, 0, 0, dab_kernel_id::dab_inner_coverage},
        {dab_kernel_id::dab_normal, false, -1, "0 0 4096 0", 0, 0, 0, dab_kernel_id::dab_inner_coverage},
        {dab_kernel_id::dab_border, false, -1, "0 3000 4096 3000", 0, 0, 0, dab_kernel_id::dab_normal},
        {dab_kernel_id::dab_normal, true, -1, "0 0 4096 0", 0, mix_mode_fine, 0, dab_kernel_id::dab_screen},
        {dab_kernel_id::dab_normal, true, -1, "0 0 4096 0", 0, mix_mode_fine, texture_effect_colour,
         dab_kernel_id::dab_inner_coverage},
        {dab_kernel_id::dab_normal, false, -1, "0 0 4096 0", 0, mix_mode_fine2, 0, dab_kernel_id::dab_wet_normal},
        {dab_kernel_id::dab_normal, false, texture_effect_layer_opacity, "0 0 4096 0", 0, 0, 0,
         dab_kernel_id::dab_inner_coverage},
    };
    const dab_path paths[] = {dab_path::scalar, dab_path::sse2, dab_path::avx2, dab_path::avx512};
    std::vector<std::uint16_t> limit(64 * 64);
    for (std::size_t i = 0; i < limit.size(); ++i)
        limit[i] = static_cast<std::uint16_t>(i * 40503u);
    for (const dab_path path : paths)
        for (const chain_case& c : cases)
            for (int s : {3, 9, 17, 30, 34, 40}) {
                SCOPED_TRACE(testing::Message() << "path " << int(path) << " kernel " << int(c.kernel) << " tagged "
                                                << c.tagged << " size " << s << " override "
                                                << (c.override_kernel ? int(*c.override_kernel) : -1));
                limit_dab_path(path);
                BrushBitmap tip(s);
                const double r = s / 2.0;
                for (int y = 0; y < s; ++y)
                    for (int x = 0; x < s; ++x) {
                        const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
                        tip.at(x, y) = static_cast<std::uint16_t>(d < 1 ? 255 * (1 - d * d) : 0);
                    }
                test_canvas whole{64, 64}, row_by_row{64, 64};
                for (std::size_t i = 0; i < whole.cells.size(); ++i) {
                    const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
                    whole.cells[i] = paper_cell{static_cast<std::uint16_t>((h >> 16) % 3 == 0 ? 0 : h >> 16),
                                                static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(h >> 8),
                                                static_cast<std::uint16_t>(h >> 4), 0, 0, 7, 0};
                }
                row_by_row.cells = whole.cells;
                brush().set_string_param(bp_curve_erase, c.erase_curve);
                brush().slots[bp_erase].i = 200;
                brush().set_mix_mode(c.mix_mode, false);
                brush().slots[bp_mix].u = 150;
                brush().slots[bp_supplement].u = 70;
                brush().slots[bp_mix_s].u = 200;
                brush().slots[bp_supplement_s].u = 30;
                brush().slots[bp_texture_effect].i = c.brush_texture_effect;
                begin(whole);
                engine.alpha_average = c_running_average{0, 0, 30000, 0, c.average_factor};
                type->dab_pressure = 2000;
                type->kernel = c.kernel;
                stroke_tagging_flag = c.tagged ? 1 : 0;
                const int left = -2, top = 5;
                engine.stamp.prepare_dab(&tip, whole.picture, left, top, 230, brush(), false);
                if (c.texture_effect >= 0) {
                    engine.stamp.texture_effect = c.texture_effect;
                    engine.stamp.texture_limit.size = s;
                    for (int y = 0; y < s; ++y)
                        std::copy_n(limit.begin() + 64 * y, s, engine.stamp.texture_limit.row(y));
                }
                // The colour windows start from varied entries, the same for
                // both drawings.
                c_brush_color_data& windows = engine.color_data;
                windows.set_dab_size(s);
                // The window's entries: colour, then sample, row by row.
                const auto entries = [&] {
                    std::vector<std::uint16_t> v;
                    for (int y = 0; y < s; ++y) {
                        v.insert(v.end(), windows.color_entry(0, y), windows.color_entry(s, y));
                        v.insert(v.end(), windows.sample_entry(0, y), windows.sample_entry(s, y));
                    }
                    return v;
                };
                const auto set_entries = [&](const std::vector<std::uint16_t>& v) {
                    const std::uint16_t* from = v.data();
                    for (int y = 0; y < s; ++y, from += 8 * s) {
                        std::copy_n(from, 4 * s, windows.color_entry(0, y));
                        std::copy_n(from + 4 * s, 4 * s, windows.sample_entry(0, y));
                    }
                };
                std::vector<std::uint16_t> start = entries();
                for (std::size_t i = 0; i < start.size(); ++i)
                    start[i] = static_cast<std::uint16_t>(i * 2246822519u >> 7);
                set_entries(start);
                const rgb16 colour{40000, 20000, 9000};
                type->draw_dab_rows(&whole, left, top, colour, c.override_kernel, s);
                const c_running_average whole_average = engine.alpha_average;
                const std::vector<std::uint16_t> whole_entries = entries();
                set_entries(start);
                engine.alpha_average = c_running_average{0, 0, 30000, 0, c.average_factor};
                engine.canvas = &row_by_row;
                for (int y = top; y < top + s; ++y)
                    type->draw_dab_row(&row_by_row, y, 0, left + s, left, top, colour, c.override_kernel);
                stroke_tagging_flag = 0;
                limit_dab_path(dab_path::avx512);
                EXPECT_EQ(0, std::memcmp(whole.cells.data(), row_by_row.cells.data(),
                                         whole.cells.size() * sizeof(paper_cell)));
                EXPECT_EQ(whole_average.sum, engine.alpha_average.sum);
                EXPECT_EQ(whole_average.count, engine.alpha_average.count);
                EXPECT_TRUE(whole_entries == entries());
            }
}

}  // namespace
}  // namespace paint
