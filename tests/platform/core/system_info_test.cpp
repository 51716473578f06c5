/*
 * Checks the processor count, the memory status and the stored screen cursor, which tests can set.
 * These values outlive a test, so each test that sets one ends by putting the default back.
 */
#include "platform/core/system_info.h"

#include <gtest/gtest.h>

#include "platform/core/screen_cursor.h"

namespace {

TEST(SystemInfo, ProcessorCountCanBeOverridden)
{
    EXPECT_GE(platform::processor_count(), 1);
    platform::set_processor_count(1);
    EXPECT_EQ(platform::processor_count(), 1);
    platform::set_processor_count(6);
    EXPECT_EQ(platform::processor_count(), 6);
    // Zero is not taken as a count but drops the override: the result is at least 1 again.
    platform::set_processor_count(0);
    EXPECT_GE(platform::processor_count(), 1);
}

TEST(SystemInfo, MemoryStatusFromTheSystemIsConsistent)
{
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_LE(s.dwMemoryLoad, 100u);
    EXPECT_GT(s.dwTotalPhys, 0u);
    EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
    EXPECT_GE(s.dwTotalPageFile, s.dwTotalPhys);
    EXPECT_LE(s.dwAvailVirtual, s.dwTotalVirtual);
}

TEST(SystemInfo, MemoryStatusCanBeOverridden)
{
    platform::set_memory_status([](MEMORYSTATUS& s) {
        s.dwMemoryLoad = 85;
        s.dwTotalPhys = 1000;
    });
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwMemoryLoad, 85u);
    EXPECT_EQ(s.dwTotalPhys, 1000u);
    platform::set_memory_status(nullptr);
    GlobalMemoryStatus(&s);
    // Real memory is far above 1000 bytes, so a larger total shows that the override is gone.
    EXPECT_GT(s.dwTotalPhys, 1000u);
}

TEST(ScreenCursor, IsAStoredValue)
{
    platform::set_screen_cursor(5);
    EXPECT_EQ(platform::screen_cursor(), 5);
    platform::set_screen_cursor(platform::cursor_default);
    EXPECT_EQ(platform::screen_cursor(), 0);
}

}  // namespace
