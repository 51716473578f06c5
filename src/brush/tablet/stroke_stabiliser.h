// The stroke stabiliser: a tablet that keeps a pen stroke's packets, holds
// the next one back until enough path or enough later packets exist, and
// smooths the pending packets' positions and pressures, pulling each one
// slightly back toward where the pen really was. How long it waits and how
// hard it smooths come from a level (0 .. 14) of one of two level sets, a
// strength and the global setting "補正S".
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "brush/tablet/tablet_base.h"

namespace paint {

class c_brush;

struct c_hosei_data {
    double length = 0;   // path length in pixels
    std::int32_t count = 0;  // packet count
};

// One level: wait while the pending path is shorter than a threshold's
// length and fewer packets than its count are pending; the weight scales
// the corrections.
class c_hosei {
public:
    virtual ~c_hosei() = default;
    std::vector<c_hosei_data> thresholds;
    double weight = 1.0;
};

constexpr int stabiliser_level_count = 15;

// On four consecutive packets (working positions): when they bend gently,
// C moves by w toward the circle through A, B and D; B is then pulled
// toward its input position in every case.
void correct_curve(const c_packet& a, c_packet& b, c_packet& c, const c_packet& d, double w);
using c_hosei_set = std::array<c_hosei, stabiliser_level_count>;

class c_tablet : public c_tablet_base {
public:
    explicit c_tablet(window* hwnd);

    // The stroke's packets stay until the next begin.
    void end() override {}
    // The next packet after the simple smoothing (the canvas, point by point).
    bool next_packet() override;
    // Whether the next packet must be held back.
    virtual bool wait_for_more();

    // The next packet after curve correction and weighted smoothing.
    bool next_corrected();
    // The settled points (consumed) into settled, the tentative tail (not
    // consumed) into tentative.
    void split_stabilized_points();
    // Corrects every pending packet in place, consuming none.
    void advance_stabilizer();

    // What the tool code sets at pen-down from the brush: the level from
    // parameter 16 (less one), the strength from 45, the set from 34; the
    // wait flag goes on.
    void configure(const c_brush& brush);

    // The level as the tables are indexed: any stored value is kept to
    // 0 .. 14 (a brush may hold any number).
    int level_index() const;

    // The packets the stabiliser works on: the first visible_limit ones,
    // all of them while it is below 0. Packets that came together are
    // taken one by one this way, as if each had come on its own.
    int visible_packets() const { return visible_limit < 0 ? packets.size() : std::min(visible_limit, packets.size()); }
    std::int32_t visible_limit = -1;

    c_hosei_set* current_set = nullptr;
    c_hosei_set plain_set;
    c_hosei_set weighted_set;
    std::int32_t level = 4;
    std::int32_t strength = 3;
    c_packets settled;
    c_packets tentative;

private:
    // The working values of the packets from the first one a split reads
    // to the newest, side by side so that the passes walk neighbouring
    // memory; kept between splits so that a stroke allocates only while
    // its window grows.
    struct window_values {
        std::vector<double> x, y, pressure, input_x, input_y;
        // The pull toward the input position's constant term, e times the
        // input position, the same in every pass of a split.
        std::vector<double> pulled_x, pulled_y;
    };

    // The stabiliser's walk over the pending packets; collect fills the
    // settled and tentative lists, else it only corrects.
    void run_split(bool collect);
    // next_corrected on the window's values; base is the packet index of
    // the window's first value.
    bool next_corrected_in(window_values& v, int base, int n);
    bool window_waits(const window_values& v, int base, int n) const;

    window_values window_;
};

}  // namespace paint
