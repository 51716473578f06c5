// Pen input through the tablet interface: one context per canvas window,
// the queued packets read into c_packet records (pressure 0 .. 4096,
// positions in screen pixels at eighth-pixel resolution) and handed out one
// by one while a stroke runs. Mouse points join the same list as packets of
// full pressure. The stroke stabiliser (c_tablet) builds on this.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/wintab/wintab_types.h"

class window;

namespace paint {

class c_packet {
public:
    virtual ~c_packet() = default;

    std::uint32_t status = 0;
    double shown_x = 0, shown_y = 0;
    // As read; the stabiliser pulls the working values back toward these.
    double input_x = 0, input_y = 0, input_pressure = 0;
    // What the stabiliser smooths and the consumer receives.
    double x = 0, y = 0, pressure = 0;
    double time = 0;  // milliseconds; 0 for mouse points
    std::int32_t azimuth = 0;
    std::int32_t altitude = 0;
    std::uint32_t physical_id = 0;
};

// A list of packets in order; it does not own them (the tablet moves
// packets between its lists and keeps them all).
class c_packets {
public:
    std::vector<c_packet*> items;

    int size() const { return static_cast<int>(items.size()); }
    c_packet* operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
    void add(c_packet* p) { items.push_back(p); }
    void clear() { items.clear(); }
};

// Shared by every tablet: the pen end that touched first in the running
// stroke (-1 outside a stroke), its last pressure, and the indexes of the
// touch-strip and touch-ring extensions (-1 when absent).
constexpr double pressure_scale = 4096.0;
extern std::int64_t current_physical_id;
extern double last_pressure;
extern int touch_strip_extension;
extern int touch_ring_extension;

class c_tablet_base {
public:
    // Opens a context for the window over the whole virtual screen in
    // eighths of a pixel (no context without a driver).
    explicit c_tablet_base(window* hwnd);
    virtual ~c_tablet_base();
    c_tablet_base(const c_tablet_base&) = delete;
    c_tablet_base& operator=(const c_tablet_base&) = delete;

    // Pen-down: reads the device's maximum pressure (0 when it cannot be
    // read, which stops reading), forgets the pen end and puts every packet
    // of the list back into the pool.
    virtual void begin();
    // Takes the queued packets into the list (see the source for the
    // pressure and position rules).
    virtual void read_packets();
    // The same, but only the packets up to the given message time (all
    // when none is given): later ones are held back and come first in the
    // next read.
    void read_packets_through(std::optional<std::uint32_t> time);
    virtual void end();
    virtual int packet_count() const { return packets.size(); }
    // The packet at the read index into the current point; false when none.
    virtual bool next_packet();

    // A mouse point, appended as a packet.
    void add_mouse_point(int x, int y, int pressure);
    c_packet* get_free_packet();
    void recycle_packets(c_packets& list);

    // The current point of the consumer after next_packet.
    struct point {
        double x = 0, y = 0, pressure = 0, time = 0;
        std::uint32_t status = 0;
        std::int32_t azimuth = 0, altitude = 0;
    };

    window* hwnd = nullptr;
    HCTX context = nullptr;
    std::int32_t output_extent_x = 0;
    std::int32_t output_extent_y = 0;
    point current;
    c_packets packets;
    c_packets pool;
    std::int32_t read_count = 0;
    std::uint8_t wait = 0;
    std::int32_t read_index = 0;
    double maximum_pressure = 0;
    std::uint8_t in_stroke = 0;

protected:
    // Copies packet p into the current point.
    void hand_out(const c_packet& p);

private:
    // Turns one raw packet into a list packet at the given position.
    void take_packet(const PACKET& raw, double pressure, double x, double y);

    // Packets read from the driver but left for the next read (at most
    // one batch).
    std::vector<PACKET> held_back;
    // Every packet the tablet made; the lists only point into it.
    std::vector<std::unique_ptr<c_packet>> store;
};

}  // namespace paint
