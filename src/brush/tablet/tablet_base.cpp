/*
 * Reads pen packets from a Wintab context and keeps them as a stroke's list, which is then handed
 * out one by one. The constructor opens the context and begin resets the stroke; each read then
 * turns raw packets into pooled ones in screen pixels with scaled pressure, and next_packet copies
 * the one at read_index into current. The store owns every packet, while the list and the pool
 * hold plain pointers that move between them. The pressure maximum is fetched in begin, so begin
 * has to come before a read.
 */
#include "brush/tablet/tablet_base.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "brush/tablet/wintab_binding.h"
#include "foundation/settings/setting_values.h"
#include "platform/user/message_queue.h"
#include "platform/user/system_metrics.h"

namespace paint {

std::int64_t current_physical_id = -1;
double last_pressure = 0;
int touch_strip_extension = -1;
int touch_ring_extension = -1;

namespace {

// Packets taken per read, and the queue the context asks for.
constexpr int batch_size = 32;
// A driver that answers every extension index is not scanned forever.
constexpr int extension_scan_limit = 64;
// The first packet of a stroke enters no heavier than this.
constexpr double first_pressure_cap = 0.1;

// Walks the extension indexes until the tag matches; a WTInfoA result of 0 ends the list. The
// constructor skips an index of -1.
int find_extension(UINT wanted_tag)
{
    for (int i = 0; i < extension_scan_limit; ++i) {
        UINT tag = 0;
        if (wintab::WTInfoA(WTI_EXTENSIONS + UINT(i), EXT_TAG, &tag) == 0)
            return -1;
        if (tag == wanted_tag)
            return i;
    }
    return -1;
}

}  // namespace

c_tablet_base::c_tablet_base(window* hwnd_arg) : hwnd(hwnd_arg)
{
    LOGCONTEXTA lc;
    wintab::WTInfoA(WTI_DEFSYSCTX, CTX_ALL, &lc);
    touch_strip_extension = find_extension(WTX_TOUCHSTRIP);
    touch_ring_extension = find_extension(WTX_TOUCHRING);

    // Clearing the whole name first keeps it terminated, as strncpy below may fill all but the
    // last byte.
    std::memset(lc.lcName, 0, sizeof lc.lcName);
    std::strncpy(lc.lcName, "fubopaint", sizeof lc.lcName - 1);
    lc.lcPktData = packet_data_mask;
    lc.lcPktMode = PK_BUTTONS;
    lc.lcMoveMask = packet_data_mask;
    lc.lcBtnUpMask = lc.lcBtnDnMask;
    // The output area is the virtual screen at eight units a pixel, which gives positions finer
    // than a pixel; take_packet's callers divide by 8 again. The negative height turns Wintab's
    // upward y axis into the screen's downward one.
    lc.lcOutOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN) * 8;
    lc.lcOutOrgY = -GetSystemMetrics(SM_YVIRTUALSCREEN) * 8;
    lc.lcOutExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN) * 8;
    lc.lcOutExtY = -(GetSystemMetrics(SM_CYVIRTUALSCREEN) * 8);
    // The extensions' data is asked for but never read.
    for (int index : {touch_strip_extension, touch_ring_extension}) {
        if (index < 0)
            continue;
        DWORD mask = 0;
        wintab::WTInfoA(WTI_EXTENSIONS + UINT(index), EXT_MASK, &mask);
        lc.lcPktData |= mask;
    }
    output_extent_x = lc.lcOutExtX;
    output_extent_y = lc.lcOutExtY;
    context = wintab::WTOpenA(hwnd, &lc, TRUE);
    wintab::WTQueueSizeSet(context, batch_size);
}

c_tablet_base::~c_tablet_base() { wintab::WTClose(context); }

// Packets of the previous stroke go back to the pool here, so pointers to them kept elsewhere will
// soon show new data.
void c_tablet_base::begin()
{
    AXIS axis;
    maximum_pressure = wintab::WTInfoA(WTI_DEVICES, DVC_NPRESSURE, &axis) ? double(axis.axMax) : 0.0;
    last_pressure = 0;
    current_physical_id = -1;
    read_count = 0;
    in_stroke = 1;
    read_index = 0;
    recycle_packets(packets);
}

void c_tablet_base::end()
{
    last_pressure = 0;
    current_physical_id = -1;
    in_stroke = 0;
    read_count = 0;
}

bool c_tablet_base::next_packet()
{
    if (read_index >= packets.size())
        return false;
    hand_out(*packets[read_index]);
    ++read_index;
    return true;
}

void c_tablet_base::hand_out(const c_packet& p)
{
    current.x = p.x;
    current.y = p.y;
    current.pressure = p.pressure;
    current.status = p.status;
    current.time = p.time;
}

void c_tablet_base::read_packets() { read_packets_through(std::nullopt); }

void c_tablet_base::read_packets_through(std::optional<std::uint32_t> time)
{
    wintab::WTOverlap(context, TRUE);
    // The packets held back by the last read come first, as they came.
    PACKET batch[2 * batch_size];
    const int kept = int(held_back.size());
    std::copy(held_back.begin(), held_back.end(), batch);
    held_back.clear();
    int n = kept + std::clamp(wintab::WTPacketsGet(context, batch_size, batch + kept), 0, batch_size);
    if (time) {
        // Packets later than the message being handled belong to the
        // messages still waiting: they stay for the read of those.
        int through = 0;
        // The signed difference keeps the order right when the 32-bit clock wraps: a packet at 5
        // against a message at 0xFFFFFFFB gives 10, so it counts as later.
        while (through < n && std::int32_t(batch[through].pkTime - *time) <= 0)
            ++through;
        // At most the newest 32 are held, so that they and a full read of 32 still fit the 64
        // places of batch.
        held_back.assign(batch + std::max(through, n - batch_size), batch + n);
        n = through;
    }
    // Taking 1 off after scaling leaves a dead zone: a scaled reading of 1 or less becomes 0. It
    // divides by maximum_pressure, so both branches below leave on 0 first.
    auto scaled = [&](const PACKET& raw, bool first) {
        double p = std::max(0.0, raw.pkNormalPressure * pressure_scale / maximum_pressure - 1.0);
        if (first && read_count == 0 && p > first_pressure_cap)
            p = first_pressure_cap;
        return p;
    };
    if (use_tablet_coordinates) {
        for (int i = 0; i < n; ++i) {
            if (maximum_pressure == 0)
                return;
            const PACKET& raw = batch[i];
            // Eighths of a pixel back to pixels, less half a pixel: a pkX of 804 gives 100.
            take_packet(raw, scaled(raw, i == 0), raw.pkX * 0.125 - 0.5, raw.pkY * 0.125 - 0.5);
            ++read_count;
        }
        return;
    }
    // Positions from the system cursor: only the newest packet counts.
    if (n == 0 || maximum_pressure == 0)
        return;
    const PACKET& raw = batch[n - 1];
    POINT cursor{};
    GetCursorPos(&cursor);
    take_packet(raw, scaled(raw, n == 1), cursor.x, cursor.y);
    ++read_count;
}

// Smoothing later moves x, y and pressure, while the input values stay as the pen gave them and
// serve as the point to pull back to.
void c_tablet_base::take_packet(const PACKET& raw, double pressure, double x, double y)
{
    c_packet* p = get_free_packet();
    p->x = p->input_x = p->shown_x = x;
    p->y = p->input_y = p->shown_y = y;
    p->pressure = p->input_pressure = pressure;
    p->status = raw.pkStatus;
    p->time = raw.pkTime;
    p->azimuth = raw.pkOrientation.orAzimuth;
    p->altitude = raw.pkOrientation.orAltitude;
    current.status = p->status;
    current.azimuth = p->azimuth;
    current.altitude = p->altitude;
    current.pressure = pressure;

    DWORD id = 0;
    wintab::WTInfoA(WTI_CURSORS + raw.pkCursor, CSR_PHYSID, &id);
    p->physical_id = id;
    // The pen end that touches first owns the stroke's last pressure.
    if (pressure > 0 && last_pressure == 0)
        current_physical_id = id;
    // When the owner's pressure falls to 0, last_pressure does too, and the next end that presses
    // takes over.
    if (std::int64_t(id) == current_physical_id)
        last_pressure = pressure;
    packets.add(p);
}

void c_tablet_base::add_mouse_point(int x, int y, int pressure)
{
    c_packet* p = get_free_packet();
    p->x = p->input_x = p->shown_x = x;
    p->y = p->input_y = p->shown_y = y;
    p->pressure = p->input_pressure = pressure;
    p->status = 0;
    p->time = 0;
    p->azimuth = 0;
    p->altitude = 0;
    p->physical_id = 0;
    packets.add(p);
}

c_packet* c_tablet_base::get_free_packet()
{
    if (!pool.items.empty()) {
        c_packet* p = pool.items.back();
        pool.items.pop_back();
        return p;
    }
    store.push_back(std::make_unique<c_packet>());
    return store.back().get();
}

void c_tablet_base::recycle_packets(c_packets& list)
{
    // Added in reverse because get_free_packet takes from the back: the next stroke reuses the
    // packets in their old order.
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it)
        pool.add(*it);
    list.clear();
}

}  // namespace paint
