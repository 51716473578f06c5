// Conversions, minimum and maximum, debug printing and the string list
// wrapper.
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/debug_print.h"
#include "foundation/geometry/min_max.h"
#include "foundation/string_list.h"
#include "foundation/text_utils.h"
#include "platform/core/exception.h"
#include "support/debug_capture.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "support/throw_reason.h"

namespace {

TEST(Utilities, ConversionsFollowTheClassLibrary)
{
    EXPECT_EQ(str_to_int("12"), 12);
    EXPECT_THROW(str_to_int("12.0"), EConvertError);
    EXPECT_DOUBLE_EQ(str_to_float("2.9"), 2.9);
    // A comma is refused as decimal separator, so the result must not depend on the user's
    // regional settings.
    EXPECT_THROW(str_to_float("2,9"), EConvertError);
    EXPECT_EQ(int_to_str(-3), "-3");
    EXPECT_EQ(int_to_text(40), "40");
    EXPECT_EQ(float_to_str(72.0), "72");
    EXPECT_EQ(float_to_str(0.5), "0.5");
    // ASCII letters are lowered while the multi-byte characters must come through byte for byte.
    EXPECT_EQ(str_to_lower("Shift+CTRL 日本"), "shift+ctrl 日本");
    EXPECT_TRUE(str_contains("ctrl+shift", "shift"));
    // The first argument is the text searched and the second the part looked for; swapping them
    // changes the answer.
    EXPECT_FALSE(str_contains("shift", "ctrl+shift"));
    EXPECT_TRUE(str_contains("レイヤー1", "ヤー"));
}

TEST(Utilities, TiesReturnTheSecondArgument)
{
    // 0.0 and -0.0 compare equal, so the sign shows which one came back.
    EXPECT_TRUE(std::signbit(min_double(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(min_double(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max_double(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(max_double(-0.0, 0.0)));
    EXPECT_EQ(min_double(1, 2), 1);
    EXPECT_EQ(max_double(1, 2), 2);

    struct {
        int a, b, min, max;
    } cases[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {-5, 3, -5, 3}, {4, 4, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(min_int(c.a, c.b), c.min);
        EXPECT_EQ(max_int(c.a, c.b), c.max);
        EXPECT_EQ(min_long(c.a, c.b), c.min);
        EXPECT_EQ(max_long(c.a, c.b), c.max);
    }
    // 4000000000 does not fit a signed 32-bit int. Compared as signed it would be negative and
    // wrongly come out as the minimum.
    EXPECT_EQ(min_unsigned(3u, 4000000000u), 3u);
    EXPECT_EQ(max_unsigned(3u, 4000000000u), 4000000000u);

    // The contents are not read, only addresses are compared. buffer + 8 is one past the end,
    // which may be formed and compared but not dereferenced.
    unsigned char buffer[8];
    EXPECT_EQ(min_ptr(buffer + 6, buffer + 8), buffer + 6);
    EXPECT_EQ(min_ptr(buffer + 8, buffer + 2), buffer + 2);
}

TEST(Utilities, DebugPrintSendsPendingTextFirstAndClearsIt)
{
    test::debug_capture capture;
    dprinter().pending = "pending ";
    debug_print("text");
    EXPECT_TRUE(dprinter().pending.IsEmpty());
    debug_print_int(-12);
    // Two lines, not three: the pending text is joined to the front of the first message and is
    // not repeated before the second.
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"pending text", "-12"}));
}

TEST(Utilities, StringListWrapperReadsAndWritesLines)
{
    test::temp_dir dir;
    c_string_list list;
    list.add("");
    list.add("にゃーん");
    list.add("○●◎");
    list.save_to_file(dir.file("brushtext.txt").c_str());
    // Every line ends in CR LF, the last one included, and the empty first line is kept as a bare
    // line break.
    EXPECT_EQ(test::read_file(dir.file("brushtext.txt")), "\r\nにゃーん\r\n○●◎\r\n");

    // Mixes LF and CR LF and ends without a line break. The last four bytes are not valid UTF-8;
    // load has to convert them to the text expected from get_line(2).
    test::write_file(dir.file("sizes.txt"), "640 x 480\n800 x 600\r\n\x93\xFA\x96\x7B");
    c_string_list sizes;
    sizes.load(dir.file("sizes.txt").c_str());
    ASSERT_EQ(sizes.count(), 3);
    EXPECT_EQ(sizes.get_line(1), "800 x 600");
    EXPECT_EQ(sizes.get_line(2), "日本");
    EXPECT_EQ(sizes.get_text(), "640 x 480\r\n800 x 600\r\n日本\r\n");
    sizes.set_text("a\nb");
    EXPECT_EQ(sizes.count(), 2);
    // With two lines the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int bad : {2, -1}) {
        EXPECT_THROW_REASON(sizes.get_line(bad), "error", "string_list.index_out_of_range");
    }
    EXPECT_THROW(sizes.load(dir.file("missing.txt").c_str()), EFOpenError);
}

}  // namespace
