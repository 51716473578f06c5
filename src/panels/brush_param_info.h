// How each brush parameter is presented: captions in both languages, the
// range a compact slider gives it, the number shown at its maximum, whether
// that number keeps a decimal, the slider's bar colour and the rule that
// enables its control; plus set_brush_param, which applies a value to the
// current brush, and the listener every brush-bound control embeds.
#pragma once

#include <cstdint>

#include "brush/brush_mgr.h"
#include "platform/core/ansi_string.h"

class TControl;

namespace paint {

struct brush_param_rgb {
    std::uint8_t r, g, b;
};

// The caption in the current language; empty for ids without one.
AnsiString get_brush_param_name(int id);
double get_brush_param_min(int id);
// The largest stored value; for the size the maximum-brush-size setting.
double get_brush_param_max(int id);
// The number shown when the value is at its maximum.
double get_brush_param_display_max(int id);
// False for the three angles (27, 31, 32), which show whole numbers.
bool brush_param_shows_decimal(int id);
brush_param_rgb get_brush_param_color(int id);
// The same colour as a class-library colour value (r + g * 256 + b * 65536).
int get_brush_param_color_rgb(int id);
// Whether the control of the id is usable for that brush; true for a null
// brush and for ids without a rule.
bool is_brush_param_enabled(const c_brush* brush, int id);
// Applies the value to the current brush (nothing without one). The size
// goes through set_size, and the active canvas view shows the size circle
// while dragging and hides it otherwise; other ids through the manager.
void set_brush_param(int id, double value, bool dragging);

// Greys the control when its parameter is not in use for the current brush;
// repaints only on a change.
void refresh_brush_param_enabled(TControl* control, int id);

// The listener a brush-bound control embeds: registered with the program's
// brush manager from construction to destruction, it passes both events to
// the control's on_brush_changed and on_brush_param_changed.
template <class Control>
class brush_ctrl_listener : public c_brush_ui {
public:
    explicit brush_ctrl_listener(Control* owner) : owner(owner)
    {
        if (c_brush_mgr* manager = get_brush_mgr())
            manager->add_listener(this);
    }
    ~brush_ctrl_listener() override
    {
        if (c_brush_mgr* manager = get_brush_mgr())
            manager->remove_listener(this);
    }
    brush_ctrl_listener(const brush_ctrl_listener&) = delete;
    brush_ctrl_listener& operator=(const brush_ctrl_listener&) = delete;

    void on_current_brush_changed(c_brush* new_brush, c_brush* old_brush) override
    {
        owner->on_brush_changed(new_brush, old_brush);
    }
    void on_param_changed(c_brush* brush, int code) override { owner->on_brush_param_changed(brush, code); }

    Control* owner;
};

}  // namespace paint
