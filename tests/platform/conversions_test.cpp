/*
 * Checks the conversions between text and numbers: what the strict parsers accept or refuse with
 * EConvertError, how a double is written, and that the two directions agree. The last test
 * switches the C locale of the whole process and sets it back, since the conversions must use a
 * dot whatever the user's locale says.
 */
#include "platform/core/conversions.h"

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace {

// The $ prefix means hexadecimal, so $1F is 16 + 15 = 31. 2147483648 is one past the largest
// 32-bit int and must raise rather than wrap.
TEST(Conversions, StrToIntAcceptsOnlyWholeNumbers)
{
    struct {
        const char* text;
        // When false, the call must throw and value is not looked at.
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},          {"12", true, 12},       {"-7", true, -7},       {" 42 ", true, 42},
        {"+3", true, 3},         {"$1F", true, 31},      {"2147483647", true, 2147483647},
        {"", false, 0},          {"12a", false, 0},      {"1.5", false, 0},      {"--1", false, 0},
        {"2147483648", false, 0}, {"abc", false, 0},     {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_EQ(StrToInt(c.text), c.value);
        else
            EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    EXPECT_EQ(IntToStr(-45), "-45");
}

TEST(Conversions, StrToFloatIsStrictAndUsesDot)
{
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},   {"-2", true, -2},     {" 72 ", true, 72},  {"1E-5", true, 1e-5},
        {"2.5e3", true, 2500}, {".5", true, 0.5},   {"", false, 0},      {"1,5", false, 0},
        {"abc", false, 0},    {"1.5x", false, 0},   {"+-1", false, 0},   {"infinity", false, 0}, {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
        else
            EXPECT_THROW(StrToFloat(c.text), EConvertError);
    }
}

// The last digit is rounded, not cut, as 2/3 shows. Very large or tiny values switch to an
// exponent without a plus sign, while 0.0001 stays plain.
TEST(Conversions, FloatToStrGivesFifteenSignificantDigits)
{
    struct {
        double value;
        const char* text;
    } cases[] = {
        {72.0, "72"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {600, "600"},
        {HUGE_VAL, "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

// Fifteen digits cannot carry a full double, hence the relative tolerance: 1/3 comes back about
// 3.3e-16 off, within the 3.3e-15 allowed.
TEST(Conversions, FloatTextRoundTripsThroughParse)
{
    for (double v : {72.0, 0.1, -3.25, 1e20, 1.5e-7, 400.0, 1.0 / 3})
        EXPECT_NEAR(StrToFloat(FloatToStr(v)), v, std::fabs(v) * 1e-14) << v;
}

TEST(Conversions, NumbersIgnoreTheUserLocale)
{
    const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ja_JP.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : comma_locales)
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    // The locale belongs to the process, so later tests would inherit the comma without this.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
