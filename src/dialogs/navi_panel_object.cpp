/*
 * Drives the row of sliders and buttons that turns and zooms the active picture view, and hosts it
 * under a navigator control. Input goes from a control to the view, and the sliders are then set
 * from what the view reports, so the view holds the only copy of zoom and angle. View changes come
 * back through sync_from_view or the listener methods, while idle calls decide which controls are
 * enabled. The active view is looked up anew on each call and may be null.
 */
#include "dialogs/navi_panel_object.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "panels/navi_controls.h"
#include "ui/gdi_utils.h"
#include "ui/hosted_panels.h"
#include "views/pic_view.h"
#include "views/view_steps.h"

namespace {

// Chosen when called. The captions are set once in the constructor, so a later change of the flag
// does not reach an existing row.
AnsiString row_text(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

void set_enabled(TControl* control, bool enabled) { sgui::set_control_enabled(control, enabled); }

}  // namespace

TNaviPanelObject::TNaviPanelObject()
{
    Panel->SetBevelOuter(bvLowered);
    Panel->SetBevelInner(bvRaised);
    Slider1->caption = row_text("rot", "回転");
    // The slider counts tenths of a degree and displays degrees: 3600 appears as 360, so 450
    // appears as 45.
    Slider1->set_int_range(-3600, 3600);
    Slider1->display_max = 360;
    ExpSlider1->caption = row_text("zoom", "ズーム");
    ExpSlider1->base = 1.06;
    // The limits are 1/16 and 16, equally far from 1 as factors. With display_max 1600, a zoom of
    // 1 reads as 100.
    ExpSlider1->set_range(0.0625, 16);
    ExpSlider1->display_max = 1600;
    ExpSlider1->precision = 100;
    // Icons from the program folder's icon/, when there.
    const struct {
        TSpeedButton* button;
        const char* file;
    } glyphs[] = {{SpeedButton1, "rotate_ccw.bmp"}, {SpeedButton2, "rotate_cw.bmp"},
                  {SpeedButton3, "zoomout_s.bmp"},  {SpeedButton4, "zoomin_s.bmp"},
                  {SpeedButton5, "rotate_reset.bmp"}, {SpeedButton6, "scale1.bmp"}};
    for (const auto& g : glyphs) {
        sgui::load_button_glyph(g.button, get_app_dir() + "/icon/" + g.file);
        g.button->OnClick = [this](TObject* sender) { on_button_click(sender); };
    }
    // Wired after the ranges are set, so none of the setup above can reach on_slider_changed.
    Slider1->on_change = [this](sgui::TFPSlider* s) { on_slider_changed(s); };
    ExpSlider1->on_change = [this](sgui::TFPSlider* s) { on_slider_changed(s); };
    Panel->OnResize = [this](TObject*) { layout_controls(); };
    layout_controls();
    // A row made while a view is active shows it at once.
    sync_from_view();
}

// Both parameters are ignored, and hosted_navigator passes null for them, so they must not be
// dereferenced here.
void TNaviPanelObject::idle_update(int*, bool*)
{
    paint::PicView* view = paint::active_picture_view();
    for (TControl* control : {static_cast<TControl*>(Slider1), static_cast<TControl*>(ExpSlider1),
                              static_cast<TControl*>(SpeedButton1), static_cast<TControl*>(SpeedButton2)})
        set_enabled(control, view != nullptr);
    // The view test comes first because the angle can be read only from a real view. At angle 0
    // there is nothing to reset.
    set_enabled(SpeedButton5, view && view->get_angle_tenths() != 0);
    set_enabled(SpeedButton3, paint::is_cmd_enabled(cmd::zoom_out));
    set_enabled(SpeedButton4, paint::is_cmd_enabled(cmd::zoom_in));
    set_enabled(SpeedButton6, paint::is_cmd_enabled(cmd::actual_size));
}

void TNaviPanelObject::sync_from_view()
{
    paint::PicView* view = paint::active_picture_view();
    if (!view)
        return;
    // Slider and view count rotation in opposite directions: a view at 150 tenths puts the slider
    // at -150. on_slider_changed negates again on the way back.
    Slider1->set_value(-view->get_angle_tenths());
    ExpSlider1->set_value(view->get_zoom());
}

void TNaviPanelObject::on_slider_changed(sgui::TFPSlider* sender)
{
    paint::PicView* view = paint::active_picture_view();
    if (!view)
        return;
    if (sender == Slider1) {
        paint::pic_view_set_angle_tenths(view, -int(Slider1->value));
        // Read back from the view, so the slider shows the angle the view really has after the
        // call.
        Slider1->set_value(-view->get_angle_tenths());
        Slider1->Invalidate();
    } else if (sender == ExpSlider1) {
        paint::pic_view_set_zoom(view, ExpSlider1->value);
        ExpSlider1->set_value(view->get_zoom());
        ExpSlider1->Invalidate();
    }
}

void TNaviPanelObject::on_button_click(TObject* sender)
{
    paint::PicView* view = paint::active_picture_view();
    if (!view)
        return;
    // The button numbers do not follow a visible order, so check them against the icon table in
    // the constructor. Reset changes the angle only and leaves the zoom alone.
    if (sender == SpeedButton4)
        paint::pic_view_zoom_in(view);
    else if (sender == SpeedButton3)
        paint::pic_view_zoom_out(view);
    else if (sender == SpeedButton6)
        paint::pic_view_set_zoom(view, 1.0);
    else if (sender == SpeedButton1)
        paint::rotate_view_step_back(view);
    else if (sender == SpeedButton2)
        paint::rotate_view_step_forward(view);
    else if (sender == SpeedButton5)
        paint::pic_view_set_angle(view, 0);
}

void TNaviPanelObject::layout_controls()
{
    const int w = Panel->Width();
    // The slider ends at w - 67, two pixels before the first buttons. At w = 200 it spans 4 to
    // 133, and the buttons start at 135, 154 and 177.
    Slider1->SetBounds(4, Slider1->Top(), w - 71, Slider1->Height());
    ExpSlider1->SetBounds(4, ExpSlider1->Top(), w - 71, ExpSlider1->Height());
    const struct {
        TSpeedButton* button;
        int left;
    } buttons[] = {{SpeedButton3, w - 65}, {SpeedButton1, w - 65}, {SpeedButton4, w - 46},
                   {SpeedButton2, w - 46}, {SpeedButton6, w - 23}, {SpeedButton5, w - 23}};
    for (const auto& b : buttons)
        b.button->SetBounds(b.left, b.button->Top(), b.button->Width(), b.button->Height());
}

namespace paint {

namespace {

// The navigator of a window or tab: the navigator control filling the
// space above the row, the row at the bottom. The row follows the active
// view through the navigator listeners and enables its controls in idle.
class hosted_navigator : public i_hosted_panel, public c_navi_ui2, public c_idle_handler {
public:
    explicit hosted_navigator(TWinControl* parent)
    {
        root->SetBevelOuter(bvNone);
        root->SetBounds(0, 0, 200, 220);
        row.Panel->SetParent(root);
        row.Panel->SetAlign(alBottom);
        navigator->SetParent(root);
        navigator->SetAlign(alClient);
        if (parent)
            root->SetParent(parent);
        // Comes last, so an idle call finds the row and the navigator already in place.
        register_idle_handler(this);
    }
    ~hosted_navigator() override
    {
        // Idle calls must stop before the controls they use are destroyed. The row's panel is then
        // detached because deleting root also destroys its child controls, while row itself is
        // destroyed only after this body and still needs its panel.
        unregister_idle_handler(this);
        // The row's panel goes with the object, the navigator with the root.
        row.Panel->SetParent(nullptr);
        delete root;
    }
    TControl* root_control() override { return root; }
    void sync_from_view() override { row.sync_from_view(); }
    // Left empty because on_idle already updates the row.
    void idle_update() override {}
    void view_changed(i_document_view*) override { row.sync_from_view(); }
    // Told before the application moves to the view: read that view.
    void active_view_changed(i_document_view* view) override
    {
        // A view that is not a picture view leaves the sliders as they were.
        if (PicView* picture_view = picture_view_of(view)) {
            row.Slider1->set_value(-picture_view->get_angle_tenths());
            row.ExpSlider1->set_value(picture_view->get_zoom());
        }
    }
    void on_idle() override { row.idle_update(nullptr, nullptr); }

    TPanel* root = new TPanel(nullptr);
    TNaviCtrl* navigator = new TNaviCtrl();
    TNaviPanelObject row;
};

}  // namespace

void register_navi_panel_object()
{
    register_hosted_panel("navi", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new hosted_navigator(parent);
    });
}

}  // namespace paint
