// A canvas fed by the tablet: the pen's driver present and its binding
// fresh, the stabiliser's quality correction on, and pen strokes along a
// wave across the picture, each event stamped with the time it happened.
#pragma once

#include <cmath>

#include "brush/brush.h"
#include "brush/params/brush_param_table.h"
#include "brush/tablet/wintab_binding.h"
#include "platform/wintab/wintab_driver.h"
#include "views/canvas_fixture.h"

namespace canvas_fixture {

// Event i of a wave of pen events across the picture, in picture pixels,
// and its pressure.
struct pen_wave {
    int events;
    double x0, step, y0, height, period, pressure_period;

    double x(int i) const { return x0 + step * i; }
    double y(int i) const { return y0 + height * std::sin(i / period); }
    double pressure(int i) const { return 0.3 + 0.6 * std::sin(i / pressure_period); }
};

class pen_stroke_test : public canvas_test {
protected:
    pen_stroke_test()
    {
        platform::wintab::install_driver();
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
        quality = paint::correction_quality_enabled;
        paint::correction_quality_enabled = true;
    }
    // The test closes its windows first, while the engine it draws with
    // still lives.
    ~pen_stroke_test() override
    {
        paint::correction_quality_enabled = quality;
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
    }

    // The stabiliser of the inking presets: weighted, level 12.
    static void inking_stabiliser(paint::c_brush& b)
    {
        b.slots[paint::bp_fubo_correct].i = 1;
        b.slots[paint::bp_correct].i = 12;
        b.slots[paint::bp_correct_strength].i = 2;
    }

    // A pen event over the control, as the backend brings it to the
    // control's top-level surface, stamped with the time it happened.
    void pen(platform::input_kind kind, POINT v, double p)
    {
        platform::input_event e = pen_event(kind, v.x, v.y, p);
        e.time = ui.screen().time();
        ui.screen().inject(e);
    }
    POINT wave_at(const pen_wave& w, int i) { return at(w.x(i), w.y(i)); }

    // The pen comes near, presses at the wave's first event, moves through
    // the rest and lifts at its last; after(i) follows pen event i (it
    // handles the queue and moves the clock on as the test needs). The
    // stroke must be finished by the release.
    template <class After>
    void wave_stroke(const pen_wave& w, After after)
    {
        using platform::input_kind;
        pen(input_kind::pen_proximity, wave_at(w, 0), 0);
        ui.run_pending();
        for (int i = 0; i < w.events; ++i) {
            pen(i == 0 ? input_kind::mouse_down : input_kind::mouse_move, wave_at(w, i), w.pressure(i));
            after(i);
        }
        pen(input_kind::mouse_up, wave_at(w, w.events - 1), 0);
        ui.run_pending();
        EXPECT_FALSE(view()->freehand_active);
    }

    bool quality = false;
};

}  // namespace canvas_fixture
