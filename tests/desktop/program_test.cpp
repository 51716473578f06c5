// The program chooses the desktop when there is a display and says clearly
// that it needs one when there is none.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace desktop_test {
namespace {

std::string program()
{
    // The tests live in tests/ of the build folder, the program beside it.
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/fubopaint";
}

TEST(Program, WithoutADisplaySaysItNeedsOneAndFails)
{
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + program() + "' 2>&1";
    std::string out = output_of(command);
    EXPECT_NE(out.find("needs a graphical desktop"), std::string::npos) << out;
    EXPECT_NE(run("env -u DISPLAY -u WAYLAND_DISPLAY '" + program() + "' >/dev/null 2>&1"), 0);
}

TEST(Program, WithABrokenDisplayFails)
{
    std::string out = output_of("DISPLAY=:4711 '" + program() + "' 2>&1");
    EXPECT_NE(out.find("cannot open the X11 display \":4711\""), std::string::npos) << out;
    EXPECT_NE(run("DISPLAY=:4711 '" + program() + "' >/dev/null 2>&1"), 0);
}

TEST(Program, WithADisplayStartsAndNamesItself)
{
    std::string out = output_of("'" + program() + "' --version 2>/dev/null");
    EXPECT_EQ(out.rfind("fubopaint ", 0), 0u) << out;
    EXPECT_EQ(run("'" + program() + "' --version >/dev/null 2>&1"), 0);
}

}  // namespace
}  // namespace desktop_test
