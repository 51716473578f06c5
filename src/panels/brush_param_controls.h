// The side panels' controls of single brush parameters: the slider
// (TBrushSlider), the exponential slider (TBrushSlider2) and the pressure
// curve (TBrushSplineCtrl), each following the current brush; and the
// factory that makes the control of any parameter id, sized from ui.cfg.
#pragma once

#include "panels/brush_param_info.h"
#include "ui/slider.h"
#include "ui/spline_ctrl.h"

namespace paint {

class TBrushSlider : public sgui::TFPSlider {
public:
    explicit TBrushSlider(TComponent* owner);
    // Every change by the user goes to the brush, with the dragging flag so
    // that a size drag shows the size circle until the release.
    void after_change() override;
    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<TBrushSlider>;
    int param_id = 0;
    c_brush_ctrl_ui listener{this};
};

class TBrushSlider2 : public sgui::TFPSlider2 {
public:
    explicit TBrushSlider2(TComponent* owner);
    void after_change() override;
    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<TBrushSlider2>;
    int param_id = 0;
    c_brush_ctrl_ui listener{this};
};

class TBrushSplineCtrl : public sgui::TSplineCtrl {
public:
    explicit TBrushSplineCtrl(TComponent* owner);
    // An edit stores the curve's text in the brush.
    void on_changed() override;
    // Loads the brush's curve text when it differs from the last one; a
    // text that does not parse leaves the curve as it is.
    void refresh_curve();
    void refresh_enabled();
    // Whether the id names a pressure curve (201 to 205).
    bool has_curve_text() const;
    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<TBrushSplineCtrl>;
    std::int16_t param_id = 0;
    AnsiString last_text;
    c_brush_ctrl_ui listener{this};
};

// The control of a parameter id (the caller parents and places it).
TControl* create_brush_param_control(int id);
TBrushSlider* create_brush_slider(int id);
TBrushSlider2* create_brush_slider2(int id);
TBrushSplineCtrl* create_brush_curve_control(int id);
class s_brush_check_box;
s_brush_check_box* create_brush_check_box(int id);
// Caption, range, display maximum, step, id and value of the panel slider
// of the id; ids without a row leave the slider as it is.
void setup_brush_slider(sgui::TFPSlider* slider, int id);
void bind_brush_slider(sgui::TFPSlider* slider, int id, const AnsiString& caption, double min, double max);

}  // namespace paint
