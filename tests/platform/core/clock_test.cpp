#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless_backend.h"

namespace platform {
namespace {

// The microsecond clock is the millisecond clock, finer: a test's clock
// serves both, moved on by whole milliseconds or parts of one, and the real
// clock's two readings agree.
TEST(ProgramClock, MicrosecondsAreTheSameClockFiner)
{
    {
        headless_backend screen;
        screen.install(1000);
        EXPECT_EQ(clock_us(), 1000000u);
        screen.advance_us(1500);
        EXPECT_EQ(timeGetTime(), 1001u);
        EXPECT_EQ(clock_us(), 1001500u);
        screen.advance_us(600);
        screen.advance(2);
        EXPECT_EQ(timeGetTime(), 1004u);
        EXPECT_EQ(clock_us(), 1004100u);
    }
    // A millisecond clock alone reads as its whole milliseconds.
    set_clock([] { return 1234u; });
    EXPECT_EQ(clock_us(), 1234000u);
    set_clock({});
    const std::uint64_t before = clock_us();
    const std::uint32_t ms = timeGetTime();
    const std::uint64_t after = clock_us();
    EXPECT_LE(before, after);
    EXPECT_LE(before / 1000, ms);
    EXPECT_LE(ms, after / 1000);
}

}  // namespace
}  // namespace platform
