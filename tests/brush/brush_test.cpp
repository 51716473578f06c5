/*
 * Checks how a brush takes its defaults, how its setters clamp, re-pick the dab kernel and notify,
 * and what is carried over by copying, cloning, storing and assigning. A live brush points at its
 * tip and texture, while a custom brush keeps their names, so storing turns pointers into names
 * and assigning looks the names up in the manager. Notices end in the fixture's recording
 * listener, whose list of codes the tests compare. Tests without the fixture run with no manager.
 */
#include "brush/brush.h"

#include <gtest/gtest.h>

#include <memory>

#include "brush/brush_mgr.h"
#include "brush/params/brush_limits.h"
#include "brush_test_support.h"
#include "platform/core/exception.h"

namespace paint {
namespace {

using test_support::manager_fixture;
using codes = std::vector<int>;

// A slot has an unsigned, a signed and a floating view, and a default goes only into the view its
// parameter is registered with. Opacity is unsigned, so u is 32 while i and d stay 0.
TEST(Brush, Constructor_TakesTheTableDefaults)
{
    c_brush brush;
    EXPECT_EQ(brush.size, 5.0);
    EXPECT_EQ(brush.uparam(bp_opacity), 32u);
    EXPECT_EQ(brush.dparam(bp_spacing), 20.0);
    EXPECT_EQ(brush.uparam(bp_supplement_s), 256u);
    EXPECT_EQ(brush.iparam(bp_correct), 4);
    EXPECT_EQ(brush.iparam(bp_brush_type), 1);
    EXPECT_EQ(brush.iparam(bp_rotation_mode), 0);
    EXPECT_EQ(brush.dparam(bp_random_min_size), 100.0);
    EXPECT_EQ(brush.dparam(bp_lattice_snap), 1.0);
    EXPECT_EQ(brush.iparam(bp_border_opacity), 140);
    EXPECT_EQ(brush.iparam(bp_erase), 256);
    EXPECT_EQ(brush.uparam(bp_stroke_opacity), 256u);
    EXPECT_EQ(brush.pressure_target, pressure_size_bit);
    EXPECT_EQ(brush.antialias, 1);
    EXPECT_EQ(brush.mix_mode, 1);
    EXPECT_EQ(brush.blend_mode, "通常");
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_normal);
    EXPECT_EQ(brush.tip, nullptr);
    EXPECT_EQ(brush.texture, nullptr);
    EXPECT_EQ(brush.get_string_param(bp_curve_supplement_back), "0 0 4096 0");
    EXPECT_EQ(brush.get_string_param(bp_curve_erase), "0 0 4096 0");
    EXPECT_EQ(brush.get_string_param(bp_curve_size), "");
    // Only the registered view is filled.
    EXPECT_EQ(brush.slots[bp_opacity].i, 0);
    EXPECT_EQ(brush.slots[bp_opacity].d, 0.0);
}

// 0.05 is raised to 0.1 and 1e6 lowered to the maximum, with one notice of code 1 for each; the
// maximum set again changes nothing and adds none.
TEST(Brush, SetSize_ClampsAndNotifiesOnlyOnChange)
{
    manager_fixture f;
    c_brush& brush = *f.manager.current_brush();
    brush.set_size(0.05, true);
    EXPECT_EQ(brush.size, 0.1);
    brush.set_size(1e6, true);
    EXPECT_EQ(brush.size, max_brush_size);
    brush.set_size(max_brush_size, true);
    EXPECT_EQ(f.listener.codes, (codes{1, 1}));
}

// The kernel follows from the blend text and the mix mode together: ベタ gives the flat kernel at
// first, but the wet normal one under mix mode 5. The last call passes false, so it re-picks the
// kernel without a notice; hence three codes for five calls.
TEST(Brush, BlendAndMixMode_RepickTheKernel)
{
    manager_fixture f;
    c_brush& brush = *f.manager.current_brush();
    brush.set_blend_mode("ベタ", true);
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_flat);
    brush.set_mix_mode(5, true);
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_wet_normal);
    brush.set_mix_mode(5, true);  // equal: nothing
    brush.set_blend_mode("ベタ", true);  // equal: still notifies
    brush.set_blend_mode("乗算", false);
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_wet_multiply);
    EXPECT_EQ(f.listener.codes, (codes{8, 15, 8}));
}

TEST(Brush, PressureTargetText_ReadsAndWritesTheWords)
{
    manager_fixture f;
    c_brush& brush = *f.manager.current_brush();
    struct text_case {
        const char* text;
        std::uint32_t bits;
    };
    // The rows run on one brush and depend on their order: the last two expect 1 because the row
    // before them has set it.
    const text_case cases[] = {
        {"ｻｲｽﾞ+濃度", 3}, {"なし", 0}, {"濃度", 2}, {"ｻｲｽﾞ", 1},
        {"濃度+ｻｲｽﾞ", 1},  // the wrong order leaves the bits
        {"size", 1},
    };
    for (const text_case& c : cases) {
        brush.set_pressure_target_text(c.text, true);
        EXPECT_EQ(brush.pressure_target, c.bits) << c.text;
    }
    // Parentheses matter here: this builds six tens, one notice for each row whether or not the
    // bits changed, where braces would build the two numbers 6 and 10.
    EXPECT_EQ(f.listener.codes, codes(6, 10));

    const char* words[] = {"なし", "ｻｲｽﾞ", "濃度", "ｻｲｽﾞ+濃度"};
    for (std::uint32_t bits = 0; bits < 4; ++bits) {
        brush.pressure_target = bits;
        EXPECT_EQ(brush.get_pressure_target_text(), words[bits]);
    }
}

TEST(Brush, AntialiasAndCurveInterpolation_NotifyOnlyOnChange)
{
    manager_fixture f;
    c_brush& brush = *f.manager.current_brush();
    // Both switches start on, so the calls with true change nothing; the calls with false give
    // codes 11 and 12.
    brush.set_antialias(true, true);
    brush.set_antialias(false, true);
    brush.set_curve_interpolation(true, true);
    brush.set_curve_interpolation(false, true);
    EXPECT_EQ(brush.antialias, 0);
    EXPECT_EQ(brush.iparam(bp_curve_interpolation), 0);
    EXPECT_EQ(f.listener.codes, (codes{11, 12}));
}

// Setting the blend text by its id re-picks the kernel too, and needs no manager. The name also
// has an id, but this pair of methods neither writes nor reads it.
TEST(Brush, StringParams_ReachBlendModeAndCurvesOnly)
{
    c_brush brush;
    brush.set_string_param(bp_curve_size, "0 0 4096 4096");
    brush.set_string_param(bp_blend_mode, "screen");
    brush.set_string_param(bp_name, "ignored");
    EXPECT_EQ(brush.get_string_param(bp_curve_size), "0 0 4096 4096");
    EXPECT_EQ(brush.kernel, dab_kernel_id::dab_screen);
    EXPECT_EQ(brush.get_string_param(bp_blend_mode), "screen");
    EXPECT_EQ(brush.get_string_param(bp_name), "");
    EXPECT_EQ(brush.name, "");
}

TEST(Brush, TipAndTextureNames_SayNoneWithout)
{
    manager_fixture f;
    c_brush brush;
    EXPECT_EQ(brush.get_brush_bitmap_name(), "なし");
    EXPECT_EQ(brush.get_texture_name(), "なし");
    f.manager.add_brush_bitmap_source("円", "/x/brush_bitmap/円.png", "/");
    f.manager.add_texture("紙", "/x/texture/紙.bmp", "/");
    brush.set_brush_bitmap_by_name("円", "/", false);
    // The texture was added under "/" but is asked for under "other" and still found, so the
    // folder does not decide the lookup here.
    brush.set_texture_by_name("紙", "other", false);
    EXPECT_EQ(brush.get_brush_bitmap_name(), "円");
    EXPECT_EQ(brush.get_texture_name(), "紙");
}

TEST(Brush, SettersThatNeedTheManager_DoNothingWithout)
{
    // A manager left over from another test would spoil the checks below, so the test stops here
    // if there is one.
    ASSERT_EQ(get_brush_mgr(), nullptr);
    c_brush brush;
    c_texture_bitmap texture;
    brush.set_texture(&texture, true);
    brush.set_texture_by_name("a", "/", true);
    brush.set_brush_bitmap_by_name("a", "/", true);
    EXPECT_EQ(brush.texture, nullptr);
    EXPECT_EQ(brush.tip, nullptr);

    c_custom_brush custom;
    custom.slots[bp_opacity].u = 99;
    brush.assign_from_custom(custom);
    EXPECT_EQ(brush.uparam(bp_opacity), 32u);
    custom.store_brush(&brush);
    EXPECT_EQ(custom.uparam(bp_opacity), 99u);
}

TEST(Brush, CopyFrom_CopiesPaintingStateButNotTheName)
{
    manager_fixture f;
    c_brush source;
    source.name = "source";
    source.tool = "tool";
    source.slots[bp_opacity] = {200, -56, 200.5};
    source.slots[bp_unused_47] = {7, 7, 7};  // unregistered: not copied
    source.set_string_param(bp_curve_supplement, "1 2 3 4");
    source.size = 33;
    source.antialias = 0;
    source.pressure_target = 3;
    source.set_blend_mode("border", false);
    source.set_mix_mode(2, false);
    // Only the pointer is copied: source and target end up with the same tip, which belongs to
    // neither of them.
    BrushBitmapSource tip;
    source.tip = &tip;

    c_brush target;
    target.name = "target";
    target.copy_from(source);
    EXPECT_EQ(target.slots[bp_opacity].u, 200u);
    EXPECT_EQ(target.slots[bp_opacity].i, -56);
    EXPECT_EQ(target.slots[bp_opacity].d, 200.5);
    EXPECT_EQ(target.slots[bp_unused_47].u, 0u);
    EXPECT_EQ(target.get_string_param(bp_curve_supplement), "1 2 3 4");
    EXPECT_EQ(target.size, 33);
    EXPECT_EQ(target.antialias, 0);
    EXPECT_EQ(target.pressure_target, 3u);
    EXPECT_EQ(target.kernel, dab_kernel_id::dab_border);
    EXPECT_EQ(target.mix_mode, 2);
    EXPECT_EQ(target.tip, &tip);
    EXPECT_EQ(target.name, "target");
    EXPECT_EQ(target.tool, "");
    EXPECT_TRUE(f.listener.codes.empty());
}

TEST(Brush, CloneBrush_KeepsTheCurvesAndTextsAtTheirDefaults)
{
    c_brush source;
    source.name = "n";
    source.tool = "t";
    source.slots[bp_unused_47] = {1, 2, 3.5};
    source.set_string_param(bp_curve_size, "1 1 2 2");
    source.set_blend_mode("hsv", false);
    // Cloning takes other things than copy_from: it carries the name and the unregistered slots,
    // which copy_from leaves out, but drops the curves, which copy_from carries.
    std::unique_ptr<c_brush> clone(c_brush::clone_brush(source));
    EXPECT_EQ(clone->slots[bp_unused_47].d, 3.5);
    EXPECT_EQ(clone->name, "n");
    EXPECT_EQ(clone->tool, "");
    EXPECT_EQ(clone->get_string_param(bp_curve_size), "");
    EXPECT_EQ(clone->kernel, dab_kernel_id::dab_hsv);
    // The clone is released first because delete_brush takes it over; left in the unique_ptr it
    // would be deleted twice.
    c_brush::delete_brush(clone.release());
    c_brush::delete_brush(nullptr);
}

TEST(Brush, StoreThenAssign_CarriesEverythingAndNotifiesOnce)
{
    manager_fixture f;
    f.manager.add_brush_bitmap_source("円", "p1", "/");
    // Two tips share one name, so only the folder tells them apart. It is set on the custom brush
    // before storing, and assigning then finds the second tip by name and folder.
    f.manager.add_brush_bitmap_source("円", "p2", "sub");
    c_brush& live = *f.manager.current_brush();
    live.slots[bp_spacing].d = 7.25;
    live.slots[bp_rotation_mode].i = 3;
    live.size = 12.5;
    live.set_blend_mode("multiply", false);
    live.tip = f.manager.tip_sources[1].get();

    c_custom_brush stored;
    stored.bitmap_folder = "sub";
    stored.name = "kept";
    stored.store_brush(&live);
    EXPECT_EQ(stored.bitmap_file, "円");
    EXPECT_EQ(stored.texture_file, "");
    EXPECT_EQ(stored.name, "kept");

    c_brush& other = *f.manager.tool_brushes[tool_brush_eraser];
    other.assign_from_custom(stored);
    EXPECT_EQ(other.dparam(bp_spacing), 7.25);
    EXPECT_EQ(other.iparam(bp_rotation_mode), 3);
    EXPECT_EQ(other.size, 12.5);
    EXPECT_EQ(other.kernel, dab_kernel_id::dab_multiply);
    EXPECT_EQ(other.tip, f.manager.tip_sources[1].get());
    EXPECT_EQ(other.texture, nullptr);
    // One code 999 stands for the whole brush instead of one notice per parameter.
    EXPECT_EQ(f.listener.codes, (codes{999}));
}

}  // namespace
}  // namespace paint
