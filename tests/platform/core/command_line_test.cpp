// The command line as the class library hands it out.
#include <gtest/gtest.h>

#include "platform/core/command_line.h"

TEST(CommandLine, ArgumentsCountAfterTheProgramAndReadEmptyOutsideThem)
{
    const char* const argv[] = {"/opt/fp/fubopaint", "a.psd", "/tmp/画像 2.png"};
    platform::set_command_line(3, argv);
    // argc counts the program too, so 3 entries give 2 arguments, and ParamStr(2) is the last with
    // text.
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0).str(), "/opt/fp/fubopaint");
    EXPECT_EQ(ParamStr(1).str(), "a.psd");
    EXPECT_EQ(ParamStr(2).str(), "/tmp/画像 2.png");
    EXPECT_EQ(ParamStr(3).str(), "");
    EXPECT_EQ(ParamStr(-1).str(), "");

    // With no entries at all the count stays 0 rather than 0 - 1 = -1, and even ParamStr(0) is
    // empty.
    platform::set_command_line(0, nullptr);
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(ParamStr(0).str(), "");
}
