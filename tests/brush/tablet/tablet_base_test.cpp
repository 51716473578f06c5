// The tablet binding over the headless driver: pressure scaling and the
// light start, positions in eighths of a pixel, cursor positions when the
// packets' own are off, mouse points without a driver, and the pen end that
// owns the stroke's pressure.
#include <gtest/gtest.h>

#include <vector>

#include "brush/tablet/tablet_base.h"
#include "brush/tablet/tablet_fixture.h"

namespace paint {
namespace {

using test_support::tablet_test;

class TabletBase : public tablet_test {};

std::vector<double> pressures(const c_tablet_base& t)
{
    std::vector<double> out;
    for (c_packet* p : t.packets.items)
        out.push_back(p->pressure);
    return out;
}

TEST_F(TabletBase, Pressure_ScaledToTheAxisAndStartingLight)
{
    platform::wintab::set_pressure_maximum(1023);
    c_tablet_base t(canvas);
    ASSERT_NE(t.context, nullptr);
    EXPECT_EQ(t.output_extent_x, 1280 * 8);
    EXPECT_EQ(t.output_extent_y, -1024 * 8);
    t.begin();
    EXPECT_EQ(t.maximum_pressure, 1023);
    // raw 1023, 1023, 0: the first enters at 0.1, then 4096 - 1 and 0.
    pen(10, 10, 1.0);
    pen(11, 10, 1.0);
    pen(12, 10, 0.0);
    drain();
    t.read_packets();
    EXPECT_EQ(pressures(t), (std::vector<double>{0.1, 4095, 0}));
    EXPECT_EQ(t.read_count, 3);
    // Later batches are not capped.
    pen(13, 10, 1.0);
    drain();
    t.read_packets();
    EXPECT_EQ(t.packets[3]->pressure, 4095);
    // A new stroke starts light again.
    t.begin();
    EXPECT_EQ(t.packet_count(), 0);
    pen(14, 10, 1.0);
    drain();
    t.read_packets();
    EXPECT_EQ(pressures(t), (std::vector<double>{0.1}));
}

TEST_F(TabletBase, Position_IsTheContextPositionInPixels)
{
    c_tablet_base t(canvas);
    t.begin();
    // Context position (801, -40).
    pen(100.125, -5, 0.5);
    drain();
    t.read_packets();
    ASSERT_EQ(t.packet_count(), 1);
    const c_packet& p = *t.packets[0];
    EXPECT_EQ(p.x, 99.625);
    EXPECT_EQ(p.y, -5.5);
    EXPECT_EQ(p.input_x, 99.625);
    EXPECT_EQ(p.shown_y, -5.5);
    EXPECT_EQ(p.altitude, 900);
    ASSERT_TRUE(t.next_packet());
    EXPECT_EQ(t.current.x, 99.625);
    EXPECT_EQ(t.current.y, -5.5);
    EXPECT_EQ(t.current.time, screen.time());
    EXPECT_FALSE(t.next_packet());
}

TEST_F(TabletBase, PacketPositionsOff_OnePacketAtTheCursor)
{
    struct row {
        bool packet_positions;
        int expected_packets;
    };
    for (row r : {row{true, 5}, row{false, 1}}) {
        SCOPED_TRACE(r.packet_positions);
        use_tablet_coordinates = r.packet_positions;
        c_tablet_base t(canvas);
        t.begin();
        for (int i = 0; i < 5; ++i)
            pen(20.5 + i, 30.25, 0.5);
        drain();
        t.read_packets();
        ASSERT_EQ(t.packet_count(), r.expected_packets);
        EXPECT_EQ(t.read_count, r.expected_packets);
        const c_packet& last = *t.packets[r.expected_packets - 1];
        if (r.packet_positions) {
            EXPECT_EQ(last.x, 24.5 - 0.5);
        } else {
            POINT cursor{};
            GetCursorPos(&cursor);
            EXPECT_EQ(cursor.x, 24);
            EXPECT_EQ(last.x, 24);
            EXPECT_EQ(last.y, 30);
            // Several packets in the batch: no light start.
            EXPECT_NEAR(last.pressure, 0.5 * 4096 - 1, 0.6);
        }
    }
}

TEST_F(TabletBase, WithoutDriver_OnlyMousePoints)
{
    platform::wintab::set_driver_present(false);
    c_tablet_base t(canvas);
    EXPECT_EQ(t.context, nullptr);
    t.begin();
    EXPECT_EQ(t.maximum_pressure, 0);
    pen(10, 10, 1.0);
    drain();
    t.read_packets();
    EXPECT_EQ(t.packet_count(), 0);
    EXPECT_FALSE(t.next_packet());
    t.add_mouse_point(30, 40, 4095);
    ASSERT_TRUE(t.next_packet());
    EXPECT_EQ(t.current.x, 30);
    EXPECT_EQ(t.current.y, 40);
    EXPECT_EQ(t.current.pressure, 4095);
    EXPECT_EQ(t.current.time, 0);
    EXPECT_FALSE(t.next_packet());
}

TEST_F(TabletBase, LastPressure_FollowsThePenEndThatTouchedFirst)
{
    platform::wintab::set_pressure_maximum(4096);
    c_tablet_base t(canvas);
    t.begin();
    EXPECT_EQ(current_physical_id, -1);
    pen(10, 10, 0.0, true);    // the eraser hovers: no touch yet
    pen(10, 10, 0.5);          // the tip touches first
    pen(11, 10, 0.75, true);   // the eraser's pressure does not count
    pen(12, 10, 0.25);
    drain();
    t.read_packets();
    EXPECT_EQ(current_physical_id, 1);
    EXPECT_EQ(last_pressure, 0.25 * 4096 - 1);
    EXPECT_EQ(t.packets[2]->physical_id, 2u);
    EXPECT_EQ(t.packets[2]->status, unsigned(TPS_INVERT));
    t.end();
    EXPECT_EQ(current_physical_id, -1);
    EXPECT_EQ(last_pressure, 0);
    EXPECT_EQ(t.in_stroke, 0);
    // Packets go back to the pool at the next begin and are reused.
    c_packet* first = t.packets[0];
    t.begin();
    EXPECT_EQ(t.pool.size(), 4);
    t.add_mouse_point(1, 2, 4095);
    EXPECT_EQ(t.packets[0], first);
}

}  // namespace
}  // namespace paint
