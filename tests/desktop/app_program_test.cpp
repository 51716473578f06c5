// The whole program on the X server: it starts in its own program folder,
// shows image window 0 (and, of the other windows, the tool box) with its start page and the
// program's title, and quits cleanly through that window's close request,
// saving its settings and its shortcut file.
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
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// The grey start page fills the window's centre between the side panels,
// and at least one new-image tile shows its white preview on it.
bool shows_start_page(const screen_shot& shot, const client_area& a, std::string& seen)
{
    int grey = 0, white = 0;
    for (int y = a.y + a.height / 4; y < a.y + a.height * 3 / 4; y += 2)
        for (int x = a.x + a.width * 3 / 10; x < a.x + a.width / 2; x += 2)
            grey += shot.at(x, y) == 0x969696;
    // The tiles stand in rows from the page's top left corner.
    for (int y = a.y; y < a.y + a.height / 2; ++y)
        for (int x = a.x; x < a.x + a.width * 2 / 3; ++x)
            if (shot.at(x - 1, y) == 0x969696 && shot.at(x, y) == 0xffffff && shot.at(x + 5, y) == 0xffffff &&
                shot.at(x, y + 5) == 0xffffff)
                ++white;
    seen = "grey samples " + std::to_string(grey) + ", tile edge rows " + std::to_string(white);
    const int samples = (a.height / 4) * (a.width / 10);
    return grey > samples * 9 / 10 && white >= 1;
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
    const unsigned long window = image_window_of(child);
    ASSERT_NE(window, 0ul) << "no window of the program";
    // Its first idle pass gives it the program's title and shows the start
    // page in the centre.
    std::string title;
    wait_for("the program's title", [&] {
        title = output_of("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
        while (!title.empty() && title.back() == '\n') title.pop_back();
        return title == "FuboPaint";
    });
    EXPECT_EQ(title, "FuboPaint");
    // Window 0 and the tool box are the program's only visible windows.
    EXPECT_EQ(visible_windows_of(child).size(), 2u);
    const client_area area = area_of(window);
    ASSERT_GT(area.width, 200);
    ASSERT_GT(area.height, 200);
    screen_shot screen;
    std::string seen;
    bool start_page = false;
    wait_for("the start page", [&] {
        return start_page = take_screen_shot(screen) && shows_start_page(screen, area, seen);
    });
    EXPECT_TRUE(start_page) << seen;
    const std::string shot = (folder / "window0.png").string();
    run("import -window root '" + shot + "' 2>/dev/null");
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        fs::copy_file(shot, fs::path(keep) / "app_window0.png", fs::copy_options::overwrite_existing);

    ASSERT_TRUE(send_delete_request(window));
    int status = -1;
    wait_for("the program's exit", [&] { return waitpid(child, &status, WNOHANG) != 0; });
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
    // Every named command has its line in the shortcut file.
    std::istringstream keys(read_text((folder / "config/key.txt").string()));
    std::vector<std::string> key_lines;
    for (std::string line; std::getline(keys, line);)
        key_lines.push_back(line);
    ASSERT_EQ(key_lines.size(), 155u);
    EXPECT_EQ(key_lines[0], "513 新規作成... {Ctrl + N} \r");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
