// The brush-parameter metadata: captions in both languages, ranges and the
// numbers shown, decimals, the enabled rules over brushes, and
// set_brush_param with and without a brush and a canvas view.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_fixture.h"
#include "brush/brush_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/settings/setting_values.h"
#include "panels/brush_param_info.h"
#include "panels/brush_test_helpers.h"
#include "views/canvas_view.h"

namespace {

using paint::get_brush_param_name;

// Sets the language flag for a block and restores the earlier value on leaving it, also when a
// failed assertion returns early.
struct english_scope {
    // Initialised before the constructor body runs, so it holds the flag as it was before the
    // change.
    unsigned char saved = english_ui_flag;
    explicit english_scope(bool on) { english_ui_flag = on ? 1 : 0; }
    ~english_scope() { english_ui_flag = saved; }
};

class BrushParamInfo : public app_test::picture_app_fixture {
protected:
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    paint::c_brush* brush() { return paint::get_current_brush(); }
};

TEST_F(BrushParamInfo, CaptionsInBothLanguages)
{
    struct caption_case {
        int id;
        const char* japanese;
        const char* english;
    };
    // Some captions are the same in both languages, and ids 8 and 150 have an empty one.
    const caption_case cases[] = {
        {36, "格子 吸着", "格子 吸着"}, {34, "フボ式補正", "フボ式補正"}, {11, "aa", "aa"},
        {2, "濃度", "opacity"},        {17, "ぼかし", "blur"},         {8, "", ""},
        {150, "", ""},
    };
    for (const caption_case& c : cases) {
        // Both scopes live to the end of the pass and end in reverse order: the inner one puts
        // back the 0 set here, then this one restores the flag from before the loop.
        english_scope japanese(false);
        EXPECT_EQ(std::string(get_brush_param_name(c.id).c_str()), c.japanese) << c.id;
        english_scope english(true);
        EXPECT_EQ(std::string(get_brush_param_name(c.id).c_str()), c.english) << c.id;
    }
}

TEST_F(BrushParamInfo, RangesAndShownValues)
{
    // The size limit is a global that other tests read, so it is kept here and put back after the
    // two checks with 800. These checks use EXPECT, which does not leave the test early, so the
    // restore is reached.
    const double saved = paint::max_brush_size;
    EXPECT_DOUBLE_EQ(paint::get_brush_param_min(1), 0.5);
    EXPECT_DOUBLE_EQ(paint::get_brush_param_max(1), 400);
    EXPECT_DOUBLE_EQ(paint::get_brush_param_display_max(1), 400);
    // The range of id 1 is worked out from this global on each call, so both maxima move to 800 at
    // once.
    paint::max_brush_size = 800;
    EXPECT_DOUBLE_EQ(paint::get_brush_param_max(1), 800);
    EXPECT_DOUBLE_EQ(paint::get_brush_param_display_max(1), 800);
    paint::max_brush_size = saved;

    struct shown_case {
        int id;
        double value, shown;
    };
    for (const shown_case& c : {shown_case{3, 512, 200}, shown_case{2, 256, 100}, shown_case{36, 1, 100},
                                shown_case{50, 1024, 1024}, shown_case{24, 50, 50}, shown_case{56, 3.141592653589793, 3.141592653589793}}) {
        // The number shown is the value scaled from the stored range to the displayed one. A value
        // of 512 for id 3 gives 200 and 1 for id 36 gives 100, while ids 50, 24 and 56 show the
        // stored value unchanged.
        const double shown = paint::get_brush_param_display_max(c.id) * c.value / paint::get_brush_param_max(c.id);
        EXPECT_DOUBLE_EQ(shown, c.shown) << c.id;
    }
    for (int id = 0; id < 256; ++id)
        EXPECT_EQ(paint::brush_param_shows_decimal(id), id != 27 && id != 31 && id != 32) << id;
    // The colour is packed with red in the lowest byte: 220, 180, 180 for id 2 and 180, 180, 255
    // for id 99.
    EXPECT_EQ(paint::get_brush_param_color_rgb(2), 220 + 180 * 256 + 180 * 65536);
    EXPECT_EQ(paint::get_brush_param_color_rgb(99), 180 + 180 * 256 + 255 * 65536);
}

TEST_F(BrushParamInfo, EnabledRulesOverBrushes)
{
    // Lives on the stack and is lent to the brush by the last case, so the brush must let go of it
    // before the test returns.
    paint::c_texture_bitmap texture;
    struct rule_case {
        const char* what;
        std::function<void(paint::c_brush*)> make;
        std::vector<int> on, off;
    };
    // Builds a step that writes one parameter. The id and value are captured by copy because the
    // step runs later, in the loop.
    const auto set = [this](int id, double v) {
        return [this, id, v](paint::c_brush* b) { manager()->set_param(b, static_cast<std::int16_t>(id), v); };
    };
    // The cases run in order on the same brush and nothing is reset between them. Each row
    // therefore lists only ids that its own step settles, and a new row has to set whatever state
    // its expectations need.
    const rule_case cases[] = {
        {"blend border", [](paint::c_brush* b) { b->set_blend_mode("境界", false); }, {37, 38}, {}},
        {"blend normal", [](paint::c_brush* b) { b->set_blend_mode("通常", false); }, {}, {37, 38}},
        {"rotation 0", set(25, 0), {}, {27, 31, 32}},
        {"rotation 1", set(25, 1), {27, 31, 32}, {}},
        {"fubo off", set(34, 0), {}, {45}},
        {"fubo on", set(34, 1), {45}, {}},
        {"mix a2 0", set(50, 0), {}, {49}},
        {"mix a2 5", set(50, 5), {49}, {}},
        {"pressure size", [](paint::c_brush* b) { b->pressure_target = paint::pressure_size_bit; }, {28, 201}, {29, 202}},
        {"pressure opacity", [](paint::c_brush* b) { b->pressure_target = paint::pressure_opacity_bit; }, {29, 202}, {28, 201}},
        {"pressure none", [](paint::c_brush* b) { b->pressure_target = 0; }, {}, {28, 29, 201, 202}},
        {"supplement prs off", set(41, 0), {}, {203}},
        {"supplement prs on", set(41, 1), {203}, {}},
        {"no texture", [](paint::c_brush* b) { b->texture = nullptr; }, {2, 204}, {6, 21, 30}},
        {"texture", [&texture](paint::c_brush* b) { b->texture = &texture; }, {6, 21, 30}, {}},
    };
    for (const rule_case& c : cases) {
        c.make(brush());
        for (int id : c.on)
            EXPECT_TRUE(paint::is_brush_param_enabled(brush(), id)) << c.what << " id " << id;
        for (int id : c.off)
            EXPECT_FALSE(paint::is_brush_param_enabled(brush(), id)) << c.what << " id " << id;
    }
    // Drops the pointer to the local texture while it still exists.
    brush()->texture = nullptr;
}

TEST_F(BrushParamInfo, SetBrushParamWithoutViewOrBrush)
{
    paint::set_brush_param(1, 50, true);  // the fake view has no canvas
    EXPECT_DOUBLE_EQ(brush()->size, 50);
    paint::set_brush_param(2, 100, false);
    EXPECT_DOUBLE_EQ(manager()->get_param(brush(), 2), 100);

    paint::c_brush* current = brush();
    // Takes the current brush away without destroying it. The manager gets it back before the
    // checks, since brush() reads it from there. Both writes must have been dropped: the size is
    // still 50, not 70, and the opacity 100, not 10.
    manager()->current = nullptr;
    paint::set_brush_param(1, 70, true);
    paint::set_brush_param(2, 10, false);
    manager()->current = current;
    EXPECT_DOUBLE_EQ(brush()->size, 50);
    EXPECT_DOUBLE_EQ(manager()->get_param(brush(), 2), 100);
}

class BrushParamCanvas : public app_test::app_fixture {};

TEST_F(BrushParamCanvas, SizeDragShowsCircleOnActiveView)
{
    start();
    paint::CanvasView* view = brush_test::new_canvas_picture(200, 150);
    ASSERT_NE(view, nullptr);
    paint::set_brush_param(1, 50, true);
    EXPECT_DOUBLE_EQ(paint::get_current_brush()->size, 50);
    EXPECT_EQ(view->size_indicator.shown, 1);
    // The value is the same 50, so it is the false in the last argument, marking the end of the
    // drag, that hides the circle.
    paint::set_brush_param(1, 50, false);
    EXPECT_EQ(view->size_indicator.shown, 0);
}

}  // namespace
