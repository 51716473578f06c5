/*
 * Builds a Wintab packet from one tablet sample by filling a synthetic mouse-move event and a
 * context, then passing both to wintab::packet_from_pen.
 */
#include "platform/backend/gtk/gtk_tablet.h"

#include "platform/wintab/wintab_driver.h"

namespace platform::gtk {

PACKET tablet_packet(const tablet_sample& sample, const rect_i& virtual_screen, int pressure_maximum)
{
    input_event e;
    e.kind = input_kind::mouse_move;
    e.pen = pen_from_axes(sample.kind, sample.eraser_tool, sample.pressure, sample.tilt_x, sample.tilt_y);
    if (!e.pen.present)
        return PACKET{};
    e.pen.screen_x = sample.screen_x;
    e.pen.screen_y = sample.screen_y;
    // The canvas's context: eighths of a pixel over the virtual screen.
    LOGCONTEXTA context;
    context.lcOutOrgX = virtual_screen.left * 8;
    // Vertical values are negated: a screen from 0 to 1024 gives origin 0 and extent -8192.
    context.lcOutOrgY = -virtual_screen.top * 8;
    context.lcOutExtX = virtual_screen.width() * 8;
    context.lcOutExtY = -virtual_screen.height() * 8;
    return wintab::packet_from_pen(e, context, virtual_screen, pressure_maximum);
}

}  // namespace platform::gtk
