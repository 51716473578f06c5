// The whole program on the X server: it starts in its own program folder,
// shows image window 0, and quits cleanly through that window's close
// request, saving its settings.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

std::string program_path()
{
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/fubopaint";
}

// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
bool send_delete_request(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AppProgram, StartsShowsWindowZeroAndQuitsSavingItsSettings)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path folder = fs::temp_directory_path() / ("fp_program_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(program_path(), folder / "fubopaint");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl((folder / "fubopaint").c_str(), "fubopaint", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string found = output_of("xdotool search --sync --onlyvisible --pid " + std::to_string(child) +
                                        " 2>/dev/null | head -1");
    const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
    ASSERT_NE(window, 0ul) << "no window of the program";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string shot = (folder / "window0.png").string();
    run("import -window root '" + shot + "' 2>/dev/null");
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        fs::copy_file(shot, fs::path(keep) / "app_window0.png", fs::copy_options::overwrite_existing);

    ASSERT_TRUE(send_delete_request(window));
    int status = -1;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not quit";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string fp = read_text((folder / "config/fp.cfg").string());
    EXPECT_NE(fp.find("n10001=2"), std::string::npos) << fp;
    EXPECT_NE(fp.find("bitmap_folder=/"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "config/layout.cfg"));
    EXPECT_TRUE(fs::exists(folder / "config/recent_files.txt"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
