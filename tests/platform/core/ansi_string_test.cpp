/*
 * Checks AnsiString's 1-based editing calls and its number conversions, which raise EConvertError
 * on text that is not wholly a number.
 */
#include "platform/core/ansi_string.h"
#include "platform/core/exception.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiString, OneBasedOperations)
{
    AnsiString s("hello world");
    EXPECT_EQ(s.Pos("world"), 7);
    EXPECT_EQ(s.Pos("xyz"), 0);
    EXPECT_EQ(s.SubString(7, 100), "world");
    // Positions 0 to 2 are asked for and 0 holds nothing, so two characters come back.
    EXPECT_EQ(s.SubString(0, 3), "he");
    EXPECT_EQ(s[1], 'h');
    AnsiString t = s;
    // Removes " world", leaving hello; position 6 is then one past the end, where Insert appends.
    t.Delete(6, 6).Insert("!", 6);
    EXPECT_EQ(t, "hello!");
}

TEST(AnsiString, StrictNumberConversion)
{
    EXPECT_EQ(AnsiString(" 42 ").ToInt(), 42);
    EXPECT_EQ(AnsiString("-7").ToInt(), -7);
    EXPECT_EQ(AnsiString("$1F").ToInt(), 31);
    EXPECT_THROW(AnsiString("12a").ToInt(), EConvertError);
    EXPECT_THROW(AnsiString("").ToInt(), EConvertError);
    EXPECT_EQ(AnsiString("x").ToIntDef(5), 5);
    EXPECT_DOUBLE_EQ(AnsiString("1.5").ToDouble(), 1.5);
    EXPECT_THROW(AnsiString("1,5").ToDouble(), EConvertError);
}

}  // namespace
