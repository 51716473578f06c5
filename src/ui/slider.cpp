/*
 * Draws a slider and turns mouse and keyboard input into its value. Dragging maps x to a value
 * through value_from_x and reports each change by on_changed, which stores the bound setting and
 * notifies the owner. A right click or a key starts number entry, where typed_value is previewed
 * and value stays untouched until the commit. input_state separates the two modes, and the
 * services are told which slider receives keys. TFPSlider2 replaces the two mapping functions with
 * an exponential table rebuilt on every resize.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/conversions.h"
#include "platform/core/ui_colors.h"
#include "platform/user/messages.h"
#include "ui/gdi_utils.h"

namespace sgui {

namespace {

// If low exceeds high the result is high, a case in which std::clamp would be undefined.
double clamp_to(double v, double low, double high) { return std::min(high, std::max(low, v)); }

}  // namespace

TFPSlider::TFPSlider(TComponent* owner) : TGraphicControl2(owner)
{
    Tag = 0;
    font_size = get_ui_int("slider_font_size", 8);
    font_name = get_ui_string("slider_font_name", "MSゴシック");
    SetHeight(get_ui_int("slider_height", 20));
}

// The services may still hold this slider as their key receiver, so it is withdrawn before the
// memory goes.
TFPSlider::~TFPSlider() { paint::services().forget_key_entry(this); }

// Leaves step and display_max as they were, and may move the value into the range without calling
// on_changed.
void TFPSlider::set_range(double min, double max)
{
    min_value = min;
    max_value = max;
    value = clamp_to(value, min_value, max_value);
    Invalidate();
}

void TFPSlider::set_int_range(int min, int max)
{
    min_value = min;
    max_value = max;
    step = 1;
    display_max = max;
    value = clamp_to(value, min_value, max_value);
    Invalidate();
}

void TFPSlider::set_value(double v)
{
    v = clamp_to(v, min_value, max_value);
    // step counts steps per unit: 10 turns 3.47 into 3.4, and 1 cuts to whole numbers. Truncation
    // goes toward zero.
    if (step > 0) v = std::trunc(step * v) / step;
    const bool changed = v != value;
    value = v;
    if (changed && max_value != 0) Invalidate();
}

// The travel leaves 5 pixels at each end. With a width of 110 and a range of 0 to 100, x = 55
// gives 50, and x_from_value(50) gives 55 back.
double TFPSlider::value_from_x(double x)
{
    const int w = Width() - 10;
    if (w == 0) return max_value;
    return clamp_to(min_value + (x - 5) * (max_value - min_value) / w, min_value, max_value);
}

double TFPSlider::x_from_value(double v)
{
    // A range under 1 has no travel to speak of.
    if (static_cast<int>(max_value - min_value) == 0) return 5;
    return (v - min_value) * ((Width() - 10) / (max_value - min_value)) + 5;
}

void TFPSlider::on_changed()
{
    // Tag 0 means no setting is bound. The setting is stored before on_change runs, so the handler
    // can already read it.
    if (Tag != 0 && settings_registry) settings_registry->set_number_setting(Tag, value);
    if (on_change) on_change(this);
    after_change();
}

void TFPSlider::on_paint()
{
    TCanvas* canvas = Canvas();
    // A quarter of the height sets the proportions: at 20, c is 5, the groove lies at 14 to 16 and
    // the thumb at 10 to 20.
    const int c = Height() / 4;
    const double v = clamp_to(input_state == typing_input ? typed_value : value, min_value, max_value);
    const TColor ink = Enabled() ? clBlack : TColor(RGB(128, 128, 128));

    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    canvas->Font()->SetColor(ink);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(c, 0, caption);

    draw_sunken_frame(canvas, c, Height() - c - 1, Width() - c, Height() - c + 1);

    const int k = static_cast<int>(x_from_value(v));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->Pen()->SetColor(ink);
    canvas->Rectangle(k - 3, Height() - 2 * c, k + 3, Height());
    draw_raised_frame(canvas, k - 3, Height() - 2 * c, k + 3, Height());

    const AnsiString text = value_text(v);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(Width() - c - canvas->TextWidth(text), 0, text);
}

AnsiString TFPSlider::value_text(double v) const
{
    // Converts to display units: with a maximum of 255 and a display maximum of 100, 51 is shown
    // as 20. A precision of 10 then keeps one decimal.
    double shown = display_max != max_value && max_value != 0 ? v * display_max / max_value : v;
    if (precision > 0) shown = std::trunc(shown * precision) / precision;
    return FloatToStr(shown) + unit;
}

void TFPSlider::apply_x(double x)
{
    const double v = value_from_x(x);
    if (v == value) return;
    set_value(v);
    on_changed();
}

void TFPSlider::on_left_down(int x, int, int)
{
    // A click while typing commits the number on its release.
    if (input_state == typing_input) return;
    paint::services().set_key_entry_slider(this);
    input_state = drag_input;
    dragging = true;
    fine = key_state[key_state_shift] != 0;
    anchor_x = x;
    apply_x(x);
}

void TFPSlider::on_left_drag(int x, int, int)
{
    if (input_state != drag_input) return;
    const bool shift = key_state[key_state_shift] != 0;
    // Pressing Shift during a drag makes the current x the anchor, and movement from there counts
    // an eighth: anchor 100 and x = 140 act like 105.
    if (!fine && shift) {
        anchor_x = x;
        fine = true;
    }
    apply_x(shift ? anchor_x + (x - anchor_x) * 0.125 : x);
}

void TFPSlider::on_left_up(int, int, int)
{
    if (input_state == typing_input) {
        commit_typing();
    } else if (input_state == drag_input && dragging) {
        dragging = false;
        // The drag has already stored the setting, so the release repeats just the notifications.
        if (on_change) on_change(this);
        after_change();
    }
    paint::services().set_key_entry_slider(nullptr);
}

void TFPSlider::on_right_down(int, int, int) { start_typing(); }

void TFPSlider::start_typing()
{
    input_state = typing_input;
    paint::services().set_key_entry_slider(this);
    typed_text = "";
    dragging = false;
}

// Rejects text that is not yet a number, such as a lone "-"; number may be used only when this
// returns true.
bool TFPSlider::typed_number(double& number) const
{
    if (typed_text.IsEmpty() || typed_text == "." || typed_text == "-") return false;
    return TryStrToFloat(typed_text, number);
}

void TFPSlider::commit_typing()
{
    input_state = idle_input;
    paint::services().set_key_entry_slider(nullptr);
    double number;
    if (typed_number(number) && display_max != 0) {
        // Reverses value_text's scaling: 20 typed with a display maximum of 100 and a maximum of
        // 255 becomes 51. set_value clamps numbers outside the range, and text that is no number
        // leaves the value alone.
        set_value(max_value * number / display_max);
        on_changed();
    }
    typed_text = "";
    Invalidate();
}

void TFPSlider::on_key(int vk)
{
    if (input_state != typing_input) {
        if (vk == VK_SHIFT) return;
        // The key that opens the entry is also handled below, so a first digit is not lost.
        start_typing();
    }
    if (vk >= 0x30 && vk <= 0x39) {
        typed_text += AnsiString(char(vk));
    } else if (vk >= 0x60 && vk <= 0x69) {
        typed_text += AnsiString(char('0' + vk - 0x60));
    } else if (vk == VK_DECIMAL || vk == 0xBE) {
        typed_text += ".";
    } else if (vk == VK_RETURN) {
        commit_typing();
        return;
    } else if (vk == VK_ESCAPE) {
        // Typing has not changed value, so dropping the text is enough to cancel.
        paint::services().set_key_entry_slider(nullptr);
        typed_text = "";
        input_state = idle_input;
        Invalidate();
        return;
    }
    // Typed numbers are in display units.
    double number;
    if (typed_number(number) && display_max != 0) {
        typed_value = max_value * number / display_max;
        Invalidate();
    }
}

// ---- exponential slider ----

void TFPSlider2::on_resized()
{
    // Eight entries per pixel of travel allow for the fractional x of a fine drag.
    const int n = (Width() - 10) * 8;
    if (n <= 0) {
        // Too narrow for any travel: value_from_x keeps the current value.
        table.clear();
        return;
    }
    try {
        table.assign(std::size_t(n), 0.0);
    } catch (const std::bad_alloc&) {
        // An empty table is a state both mapping functions handle, so it is left that way before
        // the exception goes on.
        table.clear();
        throw;
    }
    // The first entry is base^0 - 1 = 0, and the exponent nears 100 at the right end.
    for (int i = 0; i < n; ++i) table[std::size_t(i)] = std::pow(base, 100.0 * i / n) - 1;
    table_max = table.back();
}

double TFPSlider2::value_from_x(double x)
{
    const int n = static_cast<int>(table.size());
    if (n == 0) return value;
    // x = 6 selects entry 8; positions outside the travel use the first or last entry.
    const int index = std::clamp(static_cast<int>(8 * (x - 5)), 0, n - 1);
    const double t = table[std::size_t(index)];
    const double span = table_max - table_min;
    const double v = span != 0 ? min_value + (max_value - min_value) * t / span : value;
    return clamp_to(v, min_value, max_value);
}

double TFPSlider2::x_from_value(double v)
{
    const int n = static_cast<int>(table.size());
    if (n == 0) return 5;
    double d = v - min_value;
    if (max_value - min_value != 0) d *= (table_max - table_min) / (max_value - min_value);
    // The table rises with its index.
    auto it = std::lower_bound(table.begin(), table.end(), d);
    // Takes the first entry not below the target, or the last one if all are smaller; entry 80
    // lies at x = 15.
    const int index = it == table.end() ? n - 1 : static_cast<int>(it - table.begin());
    return 5 + index / 8.0;
}

}  // namespace sgui
