#include "brush/engine/pressure_table.h"

#include <gtest/gtest.h>

#include <string>

namespace paint {
namespace {

pressure_table built(const char* text, pressure_fallback fallback = pressure_fallback::identity)
{
    c_prs_table_cache_list cache;
    pressure_table table{};
    build_pressure_table(table, text, cache, fallback);
    return table;
}

TEST(PressureTable, StraightCurves)
{
    pressure_table identity = built("0 0 4096 4096");
    pressure_table empty = built("");
    pressure_table zero = built("0 0 4096 0");
    for (int i = 0; i < pressure_steps; ++i) {
        auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(identity[k], i);
        ASSERT_EQ(empty[k], i);  // the empty text is the identity curve
        ASSERT_EQ(zero[k], 0);
    }
}

TEST(PressureTable, OvershootIsClampedToTheRange)
{
    // Through (0, 0), (1024, 4096), (4096, 0): the spline rises above 1.0
    // around x = 1024 and, past (4096, 0), would fall below 0.0.
    pressure_table table = built("0 0 1024 4096 2048 4096 4096 0");
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1024], 4096);
    EXPECT_EQ(table[1536], 4096);  // above 1.0 there
    EXPECT_EQ(table[4096], 0);
    for (std::uint16_t v : table)
        ASSERT_LE(v, 4096);

    pressure_table below = built("0 2048 1024 0 3072 0 4096 2048");
    EXPECT_EQ(below[2048], 0);  // the curve dips below 0.0 between the zeros
    EXPECT_EQ(below[0], 2048);
}

TEST(PressureTable, MalformedCurvesFallBack)
{
    const char* bad[] = {"0 0 4096",            // odd count
                         "0 0 abc 4096",        // not a number
                         "0 0 99999999999 1",   // too long a number
                         "2048 2048",           // one point
                         "0 0 2048 100 2048 4000 4096 4096",  // two points at one x
                         "4096 4096 0 0"};      // x falling
    for (const char* text : bad) {
        pressure_table identity = built(text, pressure_fallback::identity);
        pressure_table zero = built(text, pressure_fallback::zero);
        EXPECT_EQ(identity[100], 100) << text;
        EXPECT_EQ(identity[4096], 4096) << text;
        EXPECT_EQ(zero[100], 0) << text;
        EXPECT_EQ(zero[4096], 0) << text;
    }
}

TEST(PressureTable, CacheKeepsTwentyCurvesInOrderOfUse)
{
    c_prs_table_cache_list cache;
    ASSERT_EQ(cache.entries.size(), 20u);
    for (const std::unique_ptr<c_prs_table_cache>& entry : cache.entries)
        EXPECT_EQ(entry->key, ".");

    auto curve = [](int i) { return AnsiString(("0 0 4096 " + std::to_string(100 * i)).c_str()); };
    pressure_table table{};
    for (int i = 0; i < 20; ++i)
        build_pressure_table(table, curve(i), cache, pressure_fallback::identity);
    EXPECT_EQ(cache.entries.front()->key, curve(0));
    EXPECT_EQ(cache.entries.back()->key, curve(19));

    // Using curve 0 again makes it the most recent; a cached curve is not
    // evaluated again (the marked entry comes back as it is).
    cache.entries.front()->entries[7] = 1234;
    build_pressure_table(table, curve(0), cache, pressure_fallback::identity);
    EXPECT_EQ(table[7], 1234);
    EXPECT_EQ(cache.entries.back()->key, curve(0));
    EXPECT_EQ(cache.entries.front()->key, curve(1));

    // The 21st distinct curve evicts the least recently used: curve 1.
    build_pressure_table(table, curve(20), cache, pressure_fallback::identity);
    EXPECT_EQ(cache.entries.size(), 20u);
    EXPECT_EQ(cache.find(curve(1)), nullptr);
    EXPECT_NE(cache.find(curve(0)), nullptr);
    EXPECT_EQ(cache.entries.back()->key, curve(0));
}

}  // namespace
}  // namespace paint
