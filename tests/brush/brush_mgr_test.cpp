/*
 * Checks the brush manager's state in memory: its tool brushes, the current brush, listeners, tip
 * lookup and the parameter registry. Most tests take a manager_fixture, whose manager is already
 * started and whose listener records parameter codes and changes of brush. They change a brush
 * through the manager, then compare its fields or slots, and the recorded codes in their exact
 * order. Tests that need tip sources in place before init, or only the registry, build a bare
 * manager instead.
 */
#include "brush/brush_mgr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brush_test_support.h"
#include "foundation/tool_kinds.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using test_support::manager_fixture;
using codes = std::vector<int>;

TEST(BrushMgr, Init_MakesFourToolBrushesWithTheEraserValues)
{
    manager_fixture f;
    ASSERT_EQ(f.manager.tool_brushes.size(), 4u);
    EXPECT_EQ(f.manager.current_brush(), f.manager.tool_brushes[0].get());
    // The free function finds the running manager by itself and must give the same brush.
    EXPECT_EQ(get_current_brush(), f.manager.tool_brushes[0].get());
    const c_brush& eraser = *f.manager.tool_brushes[tool_brush_eraser];
    EXPECT_EQ(eraser.size, 20.0);
    EXPECT_EQ(eraser.uparam(bp_opacity), 50u);
    EXPECT_EQ(eraser.iparam(bp_fubo_correct), 0);
    EXPECT_EQ(eraser.iparam(bp_correct), 1);
    for (const std::unique_ptr<c_brush>& brush : f.manager.tool_brushes)
        EXPECT_EQ(brush->tip, nullptr);  // no tip source at all
    EXPECT_TRUE(f.listener.current_changes.empty());
}

TEST(BrushMgr, Init_GivesEveryToolBrushTheFirstTip)
{
    // The sources are added by hand before init, because init is what hands the first one to the
    // tool brushes.
    c_brush_mgr manager;
    manager.add_brush_bitmap_source("a", "a.bmp", "/");
    manager.add_brush_bitmap_source("b", "b.bmp", "/");
    manager.init();
    for (const std::unique_ptr<c_brush>& brush : manager.tool_brushes)
        EXPECT_EQ(brush->tip, manager.tip_sources[0].get());
}

TEST(BrushMgr, NoManager_NoCurrentBrush)
{
    // Also requires that managers from earlier tests in the same run no longer register as the
    // running one.
    EXPECT_EQ(get_brush_mgr(), nullptr);
    EXPECT_EQ(get_current_brush(), nullptr);
}

TEST(BrushMgr, SelectToolBrush_FollowsTheBrushTools)
{
    manager_fixture f;
    c_brush* first = f.manager.current_brush();
    // The move tool has no brush, so the current one stays.
    f.manager.select_tool_brush(tool_move);
    EXPECT_EQ(f.manager.current_brush(), first);
    f.manager.select_tool_brush(tool_eraser);
    EXPECT_EQ(f.manager.current_brush(), f.manager.tool_brushes[1].get());
    ASSERT_EQ(f.listener.current_changes.size(), 1u);
    EXPECT_EQ(f.listener.current_changes[0].first, f.manager.tool_brushes[1].get());
    EXPECT_EQ(f.listener.current_changes[0].second, first);
    f.manager.select_tool_brush(tool_eraser);  // already current
    f.manager.select_tool_brush(tool_selection_brush);
    f.manager.select_tool_brush(tool_selection_eraser);
    f.manager.select_tool_brush(tool_brush);
    // Five brush tools were selected, but the second eraser call changed nothing: eraser,
    // selection brush, selection eraser and brush make four changes.
    EXPECT_EQ(f.listener.current_changes.size(), 4u);
    EXPECT_EQ(f.manager.current_brush(), first);
}

TEST(BrushMgr, SetCurrentBrush_IgnoresNullAndTellsOnlyWhenAsked)
{
    manager_fixture f;
    // Null is dropped before anyone is told, even though the flag asks for a notice.
    f.manager.set_current_brush(nullptr, true);
    f.manager.set_current_brush(f.manager.tool_brushes[2].get(), false);
    EXPECT_EQ(f.manager.current_brush(), f.manager.tool_brushes[2].get());
    EXPECT_TRUE(f.listener.current_changes.empty());
}

TEST(BrushMgr, Listeners_RemovedEveryOccurrence)
{
    manager_fixture f;
    test_support::recording_listener twice;
    f.manager.add_listener(&twice);
    // The list does not filter duplicates: a listener added twice hears each change twice, hence
    // {5, 5} below.
    f.manager.add_listener(&twice);
    f.manager.notify_param_changed(nullptr, 5);
    EXPECT_EQ(twice.codes, (codes{5, 5}));
    // One call drops both entries, so a listener can be destroyed after a single removal. The
    // fixture's own listener stays and still hears code 6.
    f.manager.remove_listener(&twice);
    f.manager.notify_param_changed(nullptr, 6);
    EXPECT_EQ(twice.codes.size(), 2u);
    EXPECT_EQ(f.listener.codes, (codes{5, 6}));
}

TEST(BrushMgr, FindSource_PrefersFolderThenFallsBackToName)
{
    c_brush_mgr manager;
    manager.add_brush_bitmap_source("a", "top/a.bmp", "/");
    manager.add_brush_bitmap_source("a", "top/a.png", "/");
    manager.add_brush_bitmap_source("a", "x/a.bmp", "x");
    // Three sources share the name, and the folder picks the third. With the unknown folder "y"
    // the first one added wins.
    EXPECT_EQ(manager.find_brush_bitmap("a", "x"), manager.tip_sources[2].get());
    EXPECT_EQ(manager.find_brush_bitmap("a", "y"), manager.tip_sources[0].get());
    EXPECT_EQ(manager.find_brush_bitmap("b", "/"), nullptr);
    // Tips and textures are separate lists, so a tip is never found as a texture.
    EXPECT_EQ(manager.find_texture("a", "/"), nullptr);
    // "/" was added twice but is listed once, which leaves "/" and "x".
    ASSERT_EQ(manager.tip_folders.count(), 2);
    EXPECT_EQ(manager.tip_folders.get_line(1), "x");
}

TEST(BrushMgr, Registry_MatchesTheParameterTable)
{
    // No init here: the constructor alone fills the registry.
    c_brush_mgr manager;
    EXPECT_EQ(manager.params.size(), 49u);
    EXPECT_EQ(manager.string_params.size(), 5u);
    // The registry and the parameter table must agree on the view of each id, since that view
    // decides which member of the slot get_param reads.
    for (const c_brush_param_info& info : manager.params) {
        const brush_param_record* record = find_brush_param_record(info.id);
        ASSERT_NE(record, nullptr) << info.id;
        EXPECT_EQ(record->view, info.view) << info.id;
    }
    // Having no info does not always make an id unreadable: size, antialias and mix mode (1, 11
    // and 15) are fields of the brush itself, and get_param still returns them.
    for (int id : {0, 1, 7, 8, 9, 10, 11, 15, 19, 20, 47})
        EXPECT_EQ(manager.find_param_info(id), nullptr) << id;
    EXPECT_NE(manager.find_string_param(bp_curve_supplement), nullptr);
    // The blend mode is not registered either, but set_string_param accepts it under id 8.
    EXPECT_EQ(manager.find_string_param(bp_blend_mode), nullptr);
}

TEST(BrushMgr, SetParam_SizeTakesTheValueUnclamped)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    f.manager.set_param(brush, bp_size, 2000);
    EXPECT_EQ(brush->size, 2000);
    EXPECT_EQ(f.manager.get_param(brush, bp_size), 2000);
    EXPECT_EQ(f.listener.codes, (codes{1}));
}

TEST(BrushMgr, SetParam_PressureBitsAreIndependentAndSilent)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // Size is bit 1 and opacity is bit 2 of the same mask. Setting opacity gives 3, and clearing
    // size then leaves 2.
    f.manager.set_param(brush, bp_pressure_opacity, 1);
    EXPECT_EQ(brush->pressure_target, 3u);
    f.manager.set_param(brush, bp_pressure_size, 0);
    EXPECT_EQ(brush->pressure_target, 2u);
    EXPECT_EQ(f.manager.get_param(brush, bp_pressure_size), 0);
    // The result is the masked bit, not 0 or 1, so callers should test it against zero.
    EXPECT_EQ(f.manager.get_param(brush, bp_pressure_opacity), 2);
    f.manager.set_param(brush, bp_pressure_opacity, 0);
    EXPECT_EQ(f.manager.get_param(brush, bp_pressure_opacity), 0);
    EXPECT_TRUE(f.listener.codes.empty());
}

TEST(BrushMgr, SetParam_WritesAllThreeViewsWithoutALimit)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // The value goes into the double view as it is and is truncated to 3 in both integer views.
    // This id can be written but has no info, so reading it throws.
    f.manager.set_param(brush, bp_unused_47, 3.7);
    EXPECT_EQ(brush->slots[bp_unused_47].d, 3.7);
    EXPECT_EQ(brush->slots[bp_unused_47].i, 3);
    EXPECT_EQ(brush->slots[bp_unused_47].u, 3u);
    EXPECT_THROW_REASON(f.manager.get_param(brush, bp_unused_47), "error", "brush_mgr.unknown_param");

    // Read back through the unsigned view, -1 wraps to 4294967295, which is 2 to the power of 32
    // minus 1.
    f.manager.set_param(brush, bp_opacity, -1);
    EXPECT_EQ(f.manager.get_param(brush, bp_opacity), 4294967295.0);
    f.manager.set_param(brush, bp_rotation, 720.5);  // beyond the table's 360
    EXPECT_EQ(f.manager.get_param(brush, bp_rotation), 720.5);
    // Truncated towards zero, so -2.9 becomes -2 and not -3.
    f.manager.set_param(brush, bp_correct, -2.9);
    EXPECT_EQ(f.manager.get_param(brush, bp_correct), -2);
    // Ids outside the slots and a null brush are ignored: the codes below have no entry for these
    // three calls.
    f.manager.set_param(brush, 120, 1);
    f.manager.set_param(brush, -3, 1);
    f.manager.set_param(nullptr, bp_opacity, 1);
    EXPECT_EQ(f.listener.codes, (codes{47, 2, 31, 16}));
}

TEST(BrushMgr, SetParam_HugeAndNaNValuesStayDefined)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // Converting a double that is too large for an int, or NaN, is undefined in C++, so the setter
    // has to catch such values before it fills the integer views. NaN becomes 0.
    f.manager.set_param(brush, bp_correct_strength, 1e300);
    f.manager.set_param(brush, bp_opacity, NAN);
    EXPECT_EQ(brush->slots[bp_opacity].u, 0u);
    // The mix mode also sets a field of its own, so the same care is needed on that path.
    f.manager.set_param(brush, bp_mix_mode, -1e300);
    SUCCEED();
}

TEST(BrushMgr, SetParam_OwnFieldsAlsoFillTheirSlot)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // 5.9 is truncated to 5, and the kernel has to change along with the mode.
    f.manager.set_param(brush, bp_mix_mode, 5.9);
    EXPECT_EQ(brush->mix_mode, 5);
    EXPECT_EQ(brush->kernel, dab_kernel_id::dab_wet_normal);
    EXPECT_EQ(brush->slots[bp_mix_mode].i, 5);
    // Any value other than zero switches antialiasing on; plain truncation would turn 0.2 into 0.
    f.manager.set_param(brush, bp_antialias, 0.2);
    EXPECT_EQ(brush->antialias, 1);
    f.manager.set_param(brush, bp_antialias, 0);
    EXPECT_EQ(f.manager.get_param(brush, bp_antialias), 0.0);
    EXPECT_EQ(f.manager.get_param(brush, bp_mix_mode), 5);
    // The single change of mix mode is reported twice, while each of the two antialias changes is
    // reported once.
    EXPECT_EQ(f.listener.codes, (codes{15, 15, 11, 11}));
}

TEST(BrushMgr, GetParam_ReadsTheRegisteredView)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    // The members are unsigned, signed, double. Each slot holds three different values, so reading
    // the wrong view would show.
    brush->slots[bp_spacing] = {1, 2, 3.5};
    brush->slots[bp_correct] = {1, -2, 3.5};
    brush->slots[bp_opacity] = {7, -2, 3.5};
    EXPECT_EQ(f.manager.get_param(brush, bp_spacing), 3.5);
    EXPECT_EQ(f.manager.get_param(brush, bp_correct), -2);
    EXPECT_EQ(f.manager.get_param(brush, bp_opacity), 7);
    for (int id : {8, 10, 47, 100, 201})
        EXPECT_THROW_REASON(f.manager.get_param(brush, static_cast<std::int16_t>(id)), "error", "brush_mgr.unknown_param") << id;
}

TEST(BrushMgr, StringParams_NotifyTheirId)
{
    manager_fixture f;
    c_brush* brush = f.manager.current_brush();
    f.manager.set_string_param(brush, 202, "0 0 4096 2048");
    // A null brush is ignored without a notice, and reading from one gives an empty string.
    f.manager.set_string_param(nullptr, 202, "x");
    EXPECT_EQ(f.manager.get_string_param(brush, 202), "0 0 4096 2048");
    EXPECT_EQ(f.manager.get_string_param(nullptr, 202), "");
    // Setting the blend mode also picks the matching kernel, and this one call reports code 8
    // twice.
    f.manager.set_string_param(brush, 8, "add");
    EXPECT_EQ(brush->kernel, dab_kernel_id::dab_add);
    EXPECT_EQ(f.listener.codes, (codes{202, 8, 8}));
}

}  // namespace
}  // namespace paint
