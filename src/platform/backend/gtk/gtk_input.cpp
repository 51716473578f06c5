/*
 * Translates single GDK pointer events into plain values: modifier bits, a button's state bit, a
 * wheel amount and a pen_state. The functions keep no state of their own; the unspent part of
 * smooth scrolling belongs to the caller and is passed in by reference. A pen event goes from its
 * source device through the device's kind to pen_from_axes, which works on bare numbers, and
 * pen_from_event then adds the position and the tool's identity.
 */
#include "platform/backend/gtk/gtk_input.h"

#include <algorithm>
#include <cmath>

namespace platform::gtk {

namespace {

struct state_bit {
    unsigned gdk;
    unsigned ours;
};

constexpr state_bit state_bits[] = {
    {GDK_SHIFT_MASK, mod_shift},       {GDK_CONTROL_MASK, mod_ctrl},      {GDK_MOD1_MASK, mod_alt},
    {GDK_BUTTON1_MASK, mod_lbutton},   {GDK_BUTTON2_MASK, mod_mbutton},   {GDK_BUTTON3_MASK, mod_rbutton},
};

device_kind kind_of(GdkDevice* device)
{
    // An event without a source device counts as a mouse: it gives no pen, and is_mouse_event is
    // true for it.
    if (!device)
        return device_kind::mouse;
    switch (gdk_device_get_source(device)) {
    case GDK_SOURCE_MOUSE:
    case GDK_SOURCE_TOUCHPAD:
    case GDK_SOURCE_TRACKPOINT:
        return device_kind::mouse;
    case GDK_SOURCE_PEN:
        return device_kind::pen;
    case GDK_SOURCE_ERASER:
        return device_kind::eraser;
    default:
        return device_kind::other;
    }
}

double axis(const GdkEvent* e, GdkAxisUse use)
{
    double v = 0;
    return gdk_event_get_axis(e, use, &v) ? v : std::nan("");
}

}  // namespace

unsigned modifiers_from_state(unsigned gdk_state)
{
    unsigned m = 0;
    for (const auto& b : state_bits)
        if (gdk_state & b.gdk)
            m |= b.ours;
    return m;
}

unsigned button_state_bit(unsigned button)
{
    switch (button) {
    case 1:
        return GDK_BUTTON1_MASK;
    case 2:
        return GDK_BUTTON2_MASK;
    case 3:
        return GDK_BUTTON3_MASK;
    default:
        return 0;
    }
}

int wheel_delta(const GdkEventScroll* e, double& rest)
{
    constexpr int notch = 120;
    switch (e->direction) {
    case GDK_SCROLL_UP:
        return notch;
    case GDK_SCROLL_DOWN:
        return -notch;
    case GDK_SCROLL_SMOOTH: {
        // GDK's smooth deltas count notches downwards.
        rest -= e->delta_y * notch;
        // The cast cuts towards zero and the remainder keeps its sign. From an empty rest, a
        // delta_y of 0.0625 is 7.5 units downwards: -7 is returned and -0.5 waits for the next
        // event.
        int whole = static_cast<int>(rest);
        rest -= whole;
        return whole;
    }
    default:
        return 0;
    }
}

pen_state pen_from_axes(device_kind kind, bool eraser_tool, double pressure, double tilt_x, double tilt_y)
{
    pen_state p;
    if (kind != device_kind::pen && kind != device_kind::eraser)
        return p;
    p.present = true;
    // The eraser shows either as a device of its own or as a tool of a pen device.
    p.eraser = kind == device_kind::eraser || eraser_tool;
    p.in_proximity = true;
    // A pen without a pressure axis presses fully, as a mouse button does.
    p.pressure = std::isnan(pressure) ? 1.0 : std::clamp(pressure, 0.0, 1.0);
    p.tilt_x = std::isnan(tilt_x) ? 0.0 : std::clamp(tilt_x, -1.0, 1.0);
    p.tilt_y = std::isnan(tilt_y) ? 0.0 : std::clamp(tilt_y, -1.0, 1.0);
    return p;
}

pen_state pen_from_event(const GdkEvent* e)
{
    device_kind kind = kind_of(gdk_event_get_source_device(e));
    if (kind != device_kind::pen && kind != device_kind::eraser)
        return {};
    GdkDeviceTool* tool = gdk_event_get_device_tool(e);
    bool eraser_tool = tool && gdk_device_tool_get_tool_type(tool) == GDK_DEVICE_TOOL_TYPE_ERASER;
    pen_state p = pen_from_axes(kind, eraser_tool, axis(e, GDK_AXIS_PRESSURE), axis(e, GDK_AXIS_XTILT),
                                axis(e, GDK_AXIS_YTILT));
    // The tablet resolves finer than a pixel; strokes keep it.
    gdk_event_get_root_coords(e, &p.screen_x, &p.screen_y);
    if (tool) {
        p.tool_id = gdk_device_tool_get_serial(tool);
        // GDK gives serial 0 for a tool whose serial number is unknown; the hardware id stands in
        // then.
        if (p.tool_id == 0)
            p.tool_id = gdk_device_tool_get_hardware_id(tool);
    }
    return p;
}

bool is_mouse_event(const GdkEvent* e)
{
    return kind_of(gdk_event_get_source_device(e)) == device_kind::mouse;
}

}  // namespace platform::gtk
