// The tablet driver behind the Wintab entry points. The platform's pen
// events (pressure, tilt, the eraser end, proximity) become Wintab packets
// in the queue of the context on top of the overlap order, each announced to
// that context's window, so code written against Wintab reads the pen as it
// would read a tablet.
//
// install_driver makes "Wintab32.dll" loadable (LoadLibraryA, in any case)
// with WTInfoA, WTOpenA, WTClose, WTPacketsGet, WTOverlap and WTQueueSizeSet
// under their names and ordinals, and shows the driver every pen event before
// the event's mouse message is queued, so a reader on that message finds the
// packet already there.
#pragma once

#include "platform/backend/backend.h"
#include "platform/wintab/wintab_types.h"

namespace platform::wintab {

constexpr const char* library_name = "Wintab32.dll";
constexpr int default_pressure_maximum = 8191;
constexpr int default_queue_size = 8;

// Registers the library and observes the pen; a second call changes nothing.
void install_driver();
// Off: the library cannot be loaded and every entry gives 0 (no tablet, or a
// backend without pen support).
void set_driver_present(bool present);
bool driver_present();
// The normal-pressure axis runs 0 .. maximum.
void set_pressure_maximum(int maximum);
// Closes every context, forgets the pens seen and puts the pressure axis
// back (between tests).
void reset_driver();

// The direction the pen's upper end leans, clockwise from the top of the
// screen, and its elevation above the tablet, in tenths of a degree, from
// the platform's tilt (-1 .. 1 each way, taken as -64 .. 64 degrees). The
// eraser end gives a negative altitude.
ORIENTATION orientation_from_tilt(double tilt_x, double tilt_y, bool eraser);

// Screen position to a context's output coordinates: the virtual screen
// spans the output extent from the output origin; a negative y extent counts
// downward from the top, as the screen does.
LONG output_x(const LOGCONTEXTA& context, const rect_i& screen, double x);
LONG output_y(const LOGCONTEXTA& context, const rect_i& screen, double y);

// The packet of one pen event (a press, release or move) for a context.
PACKET packet_from_pen(const input_event& e, const LOGCONTEXTA& context, const rect_i& screen,
                       int pressure_maximum);

}  // namespace platform::wintab
