/*
 * Covers three small helpers: drawing a disc into a byte mask, folding a sum and count into an
 * average, and copying the system's memory figures. The tests share no data, but the memory test
 * swaps a hook that lives outside it.
 */
#include <gtest/gtest.h>
#include <string>

#include "foundation/geometry/disc_mask.h"
#include "foundation/memory_status.h"
#include "foundation/tasks/running_average.h"
#include "platform/core/system_info.h"

namespace {

using namespace paint;

TEST(SmallRoutines, FillDiscCentresTheDisc)
{
    // Padded rows (stride 5) show that the stride is honoured.
    unsigned char bytes[3 * 5];
    for (auto& b : bytes)
        b = 9;
    // Radius 1 touches a 3 by 3 square, so the two 9s at the end of each row must survive.
    fill_disc(bytes, 5, 1);
    std::string grid;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j)
            grid += char('0' + bytes[i * 5 + j]);
    EXPECT_EQ(grid, "01099"
                    "11199"
                    "01099");

    unsigned char big[7 * 7];
    fill_disc(big, 7, 3);
    EXPECT_EQ(big[3 * 7 + 0], 1);  // (0, 3): on the circle
    EXPECT_EQ(big[1 * 7 + 1], 1);  // 2^2 + 2^2 = 8 <= 9
    EXPECT_EQ(big[0], 0);          // 3^2 + 3^2 = 18 > 9
}

TEST(SmallRoutines, RunningAverage)
{
    c_running_average r;
    r.average = 32;
    update_running_average(r);
    EXPECT_EQ(r.average, 32);  // count 0: nothing changes
    r.sum = 100;
    r.count = 4;
    update_running_average(r);
    // The new samples average 100 / 4 = 25, which enters as 5 * 25 = 125; 957 / 32 then truncates
    // to 29. Sum and count restart from zero.
    EXPECT_EQ(r.average, (832 + 125) / 32);
    EXPECT_EQ(r.sum, 0);
    EXPECT_EQ(r.count, 0);
    r = c_running_average{-50, 2, 0, 3, 5};
    update_running_average(r);
    EXPECT_EQ(r.average, (5 * -25 + 15) / 32);  // truncates toward zero: -3
}

TEST(SmallRoutines, MemoryStatusFillsTheSevenValues)
{
    platform::set_memory_status([](MEMORYSTATUS& s) {
        s.dwMemoryLoad = 81;
        s.dwTotalPhys = 2;
        s.dwAvailPhys = 3;
        s.dwTotalPageFile = 4;
        s.dwAvailPageFile = 5;
        s.dwTotalVirtual = 6;
        s.dwAvailVirtual = 7;
    });
    c_memory_status m;
    get_memory_status(m);
    // The hook is set through a free function and would outlast this test, so it is taken out once
    // the values are copied.
    platform::set_memory_status(nullptr);
    // Each field distinct, so a swapped pair shows.
    EXPECT_EQ(m.memory_load, 81u);
    EXPECT_EQ(m.total_phys, 2u);
    EXPECT_EQ(m.avail_phys, 3u);
    EXPECT_EQ(m.total_page_file, 4u);
    EXPECT_EQ(m.avail_page_file, 5u);
    EXPECT_EQ(m.total_virtual, 6u);
    EXPECT_EQ(m.avail_virtual, 7u);
}

}  // namespace
