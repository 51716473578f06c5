/*
 * A flat slider that is idle, dragged or being typed into, with state deciding how events and
 * painting behave. A press or the start of typing claims the key entry from the services; release,
 * Enter and Escape give it back. Pointer positions and committed numbers both end in the virtual
 * set_value. The brush slider overrides that to write to the current brush, and its own value
 * changes when the brush's notification arrives in refresh_param.
 */
#include "panels/compact_slider.h"

#include <algorithm>
#include <cmath>

#include "foundation/key_state.h"
#include "platform/core/conversions.h"
#include "platform/user/messages.h"
#include "platform/vcl/canvas.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// If low exceeds high the result is high, a case std::clamp does not allow.
double clamp_between(double v, double low, double high) { return std::min(high, std::max(low, v)); }

// Red is the low byte and blue the third, as TColor expects.
TColor rgb_colour(int r, int g, int b) { return TColor(r + g * 256 + b * 65536); }

}  // namespace

// ---- s_slider ----

s_slider::s_slider(TComponent* owner) : TGraphicControl2(owner) {}

s_slider::~s_slider() { services().forget_key_entry(this); }

AnsiString s_slider::format_number(double shown, bool one_decimal)
{
    const long long whole = static_cast<long long>(std::trunc(shown));
    if (!one_decimal)
        return IntToStr(whole);
    // Compares whole tenths, cut off: 12.39 gives 123 against 120 and reads 12.3, while 12.04
    // gives 120 against 120 and reads 12.
    const long long c = static_cast<long long>(std::trunc(shown * 10));
    const long long d = whole * 10;
    if (c == d)
        return IntToStr(whole);
    return IntToStr(c / 10) + "." + IntToStr(std::llabs(c - d));
}

void s_slider::set_from_x(int x, int, int)
{
    // A zero width would divide by zero. A drag may bring an x outside the slider; set_value does
    // the clamping. With the range 1 to 200 and a width of 100, x 50 gives 1 + 0.5 * 199 = 100.5.
    if (Width() != 0)
        set_value(min_value + double(x) / Width() * (max_value - min_value));
}

void s_slider::set_value(double v)
{
    value = clamp_between(v, min_value, max_value);
    Invalidate();
}

void s_slider::release_keys() { services().forget_key_entry(this); }

void s_slider::on_left_down(int x, int y, int keys)
{
    services().set_key_entry_s_slider(this);
    state = drag_state;
    dragging = true;
    // With Shift already down the press itself is the anchor, so drag_step will not move it.
    fine = key_state[key_state_shift] != 0;
    anchor_x = x;
    set_from_x(x, y, keys);
}

void s_slider::drag_step(int x, int keys)
{
    const bool shift = key_state[key_state_shift] != 0;
    // The anchor is taken once per press: fine stays set until the next press, even if Shift is
    // let go and held again.
    if (!fine && shift) {
        anchor_x = x;
        fine = true;
    }
    // With the anchor at 100 and the pointer at 140 the position is 105. Integer division means
    // that less than 8 pixels from the anchor moves nothing.
    const int position = shift ? anchor_x + (x - anchor_x) / 8 : x;
    set_from_x(position, 0, keys);
}

void s_slider::on_left_drag(int x, int, int keys)
{
    if (state == drag_state)
        drag_step(x, keys);
}

void s_slider::on_left_up(int x, int, int keys)
{
    // A key pressed during a drag switches to typing, so the button's release can arrive in that
    // state and then commits the text.
    if (state == typing_state) {
        commit_typing();
    } else if (state == drag_state) {
        // The final value goes out with dragging off, so the brush size
        // circle goes away on release.
        dragging = false;
        drag_step(x, keys);
        state = idle_state;
    }
    release_keys();
}

void s_slider::on_right_down(int, int, int) { start_typing(); }

void s_slider::start_typing()
{
    state = typing_state;
    services().set_key_entry_s_slider(this);
    typed_text = "";
    dragging = false;
    Invalidate();
}

bool s_slider::typed_number(double& number) const
{
    if (typed_text.IsEmpty() || typed_text == "." || typed_text == "-")
        return false;
    return TryStrToFloat(typed_text, number);
}

// The typed number is in display units and is scaled by the maxima, the reverse of what paint_at
// shows: with a maximum of 255 shown as 100, typing 50 sets 127.5. Text that is no number leaves
// the value alone.
void s_slider::commit_typing()
{
    state = idle_state;
    release_keys();
    double number;
    if (typed_number(number) && display_max != 0)
        set_value(max_value * number / display_max);
    typed_text = "";
    Invalidate();
}

void s_slider::on_key(int key, unsigned)
{
    if (state != typing_state) {
        // Shift slows a drag, so on its own it must not start typing. Another key does, and is
        // then handled below as the first one typed.
        if (key == int(VK_SHIFT))
            return;
        start_typing();
    }
    if (key >= '0' && key <= '9') {
        typed_text += AnsiString(char(key));
    } else if (key >= int(VK_NUMPAD0) && key <= int(VK_NUMPAD0) + 9) {
        typed_text += AnsiString(char('0' + key - int(VK_NUMPAD0)));
    } else if (key == int(VK_DECIMAL) || key == 190) {
        typed_text += ".";
    } else if (key == int(VK_RETURN)) {
        commit_typing();
        return;
    } else if (key == int(VK_ESCAPE)) {
        // The value was not touched while typing, so going idle is enough to bring the old bar
        // back.
        typed_text = "";
        state = idle_state;
        release_keys();
        Invalidate();
        return;
    }
    // The bar follows the typing; a text that is no number leaves it.
    double number;
    if (typed_number(number) && display_max != 0) {
        // A preview for painting; the value and the brush stay as they are until the typing is
        // committed.
        typed_value = max_value * number / display_max;
        Invalidate();
    }
}

void s_slider::on_paint() { paint_at(Canvas(), 0, 0); }

void s_slider::paint_at(TCanvas* canvas, int x0, int y0)
{
    // An empty range would divide by zero in the bar's width.
    if (max_value == min_value)
        return;
    // The typed preview is not clamped when stored, so it is limited here to keep the bar inside
    // the frame.
    const double v = clamp_between(state == typing_state ? typed_value : value, min_value, max_value);
    const int w = Width(), h = Height();
    const int bar = static_cast<int>(w * (v - min_value) / (max_value - min_value));
    const bool enabled = Enabled();
    const TColor text = enabled ? rgb_colour(35, 35, 35) : rgb_colour(85, 85, 85);
    const TColor back = enabled ? rgb_colour(230, 230, 230) : rgb_colour(190, 190, 190);
    const TColor fill = enabled ? TColor(bar_color) : rgb_colour(180, 180, 180);
    const TColor frame = enabled ? rgb_colour(50, 50, 50) : rgb_colour(135, 135, 135);

    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(back);
    canvas->FillRect(TRect(x0, y0, x0 + w, y0 + h));
    if (bar > 0) {
        canvas->Brush()->SetColor(fill);
        canvas->FillRect(TRect(x0, y0, x0 + bar, y0 + h));
    }
    canvas->Brush()->SetColor(frame);
    canvas->FrameRect(TRect(x0, y0, x0 + w, y0 + h));

    canvas->Font()->SetSize(8);
    canvas->Font()->SetColor(text);
    // A clear brush lets the bar show through behind the caption and the number.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(x0 + 3, y0 + 1, caption);
    const AnsiString number = format_number(display_max * v / max_value, one_decimal);
    canvas->TextOut(x0 + w - 2 - canvas->TextWidth(number), y0 + 1, number);
}

// ---- s_brush_slider ----

s_brush_slider::s_brush_slider(TComponent* owner) : s_slider(owner) {}

// The value itself is not adapted to the new range here; paint_at clamps what it draws until
// refresh_param reads the parameter.
void s_brush_slider::bind_param(s_brush_slider* slider, int id)
{
    slider->param_id = id;
    slider->caption = get_brush_param_name(id);
    slider->min_value = get_brush_param_min(id);
    slider->max_value = get_brush_param_max(id);
    slider->display_max = get_brush_param_display_max(id);
    slider->bar_color = get_brush_param_color_rgb(id);
    slider->one_decimal = brush_param_shows_decimal(id);
    slider->Invalidate();
    refresh_brush_param_enabled(slider, id);
}

// Does not store the value: the brush is changed, and its notification brings the value back.
// Without a current brush nothing happens.
void s_brush_slider::set_value(double v)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    if (!brush)
        return;
    v = clamp_between(v, min_value, max_value);
    if (param_id == bp_size) {
        brush->set_size(v, true);
        // The dragging flag goes along so that the circle can be dropped by the last step of a
        // drag, when it is already false.
        if (CanvasView* view = active_canvas_view())
            CanvasView::show_brush_size_indicator(view, brush->size, dragging);
    } else {
        manager->set_param(brush, static_cast<std::int16_t>(param_id), v);
    }
    Invalidate();
}

void s_brush_slider::refresh_param(c_brush* brush, int code)
{
    c_brush_mgr* manager = get_brush_mgr();
    // Code 999 stands for all parameters; refresh_all passes it to get past the id test.
    if (!manager || !brush || (code != 999 && code != param_id))
        return;
    value = manager->get_param(brush, static_cast<std::int16_t>(param_id));
    Invalidate();
}

void s_brush_slider::refresh_all(c_brush* brush, c_brush*) { refresh_param(brush, 999); }

void s_brush_slider::on_brush_changed(c_brush* new_brush, c_brush* old_brush)
{
    refresh_all(new_brush, old_brush);
    refresh_brush_param_enabled(this, param_id);
}

void s_brush_slider::on_brush_param_changed(c_brush* brush, int code)
{
    refresh_param(brush, code);
    refresh_brush_param_enabled(this, param_id);
}

}  // namespace paint
