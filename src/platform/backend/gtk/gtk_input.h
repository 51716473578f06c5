// Turning GDK's pointer events into the window system's terms: modifier
// bits, buttons, wheel notches and the pen state of each event.
#pragma once

#include "platform/backend/backend.h"

#include <gdk/gdk.h>

namespace platform::gtk {

// The input_event modifier bits (mod_shift ...) of a GDK state mask.
unsigned modifiers_from_state(unsigned gdk_state);

// The GDK state bit of a mouse button (1 left, 2 middle, 3 right); 0 for
// any other button.
unsigned button_state_bit(unsigned button);

// Wheel notches of a scroll event in the window system's units (+120 away
// from the user); smooth scrolling is summed in rest until a whole unit.
// Sideways scrolling gives 0.
int wheel_delta(const GdkEventScroll* e, double& rest);

// What a pointing device is, as far as the pen state cares.
enum class device_kind { mouse, pen, eraser, other };

// The pen state from a device kind and its axes (pressure 0 .. 1, tilt
// -1 .. 1; absent axes are passed as NaN).
pen_state pen_from_axes(device_kind kind, bool eraser_tool, double pressure, double tilt_x, double tilt_y);

// The pen state of a GDK pointer event.
pen_state pen_from_event(const GdkEvent* e);

// Whether the event came from a plain mouse (no pen, no eraser).
bool is_mouse_event(const GdkEvent* e);

}  // namespace platform::gtk
