// The panel controls of single brush parameters and their factory: the
// class made per id, sizes from ui.cfg defaults, the panel's own ranges,
// what a drag, a curve edit and the brush's notifications do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/app_fixture.h"
#include "brush/brush_mgr.h"
#include "foundation/geometry/spline.h"
#include "panels/brush_check_box.h"
#include "panels/brush_option_lists.h"
#include "panels/brush_param_controls.h"
#include "panels/brush_test_helpers.h"
#include "ui/check_box.h"
#include "views/canvas_view.h"

namespace {

class BrushParamControls : public app_test::picture_app_fixture {
protected:
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    paint::c_brush* brush() { return paint::get_current_brush(); }
    // Narrows the id to the 16-bit type get_param takes, so the tests can pass plain ints.
    double param(int id) { return manager()->get_param(brush(), static_cast<std::int16_t>(id)); }
};

// Compares the exact dynamic type. A dynamic_cast would also accept a derived class and could let
// one slider kind pass for another. A null control gives false before typeid is reached, and each
// instance of the template fits the function pointer in the table below.
template <class T>
bool made_as(TControl* control)
{
    return control && typeid(*control) == typeid(T);
}

TEST_F(BrushParamControls, FactoryMakesTheKindOfEachId)
{
    struct kind_case {
        std::vector<int> ids;
        bool (*is)(TControl*);
        const char* kind;
    };
    // Covers the ids by the class expected for them. The last row holds 17 and 99 beside the curve
    // ids 201 to 205, so these two also get a curve control; what it shows for 17 is checked in
    // the last curve test.
    const kind_case cases[] = {
        {{1, 3, 5, 24}, made_as<paint::TBrushSlider2>, "TBrushSlider2"},
        {{2, 4, 6, 13, 14, 16, 18, 26, 27, 28, 29, 31, 32, 35, 36, 37, 38, 45, 48, 49, 50, 51, 52, 53, 54, 55, 56, 59},
         made_as<paint::TBrushSlider>, "TBrushSlider"},
        {{8}, made_as<paint::s_brush_blend_mode_list>, "blend list"},
        {{10}, made_as<paint::s_brush_prs_mode_list>, "pressure list"},
        {{15}, made_as<paint::s_brush_mix_mode_list>, "mix list"},
        {{21}, made_as<paint::TBrushTextureEffectList>, "texture effect list"},
        {{22}, made_as<paint::s_brush_type_list>, "type list"},
        {{25}, made_as<paint::s_brush_rot_mode_list>, "rotation list"},
        {{11, 12, 23, 30, 33, 34}, made_as<paint::s_brush_check_box>, "s_brush_check_box"},
        {{201, 202, 203, 204, 205, 17, 99}, made_as<paint::TBrushSplineCtrl>, "TBrushSplineCtrl"},
    };
    for (const kind_case& c : cases)
        for (int id : c.ids) {
            // The caller owns what the factory returns, so each control is destroyed before the
            // next id is tried.
            std::unique_ptr<TControl> control(paint::create_brush_param_control(id));
            EXPECT_TRUE(c.is(control.get())) << "id " << id << " should be " << c.kind;
        }
}

TEST_F(BrushParamControls, SizesWithoutUiConfigKeys)
{
    std::unique_ptr<TControl> slider(paint::create_brush_param_control(2));
    std::unique_ptr<TControl> slider2(paint::create_brush_param_control(1));
    std::unique_ptr<TControl> box(paint::create_brush_param_control(11));
    std::unique_ptr<TControl> curve(paint::create_brush_param_control(201));
    // A plain check box serves as the comparison: it is 17 high, so the 20 of the brush check box
    // is its own size and not one it inherits.
    sgui::TFPCheckBox plain(nullptr);
    EXPECT_EQ(slider->Height(), 20);
    EXPECT_EQ(slider2->Height(), 20);
    EXPECT_EQ(slider2->Width(), 100);
    EXPECT_EQ(box->Height(), 20);
    EXPECT_EQ(plain.Height(), 17);
    EXPECT_EQ(curve->Width(), 100);
    EXPECT_EQ(curve->Height(), 100);
    EXPECT_EQ(std::string(static_cast<paint::TBrushSplineCtrl*>(curve.get())->caption.c_str()), "筆圧曲線 サイズ");
}

TEST_F(BrushParamControls, PanelRangesDifferFromCompactOnes)
{
    std::unique_ptr<paint::TBrushSlider2> spacing(paint::create_brush_slider2(3));
    EXPECT_DOUBLE_EQ(spacing->min_value, 2);
    // The value is clamped to the panel's minimum, so 0.7 becomes 2. value_text works on its
    // argument and not on the held value: 512 is shown as 200, although the slider stands at 2.
    spacing->set_value(0.7);
    EXPECT_DOUBLE_EQ(spacing->value, 2);
    EXPECT_EQ(std::string(spacing->value_text(512).c_str()), "200");

    std::unique_ptr<paint::TBrushSlider> correct(paint::create_brush_slider(16));
    correct->set_value(7.6);
    // Called by hand in place of a drag, to carry the value to the brush. The 7.6 reads back as 7
    // and not as 8.
    correct->on_changed();
    EXPECT_DOUBLE_EQ(param(16), 7);
    EXPECT_EQ(correct->Tag, 0);

    std::unique_ptr<paint::TBrushSlider> sine(paint::create_brush_slider(56));
    EXPECT_EQ(std::string(sine->caption.c_str()), "回転 sin");
    // The upper end is pi, so this parameter is held in radians and shown without conversion.
    EXPECT_DOUBLE_EQ(sine->max_value, 3.141592653589793);
    std::unique_ptr<paint::TBrushSlider> amplitude(paint::create_brush_slider(59));
    EXPECT_DOUBLE_EQ(amplitude->max_value, 10);
}

TEST_F(BrushParamControls, ListenerReactions)
{
    std::unique_ptr<paint::TBrushSlider> opacity(paint::create_brush_slider(2));
    std::unique_ptr<paint::TBrushSlider> min_size(paint::create_brush_slider(28));
    std::unique_ptr<paint::TBrushSlider2> jitter(paint::create_brush_slider2(24));
    // set_value without on_changed leaves the sliders out of step with the brush, so a later
    // reload can be seen. Id 5 belongs to neither slider and must leave 10 and 3 standing.
    opacity->set_value(10);
    jitter->set_value(3);
    manager()->notify_param_changed(brush(), 5);
    EXPECT_DOUBLE_EQ(opacity->value, 10) << "another id leaves the value";
    EXPECT_DOUBLE_EQ(jitter->value, 3);
    // Id 999 acts as a notice that anything may have changed: both sliders read their parameter
    // again.
    manager()->notify_param_changed(brush(), 999);
    EXPECT_DOUBLE_EQ(opacity->value, param(2));
    EXPECT_DOUBLE_EQ(jitter->value, param(24));

    // The enabled state follows on every change, whatever its id.
    brush()->pressure_target = 0;
    // The field was written directly, which notifies nobody, so the notification is sent by hand.
    // Ids 5 and 2 are used because the slider under test has id 28.
    manager()->notify_param_changed(brush(), 5);
    EXPECT_FALSE(min_size->Enabled());
    brush()->pressure_target = paint::pressure_size_bit;
    manager()->notify_param_changed(brush(), 2);
    EXPECT_TRUE(min_size->Enabled());
}

TEST_F(BrushParamControls, CurveEditStoresTextAndReloadsOnlyOnDifference)
{
    std::unique_ptr<paint::TBrushSplineCtrl> curve(paint::create_brush_curve_control(201));
    curve->SetBounds(0, 0, 100, 100);
    // Called by hand after SetBounds so that the control works with its new size before the curve
    // is set.
    curve->on_resized();
    curve->current->set_spline(spline_from_text("0 0 1024 3072 4096 4096"));
    curve->on_changed();
    // The expected text is made from the control's own spline, so the test does not depend on how
    // the numbers are formatted. last_text must equal it, as the control compares against it to
    // recognise its own edit when notified.
    const AnsiString stored = spline_to_text(curve->current->spline.get());
    EXPECT_EQ(std::string(brush()->get_string_param(201).c_str()), std::string(stored.c_str()));
    EXPECT_EQ(curve->last_text, stored);

    // set_curve_text ends a drag; an unchanged text must not.
    curve->drag_index = 1;
    manager()->notify_param_changed(brush(), 999);
    EXPECT_EQ(curve->drag_index, 1) << "its own text is not loaded again";

    // This text differs from last_text, so the notification loads it, and drag_index falls back to
    // -1 as the sign that a load took place.
    brush()->set_string_param(201, "0 0 2048 1024 4096 4096");
    manager()->notify_param_changed(brush(), 201);
    EXPECT_EQ(curve->drag_index, -1);
    EXPECT_EQ(std::string(spline_to_text(curve->current->spline.get()).c_str()), "0 0 2048 1024 4096 4096");

    // A curve that does not parse keeps the control's curve, and the other
    // listeners still hear the change.
    std::unique_ptr<paint::TBrushSlider> opacity(paint::create_brush_slider(2));
    // Moves the slider away from the brush's value, so the final check can tell that the
    // notification reached it.
    opacity->set_value(0);
    // Written straight into the array, so the broken text is first met by the listener during the
    // notification. The control must swallow the failure, since an exception there would cut off
    // the listeners after it.
    brush()->curves[0] = "0 0 x";
    EXPECT_NO_THROW(manager()->notify_param_changed(brush(), 999));
    EXPECT_EQ(std::string(spline_to_text(curve->current->spline.get()).c_str()), "0 0 2048 1024 4096 4096");
    EXPECT_DOUBLE_EQ(opacity->value, param(2));
}

TEST_F(BrushParamControls, CurveWithoutCurveTextShowsDiagonalDisabled)
{
    std::unique_ptr<TControl> control(paint::create_brush_param_control(17));
    auto* curve = static_cast<paint::TBrushSplineCtrl*>(control.get());
    EXPECT_FALSE(curve->Enabled());
    // With no text to load, the curve is the straight line from 0,0 to 4096,4096. The notification
    // for 999 that follows must not enable the control.
    EXPECT_EQ(std::string(spline_to_text(curve->current->spline.get()).c_str()), "0 0 4096 4096");
    manager()->notify_param_changed(brush(), 999);
    EXPECT_FALSE(curve->Enabled());
}

// Uses the plain application fixture so that the test can open a picture with a real canvas view,
// which the size circle needs.
class BrushSliderCanvas : public app_test::app_fixture {};

TEST_F(BrushSliderCanvas, SizeDragShowsCircleUntilRelease)
{
    start();
    paint::CanvasView* view = brush_test::new_canvas_picture(200, 150);
    ASSERT_NE(view, nullptr);
    std::unique_ptr<paint::TBrushSlider2> size(paint::create_brush_slider2(1));
    size->SetBounds(0, 0, 210, 20);
    size->on_resized();
    // The handlers are called in the order of a real drag. Moving from 60 to 90 at the same height
    // changes the value, and the brush must already hold it before the button is released.
    size->on_left_down(60, 15, 0);
    size->on_left_drag(90, 15, 0);
    EXPECT_EQ(view->size_indicator.shown, 1);
    EXPECT_DOUBLE_EQ(paint::get_current_brush()->size, size->value);
    size->on_left_up(90, 15, 0);
    // Release takes the circle away again and leaves Tag at 0.
    EXPECT_EQ(view->size_indicator.shown, 0);
    EXPECT_EQ(size->Tag, 0);
}

}  // namespace
