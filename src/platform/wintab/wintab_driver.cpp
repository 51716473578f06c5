/*
 * Emulates a tablet driver on top of the platform's pen events. Entry points registered as a
 * built-in library open, reorder, drain and close contexts held in one list, whose front is the
 * top. A pen event is turned into a packet for the topmost enabled context, queued there and then
 * announced by a posted message; the reader later fetches it through wt_packets_get in the layout
 * its record asked for. All state sits in a single driver_state, and install_driver must run to
 * connect both the library and the pen hooks.
 */
#include "platform/wintab/wintab_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <numbers>

#include "platform/core/dynamic_library.h"
#include "platform/user/message_queue.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"

// The address of this object is the handle given to callers, so it must not move while open; the
// list therefore holds it through a unique_ptr.
struct wintab_context {
    HWND hwnd = nullptr;
    LOGCONTEXTA record;
    bool enabled = true;
    std::size_t queue_size = platform::wintab::default_queue_size;
    std::deque<PACKET> queue;
};

namespace platform::wintab {

namespace {

// The tip and the eraser end are the two cursors the driver knows.
constexpr DWORD cursor_tip = 1, cursor_eraser = 2;
// The platform's tilt of 1 is this many degrees from upright.
constexpr double full_tilt_degrees = 64.0;
constexpr int max_queue_size = 128;

struct driver_state {
    bool installed = false;
    bool present = true;
    int pressure_maximum = default_pressure_maximum;
    // Front: the top of the overlap order.
    std::list<std::unique_ptr<wintab_context>> contexts;
    // Indexed directly by cursor number 1 or 2, so slot 0 stays unused.
    std::uint64_t serials[3] = {0, 0, 0};  // by cursor number: the pen's serial
    WPARAM packet_serial = 0;
};

driver_state& driver()
{
    static driver_state d;
    return d;
}

wintab_context* find(HCTX handle)
{
    // Compares addresses without dereferencing the handle, so a null or already closed one simply
    // gives null.
    for (auto& c : driver().contexts)
        if (c.get() == handle)
            return c.get();
    return nullptr;
}

wintab_context* top_context()
{
    // Disabled contexts are passed over, so pen events go to the next enabled one below.
    for (auto& c : driver().contexts)
        if (c->enabled)
            return c.get();
    return nullptr;
}

rect_i current_screen()
{
    // The virtual screen's origin can be negative: an origin of -1920 with width 3840 gives a
    // right edge of 1920.
    return rect_i{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                  GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                  GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The system context: the whole virtual screen in pixels, y counting down.
LOGCONTEXTA default_context()
{
    rect_i screen = current_screen();
    LOGCONTEXTA c;
    // Copies at most 39 characters; the zero-initialised array supplies the terminator.
    std::strncpy(c.lcName, "Tablet", sizeof c.lcName - 1);
    c.lcOptions = CXO_SYSTEM;
    c.lcMsgBase = WT_DEFBASE;
    c.lcPktRate = 200;
    c.lcPktData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    c.lcPktMode = 0;
    c.lcMoveMask = c.lcPktData;
    c.lcBtnDnMask = c.lcBtnUpMask = 0xFFFFFFFFu;
    c.lcInExtX = screen.width();
    c.lcInExtY = screen.height();
    c.lcOutOrgX = screen.left;
    // Negated to match output_y, which negates it again when the y extent is negative. With a
    // screen top of -200 this holds 200, and the top row maps back to -200, so output equals
    // screen pixels.
    c.lcOutOrgY = -screen.top;
    c.lcOutExtX = screen.width();
    c.lcOutExtY = -screen.height();
    c.lcSysMode = 0;
    c.lcSysOrgX = screen.left;
    c.lcSysOrgY = screen.top;
    c.lcSysExtX = screen.width();
    c.lcSysExtY = screen.height();
    return c;
}

template <class T>
UINT answer(void* output, const T& value)
{
    // The size is returned even without a buffer, so a caller can ask for it first and allocate.
    if (output)
        std::memcpy(output, &value, sizeof value);
    return sizeof value;
}

// Writes the packet's fields that the mask names, in the mask's bit order.
std::size_t write_packet(unsigned char* out, const PACKET& p, DWORD mask, WPARAM serial)
{
    std::size_t at = 0;
    auto put = [&](const void* field, std::size_t bytes) {
        // Without a buffer the offset still advances, so the function doubles as a size
        // calculation.
        if (out)
            std::memcpy(out + at, field, bytes);
        at += bytes;
    };
    // Fields the driver has no data for are written as zeros, which keeps the later ones at their
    // expected offsets. The default context's mask gives seven 4-byte fields, 28 bytes; adding the
    // orientation gives 40.
    const DWORD zero = 0;
    const std::uint64_t no_context = 0;
    DWORD serial32 = DWORD(serial);
    if (mask & PK_CONTEXT)
        put(&no_context, sizeof no_context);
    if (mask & PK_STATUS)
        put(&p.pkStatus, 4);
    if (mask & PK_TIME)
        put(&p.pkTime, 4);
    if (mask & PK_CHANGED)
        put(&zero, 4);
    if (mask & PK_SERIAL_NUMBER)
        put(&serial32, 4);
    if (mask & PK_CURSOR)
        put(&p.pkCursor, 4);
    if (mask & PK_BUTTONS)
        put(&p.pkButtons, 4);
    if (mask & PK_X)
        put(&p.pkX, 4);
    if (mask & PK_Y)
        put(&p.pkY, 4);
    if (mask & PK_Z)
        put(&zero, 4);
    if (mask & PK_NORMAL_PRESSURE)
        put(&p.pkNormalPressure, 4);
    if (mask & PK_TANGENT_PRESSURE)
        put(&zero, 4);
    if (mask & PK_ORIENTATION)
        put(&p.pkOrientation, sizeof p.pkOrientation);
    return at;
}

// ---- the entry points ----

UINT wt_info(UINT category, UINT index, void* output)
{
    driver_state& d = driver();
    if (!d.present)
        return 0;
    if ((category == WTI_DEFCONTEXT || category == WTI_DEFSYSCTX) && index == CTX_ALL)
        return answer(output, default_context());
    if (category == WTI_DEVICES && index == DVC_NPRESSURE)
        return answer(output, AXIS{0, d.pressure_maximum, 0, 0});
    if (category == WTI_CURSORS + cursor_tip || category == WTI_CURSORS + cursor_eraser) {
        if (index != CSR_PHYSID)
            return 0;
        // Category 201 gives cursor 1, the tip, and 202 gives cursor 2, the eraser.
        DWORD cursor = category - WTI_CURSORS;
        std::uint64_t serial = d.serials[cursor];
        // Until a pen with a tool id has been seen, the cursor number itself serves as the id; a
        // longer serial is cut to its low 32 bits.
        return answer(output, DWORD(serial ? serial : cursor));
    }
    // No extensions, and nothing else is answered.
    return 0;
}

HCTX wt_open(HWND hwnd, LOGCONTEXTA* record, BOOL enable)
{
    driver_state& d = driver();
    if (!d.present || !record)
        return nullptr;
    auto c = std::make_unique<wintab_context>();
    c->hwnd = hwnd;
    // The record is copied, so later changes to the caller's structure do not reach the context.
    c->record = *record;
    c->enabled = enable != FALSE;
    // Taken before the move, which transfers ownership but leaves the object at the same address.
    // Entering at the front puts the new context on top.
    HCTX handle = c.get();
    d.contexts.push_front(std::move(c));
    return handle;
}

BOOL wt_close(HCTX handle)
{
    driver_state& d = driver();
    if (!d.present)
        return FALSE;
    auto it = std::find_if(d.contexts.begin(), d.contexts.end(), [&](auto& c) { return c.get() == handle; });
    if (it == d.contexts.end())
        return FALSE;
    d.contexts.erase(it);
    return TRUE;
}

int wt_packets_get(HCTX handle, int max_packets, void* buffer)
{
    wintab_context* c = driver().present ? find(handle) : nullptr;
    if (!c || max_packets <= 0)
        return 0;
    int n = std::min(max_packets, int(c->queue.size()));
    auto* out = static_cast<unsigned char*>(buffer);
    for (int i = 0; i < n; ++i) {
        // The context's own mask sets the packet size, so the buffer must hold max_packets of that
        // layout. With a null buffer the packets are still removed, which flushes the queue.
        std::size_t bytes = write_packet(out, c->queue.front(), c->record.lcPktData, 0);
        if (out)
            out += bytes;
        c->queue.pop_front();
    }
    return n;
}

BOOL wt_overlap(HCTX handle, BOOL to_top)
{
    driver_state& d = driver();
    if (!d.present)
        return FALSE;
    auto it = std::find_if(d.contexts.begin(), d.contexts.end(), [&](auto& c) { return c.get() == handle; });
    if (it == d.contexts.end())
        return FALSE;
    // Ownership is taken out before the node is erased; otherwise the erase would destroy the
    // context and leave the caller's handle dangling.
    std::unique_ptr<wintab_context> c = std::move(*it);
    d.contexts.erase(it);
    if (to_top)
        d.contexts.push_front(std::move(c));
    else
        d.contexts.push_back(std::move(c));
    return TRUE;
}

BOOL wt_queue_size_set(HCTX handle, int size)
{
    wintab_context* c = driver().present ? find(handle) : nullptr;
    // Accepts 1 to 128; a refused size leaves the queue and its packets as they were.
    if (!c || size <= 0 || size > max_queue_size)
        return FALSE;
    // A new queue starts empty.
    c->queue.clear();
    c->queue_size = std::size_t(size);
    return TRUE;
}

// ---- the platform's pen events ----

void on_pen_event(const input_event& e)
{
    driver_state& d = driver();
    if (!d.present)
        return;
    if (e.kind != input_kind::mouse_down && e.kind != input_kind::mouse_up && e.kind != input_kind::mouse_move)
        return;
    DWORD cursor = e.pen.eraser ? cursor_eraser : cursor_tip;
    // Stored before a context is looked for, so wt_info can report the pen even when none is open.
    if (e.pen.tool_id)
        d.serials[cursor] = e.pen.tool_id;
    wintab_context* c = top_context();
    if (!c)
        return;
    // A full queue gives up its oldest packet: at size 8 the ninth unread event pushes out the
    // first.
    if (c->queue.size() >= c->queue_size)
        c->queue.pop_front();
    c->queue.push_back(packet_from_pen(e, c->record, current_screen(), d.pressure_maximum));
    // Posted after the packet is queued. The serial goes in WPARAM and the handle in LPARAM,
    // whereas the proximity message carries the handle in WPARAM.
    PostMessageA(c->hwnd, c->record.lcMsgBase + WT_PACKET_OFFSET, ++d.packet_serial,
                 LPARAM(reinterpret_cast<std::intptr_t>(c)));
}

bool on_pen_proximity(const input_event& e)
{
    driver_state& d = driver();
    if (!d.present)
        return false;
    wintab_context* c = top_context();
    if (!c)
        return false;
    // The low word is 1 when the pen arrives and 0 when it leaves. The true result below tells the
    // caller that a context was notified.
    PostMessageA(c->hwnd, c->record.lcMsgBase + WT_PROXIMITY_OFFSET, WPARAM(reinterpret_cast<std::uintptr_t>(c)),
                 MAKELPARAM(e.pen.in_proximity ? 1 : 0, 1));
    return true;
}

}  // namespace

void install_driver()
{
    driver_state& d = driver();
    // The pen hooks are set on every call: resetting the message queue
    // (between tests, or a backend restart) drops them.
    set_pen_observer(on_pen_event);
    set_pen_proximity_handler(on_pen_proximity);
    if (d.installed)
        return;
    d.installed = true;
    register_builtin_library(library_name,
                             {
                                 {"WTInfoA", 20, reinterpret_cast<FARPROC>(&wt_info)},
                                 {"WTOpenA", 21, reinterpret_cast<FARPROC>(&wt_open)},
                                 {"WTClose", 22, reinterpret_cast<FARPROC>(&wt_close)},
                                 {"WTPacketsGet", 23, reinterpret_cast<FARPROC>(&wt_packets_get)},
                                 {"WTOverlap", 41, reinterpret_cast<FARPROC>(&wt_overlap)},
                                 {"WTQueueSizeSet", 85, reinterpret_cast<FARPROC>(&wt_queue_size_set)},
                             });
    // Applies a presence setting that was made before installation.
    set_builtin_library_present(library_name, d.present);
}

void set_driver_present(bool present)
{
    // Open contexts and their queues are kept while the driver is absent, so their handles work
    // again once it returns.
    driver().present = present;
    set_builtin_library_present(library_name, present);
}

bool driver_present() { return driver().present; }

// A negative maximum becomes 0, at which every pressure is reported as 0.
void set_pressure_maximum(int maximum) { driver().pressure_maximum = std::max(0, maximum); }

void reset_driver()
{
    driver_state& d = driver();
    // Destroys the contexts, so handles from before are no longer found. The installed and present
    // flags are left alone.
    d.contexts.clear();
    std::fill(std::begin(d.serials), std::end(d.serials), 0);
    d.pressure_maximum = default_pressure_maximum;
    d.packet_serial = 0;
}

ORIENTATION orientation_from_tilt(double tilt_x, double tilt_y, bool eraser)
{
    ORIENTATION o;
    // An upright pen has altitude 900 and keeps azimuth 0, since it leans in no direction.
    o.orAltitude = 900;
    if (tilt_x != 0 || tilt_y != 0) {
        constexpr double to_radians = std::numbers::pi / 180.0;
        // The tangents give the horizontal offset of a pen one unit high, so two tilts combine
        // into one direction and one lean. Clamping stays well below 90 degrees, where the tangent
        // diverges. Tilt (1, 0) yields azimuth 900 and altitude 900 - 640 = 260.
        double vx = std::tan(std::clamp(tilt_x, -1.0, 1.0) * full_tilt_degrees * to_radians);
        double vy = std::tan(std::clamp(tilt_y, -1.0, 1.0) * full_tilt_degrees * to_radians);
        // Screen y grows downward; the azimuth counts clockwise from up.
        double azimuth = std::atan2(vx, -vy) / to_radians;
        if (azimuth < 0)
            azimuth += 360.0;
        // The remainder catches rounding up to a full turn: 359.97 degrees becomes 3600 and wraps
        // to 0.
        o.orAzimuth = int(std::lround(azimuth * 10.0)) % 3600;
        double lean = std::atan(std::hypot(vx, vy)) / to_radians;
        o.orAltitude = 900 - int(std::lround(lean * 10.0));
    }
    if (eraser)
        o.orAltitude = -o.orAltitude;
    return o;
}

LONG output_x(const LOGCONTEXTA& context, const rect_i& screen, double x)
{
    // At least 1, so an empty screen does not divide by zero; as a double it also keeps the
    // fraction until rounding.
    double w = std::max(1, screen.width());
    // On a screen 1920 wide starting at 0, with origin 0 and extent 10000, x = 960 gives 5000.
    return LONG(std::lround(context.lcOutOrgX + (x - screen.left) * context.lcOutExtX / w));
}

LONG output_y(const LOGCONTEXTA& context, const rect_i& screen, double y)
{
    double h = std::max(1, screen.height());
    // A negative extent measures from the top, a positive one from the bottom. On a screen 1080
    // high, y = 270 gives 270 with extent -1080 and 810 with extent 1080, both with origin 0.
    if (context.lcOutExtY < 0)
        return LONG(std::lround(-double(context.lcOutOrgY) + (y - screen.top) * -double(context.lcOutExtY) / h));
    return LONG(std::lround(context.lcOutOrgY + (screen.bottom - y) * context.lcOutExtY / h));
}

PACKET packet_from_pen(const input_event& e, const LOGCONTEXTA& context, const rect_i& screen, int pressure_maximum)
{
    PACKET p;
    p.pkStatus = e.pen.eraser ? TPS_INVERT : 0;
    p.pkTime = e.time;
    p.pkCursor = e.pen.eraser ? cursor_eraser : cursor_tip;
    // Relative buttons: the button (0 the tip, 1 and 2 the barrel) in the low
    // word, what happened to it in the high word.
    DWORD button = e.button == 3 ? 1 : e.button == 2 ? 2 : 0;
    // A tip press gives 0x20000 and a release of platform button 3 gives 0x10001; a move leaves
    // the field 0.
    if (e.kind == input_kind::mouse_down)
        p.pkButtons = button | (TBN_DOWN << 16);
    else if (e.kind == input_kind::mouse_up)
        p.pkButtons = button | (TBN_UP << 16);
    p.pkX = output_x(context, screen, e.pen.screen_x);
    p.pkY = output_y(context, screen, e.pen.screen_y);
    double pressure = std::clamp(e.pen.pressure, 0.0, 1.0);
    // Half pressure on the default axis is 4095.5, which rounds to 4096.
    p.pkNormalPressure = UINT(std::lround(pressure * pressure_maximum));
    p.pkOrientation = orientation_from_tilt(e.pen.tilt_x, e.pen.tilt_y, e.pen.eraser);
    return p;
}

}  // namespace platform::wintab
