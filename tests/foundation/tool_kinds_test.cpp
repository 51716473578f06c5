/*
 * Checks how tool numbers are sorted into groups and which cursor number each tool gets. The group
 * predicates depend on the number alone, while tool_cursor_index also asks the installed services
 * for mask editing, lasso mode and a temporary binding. The cursor test therefore installs a fake
 * whose answers it sets before each call.
 */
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

// The predicates against the tool numbers as brush files, key bindings and
// scripts know them, so a renumbered name shows here.
TEST(ToolKinds, Predicates)
{
    // Goes past the highest number listed, 34, so that numbers outside the groups are checked to
    // give false as well.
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
    // Mask editing moves brush from 4 to 6 and eraser from 5 to 7. For the lasso, mode 2 starts at
    // 14 and mode 1 at 16, and a binding adds one. The tool_path row sets all three inputs and
    // still expects 0.
    struct {
        short tool;
        unsigned char mask;
        int lasso;
        unsigned char binding;
        int cursor;
    } cases[] = {
        {tool_hand, 0, 1, 0, 3},
        {tool_brush, 0, 1, 0, 4},
        {tool_brush, 1, 1, 0, 6},
        {tool_eraser, 0, 1, 0, 5},
        {tool_eraser, 1, 1, 0, 7},
        {tool_move, 0, 1, 0, 10},
        {tool_selection_brush, 0, 1, 0, 8},
        {tool_selection_eraser, 0, 1, 0, 9},
        {tool_magic_wand, 0, 1, 0, 13},
        {tool_bucket, 0, 1, 0, 12},
        {tool_zoom, 0, 1, 0, 1},
        {tool_zoom_rectangle, 0, 1, 0, 1},
        {tool_rotate, 0, 1, 0, 2},
        {tool_eyedropper, 0, 1, 0, 11},
        {tool_lasso, 0, 2, 0, 14},
        {tool_lasso, 0, 2, 1, 15},
        {tool_lasso, 0, 1, 0, 16},
        {tool_lasso, 0, 1, 1, 17},
        {tool_shape, 0, 1, 0, 18},
        {tool_shape, 0, 1, 1, 19},
        {tool_path, 1, 2, 1, 0},
        {tool_vector, 0, 1, 0, 0},
        {tool_none, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        g.mask = c.mask;
        g.lasso = c.lasso;
        g.binding = c.binding;
        EXPECT_EQ(tool_cursor_index(c.tool), c.cursor) << "tool " << c.tool;
    }
    // The fake is a local object, so it is taken out before it goes out of scope; the two checks
    // below then run on the services that were there before.
    install_services(previous);
    EXPECT_EQ(tool_cursor_index(tool_brush), 4);  // the defaults: no mask editing
    EXPECT_EQ(tool_cursor_index(tool_lasso), 16);
}

}  // namespace
