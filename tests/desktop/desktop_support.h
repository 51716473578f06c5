// Helpers of the desktop tests: the one open desktop, an event recorder,
// pumping until something arrives, driving the X server with xdotool and
// reading the screen back with ImageMagick.
#pragma once

#include "platform/backend/backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// An X server connection, as Xlib names it (its header's macros stay out).
typedef struct _XDisplay Display;

namespace desktop_test {

// The desktop backend shared by the tests of one run (GTK opens once per
// process anyway); fails the calling test when there is no display.
platform::backend* desktop();

class recorder : public platform::event_sink {
public:
    void on_input(const platform::input_event& e) override { events.push_back(e); }
    std::vector<platform::input_event> events;

    // The events of one surface and one of the given kinds, in order.
    std::vector<platform::input_event> of(platform::surface_id id, std::vector<platform::input_kind> kinds) const;
    void clear() { events.clear(); }
};

// How long a wait gives its condition. Long, because a machine with every
// core busy draws many times slower than an idle one; a wait returns as soon
// as its condition holds, so only a failing test pays the whole time.
constexpr int patient_ms = 30000;

// Checks done() every 20 ms until it holds or timeout_ms pass. On failure the
// result says what never came:
//   ASSERT_TRUE(wait_for("the layer window", [&] { return ...; }));
::testing::AssertionResult wait_for(const std::string& what, const std::function<bool()>& done,
                                    int timeout_ms = patient_ms);
// The same, pumping the desktop's events into r between the checks.
::testing::AssertionResult wait_for(recorder& r, const std::string& what, const std::function<bool()>& done,
                                    int timeout_ms = patient_ms);

// Conditions the waits above commonly need.
// Whether the file exists (the program saves through a temporary name, so a
// file that exists is complete).
bool file_exists(const std::string& path);
// Whether the X window has the keyboard focus (keys typed now reach it).
bool has_focus(unsigned long window);
// Whether a window of this title is mapped.
bool shows(const std::string& title);

// The X screen's size in pixels (0 x 0 when there is no display).
struct screen_extent {
    int width = 0, height = 0;
};
screen_extent screen_of_display();

// Pumps into the recorder until done() holds or timeout_ms pass; returns
// done()'s last answer.
bool pump_until(recorder& r, const std::function<bool()>& done, int timeout_ms = patient_ms);

// Pumps for a while, keeping what arrives.
void pump_for(recorder& r, int ms);

// Runs this process's own windows until done() holds or timeout_ms pass:
// their messages dispatched, idle() (when given) run, then, as the
// application's idle pass does, the contexts drawn on outside a paint
// released and the windows presented. done()'s last answer.
bool run_window_messages_until(const std::function<bool()>& done, int timeout_ms = patient_ms,
                               const std::function<void()>& idle = {});

// Runs a shell command; its exit status.
int run(const std::string& command);
// Runs a shell command; its standard output.
std::string output_of(const std::string& command);

// xdotool with the given arguments, after pumping what is pending into r;
// fails the test on a non-zero exit.
void xdo(recorder& r, const std::string& args);
// The same without pumping, for tests whose events go to the window system:
// only what GTK has written for the server is sent first.
void xdo(const std::string& args);

// The same, one xdotool run for each pointer move and what follows it up to
// the next move: the brush reads the pointer's speed, and a drag sent in one
// burst reaches the program as a far faster one than a hand draws.
void xdo_each_move(const std::string& args);

// Switches the X server's keyboard to another layout (setxkbmap arguments)
// for one test and puts the old one back, whatever happens in between.
class keyboard_layout_switch {
public:
    explicit keyboard_layout_switch(const std::string& layout);
    ~keyboard_layout_switch();
    keyboard_layout_switch(const keyboard_layout_switch&) = delete;
    keyboard_layout_switch& operator=(const keyboard_layout_switch&) = delete;
    bool ok() const { return ok_; }

private:
    std::string restore_;
    bool ok_ = false;
};
// Whether this program's keyboard map (the toolkit's, which the desktop
// reads keys through) has the key symbol, by its X name, on a key's first,
// unshifted level. The toolkit reads a switched layout from the server's
// notice with the events it takes: keys typed before it did would be read
// through the old map.
bool keymap_has_unshifted(const std::string& keysym);

// The X window of a top-level with exactly this title, 0 when none.
unsigned long window_by_title(const std::string& title);
// The viewable (mapped) X window with exactly this title, 0 when none;
// Japanese titles are found too.
unsigned long shown_window_by_title(const std::string& title);

// The X window with exactly this title (Japanese titles too), shown or not,
// once one exists; 0 when none came within timeout_ms.
unsigned long wait_for_window(const std::string& title, int timeout_ms = patient_ms);

// Types a file name into the program's save dialog and presses Enter, once
// the dialog is the active window (its name box has the keyboard from the
// start) and has drawn itself; waits until the dialog has closed.
void type_name_and_save(unsigned long dialog, const std::string& name);
// Whether the X window is mapped and viewable now.
bool viewable(unsigned long window);
// Whether the X server still has the window (shown or not).
bool window_exists(unsigned long window);
// Whether the window's picture on the screen comes out the same on two
// screen shots in a row within timeout_ms (a dialog that still fills its
// lists changes between them).
bool holds_still(unsigned long window, int timeout_ms = patient_ms);
// Presses Enter and waits until the dialog has closed, pressing Enter again
// whenever the dialog holds still but stays open (an Enter that only closed
// a completion list). False when it never closed.
bool enter_until_closed(unsigned long dialog, int timeout_ms = patient_ms);

// Queues GDK's close request for an X window of ours, as a window manager's
// WM_DELETE_WINDOW message makes it; false when the window is not ours.
bool put_delete_event(unsigned long xid);

// Queues a pointer move over the client area of an X window of ours as a
// tablet's pen (or its eraser end) sends it through GDK: a device of that
// kind without axes, at client position x, y. False when the window is not
// ours.
bool put_pen_motion(unsigned long xid, double x, double y, bool eraser);

// A shot of the whole X screen.
struct screen_shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Colour at a screen position as 0xRRGGBB, or 0xffffffff outside.
    std::uint32_t at(int x, int y) const;
};
bool take_screen_shot(screen_shot& shot);
// Reads a rectangle of the screen straight from the X server into the shot
// (sized to the whole screen; its pixels outside the rectangle keep what
// they held): a test that watches part of the screen while the program
// works reads it often without a shot program of its own taking the
// processor and the X server from the program it watches.
bool read_screen_area(Display* display, screen_shot& shot, int left, int top, int width, int height);

// A window system's surface for the tests: pixels B, G, R, X kept here,
// shown on a desktop surface.
struct test_surface {
    test_surface(const platform::rect_i& client, const platform::surface_style& style, const std::string& title);
    ~test_surface();
    void fill(const platform::rect_i& r, std::uint32_t rgb);  // 0xRRGGBB
    void present(const std::vector<platform::rect_i>& dirty);
    void present_all();
    // Shows the surface and pumps until it is on the screen.
    void show_and_wait(recorder& r);

    platform::surface_id id = 0;
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::string title;
    int origin_x, origin_y;  // client origin on the screen, as last reported
};

// Runs openbox for the length of a test, unless a manager runs already (a
// developer's desktop). Waits pump into r when given, else sleep.
class window_manager {
public:
    explicit window_manager(recorder* r = nullptr);
    ~window_manager();
    window_manager(const window_manager&) = delete;
    window_manager& operator=(const window_manager&) = delete;
    // Whether a manager has announced itself within the time. A manager of
    // ours that ended before announcing itself (it could not reach the
    // server at once) is started again.
    bool ready();

private:
    void start();
    bool announced_or_restarted();

    recorder* r_;
    int pid_ = -1;
};

// ---- the whole program ----

// The program built next to the test programs.
std::string program_path();
// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
bool send_delete_request(unsigned long window);
std::string read_text(const std::string& path);
// A window's client area on the screen, from xwininfo (0 sizes when unknown).
struct client_area {
    int x = 0, y = 0, width = 0, height = 0;
};
client_area area_of(unsigned long window);
// The window's client area once it has settled: shown with a size and at the
// same place on two readings in a row (a window manager may still be placing
// a window that has just been mapped). Fails the test when it never settles.
client_area settled_area_of(unsigned long window);

// The program's visible top-level windows, and its image window (the
// first visible one larger than 200 x 200; 0 when none shows in the time).
std::vector<unsigned long> visible_windows_of(int pid);
// The program's visible window with exactly this title (compared by name:
// xdotool's pattern search misses Japanese titles), 0 when none shows now.
unsigned long visible_window_titled(int pid, const std::string& title);
unsigned long image_window_of(int pid, int timeout_ms = patient_ms);

// A copy of the program started in its own program folder with the given
// arguments; window is its image window (0 when none showed). Without a
// layout.cfg of the test's, the tool box is put at the screen's right edge.
struct program_run {
    // program: another build of the program to run in its place (empty:
    // the program itself). With debug_log the program's debug output goes to
    // that file.
    program_run(const std::string& folder, const std::vector<std::string>& args = {},
                const std::string& program = "", const std::string& debug_log = "");
    ~program_run();
    program_run(const program_run&) = delete;
    program_run& operator=(const program_run&) = delete;
    // Waits until the window's title contains text.
    bool wait_for_title(const std::string& text, int timeout_ms = patient_ms);
    std::string title() const;
    // Closes the window as a window manager does and waits for the exit;
    // the exit status, or -1 when the program had to be killed.
    int quit();
    // Ends the program at once, for a test that leaves a changed picture
    // behind: closing the window would only ask whether to save it.
    void end();

    int pid = -1;
    unsigned long window = 0;
};

// ---- the start page and the canvas on a screen shot ----

// ---- the program's menus, found through its debug output ----

// Where the program's debug output says the bar's captions and the popups'
// items lie: "menu bar: left top right bottom caption" in the window's
// client pixels, "popup item: left top right bottom enabled caption" on the
// screen.
struct menu_place {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    int x() const { return (left + right) / 2; }
    int y() const { return (top + bottom) / 2; }
};

class menu_log {
public:
    explicit menu_log(std::string path) : path_(std::move(path)) {}
    // The log's length now: later searches look only past it.
    std::size_t mark() const;
    // The latest place of a caption of the kind written after from, holding
    // text (whole: the caption is text, up to a shortcut after a tab); waits
    // up to timeout_ms for it.
    bool find(const std::string& kind, const std::string& text, std::size_t from, menu_place& place,
              bool whole = false, int timeout_ms = patient_ms) const;
    // Opens a bar menu of the window with this client area by a click and
    // finds one of its items. A click on the bar right after a menu closed
    // can come while the window is taking the activation back: the caption
    // is clicked again when no popup came.
    bool open_menu(const client_area& area, const std::string& caption, const std::string& item, menu_place& place,
                   bool whole = false) const;

private:
    std::string path_;
};

// Whether the popup of this item shows on the screen within timeout_ms.
bool popup_shows(const menu_place& item, int timeout_ms = patient_ms);

// A click in the middle of a popup's item, once the popup shows.
void click_menu_item(const menu_place& item);
// Whether the popup that holds this item has left the screen within
// timeout_ms: no visible window of the program of the popup's width covers
// the item any more.
bool popup_closed(int pid, const menu_place& item, int timeout_ms = patient_ms);

// The top left corner of the start page's grey area in a window's client
// area; false when it does not show.
bool find_start_page(const screen_shot& shot, const client_area& a, int& x, int& y);

// Where a picture shows on the screen: the white paper rectangle inside the
// canvas's grey, and its zoom.
struct picture_place {
    int left = 0, top = 0;
    double zoom = 0;
    int screen_x(double x) const { return left + int(x * zoom); }
    int screen_y(double y) const { return top + int(y * zoom); }
};
// The picture of this width on the canvas; false when none shows.
bool find_picture(const screen_shot& shot, const client_area& a, int picture_width, picture_place& place);

// Takes screen shots until the picture shows at the same place on two in a
// row: a window that is still being laid out (resized, its panels placed)
// moves the picture between them. shot holds the last one.
bool find_settled_picture(screen_shot& shot, const client_area& a, int picture_width, picture_place& place);

// Takes screen shots until done() holds, for timeout_ms at most (a loaded
// machine draws late).
template <typename F>
bool shot_until(screen_shot& shot, F&& done, int timeout_ms = patient_ms)
{
    return static_cast<bool>(wait_for("", [&] { return take_screen_shot(shot) && done(); }, timeout_ms));
}

}  // namespace desktop_test
