#include "foundation/tool_kinds.h"

#include <gtest/gtest.h>

#include "foundation/services.h"
#include "support/test_services.h"

namespace {

using namespace paint;

struct fake_tool_globals : test::test_services {
    unsigned char mask = 0, binding = 0;
    int lasso = 1;
    unsigned char layer_mask_edit_flag() override { return mask; }
    int lasso_mode() override { return lasso; }
    unsigned char temp_tool_binding_flag() override { return binding; }
};

TEST(ToolKinds, Predicates)
{
    for (short t = 0; t < 40; ++t) {
        EXPECT_EQ(is_brush_tool(t), t == 2 || t == 3 || t == 5 || t == 6) << t;
        EXPECT_EQ(is_selection_edit_tool(t), t == 5 || t == 6 || t == 7 || t == 34) << t;
        EXPECT_EQ(is_layer_paint_tool(t), t == 2 || t == 3 || t == 8 || t == 33) << t;
        EXPECT_EQ(is_layer_edit_tool(t), t == 2 || t == 3 || t == 4 || t == 8 || t == 33) << t;
        EXPECT_TRUE(is_any_tool(t) && is_tool_allowed(t));
    }
}

TEST(ToolKinds, CursorFollowsTheToolGlobals)
{
    fake_tool_globals g;
    app_services* previous = install_services(&g);
    struct {
        short tool;
        unsigned char mask;
        int lasso;
        unsigned char binding;
        int cursor;
    } cases[] = {
        {1, 0, 1, 0, 3},   {2, 0, 1, 0, 4},   {2, 1, 1, 0, 6},   {3, 0, 1, 0, 5},   {3, 1, 1, 0, 7},
        {4, 0, 1, 0, 10},  {5, 0, 1, 0, 8},   {6, 0, 1, 0, 9},   {7, 0, 1, 0, 13},  {8, 0, 1, 0, 12},
        {9, 0, 1, 0, 1},   {37, 0, 1, 0, 1},  {10, 0, 1, 0, 2},  {11, 0, 1, 0, 11}, {13, 0, 2, 0, 14},
        {13, 0, 2, 1, 15}, {13, 0, 1, 0, 16}, {13, 0, 1, 1, 17}, {15, 0, 1, 0, 18}, {15, 0, 1, 1, 19},
        {12, 1, 2, 1, 0},  {16, 0, 1, 0, 0},  {0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        g.mask = c.mask;
        g.lasso = c.lasso;
        g.binding = c.binding;
        EXPECT_EQ(tool_cursor_index(c.tool), c.cursor) << "tool " << c.tool;
    }
    install_services(previous);
    EXPECT_EQ(tool_cursor_index(2), 4);  // the defaults: no mask editing
    EXPECT_EQ(tool_cursor_index(13), 16);
}

}  // namespace
