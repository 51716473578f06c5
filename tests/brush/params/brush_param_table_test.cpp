/*
 * Checks the table of brush parameters: ids must be unique, limits in order, and the registered
 * numeric parameters covered. Captions, maxima and clamping are then looked up by id. The maximum
 * of the size comes from the global max_brush_size, so those results depend on its value at the
 * time of the call.
 */
#include "brush/params/brush_param_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "brush/params/brush_limits.h"

namespace paint {
namespace {

TEST(BrushParamTable, EveryRegisteredIdHasARecordAndIdsAreUnique)
{
    std::set<int> ids;
    for (const brush_param_record& record : brush_param_table()) {
        EXPECT_TRUE(ids.insert(record.id).second) << record.id;
        EXPECT_LE(record.minimum, record.maximum) << record.id;
        // Only a record with a real range has its default checked; the size is left out because
        // its maximum follows a setting.
        if (record.minimum < record.maximum && record.id != bp_size) {
            EXPECT_GE(record.default_value, record.minimum) << record.id;
            EXPECT_LE(record.default_value, record.maximum) << record.id;
        }
    }
    for (const c_brush_param_info& info : brush_numeric_params())
        EXPECT_EQ(ids.count(info.id), 1u) << info.id;
}

TEST(BrushParamTable, Captions_FollowTheLanguage)
{
    EXPECT_EQ(brush_param_caption(2, true), "opacity");
    EXPECT_EQ(brush_param_caption(2, false), "濃度");
    EXPECT_EQ(brush_param_caption(12, true), "曲線補間");
    EXPECT_EQ(brush_param_caption(204, false), "筆圧曲線 補充 背景色");
    EXPECT_EQ(brush_param_caption(47, true), "");
}

TEST(BrushParamTable, Maximum_OfTheSizeFollowsTheSetting)
{
    // The EXPECT checks carry on after a failure, so the restore below is still reached.
    double saved = max_brush_size;
    max_brush_size = 650;
    EXPECT_EQ(brush_param_maximum(bp_size), 650);
    EXPECT_EQ(clamp_brush_param(bp_size, 700), 650);
    max_brush_size = saved;
    EXPECT_EQ(brush_param_maximum(bp_mix_a2), 1024);
    EXPECT_EQ(brush_param_maximum(bp_unused_47), 0);
}

TEST(BrushParamTable, Clamp_LimitsToTheRange)
{
    struct clamp_case {
        int id;
        double value;
        double expected;
    };
    // Ids 47 and 100 give the value back unchanged, even 1e9. NaN for id 2 must become 32, not one
    // of its limits 0 and 256.
    const clamp_case cases[] = {
        {2, 300, 256},     {2, -5, 0},       {3, 0.1, 0.7},   {16, 0, 1},      {16, 99, 15},
        {25, 9, 4},        {25, -1, 0},      {50, 2000, 1024}, {56, 4, M_PI},  {1, 0.01, 0.1},
        {1, 1e9, max_brush_size},          {1, 7.5, 7.5},   {47, 1e9, 1e9},  {100, 5, 5},
        {2, NAN, 32},      {37, 0, 1},
    };
    for (const clamp_case& c : cases)
        EXPECT_EQ(clamp_brush_param(c.id, c.value), c.expected) << c.id << " " << c.value;
}

}  // namespace
}  // namespace paint
