/*
 * Checks that numbers and text convert both ways by one fixed notation: parsing that raises
 * EConvertError unless the whole text is a number, a dot as the decimal mark, and fifteen
 * significant digits on output. The tests share no data, but the last one changes the global C++
 * locale and then the C locale, both process-wide, and has to set each back.
 */
#include "platform/core/conversions.h"

#include <clocale>
#include <cmath>
#include <locale>

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace {

// Blanks may surround the number but not split it: " 42 " is 42 while "1 2" raises.
TEST(Conversions, StrToIntAcceptsOnlyWholeNumbers)
{
    struct {
        const char* text;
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

// strtod alone would take more than this: infinity, 0x10 and nan(1) are valid to it but must be
// refused here.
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
        // The words for infinities in any case, with blanks and control
        // characters around as any number.
        {"INF", true, HUGE_VAL}, {"inf", true, HUGE_VAL}, {"\t+Inf\n", true, HUGE_VAL}, {" -iNF ", true, -HUGE_VAL},
        {"+-INF", false, 0},  {"IN F", false, 0},   {"1 2", false, 0},   {"+5", true, 5},     {"\x01 3e2 ", true, 300},
        {"+", false, 0},      {" ", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
        else
            EXPECT_THROW(StrToFloat(c.text), EConvertError);
    }
    // NaN is unequal to itself, so it does not fit the table above and is checked with isnan.
    for (const char* nan : {"NAN", "nan", " NaN\r"})
        EXPECT_TRUE(std::isnan(StrToFloat(nan))) << nan;
    EXPECT_THROW(StrToFloat("nan(1)"), EConvertError);
}

// 1/3 and 2/3 show the fifteenth digit rounded; 18 digits before the point turn into E17, the
// exponent written without a plus.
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

TEST(Conversions, FloatTextRoundTripsThroughParse)
{
    for (double v : {72.0, 0.1, -3.25, 1e20, 1.5e-7, 400.0, 1.0 / 3})
        EXPECT_NEAR(StrToFloat(FloatToStr(v)), v, std::fabs(v) * 1e-14) << v;
}

// A C++ locale whose numbers use a decimal comma.
struct comma_numpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(Conversions, NumbersIgnoreTheUserLocale)
{
    // The C++ global locale (streams) ...
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
    // A stream made now takes the comma from the global locale, so number code on a plain stream
    // would write 1,5. The mixed locale has no name, so setting it leaves the C locale as it was;
    // hence the second half.
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    std::locale::global(previous);

    // ... and the C locale (printf and strtod), as GTK sets it from the
    // environment, when such a locale is installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        // setlocale returns null for a locale that is not installed and changes nothing.
        if (!std::setlocale(LC_ALL, name))
            continue;
        EXPECT_EQ(FloatToStr(1.5), "1.5") << name;
        EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5) << name;
        EXPECT_THROW(StrToFloat("1,5"), EConvertError) << name;
        // Back to the start-up locale before the next name, and for the tests that follow.
        std::setlocale(LC_ALL, "C");
    }
}

}  // namespace
