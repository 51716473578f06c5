/*
 * Drives the program and the X server for the desktop tests: it starts processes, sends input
 * through xdotool, reads windows back through xwininfo and screen shots, and polls until a
 * condition holds. Waiting comes in two forms: one sleeps between looks, for tests that watch a
 * separate process, and one pumps the toolkit's events into a recorder, for tests that own their
 * windows. A run of the whole program goes from a copied executable through fork to its image
 * window, then clicks and keys, and ends with a close request or a kill. Window areas and screen
 * shots share screen coordinates, so one indexes the other directly.
 */
#include "desktop/desktop_support.h"

#include "platform/backend/gtk/gtk_backend.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/vcl/controls.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>  // after gtest: X11 defines macros such as None

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <thread>

namespace desktop_test {

using namespace platform;

backend* desktop()
{
    // Both statics last for the whole process: the backend is opened once, and the reason for a
    // failed attempt stays in why, so later calls fail at once with the same text instead of
    // trying the display again.
    static std::unique_ptr<backend> open;
    static std::string why;
    if (!open && why.empty()) {
        open = open_gtk_backend(why);
        if (open)
            install_backend(open.get());
    }
    if (!open)
        ADD_FAILURE() << "the desktop tests need an X display (run them under xvfb-run): " << why;
    // Null after a failed open, with the test failure already recorded; callers that go on to use
    // the backend have to stop on null first.
    return open.get();
}

// Keeps the order in which the events came, so a test can read the sequence of a surface's events
// from the result. An empty kinds list matches nothing.
std::vector<input_event> recorder::of(surface_id id, std::vector<input_kind> kinds) const
{
    std::vector<input_event> out;
    for (const auto& e : events)
        if (e.surface == id && std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end())
            out.push_back(e);
    return out;
}

namespace {

::testing::AssertionResult wait_with(const std::string& what, const std::function<bool()>& done, int timeout_ms,
                                     const std::function<void()>& between)
{
    // The clock is the steady one, so a change of the system time during a test neither shortens
    // nor stretches the wait.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(timeout_ms);
    // The condition is tried before the clock is read, so even a timeout of 0 looks once. A slow
    // done() is not interrupted: the wait can last longer than timeout_ms by the length of one
    // look.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return ::testing::AssertionFailure() << what << " never came (waited " << timeout_ms << " ms)";
        between();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult wait_for(const std::string& what, const std::function<bool()>& done, int timeout_ms)
{
    return wait_with(what, done, timeout_ms, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
}

::testing::AssertionResult wait_for(recorder& r, const std::string& what, const std::function<bool()>& done,
                                    int timeout_ms)
{
    // Sleeping here would starve windows of the test's own process; pumping lets their events
    // reach the recorder, which done() usually inspects.
    return wait_with(what, done, timeout_ms, [&r] { desktop()->pump(r, 20); });
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

bool has_focus(unsigned long window)
{
    // xdotool prints the window id in decimal. When it prints nothing the text parses as 0, which
    // equals no real window's id.
    return std::strtoul(output_of("xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 10) == window;
}

void type_name_and_save(unsigned long dialog, const std::string& name)
{
    xdo("windowactivate --sync " + std::to_string(dialog));
    EXPECT_TRUE(wait_for("the save dialog to have the keyboard", [&] { return has_focus(dialog); }));
    // The file chooser fills its folder list and name completion after it
    // shows, and keys typed while it still draws can be lost: it takes them
    // once its picture holds still. xdotool's type takes every word after it
    // as text, so it comes last.
    EXPECT_TRUE(holds_still(dialog)) << "the save dialog keeps changing";
    // Ctrl+A selects the name the dialog suggests, so the typed one replaces it. The name goes
    // through the shell unquoted and therefore has to be one plain word without blanks or shell
    // characters.
    xdo("key ctrl+a type --delay 20 " + name);
    EXPECT_TRUE(enter_until_closed(dialog)) << "the save dialog stays open";
}

bool viewable(unsigned long window)
{
    // IsViewable means that the window and its ancestors are mapped. A window that has gone gives
    // no such line, so it counts as not viewable too.
    return output_of("xwininfo -id " + std::to_string(window) + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

bool window_exists(unsigned long window)
{
    return run("xwininfo -id " + std::to_string(window) + " >/dev/null 2>&1") == 0;
}

// Compares the window's part of successive screen shots and succeeds when two in a row are equal.
// The pixels come from the root window, so something moving in front of the window also counts as
// a change.
bool holds_still(unsigned long window, int timeout_ms)
{
    std::vector<std::uint32_t> last;
    return static_cast<bool>(wait_for("a still picture of the window", [&] {
        const client_area a = area_of(window);
        screen_shot shot;
        // A window without an area, or a failed screen shot, leaves last as it was; the next good
        // shot is compared with the last good one.
        if (a.width <= 0 || a.height <= 0 || !take_screen_shot(shot))
            return false;
        std::vector<std::uint32_t> now;
        // The area is clipped to the screen: a window at x = -10 that is 100 wide gives columns 0
        // to 89.
        for (int y = std::max(a.y, 0); y < std::min(a.y + a.height, shot.height); ++y)
            for (int x = std::max(a.x, 0); x < std::min(a.x + a.width, shot.width); ++x)
                now.push_back(shot.at(x, y));
        // The first look finds last empty and so cannot succeed. The check for emptiness keeps a
        // window wholly off the screen from passing as still.
        const bool same = !now.empty() && now == last;
        last = std::move(now);
        return same;
    }, timeout_ms));
}

bool enter_until_closed(unsigned long dialog, int timeout_ms)
{
    xdo("key Return");
    return static_cast<bool>(wait_for("the dialog to close", [&] {
        // Looked at before another Enter is sent: once the dialog has closed, a further Enter
        // would go to whatever window has the keyboard then.
        if (!viewable(dialog))
            return true;
        // Still open and idle: the Enter only closed the name box's
        // completion list. A busy dialog is left to take the first one.
        // Two screen shots take seconds on a loaded machine.
        if (holds_still(dialog, 8000) && viewable(dialog))
            xdo("key Return");
        return false;
    }, timeout_ms));
}

// Recognises the popup by its geometry, since the menu log gives rows and no window ids. It is
// taken as closed when no visible window of the process both covers the row's point and has about
// the row's width.
bool popup_closed(int pid, const menu_place& item, int timeout_ms)
{
    return static_cast<bool>(wait_for("the popup to close", [&] {
        for (unsigned long w : visible_windows_of(pid)) {
            const client_area a = area_of(w);
            const bool holds_row = a.x <= item.x() && a.x + a.width >= item.x() && a.y <= item.y() &&
                                   a.y + a.height >= item.y();
            // A popup is slightly wider than its rows because of its border: a row from 102 to 298
            // is 196 wide, and a window 200 wide still matches. The image window behind covers the
            // point as well, but its width differs.
            if (holds_row && std::abs(a.width - (item.right - item.left)) <= 4)
                return false;
        }
        return true;
    }, timeout_ms));
}

bool shows(const std::string& title) { return shown_window_by_title(title) != 0; }

screen_extent screen_of_display()
{
    screen_extent e;
    // Uses a connection of its own, so it works in tests that never open the toolkit's display.
    // Without a display the extent keeps its initial values.
    if (Display* display = XOpenDisplay(nullptr)) {
        e.width = DisplayWidth(display, DefaultScreen(display));
        e.height = DisplayHeight(display, DefaultScreen(display));
        XCloseDisplay(display);
    }
    return e;
}

bool pump_until(recorder& r, const std::function<bool()>& done, int timeout_ms)
{
    return static_cast<bool>(wait_for(r, "", done, timeout_ms));
}

void pump_for(recorder& r, int ms)
{
    // Runs for the full time whatever arrives, in slices of 10 ms, so it overshoots by about one
    // slice at most when the events are handled quickly.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        desktop()->pump(r, 10);
}

bool run_window_messages_until(const std::function<bool()>& done, int timeout_ms, const std::function<void()>& idle)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        MSG msg;
        // Empties the queue before anything is drawn or checked. WM_QUIT is taken out but not
        // dispatched, so a quit request does not end the loop; done() and the timeout do.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
        if (idle)
            idle();
        // The order matters: messages and idle draw, the control canvases are released, the
        // windows are presented, and then done() is asked, so it judges a state in which this
        // round's drawing has been handed on.
        TControlCanvas::free_all();
        platform::present_windows();
        if (done())
            return true;
        // Checked after done(), so the last round's result still counts when the time has just run
        // out.
        if (std::chrono::steady_clock::now() > end)
            return false;
        desktop()->pump(platform::input_sink(), 10);
    }
}

// Gives the shell's exit code: 0 for success, 127 when the shell does not find the command, and -1
// when the shell was ended by a signal or could not be started.
int run(const std::string& command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output_of(const std::string& command)
{
    // Returns what the command wrote to its standard output, read to the end. The exit status is
    // dropped and a failed popen gives an empty string, so callers judge by the text; error output
    // is included only if the command redirects it.
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

void xdo(recorder& r, const std::string& args)
{
    // xdotool talks to the server itself; pending requests of ours (a window
    // move, a focus change) must reach the server before it acts.
    desktop()->pump(r, 0);
    EXPECT_EQ(run("xdotool " + args), 0) << "xdotool " << args;
}

void xdo(const std::string& args)
{
    // Only tests that opened the desktop themselves have requests to send.
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
    EXPECT_EQ(run("xdotool " + args), 0) << "xdotool " << args;
}

// Cuts the arguments before each "mousemove" and runs the pieces as separate xdotool processes.
// "mousemove 1 2 mousedown 1 mousemove 3 4 mouseup 1" becomes "mousemove 1 2 mousedown 1" and
// "mousemove 3 4 mouseup 1". The time a process takes to start separates the moves, so a drag is
// less likely to be merged into one long jump.
void xdo_each_move(const std::string& args)
{
    std::istringstream words(args);
    std::string word, piece;
    while (words >> word) {
        if (word == "mousemove" && !piece.empty()) {
            xdo(piece);
            piece.clear();
        }
        // Words are joined again by single blanks, so an argument that depends on several blanks
        // in a row would not keep them.
        piece += (piece.empty() ? "" : " ") + word;
    }
    if (!piece.empty())
        xdo(piece);
}

keyboard_layout_switch::keyboard_layout_switch(const std::string& layout)
{
    // Has to be read before the new layout is set; afterwards the query would describe the test's
    // layout and there would be nothing to go back to.
    std::string query = output_of("setxkbmap -query");
    // Picks one value out of the query's "name:   value" lines: from "layout:     us" it gives
    // "us". A name that is not listed gives an empty string.
    auto field = [&](const std::string& name) {
        auto at = query.find(name + ":");
        if (at == std::string::npos)
            return std::string();
        auto start = query.find_first_not_of(' ', at + name.size() + 1);
        return query.substr(start, query.find('\n', start) - start);
    };
    // setxkbmap adds options to those already set, so the empty -option comes first and clears
    // them; the options found before are then added again.
    restore_ = "setxkbmap -model '" + field("model") + "' -layout '" + field("layout") + "' -variant '" +
               field("variant") + "' -option ''";
    if (!field("options").empty())
        restore_ += " -option '" + field("options") + "'";
    ok_ = run("setxkbmap " + layout) == 0;
}

// Runs even when the switch itself failed, which then just sets the former layout once more.
keyboard_layout_switch::~keyboard_layout_switch() { run(restore_); }

// Tells whether a key types the symbol without Shift in the first layout group, which is group 0
// and level 0 in GDK's keymap entries.
bool keymap_has_unshifted(const std::string& keysym)
{
    GdkDisplay* display = gdk_display_get_default();
    const guint keyval = gdk_keyval_from_name(keysym.c_str());
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    // gdk_keyval_from_name answers VoidSymbol for a name it does not know, so a misspelt keysym
    // gives false rather than a lookup.
    if (!display || keyval == GDK_KEY_VoidSymbol ||
        !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n))
        return false;
    const bool unshifted =
        std::any_of(keys, keys + n, [](const GdkKeymapKey& k) { return k.group == 0 && k.level == 0; });
    // The entries array belongs to the caller; on the early return above GDK has allocated none.
    g_free(keys);
    return unshifted;
}

unsigned long window_by_title(const std::string& title)
{
    // xdotool takes the name as a regular expression: the anchors demand the whole title, and
    // special characters in it keep their meaning. Hidden windows are found too, and of several
    // matches the first printed is taken.
    std::string out = output_of("xdotool search --name '^" + title + "$' 2>/dev/null");
    return std::strtoul(out.c_str(), nullptr, 10);
}

// Goes through the window tree and takes the first match that is viewable, so a hidden window with
// the same title does not stand in the way of a shown one. Returns 0 when there is none.
unsigned long shown_window_by_title(const std::string& title)
{
    std::istringstream tree(output_of("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);)
        if (line.find("\"" + title + "\"") != std::string::npos) {
            // A line of the tree starts with the window's id, as in 0x1600007; strtoul skips the
            // indent, accepts the 0x and stops at the blank after it.
            const unsigned long id = std::strtoul(line.c_str(), nullptr, 16);
            if (output_of("xwininfo -id " + std::to_string(id) + " 2>/dev/null").find("IsViewable") !=
                std::string::npos)
                return id;
        }
    return 0;
}

// Content with a window that exists, viewable or not, unlike shown_window_by_title. Returns 0
// after the timeout without recording a test failure, so the caller can try again.
unsigned long wait_for_window(const std::string& title, int timeout_ms)
{
    unsigned long found = 0;
    wait_for("", [&] {
        std::istringstream tree(output_of("xwininfo -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line) && !found;)
            if (line.find("\"" + title + "\"") != std::string::npos)
                found = std::strtoul(line.c_str(), nullptr, 16);
        return found != 0;
    }, timeout_ms);
    return found;
}

bool put_delete_event(unsigned long xid)
{
    // The lookup knows only windows of this process's GDK, so this works for the test's own
    // windows; send_delete_request is the way to reach another program.
    GdkWindow* window = gdk_x11_window_lookup_for_display(gdk_display_get_default(), xid);
    if (!window)
        return false;
    GdkEvent* e = gdk_event_new(GDK_DELETE);
    // The event owns a reference to its window and gdk_event_free drops it, hence the extra ref.
    // gdk_event_put queues a copy, so the event can be freed right after.
    e->any.window = GDK_WINDOW(g_object_ref(window));
    gdk_event_put(e);
    gdk_event_free(e);
    return true;
}

// Puts a motion event into GDK's queue as if a pen had made it, since xdotool only moves the core
// pointer. x and y count from the first child window of the toplevel, or from the toplevel itself
// when it has no children.
bool put_pen_motion(unsigned long xid, double x, double y, bool eraser)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* toplevel = gdk_x11_window_lookup_for_display(display, xid);
    if (!toplevel)
        return false;
    GList* children = gdk_window_get_children(toplevel);
    GdkWindow* client = children ? GDK_WINDOW(children->data) : toplevel;
    // Frees the list alone; the child windows in it stay GDK's.
    g_list_free(children);

    // One device for the pen and one for the eraser, made on first use and kept for the process,
    // so repeated calls come from the same device rather than from a new one each time.
    static GdkDevice* devices[2] = {};
    GdkDevice*& device = devices[eraser ? 1 : 0];
    if (!device) {
        GdkSeat* seat = gdk_display_get_default_seat(display);
        device = GDK_DEVICE(g_object_new(gdk_x11_device_xi2_get_type(), "display", display, "name",
                                         eraser ? "test eraser" : "test pen", "type", GDK_DEVICE_TYPE_SLAVE,
                                         "input-source", eraser ? GDK_SOURCE_ERASER : GDK_SOURCE_PEN, "input-mode",
                                         GDK_MODE_SCREEN, "has-cursor", FALSE, "device-id", eraser ? 901 : 900,
                                         "seat", seat, nullptr));
    }
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    e->motion.window = GDK_WINDOW(g_object_ref(client));
    e->motion.send_event = TRUE;
    e->motion.time = GDK_CURRENT_TIME;
    e->motion.x = x;
    e->motion.y = y;
    int ox = 0, oy = 0;
    // The root position has to agree with x and y: with the client at (240, 180), a motion at (50,
    // 40) gets the root position (290, 220).
    gdk_window_get_origin(client, &ox, &oy);
    e->motion.x_root = ox + x;
    e->motion.y_root = oy + y;
    // GDK reports the seat's pointer as the device and the physical tool as the source device; it
    // is the source that says pen or eraser.
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    gdk_event_set_source_device(e, device);
    gdk_event_put(e);
    gdk_event_free(e);
    // GDK holds the newest move back until the next frame, as it does with
    // the X server's own; ask for that frame.
    gdk_frame_clock_request_phase(gdk_window_get_frame_clock(client), GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    return true;
}

std::uint32_t screen_shot::at(int x, int y) const
{
    // Outside the picture the answer has its top byte set, which no 0xRRGGBB colour has. Searches
    // can therefore look one pixel past an edge without a check of their own, and comparing with a
    // colour simply fails there.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xffffffffu;
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

bool take_screen_shot(screen_shot& shot)
{
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's picture.
    std::string path = "/tmp/fp_desktop_shot_" + std::to_string(getpid()) + ".ppm";
    if (run("import -window root -depth 8 ppm:" + path + " 2>/dev/null") != 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> shot.width >> shot.height >> max;
    // Exactly one white-space byte separates the PPM header from the pixels. It is taken with
    // get() because a skipping read would also swallow first pixels that happen to have
    // white-space values.
    in.get();
    bool ok = in && magic == "P6" && max == 255 && shot.width > 0 && shot.height > 0;
    if (ok) {
        shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
        in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
        // A file cut short fails here. The contents of shot are meaningful only after a true
        // result.
        ok = static_cast<std::size_t>(in.gcount()) == shot.rgb.size();
    }
    std::remove(path.c_str());
    return ok;
}

// Refreshes one rectangle of a screen-sized shot through Xlib, without starting a process. The
// rest of the shot keeps what earlier calls read, so it can be older than the rectangle.
bool read_screen_area(Display* display, screen_shot& shot, int left, int top, int width, int height)
{
    const int screen = DefaultScreen(display);
    const int screen_width = DisplayWidth(display, screen), screen_height = DisplayHeight(display, screen);
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, screen_width), y1 = std::min(top + height, screen_height);
    // XGetImage refuses a rectangle that reaches outside the root window, hence the clipping: left
    // -5 and width 20 leave columns 0 to 14. With nothing left, shot is not touched.
    if (x1 <= x0 || y1 <= y0)
        return false;
    // The first call, or a changed screen size, starts from an all-black picture, because old rows
    // would no longer lie at the right offsets.
    if (shot.width != screen_width || shot.height != screen_height) {
        shot.width = screen_width;
        shot.height = screen_height;
        shot.rgb.assign(static_cast<std::size_t>(screen_width) * screen_height * 3, 0);
    }
    XImage* image = XGetImage(display, RootWindow(display, screen), x0, y0, unsigned(x1 - x0), unsigned(y1 - y0),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Image coordinates count from the clipped corner, those of shot from the screen's.
            // The shifts below take red, green and blue from a pixel laid out as 0xRRGGBB.
            const unsigned long c = XGetPixel(image, x - x0, y - y0);
            std::uint8_t* p = &shot.rgb[(static_cast<std::size_t>(y) * screen_width + x) * 3];
            p[0] = std::uint8_t((c >> 16) & 0xff);
            p[1] = std::uint8_t((c >> 8) & 0xff);
            p[2] = std::uint8_t(c & 0xff);
        }
    XDestroyImage(image);
    return true;
}

// Creates a hidden or shown surface as the style and backend decide, with a pixel buffer of the
// client's size that starts at zero. The origin is the requested one until show_and_wait learns
// the real one.
test_surface::test_surface(const rect_i& client, const surface_style& style, const std::string& title_)
    : width(client.width()), height(client.height()),
      pixels(static_cast<std::size_t>(client.width()) * client.height(), 0), title(title_),
      origin_x(client.left), origin_y(client.top)
{
    id = desktop()->create_surface(client, style, title);
}

test_surface::~test_surface()
{
    if (id)
        desktop()->destroy_surface(id);
}

void test_surface::fill(const rect_i& r, std::uint32_t rgb)
{
    // Clipped to the buffer, with right and bottom exclusive: a rectangle from 10 to 30 fills
    // columns 10 to 29.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = rgb;  // 0xRRGGBB is B, G, R, X in memory
}

void test_surface::present(const std::vector<rect_i>& dirty)
{
    // The whole buffer is passed with its stride of four bytes a pixel; dirty names the parts that
    // changed.
    desktop()->present(id, pixels.data(), width, height, width * 4, dirty);
}

void test_surface::present_all() { present({{0, 0, width, height}}); }

void test_surface::show_and_wait(recorder& r)
{
    desktop()->show_surface(id, true);
    // An expose event is the sign that the surface is really on the screen; showing it only sends
    // the request.
    bool mapped = pump_until(r, [&] { return !r.of(id, {input_kind::expose}).empty(); });
    ASSERT_TRUE(mapped) << "surface " << title << " never came on the screen";
    // A window manager may place the window elsewhere than asked. The moved events are gone
    // through in order, so the last one sets the origin.
    for (const auto& e : r.of(id, {input_kind::moved})) {
        origin_x = e.x;
        origin_y = e.y;
    }
}


// ---- window manager ----

namespace {

// A running manager names its check window in this root property. The pipe's status is that of
// grep, so 0 means the property holds a window id.
bool manager_announced() { return run("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0; }

}  // namespace

window_manager::window_manager(recorder* r) : r_(r)
{
    // A manager that is already there is used as it is; starting a second one would only fail to
    // take over the screen.
    if (!manager_announced())
        start();
}

void window_manager::start()
{
    pid_ = fork();
    if (pid_ == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached only when openbox could not be started. _exit leaves without running the exit
        // handlers or flushing the buffers copied from the test process.
        _exit(127);
    }
}

bool window_manager::announced_or_restarted()
{
    if (manager_announced())
        return true;
    // waitpid with WNOHANG gives 0 while the child still runs, so a new one starts only after the
    // old one has ended and been reaped. The result stays false after a restart; the next look
    // finds the announcement.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
        start();
    return false;
}

window_manager::~window_manager()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Waits for the real end, so the manager cannot touch the root window any more when its
    // announcement is removed.
    waitpid(pid_, nullptr, 0);
    // The manager's announcement stays on the root window after it has gone;
    // take it away, so the next test (or this one again) does not take the
    // server for managed.
    run("xprop -root -remove _NET_SUPPORTING_WM_CHECK");
    // Let the toolkit see the manager go, so it focuses windows itself again
    // rather than asking a manager that is not there. (A test without a
    // recorder does not pump here: its toolkit reads the change with the
    // next events it takes.)
    if (r_)
        pump_for(*r_, 300);
}

bool window_manager::ready()
{
    // Each look can also restart a manager that ended early, so the wait covers a failed first
    // start. With a recorder the toolkit takes its events meanwhile.
    const auto done = [this] { return announced_or_restarted(); };
    return static_cast<bool>(r_ ? wait_for(*r_, "", done) : wait_for("", done));
}

// ---- the whole program ----

std::string program_path()
{
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero, so the length comes from its result; a failure gives an
    // empty path.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Two steps up from the test's own executable: /build/tests/desktop_tests gives
    // /build/fubopaint.
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/fubopaint";
}

namespace {
// Set by the error handler send_delete_request installs: a window that has
// gone meanwhile gives an X error, which would otherwise end the test.
bool x_request_failed = false;
int note_x_error(Display*, XErrorEvent*)
{
    x_request_failed = true;
    return 0;
}
}  // namespace

// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
// False when the display is missing or the window has gone.
bool send_delete_request(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The flag and the error handler are shared by the whole process, so the flag is cleared first
    // and the former handler is put back afterwards.
    x_request_failed = false;
    const auto previous = XSetErrorHandler(note_x_error);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Errors arrive asynchronously. XSync waits until the server has handled the request, so a
    // failure is noted while our handler is still in place.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return !x_request_failed;
}

std::string read_text(const std::string& path)
{
    // A file that is not there reads as empty, which lets callers poll a log before the program
    // has created it.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's present length in bytes. Taken before an action and passed to find as from, it limits
// the search to what was logged afterwards.
std::size_t menu_log::mark() const { return read_text(path_).size(); }

bool menu_log::find(const std::string& kind, const std::string& text, std::size_t from, menu_place& place,
                    bool whole, int timeout_ms) const
{
    // Reads the log anew at each look. A line holds the kind, four edges, for popup items an
    // enabled flag, and the caption, as in "popup item: 10 40 200 62 1 Save", with a tab before a
    // shortcut.
    return static_cast<bool>(wait_for("", [&] {
        const std::string log = read_text(path_);
        std::istringstream lines(from < log.size() ? log.substr(from) : std::string());
        bool found = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(kind + ": ", 0) != 0)
                continue;
            std::istringstream fields(line.substr(kind.size() + 2));
            menu_place p;
            int enabled = 1;
            fields >> p.left >> p.top >> p.right >> p.bottom;
            if (kind == "popup item")
                fields >> enabled;
            std::string caption;
            std::getline(fields >> std::ws, caption);
            // The shortcut after the tab is not part of the name, so whole compares with "Save"
            // alone. Without whole, the text may stand anywhere in the caption, shortcut included.
            const std::string name = caption.substr(0, caption.find('\t'));
            if (whole ? name != text : caption.find(text) == std::string::npos)
                continue;
            p.enabled = enabled != 0;
            // The search goes on after a match, so the last one wins: when a menu was listed
            // several times, the newest place is used.
            place = p;
            found = true;
        }
        return found;
    }, timeout_ms));
}

bool menu_log::open_menu(const client_area& area, const std::string& caption, const std::string& item,
                         menu_place& place, bool whole) const
{
    menu_place bar;
    // Searched from the start of the log, because the bar may have been listed long before this
    // call.
    if (!find("menu bar", caption, 0, bar))
        return false;
    // The bar's places count from the window's client area, hence the addition; a popup's rows are
    // already in screen coordinates.
    const std::string point = std::to_string(area.x + bar.x()) + " " + std::to_string(area.y + bar.y());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Marked anew before each click, so rows of a popup that an earlier attempt opened are not
        // taken for this one's.
        const std::size_t from = mark();
        xdo("mousemove --sync " + point + " click 1");
        // A popup comes within seconds even on a busy machine; one that has
        // not come by then, or that listed its rows and closed again, never
        // will, and the caption is clicked again.
        if (find("popup item", item, from, place, whole, 10000) && popup_shows(place, 10000))
            return true;
    }
    return false;
}

bool popup_shows(const menu_place& item, int timeout_ms)
{
    // A popup lists its rows as it opens, before it shows: it shows once its
    // white is at both ends of the row.
    screen_shot shot;
    // Near white will do, 240 or more in each channel. The points lie 6 pixels inside the row's
    // ends, where the caption is unlikely to cover the background.
    const auto light = [&](int x) {
        const std::uint32_t c = shot.at(x, item.y());
        return ((c >> 16) & 0xff) >= 240 && ((c >> 8) & 0xff) >= 240 && (c & 0xff) >= 240;
    };
    return shot_until(shot, [&] { return light(item.left + 6) && light(item.right - 6); }, timeout_ms);
}

void click_menu_item(const menu_place& item)
{
    EXPECT_TRUE(popup_shows(item)) << "the popup does not show";
    // The pointer's move reaches the popup before the click, so the row is
    // lit when the click comes.
    xdo("mousemove --sync " + std::to_string(item.x()) + " " + std::to_string(item.y()) + " click 1");
}

client_area area_of(unsigned long window)
{
    // xwininfo asks for a click on a window when given none.
    if (window == 0)
        return client_area{};
    std::istringstream info(output_of("xwininfo -id " + std::to_string(window) + " 2>/dev/null"));
    // For a window that has gone no line matches and the area keeps its initial values; callers
    // test the width before they trust the place.
    client_area a;
    for (std::string line; std::getline(info, line);) {
        // Takes the number behind the colon: "Absolute upper-left X:  240" gives 240, as atoi
        // skips the blanks.
        const auto value = [&line] { return std::atoi(line.substr(line.find(':') + 1).c_str()); };
        if (line.find("Absolute upper-left X:") != std::string::npos) a.x = value();
        if (line.find("Absolute upper-left Y:") != std::string::npos) a.y = value();
        if (line.find("  Width:") != std::string::npos) a.width = value();
        if (line.find("  Height:") != std::string::npos) a.height = value();
    }
    return a;
}

client_area settled_area_of(unsigned long window)
{
    client_area last, now;
    EXPECT_TRUE(wait_for("window " + std::to_string(window) + " at a settled place", [&] {
        // Two looks in a row have to agree, so a window that the manager is still moving or
        // resizing is not clicked at a passing place. After a timeout the last area seen is
        // returned along with the recorded failure.
        last = now;
        now = area_of(window);
        return now.width > 0 && now.x == last.x && now.y == last.y && now.width == last.width &&
               now.height == last.height;
    }));
    return now;
}

std::vector<unsigned long> visible_windows_of(int pid)
{
    // xdotool matches the process id that a window states in its properties, so windows which
    // state none are not listed.
    std::istringstream found(output_of("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::vector<unsigned long> windows;
    // A line that is not a number parses as 0 and is left out, so the list holds no zero ids.
    for (std::string line; std::getline(found, line);)
        if (const unsigned long id = std::strtoul(line.c_str(), nullptr, 10))
            windows.push_back(id);
    return windows;
}

namespace {
// The window's title, without the line end xdotool adds.
std::string window_name(unsigned long window)
{
    std::string name = output_of("xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}
}  // namespace

unsigned long visible_window_titled(int pid, const std::string& title)
{
    for (unsigned long window : visible_windows_of(pid))
        if (window_name(window) == title)
            return window;
    return 0;
}

unsigned long image_window_of(int pid, int timeout_ms)
{
    // The small tool box shows first; image window 0 is the largest window
    // with the program's title (its first caption until the program idles
    // and names the picture). Other windows can be up by then (the script
    // console of a start-up script is as large), so neither the last nor
    // the largest alone will do.
    const auto titled = [](unsigned long window) {
        const std::string name = window_name(window);
        // "x.psd - FuboPaint" passes, while a title that merely mentions the program somewhere
        // else does not.
        const std::string suffix = " - FuboPaint";
        return name == "FuboPaint" || name == "FuboPaintForm" ||
               (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
    };
    unsigned long found = 0;
    wait_for("", [&] {
        // Starts over at each look, so sizes from an earlier look, before a resize, do not count.
        long largest = 0;
        for (unsigned long window : visible_windows_of(pid)) {
            const client_area a = area_of(window);
            // The title is asked last because that starts another process; windows that are too
            // small or not the largest so far are ruled out before.
            if (a.width > 200 && a.height > 200 && long(a.width) * a.height > largest && titled(window)) {
                largest = long(a.width) * a.height;
                found = window;
            }
        }
        return found != 0;
    }, timeout_ms);
    return found;
}

program_run::program_run(const std::string& folder, const std::vector<std::string>& args, const std::string& program,
                         const std::string& debug_log)
{
    std::filesystem::create_directories(folder);
    // The program runs from a copy in the test's folder, so the configuration and resources beside
    // it belong to this run alone.
    const std::string copy = folder + "/fubopaint";
    std::filesystem::copy_file(program.empty() ? program_path() : program, copy,
                               std::filesystem::copy_options::overwrite_existing);
    // The resources the build puts next to the program.
    const std::filesystem::path built = std::filesystem::path(program_path()).parent_path();
    for (const char* resource : {"sound", "cursor", "brush_bitmap"})
        if (std::filesystem::exists(built / resource) && !std::filesystem::exists(folder + "/" + resource))
            std::filesystem::copy(built / resource, folder + "/" + resource, std::filesystem::copy_options::recursive);
    // The tool box (which stays on top) stands at the screen's right edge,
    // clear of the image windows the tests click into, unless the test
    // lays the windows out itself.
    const std::string layout = folder + "/config/layout.cfg";
    // A layout the test wrote itself is kept. Otherwise the tool box goes 60 pixels from the right
    // edge: 1220 on a screen 1280 wide.
    if (!std::filesystem::exists(layout)) {
        std::filesystem::create_directories(folder + "/config");
        std::ofstream(layout) << "tool_box_form.form_left=" << screen_of_display().width - 60
                              << "\ntool_box_form.form_top=100\n";
    }
    pid = fork();
    if (pid == 0) {
        // Built in the child; the pointers refer to the strings in args, which stay alive until
        // execv replaces the process. The list has to end with a null pointer.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("fubopaint"));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!debug_log.empty()) {
            const int log = open(debug_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                // Descriptor 2 is the error output, so what the program writes there lands in the
                // log. The variable is set after the fork and thus does not change the test's own
                // environment.
                dup2(log, 2);
                close(log);
                setenv("FP_DEBUG_OUTPUT", "1", 1);
            }
        }
        execv(copy.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        return;
    // Blocks until the image window is up. It is 0 when none came in time, which tests check
    // before using it.
    window = image_window_of(pid);
}

program_run::~program_run() { end(); }

void program_run::end()
{
    // waitpid gives 0 only while the program still runs; if it has ended already, this call reaps
    // it and no signal is sent. The -1 set below makes a second call do nothing.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

std::string program_run::title() const { return window_name(window); }

bool program_run::wait_for_title(const std::string& text, int timeout_ms)
{
    return static_cast<bool>(wait_for("", [&] { return title().find(text) != std::string::npos; }, timeout_ms));
}

// Asks the program to close and returns its exit code, or -1 when there is no process, when it was
// ended by a signal, or when it does not end in time. In the last case pid stays set, so the
// destructor still kills it.
int program_run::quit()
{
    if (pid <= 0)
        return -1;
    send_delete_request(window);
    int status = -1;
    if (!wait_for("", [&] { return waitpid(pid, &status, WNOHANG) == pid; }))
        return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- the start page and the canvas on a screen shot ----

namespace {
// Both greys are compared exactly, so the searches below rely on a screen deep enough to show them
// unchanged.
constexpr std::uint32_t start_page_grey = 0x969696;
constexpr std::uint32_t canvas_grey = 0x757575;
}  // namespace

bool find_start_page(const screen_shot& shot, const client_area& a, int& x, int& y)
{
    // Looks for the top left corner of a grey block in the upper left quarter of the window: other
    // colours to the left and above, and grey diagonally inside, which a line one pixel thick does
    // not have.
    for (int sy = a.y; sy < a.y + a.height / 2; ++sy)
        for (int sx = a.x; sx < a.x + a.width / 2; ++sx)
            if (shot.at(sx, sy) == start_page_grey && shot.at(sx + 1, sy + 1) == start_page_grey &&
                shot.at(sx - 1, sy) != start_page_grey && shot.at(sx, sy - 1) != start_page_grey) {
                x = sx;
                y = sy;
                return true;
            }
    return false;
}

bool find_picture(const screen_shot& shot, const client_area& a, int picture_width, picture_place& place)
{
    // The widest white run that starts at a grey corner: a navigator in a
    // side panel shows the picture small on the same grey.
    int best_width = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            // A candidate is a white pixel with canvas grey to its left and above it, so the
            // picture's top left pixel has to be unpainted.
            if (shot.at(x - 1, y) != canvas_grey || shot.at(x, y - 1) != canvas_grey || shot.at(x, y) != 0xffffff)
                continue;
            int right = x;
            // Runs on to the next canvas grey or the edge of the area, not to the end of the
            // white, so strokes crossing the top row do not shorten the measured width.
            while (shot.at(right + 1, y) != canvas_grey && right < a.x + a.width)
                ++right;
            if (right - x + 1 > best_width) {
                best_width = right - x + 1;
                place.left = x;
                place.top = y;
                // The zoom is the shown width over the real one: a picture 200 wide that covers
                // 400 screen pixels has zoom 2.
                place.zoom = double(best_width) / picture_width;
            }
        }
    return best_width > 0 && place.zoom > 0.1;
}

bool find_settled_picture(screen_shot& shot, const client_area& a, int picture_width, picture_place& place)
{
    picture_place last;
    bool seen = false;
    return shot_until(shot, [&] {
        picture_place now;
        if (!find_picture(shot, a, picture_width, now)) {
            // A look without a picture breaks the row, so the two matching looks have to follow
            // each other directly.
            seen = false;
            return false;
        }
        // Comparing the zooms exactly is fine here: the same width in pixels gives the same
        // quotient.
        const bool same = seen && now.left == last.left && now.top == last.top && now.zoom == last.zoom;
        last = now;
        seen = true;
        place = now;
        return same;
    });
}

}  // namespace desktop_test
