/*
 * Tests for a guard object that shows the hourglass during long work. Its update() switches the
 * cursor once more than the given delay has passed since construction, and its destructor puts
 * back the cursor found at the start. The fixture replaces the platform clock, so time moves only
 * when a test changes now.
 */
#include "foundation/set_cursor.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"

namespace {

struct virtual_clock : ::testing::Test {
    std::uint32_t now = 1000;
    void SetUp() override
    {
        platform::set_clock([this] { return now; });
        platform::set_screen_cursor(7);
    }
    void TearDown() override
    {
        // The installed clock captures this, so it must go before the fixture is destroyed.
        platform::set_clock(nullptr);
        platform::set_screen_cursor(platform::cursor_default);
    }
};

TEST_F(virtual_clock, ShortOperationsKeepTheCursor)
{
    {
        c_set_cursor busy(300);
        now += 300;  // not more than the delay
        busy.update();
        EXPECT_EQ(platform::screen_cursor(), 7);
        EXPECT_FALSE(busy.switched);
    }
    EXPECT_EQ(platform::screen_cursor(), 7);
}

TEST_F(virtual_clock, LongOperationsShowTheHourglassUntilTheEnd)
{
    {
        c_set_cursor busy(300);
        now += 301;
        busy.update();
        EXPECT_EQ(platform::screen_cursor(), platform::cursor_hourglass);
        platform::set_screen_cursor(3);  // something changed it meanwhile
        busy.update();
        EXPECT_EQ(platform::screen_cursor(), platform::cursor_hourglass);
    }
    EXPECT_EQ(platform::screen_cursor(), 7);
}

TEST_F(virtual_clock, DelayIsTimedAcrossTheTickWrap)
{
    // 0x100 = 256 ms before the 32-bit counter wraps to 0, so 0x20 is 256 + 32 ms later.
    now = 0xFFFFFF00u;
    c_set_cursor busy(300);
    now = 0x20;  // 0x120 = 288 ms later
    busy.update();
    EXPECT_FALSE(busy.switched);
    now = 0x40;  // 320 ms
    busy.update();
    EXPECT_TRUE(busy.switched);
}

}  // namespace
