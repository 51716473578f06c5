#include "platform/backend/event_time.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(EventTime, BurstKeepsTheSpacingOfTheDeviceStamps)
{
    // Three pen moves 5 ms apart on the X server, all read at once.
    event_time_map map;
    EXPECT_EQ(map.to_local(10000, 500), 500u);
    EXPECT_EQ(map.to_local(10005, 520), 505u);
    EXPECT_EQ(map.to_local(10010, 520), 510u);
    EXPECT_EQ(map.to_local(10015, 520), 515u);
}

TEST(EventTime, FasterArrivalTightensTheOffset)
{
    event_time_map map;
    EXPECT_EQ(map.to_local(1000, 120), 120u);  // arrived late: offset guess -880
    EXPECT_EQ(map.to_local(1100, 200), 200u);  // shows the true offset is -900
    EXPECT_EQ(map.to_local(1110, 250), 210u);
}

TEST(EventTime, NeverGoesBackNorPastNow)
{
    event_time_map map;
    EXPECT_EQ(map.to_local(5000, 100), 100u);
    EXPECT_EQ(map.to_local(0, 150), 150u);        // unstamped: now
    EXPECT_EQ(map.to_local(5010, 150), 150u);     // would be 110, after 150 was given
    EXPECT_LE(map.to_local(6000, 160), 160u);
}

TEST(EventTime, WrapsWithTheThirtyTwoBitCounters)
{
    event_time_map map;
    EXPECT_EQ(map.to_local(0xfffffff0u, 1000), 1000u);
    EXPECT_EQ(map.to_local(0x00000010u, 1040), 1032u);
}

TEST(EventTime, DeviceClockJumpingBackIsFollowed)
{
    event_time_map map;
    EXPECT_EQ(map.to_local(900000, 1000), 1000u);
    // The server's clock restarted near zero: the next event is not taken
    // as fifteen minutes old.
    EXPECT_EQ(map.to_local(50, 2000), 2000u);
    EXPECT_EQ(map.to_local(60, 2010), 2010u);
}

}  // namespace
}  // namespace platform
