// The new-image and canvas-size dialogs of the whole program on the X
// server: Ctrl+N opens the first centred, its size boxes take real clicks
// and typing and OK makes the picture; the canvas-size dialog (given Ctrl+F9
// in the shortcut file) adds 30 columns on the right; Ctrl+S writes the
// picture, and both dialogs' places are in layout.cfg after the program has
// quit.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// The program's shown window of that title, once it shows (0 when it never
// does).
unsigned long visible_window_named(pid_t program, const std::string& name)
{
    unsigned long found = 0;
    wait_for("", [&] { return (found = visible_window_titled(program, name)) != 0; });
    return found;
}

void click_at(int x, int y) { run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AppDialogs, NewImageAndCanvasSizeDialogsMakeThePictureAndKeepTheirPlaces)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path folder = fs::temp_directory_path() / ("fp_dialogs_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    std::ofstream(folder / "config/key.txt") << "1025 キャンバスサイズ {Ctrl + F9} \n";
    // The program is killed when the test ends early.
    program_run program(folder.string());
    const pid_t child = program.pid;
    const unsigned long window0 = program.window;
    ASSERT_NE(window0, 0ul);
    ASSERT_TRUE(program.wait_for_title("FuboPaint"));
    const screen_extent screen = screen_of_display();

    run("xdotool windowfocus --sync " + std::to_string(window0) + " key ctrl+n");
    const unsigned long dialog = visible_window_named(child, "NewForm");
    ASSERT_NE(dialog, 0ul) << "the new-image dialog did not open";
    const client_area a = settled_area_of(dialog);
    EXPECT_EQ(a.x, (screen.width - 436) / 2);
    EXPECT_EQ(a.y, (screen.height - 356) / 2);
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        run("import -window root '" + (fs::path(keep) / "new_dialog.png").string() + "' 2>/dev/null");

    // The width and height boxes stand in the group box at (8, 40), at 140
    // from its left and 24 and 56 from its top.
    struct box_entry {
        int x, y;
        const char* typed;
    };
    for (const box_entry& b : {box_entry{8 + 150, 40 + 34, "320"}, box_entry{8 + 150, 40 + 66, "200"}}) {
        // The keys queue behind the click, which gives the box the keyboard.
        click_at(a.x + b.x, a.y + b.y);
        run(std::string("xdotool key End BackSpace BackSpace BackSpace BackSpace; xdotool type --delay 60 ") + b.typed);
    }
    click_at(a.x + 344 + 30, a.y + 8 + 12);  // OK
    EXPECT_TRUE(wait_for("the new-image dialog to close", [&] { return !visible_window_titled(child, "NewForm"); }));
    EXPECT_EQ(output_of("xdotool search --onlyvisible --name '^NewForm$' 2>/dev/null"), "");

    // "右に追加": replace its "0" by 30, then OK.
    run("xdotool windowfocus --sync " + std::to_string(window0) + " key ctrl+F9");
    const unsigned long canvas = visible_window_named(child, "キャンバスサイズ");
    ASSERT_NE(canvas, 0ul) << "the canvas-size dialog did not open";
    const client_area c = settled_area_of(canvas);
    click_at(c.x + 96 + 20, c.y + 76 + 10);
    run("xdotool key End BackSpace; xdotool type --delay 60 30");
    click_at(c.x + 376 + 30, c.y + 8 + 12);  // OK
    EXPECT_TRUE(wait_for("the canvas-size dialog to close",
                         [&] { return !visible_window_titled(child, "キャンバスサイズ"); }));

    // Ctrl+S asks for a file: the full path, then Enter.
    const std::string memo = (folder / "memo").string();
    run("xdotool windowfocus --sync " + std::to_string(window0) + " key ctrl+s");
    ASSERT_NE(wait_for_window("名前を付けて保存"), 0ul) << "no save dialog";
    unsigned long save_dialog = 0;
    ASSERT_TRUE(wait_for("the save dialog to show",
                         [&] { return (save_dialog = shown_window_by_title("名前を付けて保存")) != 0; }));
    // The dialog has the keyboard from the start (no window manager here
    // hands it on); it takes keys once its picture holds still.
    EXPECT_TRUE(holds_still(save_dialog)) << "the save dialog keeps changing";
    run("xdotool key ctrl+a type --delay 40 '" + memo + "'");
    EXPECT_TRUE(enter_until_closed(save_dialog)) << "the save dialog stays open";
    const fs::path psd = folder / "memo.psd";
    // A save renames a whole new file into place.
    ASSERT_TRUE(wait_for("memo.psd", [&] { return fs::exists(psd); }));
    const std::string bytes = file_text(psd);
    ASSERT_GE(bytes.size(), 26u) << "memo.psd was not written";
    auto be32 = [&bytes](std::size_t at) {
        return int((unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 |
                   (unsigned char)bytes[at + 2] << 8 | (unsigned char)bytes[at + 3]);
    };
    EXPECT_EQ(bytes.substr(0, 4), "8BPS");
    EXPECT_EQ(be32(18), 350);  // width
    EXPECT_EQ(be32(14), 200);  // height

    // A close request quits; layout.cfg then holds the dialog's place.
    ASSERT_EQ(program.quit(), 0) << "the program did not quit";
    const std::string layout = file_text(folder / "config/layout.cfg");
    EXPECT_NE(layout.find("new_dialog.form_left=" + std::to_string((screen.width - 436) / 2)), std::string::npos)
        << layout;
    EXPECT_NE(layout.find("new_dialog.form_top="), std::string::npos);
    EXPECT_NE(layout.find("canvas_size_dialog.form_left="), std::string::npos) << layout;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
