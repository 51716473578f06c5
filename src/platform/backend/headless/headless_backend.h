// The headless backend: an in-memory screen, a virtual clock and scripted
// input, modal answers and timed actions. Every test of the user interface
// runs on it.
//
// Time stands still until the program waits: a message loop that asks to
// wait jumps the clock to the next timer or the next scripted action. A loop
// that would wait for input the test never gives, an unexpected modal form
// or message box, and one that asks for another caption fail the test with
// a headless_failure naming it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace platform {

class headless_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class headless_backend : public backend {
public:
    explicit headless_backend(int screen_width = 1280, int screen_height = 1024);
    ~headless_backend() override;
    headless_backend(const headless_backend&) = delete;
    headless_backend& operator=(const headless_backend&) = delete;

    // Installs this backend and its clock (the clock starts at start_ms);
    // the destructor puts back the real clock and no backend.
    void install(std::uint32_t start_ms = 1000);

    // Clock.
    std::uint32_t time() const { return now_; }
    void advance(std::uint32_t ms) { now_ += ms; }
    // Moves the clock on by a part of a millisecond as well (clock_us):
    // work a test pretends took time.
    void advance_us(std::uint32_t us)
    {
        now_us_ += us;
        now_ += now_us_ / 1000;
        now_us_ %= 1000;
    }
    // Runs the action from a pump once the clock reaches the given time.
    void at(std::uint32_t when, std::function<void()> action);
    void after(std::uint32_t ms, std::function<void()> action) { at(now_ + ms, std::move(action)); }

    // Input, delivered in order by the next pumps. Coordinates are client
    // pixels of the surface.
    void mouse_move(surface_id s, int x, int y, unsigned modifiers = 0);
    void mouse_down(surface_id s, int x, int y, int button = 1, unsigned modifiers = 0);
    void mouse_up(surface_id s, int x, int y, int button = 1, unsigned modifiers = 0);
    void wheel(surface_id s, int x, int y, int delta, unsigned modifiers = 0);
    void key_down(unsigned vk, unsigned modifiers = 0, bool repeat = false);
    void key_up(unsigned vk, unsigned modifiers = 0);
    void text(const std::string& utf8);
    void pen_proximity(surface_id s, int x, int y, bool entering);
    // A pen event: the mouse event of the given kind carrying pen data
    // (pressure 0 .. 1, the eraser end).
    void pen(input_kind kind, surface_id s, int x, int y, double pressure, bool eraser = false, int button = 1);
    void close_request(surface_id s);
    // The user iconifies the surface, or drops files (paths) on it.
    void minimize_request(surface_id s);
    void drop_files(surface_id s, int x, int y, const std::vector<std::string>& paths);
    void activate(surface_id s, bool focus);
    void inject(const input_event& e);
    bool input_pending() const { return !input_.empty(); }

    // Modal answers, used in order. A form or box with another caption (a
    // box's caption or text must contain the expected text) fails.
    void expect_modal(const std::string& caption, int result);
    // The form runs its modal loop; on_start runs as it begins.
    void expect_modal_run(const std::string& caption, std::function<void()> on_start = {});
    void expect_message_box(const std::string& text, int result);
    std::size_t expectations_left() const { return expected_.size(); }
    // The modal forms and message boxes seen so far ("caption: text").
    const std::vector<std::string>& modal_log() const { return modal_log_; }

    // File dialogs: answers used in order (a path, or cancel); a dialog
    // without one fails. Every dialog run is kept as it was offered.
    void expect_file_dialog(const std::string& path);
    void expect_file_dialog_cancel();
    const std::vector<file_dialog_request>& file_dialogs() const { return file_dialogs_; }
    // Popup menus: picks used in order (an item index, or -1 to dismiss);
    // a popup without one fails. Every popup is kept as it was offered.
    void expect_popup(int index);
    // The next popup runs its own window (drive it with input or
    // expect_modal_run "popup menu").
    void expect_popup_run() { popup_answers_.push_back(popup_runs); }
    const std::vector<popup_request>& popups() const { return popups_; }
    // Sounds asked for: (path, synchronous), in order.
    struct sound_play {
        std::string path;
        bool synchronous = false;
    };
    const std::vector<sound_play>& sounds() const { return sounds_; }
    int sound_stops() const { return sound_stops_; }
    // The program's own cursors as defined: number → size and hot spot.
    struct cursor_info {
        int width = 0, height = 0, hot_x = 0, hot_y = 0;
        std::vector<std::uint32_t> pixels;
    };
    const std::map<int, cursor_info>& defined_cursors() const { return cursors_; }
    surface_id pointer_grab() const { return grab_; }

    // The screen.
    struct surface_info {
        rect_i client;
        surface_style style;
        std::string title;
        int title_sets = 0;                 // how often the title was set
        bool visible = false;
        int cursor = 0;
        std::vector<std::uint32_t> pixels;  // B, G, R, X; width × height as last presented
        int width = 0, height = 0;
        int presents = 0;
        std::vector<rect_i> last_dirty;     // the rectangles of the last present
        bool input_method = true;           // whether the input method may compose
        bool minimized = false;             // iconified (shown again: false)
        std::uint64_t raised = 0;           // last shown or focused: the front-most is highest
    };
    const surface_info* surface(surface_id id) const;
    // The presented colour (0x00BBGGRR) or 0xFFFFFFFF outside.
    std::uint32_t presented_pixel(surface_id id, int x, int y) const;
    // The composed screen: the newest visible surface under the point shows
    // its presented pixel; the bare screen is black.
    bool read_screen_pixel(int x, int y, std::uint32_t& colour) override;
    surface_id focused_surface() const { return focused_; }

    // The backend interface.
    const char* name() const override { return "headless"; }
    surface_id create_surface(const rect_i& client, const surface_style& style, const std::string& title) override;
    void destroy_surface(surface_id id) override;
    void show_surface(surface_id id, bool visible) override;
    void move_surface(surface_id id, const rect_i& client) override;
    void set_title(surface_id id, const std::string& title) override;
    void frame_offsets(surface_id id, int& left, int& top) override;
    void present(surface_id id, const std::uint32_t* pixels, int width, int height, int stride,
                 const std::vector<rect_i>& dirty) override;
    void enable_input_method(surface_id id, bool enabled) override;
    void set_cursor(surface_id id, int cursor) override;
    void minimize_surface(surface_id id) override;
    void focus_surface(surface_id id) override;
    void screen_size(int& width, int& height) override;
    // The monitors' bounds: the screen at (0, 0) until a test sets others.
    rect_i virtual_screen() override;
    void set_virtual_screen(const rect_i& bounds) { virtual_screen_ = bounds; has_virtual_screen_ = true; }
    std::uint32_t now_ms() override { return now_; }
    // The local date and time the program reads until the backend goes.
    void set_local_time(int year, int month, int day, int hour, int minute, int second);
    // A key held at this moment as GetAsyncKeyState sees it (virtual-key
    // code), apart from the recorded key state. Injected key presses and
    // releases hold and release their keys here too.
    void set_async_key(unsigned vk, bool down)
    {
        async_keys_[vk] = down;
        if (down)
            async_presses_[vk] = true;
    }
    // A press and release that both came before the program looked again.
    void tap_async_key(unsigned vk) { async_presses_[vk] = true; }
    bool async_key_down(unsigned vk) override { return async_keys_.count(vk) && async_keys_[vk]; }
    bool async_key_pressed(unsigned vk) override
    {
        const bool pressed = async_presses_.count(vk) && async_presses_[vk];
        async_presses_[vk] = false;
        return pressed;
    }
    bool pump(event_sink& sink, int wait_ms) override;
    void wake() override {}
    bool answer_modal(const modal_request& request, int& result) override;
    bool run_file_dialog(file_dialog_request& request) override;
    bool answer_popup(const popup_request& request, int& chosen) override;
    void grab_pointer(surface_id id, bool grab) override { grab_ = grab ? id : 0; }
    void play_sound(const std::string& path, bool synchronous) override;
    void stop_sound() override { ++sound_stops_; }
    void define_cursor(int cursor, const std::uint32_t* pixels, int width, int height, int hot_x,
                       int hot_y) override;

    // The pointer on the screen and the buttons held, also outside the
    // program's windows, as the test sets them (unknown until set).
    void set_pointer(int x, int y)
    {
        pointer_x_ = x;
        pointer_y_ = y;
        pointer_known_ = true;
    }
    bool pointer_position(int& x, int& y) override
    {
        ++pointer_queries_;
        x = pointer_x_;
        y = pointer_y_;
        return pointer_known_;
    }
    int pointer_queries() const { return pointer_queries_; }

private:
    struct expectation {
        modal_request::kind_t kind;
        std::string caption;
        int result = 0;
        bool run = false;
        std::function<void()> on_start;
    };
    struct timed_action {
        std::uint32_t when;
        std::uint64_t order;
        std::function<void()> action;
    };

    bool run_due_actions();
    // A pen event's screen position from its surface and client position.
    void set_pen_screen_position(input_event& e) const;

    int screen_width_, screen_height_;
    rect_i virtual_screen_;
    bool has_virtual_screen_ = false;
    std::uint32_t now_ = 0;
    std::uint32_t now_us_ = 0;  // microseconds past now_
    bool installed_ = false;
    surface_id next_id_ = 1;
    surface_id focused_ = 0;
    std::map<surface_id, surface_info> surfaces_;
    std::deque<input_event> input_;
    std::deque<expectation> expected_;
    std::vector<std::string> modal_log_;
    std::vector<timed_action> actions_;
    std::uint64_t action_order_ = 0;
    std::uint64_t raise_count_ = 0;
    long idle_spins_ = 0;
    std::deque<std::pair<bool, std::string>> file_answers_;  // (confirmed, path)
    std::vector<file_dialog_request> file_dialogs_;
    static constexpr int popup_runs = -1000;
    std::deque<int> popup_answers_;
    std::vector<popup_request> popups_;
    std::vector<sound_play> sounds_;
    int sound_stops_ = 0;
    std::map<int, cursor_info> cursors_;
    surface_id grab_ = 0;
    int pointer_x_ = 0, pointer_y_ = 0, pointer_queries_ = 0;
    bool pointer_known_ = false;
    void hold_key(unsigned vk, bool down);
    std::map<unsigned, bool> async_keys_;
    std::map<unsigned, bool> async_presses_;
};

}  // namespace platform
