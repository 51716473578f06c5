/*
 * Connects the navigator, the layer view and the zoom and rotation sliders to the active picture
 * view. The two view controls register a private link object, through which they receive idle
 * rendering and changes of the active view; the sliders hold a listener that registers itself.
 * Slider input goes to the view first and is then read back from it, while changes made elsewhere
 * arrive through the listener. The row classes create a slider and its buttons and must fill the
 * base class's pointers before the row is laid out.
 */
#include "panels/navi_controls.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "ui/gdi_utils.h"
#include "views/navi_view.h"
#include "views/pic_view.h"
#include "views/sub_views.h"
#include "views/view_steps.h"

namespace paint {

c_navi_ui2::c_navi_ui2() { register_navi_ui(this); }

// The listener is a member of its slider, so it unregisters after the slider's own destructor body
// has run.
c_navi_ui2::~c_navi_ui2() { unregister_navi_ui(this); }

PicView* active_picture_view() { return picture_view_of(active_view); }

}  // namespace paint

namespace {

AnsiString navi_text(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

// HandleAllocated only asks whether the window exists; reading the handle itself could create it.
bool window_exists(const TWinControl* control) { return control->HandleAllocated(); }

}  // namespace

// ---- navigator

TNaviCtrl::TNaviCtrl() : TWinControl2(nullptr)
{
    erase_background = false;
    focus_on_click = false;
    view = std::make_unique<paint::NaviView>(this, Canvas(), paint::get_active_pic());
    view->main_view = paint::active_picture_view();
    // Registered last, because the link's callbacks lead to set_view and render_step, which use
    // view without a null check.
    paint::register_navi_ctrl(&link_);
}

TNaviCtrl::~TNaviCtrl()
{
    // Unregistered before the view goes, so no callback can reach a control whose view is already
    // deleted.
    paint::unregister_navi_ctrl(&link_);
    view.reset();
}

bool TNaviCtrl::link::has_window() const { return window_exists(owner); }

void TNaviCtrl::set_view(paint::i_document_view* holder)
{
    paint::PicView* main = paint::picture_view_of(holder);
    // A holder that is not a picture view is treated like no holder: both pointers are cleared, so
    // the navigator keeps nothing of the former view.
    if (!holder || !main) {
        view->main_view = nullptr;
        view->set_picture(nullptr);
        return;
    }
    if (main == view->main_view)
        return;
    // Saved before set_picture replaces it. Two views of one picture give equal pointers below,
    // while a view of another picture takes the else branch.
    paint::Pic* before = view->pic;
    view->main_view = main;
    view->set_picture(main->pic);
    if (view->pic == before) {
        // The same picture: only the frame moves.
        view->erase_view_frame();
        view->fit_to_control();
        view->draw_view_frame();
    } else {
        // No frame is drawn here; render_step draws it after its next rendering pass.
        view->fit_to_control();
    }
}

void TNaviCtrl::render_step(int* budget, bool* done)
{
    view->render_idle(budget, done);
    // Drawn after the rendering, so the frame lies on top of whatever this step painted.
    view->draw_view_frame();
}

void TNaviCtrl::on_left_down(int x, int y, int) { view->on_press(x, y); }
void TNaviCtrl::on_left_drag(int x, int y, int) { view->on_drag(x, y); }
void TNaviCtrl::on_left_up(int, int, int) { view->on_release(); }
void TNaviCtrl::on_mouse_hover(int x, int y, int) { view->on_hover(x, y); }
void TNaviCtrl::on_paint() { view->repaint(); }
void TNaviCtrl::on_resized() { view->resize(Width(), Height()); }

// ---- sub-views

TSubViewCtrl::TSubViewCtrl() : TWinControl2(nullptr) { paint::register_sub_view_ctrl(&link_); }

TSubViewCtrl::~TSubViewCtrl()
{
    paint::unregister_sub_view_ctrl(&link_);
    view.reset();
}

bool TSubViewCtrl::link::has_window() const { return window_exists(owner); }

void TSubViewCtrl::render_step(int* budget, bool* done)
{
    // The base constructor registers the link before a derived class has created its view, so a
    // missing view is a normal state here. Budget and done flag are then left as they were.
    if (view)
        view->render_idle(budget, done);
}

void TSubViewCtrl::set_view(paint::i_document_view* holder)
{
    if (!view)
        return;
    paint::PicView* main = paint::picture_view_of(holder);
    if (!holder || !main) {
        view->main_view = nullptr;
        view->set_picture(nullptr);
        return;
    }
    if (main == view->main_view)
        return;
    // Same test as in the navigator: the old picture is kept to tell a move within one picture
    // from a switch to another. Only the former runs the erase and draw hooks.
    paint::Pic* before = view->pic;
    view->main_view = main;
    view->set_picture(main->pic);
    if (view->pic == before) {
        erase_frame();
        fit_view();
        draw_frame();
    } else {
        fit_view();
    }
}

void TSubViewCtrl::on_paint()
{
    if (view)
        view->repaint();
}

void TSubViewCtrl::on_resized()
{
    if (view)
        view->resize(Width(), Height());
}

TLayerViewCtrl::TLayerViewCtrl()
{
    erase_background = false;
    focus_on_click = false;
    view = std::make_unique<paint::c_layer_view>(this, Canvas(), paint::get_active_pic());
    // The layer view follows the active view from the start.
    view->main_view = paint::active_picture_view();
}

// ---- zoom and rotation sliders

TNaviScaleSlider::TNaviScaleSlider() : TFPSlider2(nullptr)
{
    caption = navi_text("zoom", "ズーム");
    base = 1.06;
    set_range(0.0625, 16);
    // The display is in percent: a zoom of 16 reads 1600, and 1 reads 100.
    display_max = 1600;
    precision = 100;  // 6.25 % at the left end
    set_value(1);
    // Called directly to take over the zoom of a view that is already active; without one, the 1
    // set above stays.
    listener.view_changed(nullptr);
    paint::register_graphic_control(this);
}

TNaviScaleSlider::~TNaviScaleSlider() { paint::unregister_graphic_control(this); }

void TNaviScaleSlider::on_changed()
{
    paint::PicView* view = paint::active_picture_view();
    if (!view)
        return;
    paint::pic_view_set_zoom(view, value);
    set_value(view->get_zoom());
    Invalidate();
}

void TNaviScaleSlider::on_idle() { sgui::set_control_enabled(this, paint::active_picture_view() != nullptr); }

// The argument is ignored and the active view is read instead, so a change in a background view
// does not put that view's zoom on the slider.
void TNaviScaleSlider::c_navi_ui_::view_changed(paint::i_document_view*)
{
    if (paint::PicView* view = paint::active_picture_view())
        slider->set_value(view->get_zoom());
}

// Here the view comes from the argument, so the result does not depend on whether active_view has
// been updated yet.
void TNaviScaleSlider::c_navi_ui_::active_view_changed(paint::i_document_view* holder)
{
    if (paint::PicView* view = paint::picture_view_of(holder))
        slider->set_value(view->get_zoom());
}

TNaviRotSlider::TNaviRotSlider() : TFPSlider(nullptr)
{
    caption = navi_text("rot", "回転");
    // Values are tenths of a degree, so 3600 is one full turn and is displayed as 360.
    set_int_range(-3600, 3600);
    display_max = 360;
    set_value(0);
    listener.view_changed(nullptr);
    paint::register_graphic_control(this);
}

TNaviRotSlider::~TNaviRotSlider() { paint::unregister_graphic_control(this); }

void TNaviRotSlider::on_changed()
{
    paint::PicView* view = paint::active_picture_view();
    if (!view)
        return;
    // Slider and view count in opposite directions, so the sign flips on the way in and again on
    // the way back: a slider at 455 asks the view for -455, and reading -455 back shows 455.
    paint::pic_view_set_angle_tenths(view, -int(value));
    set_value(-view->get_angle_tenths());
    Invalidate();
}

void TNaviRotSlider::on_idle() { sgui::set_control_enabled(this, paint::active_picture_view() != nullptr); }

void TNaviRotSlider::c_navi_ui_::view_changed(paint::i_document_view*)
{
    // Needs the same negation as on_changed, or the slider would jump to the mirrored angle after
    // an outside change.
    if (paint::PicView* view = paint::active_picture_view())
        slider->set_value(-view->get_angle_tenths());
}

void TNaviRotSlider::c_navi_ui_::active_view_changed(paint::i_document_view* holder)
{
    if (paint::PicView* view = paint::picture_view_of(holder))
        slider->set_value(-view->get_angle_tenths());
}

// ---- the rows

TNaviRowCtrl::TNaviRowCtrl() : TWinControl2(nullptr)
{
    focus_on_click = false;
    SetHeight(20);
}

TCommandButton* TNaviRowCtrl::add_button(int command, const char* icon)
{
    auto* button = new TCommandButton(nullptr);
    button->command_id = command;
    button->SetParent(this);
    TFPSpeedButton::load_icon(button, icon);
    return button;
}

// Needs row_slider and all three row_buttons, which the base constructor leaves null and the
// derived constructors fill. With a width of 200 and the height of 20, the slider is 140 wide and
// the buttons stand at 142, 158 and 178, at y 4.
void TNaviRowCtrl::fit_width(int width)
{
    const int h = Height();
    row_slider->SetBounds(0, 0, width - 60, 20);
    const int lefts[3] = {width - 58, width - 42, width - 22};
    for (int i = 0; i < 3; ++i)
        row_buttons[i]->SetBounds(lefts[i], h - 16, 16, 16);
    SetBounds(Left(), Top(), width, h);
}

TNaviScaleCtrl::TNaviScaleCtrl()
{
    slider = new TNaviScaleSlider();
    slider->SetParent(this);
    zoom_in_button = add_button(cmd::zoom_in, "zoomin_s.bmp");
    zoom_out_button = add_button(cmd::zoom_out, "zoomout_s.bmp");
    actual_size_button = add_button(cmd::actual_size, "scale1.bmp");
    row_slider = slider;
    // The index sets the place from left to right, not the order of creation: zoom out comes first
    // although zoom in was made before it.
    row_buttons[0] = zoom_out_button;
    row_buttons[1] = zoom_in_button;
    row_buttons[2] = actual_size_button;
}

TNaviRotCtrl::TNaviRotCtrl()
{
    slider = new TNaviRotSlider();
    slider->SetParent(this);
    ccw_button = add_button(cmd::rotate_ccw, "rotate_ccw.bmp");
    cw_button = add_button(cmd::rotate_cw, "rotate_cw.bmp");
    reset_button = add_button(cmd::reset_rotation, "rotate_reset.bmp");
    row_slider = slider;
    // The reset button takes the last slot, which fit_width sets slightly apart from the first
    // two.
    row_buttons[0] = ccw_button;
    row_buttons[1] = cw_button;
    row_buttons[2] = reset_button;
}
