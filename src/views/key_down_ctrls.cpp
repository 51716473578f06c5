/*
 * Puts a brush-size slider on the canvas and feeds its value to the current brush. One slider
 * serves throughout: show and hide attach it to the canvas control and detach it, setting
 * view->key_ctrl_shown to match. show reads the brush's size again first, and the user's changes
 * return through on_slider_change.
 */
#include "views/key_down_ctrls.h"

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/settings/setting_values.h"
#include "ui/gdi_utils.h"
#include "ui/slider.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

constexpr int slider_width = 100, slider_height = 20;

}  // namespace

c_key_down_ctrls::c_key_down_ctrls(CanvasView* view) : slider(std::make_unique<sgui::TFPSlider2>(nullptr)), view(view)
{
    slider->caption = "サイズ";
    slider->set_range(1.0, max_brush_size);
    slider->display_max = max_brush_size;
    if (c_brush* brush = get_current_brush())
        slider->set_value(brush->size);
    // Hooked after the first set_value, so that call cannot reach the brush.
    slider->on_change = [this](sgui::TFPSlider* changed) { on_slider_change(changed); };
}

c_key_down_ctrls::~c_key_down_ctrls()
{
    // Runs before the unique_ptr member frees the slider, which by then has no parent.
    if (slider)
        slider->SetParent(nullptr);
}

void c_key_down_ctrls::show()
{
    sgui::set_bounds_if_changed(slider.get(), 0, 0, slider_width, slider_height);
    if (c_brush* brush = get_current_brush())
        slider->set_value(brush->size);
    slider->SetParent(view ? view->canvas_control : nullptr);
    slider->on_resized();
    if (view)
        view->key_ctrl_shown = 1;
}

void c_key_down_ctrls::hide()
{
    slider->SetParent(nullptr);
    if (view)
        view->key_ctrl_shown = 0;
}

void c_key_down_ctrls::on_slider_change(sgui::TFPSlider* changed)
{
    c_brush* brush = get_current_brush();
    if (!brush || changed != slider.get())
        return;
    brush->set_size(slider->value, true);
    // The circle shows at the active view while the knob is held.
    CanvasView* active = active_canvas_view();
    // With no active view the circle goes to this object's own view; the size is read back from
    // the brush after set_size.
    CanvasView::show_brush_size_indicator(active ? active : view, brush->size, slider->dragging);
}

}  // namespace paint
