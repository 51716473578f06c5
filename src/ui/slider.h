// Sliders: a caption at the top left, the value with its unit at the top
// right and a groove with a knob along the bottom. The value is a double
// within a range, optionally cut to steps, shown scaled to a display range.
// Shift while dragging moves at one eighth of the pointer's speed; a right
// click or a key while the slider has the keys starts typing a number.
// TFPSlider2 maps the knob through an exponential table so that the low end
// of the range gets most of the travel.
#pragma once

#include <functional>
#include <vector>

#include "foundation/services.h"
#include "ui/control_bases.h"

namespace sgui {

class TFPSlider : public TGraphicControl2, public paint::i_key_entry {
public:
    // Tag holds the id of the numeric setting the slider writes (0: none).
    explicit TFPSlider(TComponent* owner);
    // A slider that holds the keys (typing or dragging) lets go of them:
    // the panel that owned it may be deleted in idle while the user types.
    ~TFPSlider() override;

    // Stores the range and clamps the value into it.
    void set_range(double min, double max);
    // An integer range: steps of 1, shown as the numbers themselves.
    void set_int_range(int min, int max);
    // Clamps v to the range and cuts it to the steps; no change callback.
    void set_value(double v);
    // Typed entry: digits, the decimal point, Enter and Esc, while the
    // slider holds the keys.
    void on_key(int vk);
    void on_key(int vk, unsigned /*shift*/) override { on_key(vk); }

    // The number as the slider shows it: v in display units, cut to the
    // precision, followed by the unit.
    AnsiString value_text(double v) const;

    virtual double value_from_x(double x);
    virtual double x_from_value(double v);
    // A change made by the user: writes the bound setting, then on_change.
    virtual void on_changed();
    virtual void after_change() {}

    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_right_down(int x, int y, int keys) override;

    enum : unsigned char { idle_input = 0, drag_input = 1, typing_input = 2 };

    double value = 0;
    double min_value = 0, max_value = 100;
    int step = 0;  // > 0: values are multiples of 1 / step
    AnsiString unit;
    double display_max = 100;  // what max_value is shown as
    double precision = 10;     // shown values are multiples of 1 / precision
    int font_size;
    AnsiString font_name;
    bool dragging = false;
    int anchor_x = 0;
    bool fine = false;
    AnsiString caption;
    std::function<void(TFPSlider*)> on_change;
    unsigned char input_state = idle_input;
    AnsiString typed_text;
    double typed_value = 0;

private:
    void apply_x(double x);
    void start_typing();
    void commit_typing();
    // The typed text as a number; false for "", "." and what does not read.
    bool typed_number(double& number) const;
};

class TFPSlider2 : public TFPSlider {
public:
    explicit TFPSlider2(TComponent* owner) : TFPSlider(owner) {}

    double value_from_x(double x) override;
    double x_from_value(double v) override;
    // Rebuilds the table: 8 entries per pixel of travel.
    void on_resized() override;

    double base = 1.04;
    double table_min = 0;
    double table_max = 10;
    std::vector<double> table;
};

}  // namespace sgui
