// What a GTK pen event becomes for the tablet driver: the device kind, the
// eraser tool, the pressure and tilt axes and the root position of a GDK
// event, as the fields of the Wintab packet the canvas reads (positions in
// eighths of a pixel over the virtual screen). A plain function of those
// inputs, so it is checked without a display.
#pragma once

#include "platform/backend/gtk/gtk_input.h"
#include "platform/wintab/wintab_types.h"

namespace platform::gtk {

struct tablet_sample {
    device_kind kind = device_kind::pen;
    bool eraser_tool = false;
    double pressure = 0;              // 0 .. 1, NaN when the device has no such axis
    double tilt_x = 0, tilt_y = 0;    // -1 .. 1, NaN when absent
    double screen_x = 0, screen_y = 0;
};

// The packet of a pen move; a device that is no pen gives an empty packet.
PACKET tablet_packet(const tablet_sample& sample, const rect_i& virtual_screen, int pressure_maximum);

}  // namespace platform::gtk
