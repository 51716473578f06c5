// The compact slider of the simple panels: a flat bar filled from the left
// with the caption at the left and the number at the right. A press or a
// drag sets the value from the pointer (Shift moves it an eighth as fast
// from where Shift was first held); a right click or a key starts typing a
// number in display units. While pressed or typing, the slider receives
// every key before anything else. s_brush_slider edits one parameter of the
// current brush and follows it.
#pragma once

#include "foundation/services.h"
#include "panels/brush_param_info.h"
#include "ui/control_bases.h"

namespace paint {

class s_slider : public sgui::TGraphicControl2, public i_key_entry {
public:
    explicit s_slider(TComponent* owner);
    // A slider deleted while it holds the keys lets go of them, so no key
    // reaches it afterwards.
    ~s_slider() override;

    // The shown number's text: one decimal cut (not rounded) off, and no
    // decimal when it is 0; the whole number alone without the flag.
    static AnsiString format_number(double shown, bool one_decimal);

    // Sets the value from a pointer position: x 0 is the minimum and the
    // width the maximum.
    virtual void set_from_x(int x, int y, int keys);
    // Clamps to the range, stores and repaints.
    virtual void set_value(double v);

    void on_key(int key, unsigned shift) override;
    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_right_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    enum : unsigned char { idle_state = 0, drag_state = 1, typing_state = 2 };

    AnsiString caption = "ｻｲｽﾞ";
    double value = 100.1;
    double min_value = 1.0, max_value = 200.0, display_max = 200.0;
    bool one_decimal = true;
    bool dragging = false;
    int bar_color = 180 + 180 * 256 + 255 * 65536;
    unsigned char state = idle_state;
    AnsiString typed_text;
    double typed_value = 0;
    int anchor_x = 0;
    bool fine = false;

private:
    void drag_step(int x, int keys);
    void start_typing();
    void commit_typing();
    void release_keys();
    // The typed text as a number; false for "", ".", "-" and what does not
    // read as one ("1..2").
    bool typed_number(double& number) const;
};

// A compact slider bound to one brush parameter: the range, colour and
// decimals come from the parameter's metadata; a change goes to the brush
// and the shown value follows only the brush's notification.
class s_brush_slider : public s_slider {
public:
    explicit s_brush_slider(TComponent* owner);

    // Binds the slider to the id: caption, range, display maximum, bar
    // colour and decimals, then the enabled state. The value is read by the
    // owner's refresh_param.
    static void bind_param(s_brush_slider* slider, int id);

    void set_value(double v) override;
    virtual void refresh_all(c_brush* brush, c_brush* old_brush);
    virtual void refresh_param(c_brush* brush, int code);

    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<s_brush_slider>;
    int param_id = 0;
    c_brush_ctrl_ui listener{this};
};

}  // namespace paint
