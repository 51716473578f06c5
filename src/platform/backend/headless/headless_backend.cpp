/*
 * Plays the desktop for tests from memory: scripted calls queue input events, timed actions and
 * answers, and the program consumes them through pump and the answer functions. pump runs due
 * actions first, then hands over queued events as one batch, and moves the clock just when neither
 * gave work and the caller agrees to wait. Modal, file and popup requests take the front of their
 * own queues, and an empty queue throws headless_failure. Surfaces are records in a map, stacked
 * by a counter that rises on show and focus. Call install before after(), because install resets
 * now_, from which after() counts.
 */
#include "platform/backend/headless/headless_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/core/clock.h"

namespace platform {

namespace {

std::string describe(const modal_request& r)
{
    std::string what = r.kind == modal_request::form ? "modal form" : "message box";
    std::string s = what + " \"" + r.caption + "\"";
    if (!r.text.empty())
        s += ": " + r.text;
    return s;
}

// A busy idle loop that never waits would spin forever under a clock that
// only moves when the program waits; this many empty polls in a row fail.
constexpr long max_idle_spins = 2000000;

}  // namespace

headless_backend::headless_backend(int screen_width, int screen_height)
    : screen_width_(screen_width), screen_height_(screen_height)
{
}

headless_backend::~headless_backend()
{
    // The installed clock functions hold a pointer to this object, so they must be replaced before
    // it goes. The backend is taken out just when it is still the current one, which leaves a
    // later installed backend in place.
    if (installed_) {
        set_clock({});
        set_local_clock({});
        if (current_backend() == this)
            install_backend(nullptr);
    }
}

void headless_backend::set_local_time(int year, int month, int day, int hour, int minute, int second)
{
    // The time is captured by value and stands still: moving now_ does not change the local date
    // or time.
    const local_date_time time{year, month, day, hour, minute, second};
    set_local_clock([time] { return time; });
}

void headless_backend::install(std::uint32_t start_ms)
{
    now_ = start_ms;
    now_us_ = 0;
    installed_ = true;
    // The second function is the microsecond clock: now_ = 1000 with now_us_ = 250 reads as
    // 1000250. Both read the members on every call, so advance() and pump take effect at once.
    set_clock([this] { return now_; }, [this] { return std::uint64_t(now_) * 1000 + now_us_; });
    install_backend(this);
}

void headless_backend::at(std::uint32_t when, std::function<void()> action)
{
    // The rising order number lets actions set for the same millisecond run in the order they were
    // added.
    actions_.push_back(timed_action{when, ++action_order_, std::move(action)});
}

void headless_backend::inject(const input_event& e) { input_.push_back(e); }

namespace {

// A pointer event at client coordinates of a surface.
input_event pointer_event(input_kind kind, surface_id s, int x, int y, unsigned modifiers)
{
    input_event e;
    e.kind = kind;
    e.surface = s;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    return e;
}

}  // namespace

void headless_backend::mouse_move(surface_id s, int x, int y, unsigned modifiers)
{
    inject(pointer_event(input_kind::mouse_move, s, x, y, modifiers));
}

void headless_backend::mouse_down(surface_id s, int x, int y, int button, unsigned modifiers)
{
    input_event e = pointer_event(input_kind::mouse_down, s, x, y, modifiers);
    e.button = button;
    inject(e);
}

void headless_backend::mouse_up(surface_id s, int x, int y, int button, unsigned modifiers)
{
    input_event e = pointer_event(input_kind::mouse_up, s, x, y, modifiers);
    e.button = button;
    inject(e);
}

void headless_backend::wheel(surface_id s, int x, int y, int delta, unsigned modifiers)
{
    input_event e = pointer_event(input_kind::wheel, s, x, y, modifiers);
    e.delta = delta;
    inject(e);
}

void headless_backend::key_down(unsigned vk, unsigned modifiers, bool repeat)
{
    input_event e;
    e.kind = input_kind::key_down;
    // The event goes to the surface focused when the key is scripted, not the one focused when a
    // pump delivers it.
    e.surface = focused_;
    e.vk = vk;
    e.modifiers = modifiers;
    e.repeat = repeat;
    // The held state changes now, ahead of delivery, so the asynchronous key queries can see the
    // press while its event is still queued.
    hold_key(vk, true);
    inject(e);
}

void headless_backend::key_up(unsigned vk, unsigned modifiers)
{
    input_event e;
    e.kind = input_kind::key_up;
    e.surface = focused_;
    e.vk = vk;
    e.modifiers = modifiers;
    hold_key(vk, false);
    inject(e);
}

// Records the key as held or released, and latches a press until async_key_pressed reads it. A
// release leaves that latch alone, so a quick press and release is still noticed.
void headless_backend::hold_key(unsigned vk, bool down)
{
    async_keys_[vk] = down;
    if (down)
        async_presses_[vk] = true;
    // A left or right modifier holds its generic key too.
    if (vk >= 0xA0 && vk <= 0xA5)
        async_keys_[0x10 + (vk - 0xA0) / 2] = down;
}

void headless_backend::text(const std::string& utf8)
{
    input_event e;
    e.kind = input_kind::text;
    e.surface = focused_;
    e.text = utf8;
    inject(e);
}

void headless_backend::pen_proximity(surface_id s, int x, int y, bool entering)
{
    input_event e;
    e.kind = input_kind::pen_proximity;
    e.surface = s;
    e.x = x;
    e.y = y;
    e.pen.present = true;
    e.pen.in_proximity = entering;
    set_pen_screen_position(e);
    inject(e);
}

void headless_backend::pen(input_kind kind, surface_id s, int x, int y, double pressure, bool eraser, int button)
{
    input_event e;
    e.kind = kind;
    e.surface = s;
    e.x = x;
    e.y = y;
    // A move reports no button, whatever the caller passed or the default of 1.
    e.button = kind == input_kind::mouse_move ? 0 : button;
    e.pen.present = true;
    e.pen.in_proximity = true;
    e.pen.pressure = pressure;
    e.pen.eraser = eraser;
    set_pen_screen_position(e);
    inject(e);
}

// Must run after surface, x and y are set. With the client area at (100, 50), the client point (5,
// 7) becomes (105, 57); an unknown surface counts as lying at (0, 0). The result is fixed here, so
// moving the surface before delivery does not change it.
void headless_backend::set_pen_screen_position(input_event& e) const
{
    auto it = surfaces_.find(e.surface);
    int left = it == surfaces_.end() ? 0 : it->second.client.left;
    int top = it == surfaces_.end() ? 0 : it->second.client.top;
    e.pen.screen_x = left + e.x;
    e.pen.screen_y = top + e.y;
}

void headless_backend::close_request(surface_id s)
{
    input_event e;
    e.kind = input_kind::close_request;
    e.surface = s;
    inject(e);
}

void headless_backend::minimize_request(surface_id s)
{
    // The surface is iconified at once, while the event that reports it waits for a pump.
    minimize_surface(s);
    input_event e;
    e.kind = input_kind::minimized;
    e.surface = s;
    inject(e);
}

void headless_backend::drop_files(surface_id s, int x, int y, const std::vector<std::string>& paths)
{
    input_event e;
    e.kind = input_kind::files_dropped;
    e.surface = s;
    e.x = x;
    e.y = y;
    // A newline follows each path, the last one too, so two paths "/a" and "/b" become "/a\n/b\n".
    for (const std::string& p : paths)
        e.text += p + "\n";
    inject(e);
}

void headless_backend::activate(surface_id s, bool focus)
{
    input_event e;
    e.kind = input_kind::activated;
    e.surface = s;
    e.focus = focus;
    // Losing activation queues the event but leaves focused_ as it is, so scripted keys still go
    // to that surface.
    if (focus)
        focused_ = s;
    inject(e);
}

void headless_backend::expect_modal(const std::string& caption, int result)
{
    expected_.push_back(expectation{modal_request::form, caption, result, false, {}});
}

void headless_backend::expect_modal_run(const std::string& caption, std::function<void()> on_start)
{
    expected_.push_back(expectation{modal_request::form, caption, 0, true, std::move(on_start)});
}

void headless_backend::expect_message_box(const std::string& text, int result)
{
    expected_.push_back(expectation{modal_request::message_box, text, result, false, {}});
}

// Checks the request against the oldest expectation. Returns true with the scripted result, or
// false with result untouched when the form is to run its own loop. A request that does not fit
// throws.
bool headless_backend::answer_modal(const modal_request& request, int& result)
{
    // Logged before any check, so a request that then fails is in the log as well.
    modal_log_.push_back(request.caption + ": " + request.text);
    if (expected_.empty())
        throw headless_failure("unexpected " + describe(request));
    // Taken off the queue before on_start runs, so that callback can add expectations and nested
    // requests see the next one in line.
    expectation e = std::move(expected_.front());
    expected_.pop_front();
    // A form's caption must match exactly; for a message box the expected text may occur anywhere
    // in the caption or the text.
    bool fits = e.kind == request.kind &&
                (e.kind == modal_request::form
                     ? request.caption == e.caption
                     : request.caption.find(e.caption) != std::string::npos ||
                           request.text.find(e.caption) != std::string::npos);
    if (!fits)
        throw headless_failure("unexpected " + describe(request) + " (the test expected \"" + e.caption + "\")");
    if (e.run) {
        if (e.on_start)
            e.on_start();
        return false;
    }
    result = e.result;
    return true;
}

void headless_backend::expect_file_dialog(const std::string& path) { file_answers_.emplace_back(true, path); }

void headless_backend::expect_file_dialog_cancel() { file_answers_.emplace_back(false, std::string()); }

bool headless_backend::run_file_dialog(file_dialog_request& request)
{
    // Stored before the answer overwrites file_name, so the record keeps the name the program
    // offered.
    file_dialogs_.push_back(request);
    if (file_answers_.empty())
        throw headless_failure("unexpected file dialog \"" + request.title + "\" offering \"" + request.file_name +
                               "\"");
    // Copied out, not referenced, because pop_front destroys the queued pair. On cancel the
    // request's file_name stays unchanged.
    auto [confirmed, path] = file_answers_.front();
    file_answers_.pop_front();
    if (confirmed)
        request.file_name = path;
    return confirmed;
}

void headless_backend::expect_popup(int index) { popup_answers_.push_back(index); }

bool headless_backend::answer_popup(const popup_request& request, int& chosen)
{
    popups_.push_back(request);
    if (popup_answers_.empty())
        throw headless_failure("unexpected popup menu of " + std::to_string(request.captions.size()) + " items");
    chosen = popup_answers_.front();
    popup_answers_.pop_front();
    // The marker popup_runs makes this false, so the popup runs its own window; chosen then holds
    // the marker, not an item. A dismissal, -1, still counts as an answer and gives true.
    return chosen != popup_runs;
}

void headless_backend::play_sound(const std::string& path, bool synchronous)
{
    sounds_.push_back(sound_play{path, synchronous});
}

void headless_backend::define_cursor(int cursor, const std::uint32_t* pixels, int width, int height, int hot_x,
                                     int hot_y)
{
    // Bad sizes, a null image or a number below 1 are ignored, leaving an earlier cursor of that
    // number in place.
    if (cursor <= 0 || !pixels || width <= 0 || height <= 0)
        return;
    // The image is copied, so the caller's buffer may go afterwards. Rows are read as tightly
    // packed, with no stride.
    cursors_[cursor] = cursor_info{width, height, hot_x, hot_y,
                                   std::vector<std::uint32_t>(pixels, pixels + std::size_t(width) * std::size_t(height))};
}

const headless_backend::surface_info* headless_backend::surface(surface_id id) const
{
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

std::uint32_t headless_backend::presented_pixel(surface_id id, int x, int y) const
{
    const surface_info* s = surface(id);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height)
        return 0xFFFFFFFF;
    std::uint32_t p = s->pixels[std::size_t(y) * std::size_t(s->width) + std::size_t(x)];
    // B, G, R in memory to 0x00BBGGRR.
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

bool headless_backend::read_screen_pixel(int x, int y, std::uint32_t& colour)
{
    colour = 0;
    const surface_info* top = nullptr;
    surface_id top_id = 0;
    for (const auto& [id, s] : surfaces_) {
        // Right and bottom edges are exclusive, so surfaces that share an edge do not both claim
        // its pixels.
        if (!s.visible || s.minimized || x < s.client.left || y < s.client.top || x >= s.client.right ||
            y >= s.client.bottom)
            continue;
        if (!top || s.raised >= top->raised)
            top = &s, top_id = id;
    }
    if (top) {
        const std::uint32_t p = presented_pixel(top_id, x - top->client.left, y - top->client.top);
        // The client area may be larger than what was last presented; points beyond those pixels
        // read as black.
        colour = p == 0xFFFFFFFF ? 0 : p;
    }
    return true;
}

surface_id headless_backend::create_surface(const rect_i& client, const surface_style& style,
                                            const std::string& title)
{
    // Numbering starts at 1, which keeps 0 free to mean no surface. The new record starts hidden
    // and without pixels.
    surface_id id = next_id_++;
    surface_info& s = surfaces_[id];
    s.client = client;
    s.style = style;
    s.title = title;
    return id;
}

void headless_backend::destroy_surface(surface_id id)
{
    surfaces_.erase(id);
    if (focused_ == id)
        focused_ = 0;
    // Events still queued for the surface go with it, so later pumps do not deliver input for an
    // id that no longer exists.
    input_.erase(std::remove_if(input_.begin(), input_.end(), [&](const input_event& e) { return e.surface == id; }),
                 input_.end());
}

void headless_backend::show_surface(surface_id id, bool visible)
{
    auto it = surfaces_.find(id);
    if (it == surfaces_.end())
        return;
    it->second.visible = visible;
    // Showing also restores an iconified surface and brings it to the front, even if it was
    // already visible.
    if (visible) {
        it->second.minimized = false;
        it->second.raised = ++raise_count_;
    }
    // Hiding the focused surface leaves no focus; no other surface takes it over and no event is
    // queued.
    if (!visible && focused_ == id)
        focused_ = 0;
}

void headless_backend::move_surface(surface_id id, const rect_i& client)
{
    auto it = surfaces_.find(id);
    if (it != surfaces_.end())
        it->second.client = client;
}

void headless_backend::set_title(surface_id id, const std::string& title)
{
    auto it = surfaces_.find(id);
    if (it != surfaces_.end()) {
        it->second.title = title;
        ++it->second.title_sets;
    }
}

void headless_backend::frame_offsets(surface_id id, int& left, int& top)
{
    const surface_info* s = surface(id);
    // Framed surfaces report a fixed 4 pixels left and 24 on top, so layouts come out the same on
    // every machine; borderless and unknown ones report 0.
    bool frameless = !s || s->style.borderless;
    left = frameless ? 0 : 4;
    top = frameless ? 0 : 24;
}

void headless_backend::enable_input_method(surface_id id, bool enabled)
{
    auto it = surfaces_.find(id);
    if (it != surfaces_.end())
        it->second.input_method = enabled;
}

void headless_backend::present(surface_id id, const std::uint32_t* pixels, int width, int height, int stride,
                               const std::vector<rect_i>& dirty)
{
    auto it = surfaces_.find(id);
    if (it == surfaces_.end() || width < 0 || height < 0)
        return;
    surface_info& s = it->second;
    // A new size discards the old picture. Areas outside the dirty rectangles then stay 0 until a
    // later present covers them.
    if (s.width != width || s.height != height) {
        s.width = width;
        s.height = height;
        s.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    }
    // The stride counts bytes, not pixels, hence the byte pointer; the source is the whole
    // picture, addressed at the same x and y as the copy.
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
    s.last_dirty = dirty;
    for (const rect_i& r : dirty) {
        // Rectangles may reach outside the picture: columns -5 to 10 of an 8 pixel wide one are
        // cut to 0 to 8. One wholly outside ends up empty, which the loop bound and the rr > l
        // test catch before a negative length reaches memcpy.
        int l = std::max(0, r.left), t = std::max(0, r.top), rr = std::min(width, r.right),
            b = std::min(height, r.bottom);
        for (int y = t; y < b; ++y)
            if (rr > l)
                std::memcpy(&s.pixels[std::size_t(y) * std::size_t(width) + std::size_t(l)],
                            bytes + std::size_t(y) * std::size_t(stride) + std::size_t(l) * 4,
                            std::size_t(rr - l) * 4);
    }
    ++s.presents;
}

void headless_backend::set_cursor(surface_id id, int cursor)
{
    auto it = surfaces_.find(id);
    if (it != surfaces_.end())
        it->second.cursor = cursor;
}

void headless_backend::minimize_surface(surface_id id)
{
    auto it = surfaces_.find(id);
    if (it != surfaces_.end())
        it->second.minimized = true;
}

void headless_backend::focus_surface(surface_id id)
{
    // Set directly, without queuing an activated event as activate does, and without checking that
    // the surface exists.
    focused_ = id;
    if (auto it = surfaces_.find(id); it != surfaces_.end())
        it->second.raised = ++raise_count_;
}

void headless_backend::screen_size(int& width, int& height)
{
    width = screen_width_;
    height = screen_height_;
}

rect_i headless_backend::virtual_screen()
{
    if (has_virtual_screen_)
        return virtual_screen_;
    return rect_i{0, 0, screen_width_, screen_height_};
}

// Runs the due actions from the earliest on and returns whether there were any. The search
// restarts after each one, so an action added by another runs in the same call if it is already
// due.
bool headless_backend::run_due_actions()
{
    bool ran = false;
    for (;;) {
        auto due = actions_.end();
        for (auto it = actions_.begin(); it != actions_.end(); ++it)
            if (std::int32_t(now_ - it->when) >= 0 &&
                (due == actions_.end() || std::int32_t(it->when - due->when) < 0 ||
                 (it->when == due->when && it->order < due->order)))
                due = it;
        if (due == actions_.end())
            return ran;
        // Moved out and erased before the call, because the action may call at(), which can
        // reallocate the vector and invalidate the iterator.
        auto action = std::move(due->action);
        actions_.erase(due);
        action();
        ran = true;
    }
}

bool headless_backend::pump(event_sink& sink, int wait_ms)
{
    bool acted = run_due_actions();
    // If an action queued input, control goes on, and the events are delivered in this same pump.
    if (acted && input_.empty()) {
        idle_spins_ = 0;
        return true;
    }
    if (!input_.empty()) {
        idle_spins_ = 0;
        // Everything queued so far arrives together, as a burst of events does.
        std::deque<input_event> batch;
        // Swapping empties the queue first, so events injected by the sink wait for the next pump
        // and do not disturb this loop.
        batch.swap(input_);
        for (const input_event& e : batch)
            sink.on_input(e);
        return true;
    }
    // A poll does not move the clock. The count of polls without work restarts whenever actions,
    // input or a wait come between them.
    if (wait_ms == 0) {
        if (++idle_spins_ > max_idle_spins)
            throw headless_failure("the program keeps polling without waiting and the clock never moves");
        return false;
    }
    idle_spins_ = 0;
    bool have_action = !actions_.empty();
    std::uint32_t next_action = 0;
    for (const timed_action& a : actions_)
        if (next_action == 0 || std::int32_t(a.when - next_action) < 0)
            next_action = a.when;
    // With no input, no action and no time limit, nothing could ever end this wait, so the test
    // fails here instead of hanging.
    if (wait_ms < 0 && !have_action)
        throw headless_failure("the program waits for input the test never gives");
    std::uint32_t target = now_ + std::uint32_t(wait_ms > 0 ? wait_ms : 0);
    // Stop at whichever comes first: at 1000 with a wait of 50 and an action at 1020, the clock
    // goes to 1020. An endless wait goes straight to the next action.
    if (have_action && (wait_ms < 0 || std::int32_t(next_action - target) < 0))
        target = next_action;
    if (std::int32_t(target - now_) > 0)
        now_ = target;
    // Input queued by these actions is left for the next pump; a wait that ran out with no action
    // due gives false.
    return run_due_actions();
}

}  // namespace platform
