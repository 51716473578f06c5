// The navigator, the layer view control, the zoom and rotation rows and the
// navigator row object, on the real application with an 800 x 600 picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/accessors.h"
#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "dialogs/navi_panel_object.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "panels/navi_controls.h"
#include "platform/vcl/forms.h"
#include "views/navi_view.h"
#include "views/pic_view.h"
#include "views/sub_views.h"
#include "views/view_steps.h"

namespace navigator_test {

// Starts the real application with one 800 x 600 picture and a shown form to hold the controls.
// The first view is kept so tests can go back to it after opening others.
class Navigator : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        paint::preset_image_width = 800;
        paint::preset_image_height = 600;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        first = paint::active_view;
        ASSERT_NE(paint::picture_view_of(first), nullptr);
        host = std::make_unique<TForm>(nullptr);
        host->SetBounds(0, 0, 400, 400);
        host->Show();
        idle();
    }
    void TearDown() override
    {
        // The form goes before the application does, so no window of the test is left when the
        // base class shuts down.
        host.reset();
        app_fixture::TearDown();
    }
    // Runs pending messages and idle work until a pass leaves done true. The limit of 60 passes
    // keeps a test from hanging on work that never ends, but reaching it is silent, so callers
    // check the state they need afterwards.
    void idle(int passes = 60)
    {
        for (int i = 0; i < passes; ++i) {
            harness.run_pending();
            bool done = true;
            app()->idle(done);
            if (done)
                break;
        }
    }
    // Asks for the active view on every call, so after a new tab or a close it gives a different
    // view, or none. Don't keep its result across such commands.
    paint::PicView* main() { return paint::active_picture_view(); }
    // The caller owns the result, though the form is its parent. The tests hold it in a local
    // unique_ptr, so it is gone before TearDown destroys the form.
    TNaviCtrl* make_navigator()
    {
        auto* navigator = new TNaviCtrl();
        navigator->SetBounds(0, 0, 200, 150);
        navigator->SetParent(host.get());
        return navigator;
    }

    std::unique_ptr<TForm> host;
    paint::i_document_view* first = nullptr;
};

TEST_F(Navigator, SetViewByCase)
{
    std::unique_ptr<TNaviCtrl> navigator(make_navigator());
    paint::NaviView* view = navigator->view.get();
    EXPECT_EQ(view->main_view, main());
    idle();
    ASSERT_TRUE(view->is_fully_drawn());

    // The current main view: nothing.
    navigator->set_view(first);
    // No idle pass runs between the call and this check. Had set_view started a new render, the
    // view would not be fully drawn yet.
    EXPECT_TRUE(view->is_fully_drawn());

    // A second view of the same picture: the frame moves, nothing renders.
    paint::exec_cmd(cmd::new_tab);
    paint::i_document_view* second = paint::active_view;
    ASSERT_NE(second, first);
    // Nobody called set_view here: the new tab became active and the navigator followed by itself.
    // The picture is the same, so the drawn image stays valid and only the frame changes.
    EXPECT_EQ(view->main_view, paint::picture_view_of(second));
    EXPECT_TRUE(view->is_fully_drawn());
    EXPECT_TRUE(view->frame_drawn);

    // None: no picture.
    navigator->set_view(nullptr);
    EXPECT_EQ(view->main_view, nullptr);
    EXPECT_EQ(view->pic, nullptr);

    // Another picture: shown and fitted.
    paint::preset_image_width = 100;
    paint::preset_image_height = 400;
    paint::exec_cmd(cmd::new_image_from_preset);
    EXPECT_EQ(view->pic, paint::get_active_pic());
    // The whole picture has to fit the 200 x 150 control, so the smaller ratio wins: 200 / 100 = 2
    // across and 150 / 400 = 0.375 down give a zoom of 0.375.
    EXPECT_DOUBLE_EQ(view->get_zoom(), std::min(200.0 / 100, 150.0 / 400));
}

TEST_F(Navigator, DragInsideTheFrameScrollsTheMainViewAndClosingIsClean)
{
    std::unique_ptr<TNaviCtrl> navigator(make_navigator());
    idle();
    paint::NaviView* view = navigator->view.get();
    ASSERT_TRUE(view->frame_drawn);
    // The average of the four corners is the middle of the frame, which is inside it even when the
    // view is turned. The drag must start inside the frame for this case.
    double cx = 0, cy = 0;
    for (const paint::Pos2d& corner : view->frame) {
        cx += corner.x / 4;
        cy += corner.y / 4;
    }
    // The picture point under the middle of the main view, taken before and after the drag. Only
    // its direction is checked, as the distance depends on the scale between navigator and
    // picture.
    const paint::Pos2d before = main()->view_to_pic(main()->width / 2.0, main()->height / 2.0);
    navigator->on_left_down(int(cx), int(cy), 1);
    navigator->on_left_drag(int(cx) + 10, int(cy) + 5, 1);
    navigator->on_left_up(int(cx) + 10, int(cy) + 5, 0);
    const paint::Pos2d after = main()->view_to_pic(main()->width / 2.0, main()->height / 2.0);
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y);

    // Registered while it lives; a navigator without a window is skipped.
    EXPECT_EQ(app()->navi_ctrls.size(), 1u);
    EXPECT_TRUE(app()->navi_ctrls.at(0)->has_window());
    {
        // This navigator has no parent and so no window, yet it is registered. The idle pass must
        // step over it, and the end of the block removes it from the list again.
        TNaviCtrl bare;
        EXPECT_FALSE(app()->navi_ctrls.at(1)->has_window());
        idle();
    }

    paint::exec_cmd(cmd::close);  // closes the only view
    idle();
    EXPECT_EQ(view->pic, nullptr);
    navigator.reset();
    // A count of 0 covers both navigators: the bare one left at the end of its block, and this one
    // leaves when it is deleted, even after the last view has closed.
    EXPECT_EQ(app()->navi_ctrls.size(), 0u);
}

TEST_F(Navigator, LayerViewFollowsTheActiveViewFromConstruction)
{
    auto layer_view = std::make_unique<TLayerViewCtrl>();
    // No set_view call comes first, so the control has to take the active view in its constructor.
    // After the new tab main() names the other view, and the control must have moved with it.
    EXPECT_EQ(layer_view->view->main_view, main());
    EXPECT_EQ(layer_view->view->pic, paint::get_active_pic());
    EXPECT_EQ(app()->sub_view_ctrls.size(), 1u);
    paint::exec_cmd(cmd::new_tab);
    EXPECT_EQ(layer_view->view->main_view, main());
    layer_view.reset();
    EXPECT_EQ(app()->sub_view_ctrls.size(), 0u);
}

struct navi_box {
    int left, top, width, height;
    bool operator==(const navi_box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const navi_box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
navi_box navi_box_of(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

TEST_F(Navigator, ZoomAndRotationRows)
{
    TNaviScaleCtrl scale;
    TNaviRotCtrl rot;
    scale.fit_width(200);
    rot.fit_width(200);
    // At a width of 200 the slider takes the first 140 pixels. The zoom buttons touch each other
    // at 142 and 158, and the last button stands 4 pixels apart at 158 + 16 + 4 = 178.
    EXPECT_EQ(navi_box_of(scale.slider), (navi_box{0, 0, 140, 20}));
    EXPECT_EQ(navi_box_of(scale.zoom_out_button), (navi_box{142, 4, 16, 16}));
    EXPECT_EQ(navi_box_of(scale.zoom_in_button), (navi_box{158, 4, 16, 16}));
    EXPECT_EQ(navi_box_of(scale.actual_size_button), (navi_box{178, 4, 16, 16}));
    EXPECT_EQ(navi_box_of(rot.ccw_button), (navi_box{142, 4, 16, 16}));
    EXPECT_EQ(navi_box_of(rot.reset_button), (navi_box{178, 4, 16, 16}));
    EXPECT_EQ(scale.zoom_in_button->command_id, cmd::zoom_in);
    EXPECT_EQ(rot.cw_button->command_id, cmd::rotate_cw);

    rot.slider->set_value(900);
    rot.slider->on_changed();
    // The slider and the view count angles in opposite directions, so 900 on the slider is -900
    // tenths in the view. The slider must still read 900 after the view reports its change.
    EXPECT_EQ(main()->get_angle_tenths(), -900);
    EXPECT_EQ(rot.slider->value, 900);

    // A press at x = 0 picks the slider's lowest value, a zoom of 0.0625. The text shows it as a
    // percentage: 0.0625 x 100 = 6.25.
    scale.slider->on_left_down(0, 5, 0);
    scale.slider->on_left_up(0, 5, 0);
    EXPECT_DOUBLE_EQ(main()->get_zoom(), 0.0625);
    EXPECT_EQ(std::string(scale.slider->value_text(scale.slider->value).c_str()), "6.25");

    paint::exec_cmd(cmd::zoom_in);
    // The zoom was changed by a command and not by the slider, so the slider has to follow the
    // view and end on exactly its value.
    EXPECT_GT(scale.slider->value, 0.0625);
    EXPECT_DOUBLE_EQ(scale.slider->value, main()->get_zoom());

    paint::exec_cmd(cmd::close);
    idle();
    EXPECT_FALSE(scale.slider->Enabled());
    EXPECT_FALSE(rot.slider->Enabled());
}

TEST_F(Navigator, RowObjectLayoutValuesAndEnabledStates)
{
    TNaviPanelObject row;
    // Setting the panel's width alone must lay out the row, as no layout call follows. Both
    // sliders run from 4 to 360 and the first button starts 2 pixels later, at 362.
    row.Panel->SetWidth(427);
    EXPECT_EQ(row.Slider1->Left(), 4);
    EXPECT_EQ(row.Slider1->Width(), 356);
    EXPECT_EQ(row.ExpSlider1->Width(), 356);
    EXPECT_EQ(row.SpeedButton3->Left(), 362);
    EXPECT_EQ(row.SpeedButton4->Left(), 381);
    EXPECT_EQ(row.SpeedButton6->Left(), 404);
    EXPECT_EQ(row.SpeedButton1->Left(), 362);
    EXPECT_EQ(row.SpeedButton5->Left(), 404);

    paint::pic_view_set_angle_tenths(main(), 150);
    row.sync_from_view();
    // The view's 150 tenths show negated as -150, and the text gives whole degrees: -150 / 10 =
    // -15.
    EXPECT_EQ(row.Slider1->value, -150);
    EXPECT_EQ(std::string(row.Slider1->value_text(row.Slider1->value).c_str()), "-15");
    row.Slider1->set_value(300);
    row.Slider1->on_change(row.Slider1);
    EXPECT_EQ(main()->get_angle_tenths(), -300);

    row.ExpSlider1->set_value(3.3);
    row.ExpSlider1->on_change(row.ExpSlider1);
    // Compared with the view's zoom and not with 3.3, so the check is that slider and view agree,
    // whatever value the view settled on.
    EXPECT_DOUBLE_EQ(row.ExpSlider1->value, main()->get_zoom());

    row.idle_update(nullptr, nullptr);
    // The view is still turned by -300 tenths from the slider above, so the reset button is
    // enabled. At an angle of 0 there is nothing to reset and the next idle update turns it off.
    EXPECT_TRUE(row.SpeedButton5->Enabled());
    paint::pic_view_set_angle_tenths(main(), 0);
    row.idle_update(nullptr, nullptr);
    EXPECT_FALSE(row.SpeedButton5->Enabled());
    struct follow {
        TSpeedButton* button;
        int command;
    };
    for (const follow& f : {follow{row.SpeedButton4, cmd::zoom_in}, follow{row.SpeedButton3, cmd::zoom_out},
                            follow{row.SpeedButton6, cmd::actual_size}})
        EXPECT_EQ(f.button->Enabled(), paint::is_cmd_enabled(f.command)) << f.command;

    // This click fixes the zoom at exactly 1.0, which gives the zoom-in click below a known value
    // to rise above.
    row.SpeedButton6->Click();
    EXPECT_DOUBLE_EQ(main()->get_zoom(), 1.0);
    row.SpeedButton4->Click();
    EXPECT_GT(main()->get_zoom(), 1.0);
}

TEST_F(Navigator, RowsBuiltOnAZoomedTurnedViewShowItAtOnce)
{
    // The view is changed before any row exists, and nothing syncs or idles afterwards. The
    // constructors must read the view themselves, or the rows would start at their default values.
    paint::pic_view_set_zoom(main(), 2.0);
    paint::pic_view_set_angle_tenths(main(), 300);
    TNaviPanelObject row;
    TNaviScaleCtrl scale;
    TNaviRotCtrl rot;
    EXPECT_DOUBLE_EQ(row.ExpSlider1->value, 2.0);
    EXPECT_EQ(row.Slider1->value, -300);
    EXPECT_DOUBLE_EQ(scale.slider->value, 2.0);
    EXPECT_EQ(rot.slider->value, -300);
}

}  // namespace navigator_test
