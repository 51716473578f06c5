#include "platform/user/message_queue.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/user/drop_files.h"
#include "platform/user/ime.h"
#include "platform/core/keyboard_state.h"
#include "platform/core/timeline_trace.h"
#include "platform/user/program_bridge.h"
#include "platform/user/window_impl.h"

using platform::input_event;
using platform::input_kind;

namespace {

struct timer_entry {
    HWND hwnd;
    std::uintptr_t id;
    UINT interval;
    DWORD due;
    std::uint64_t order;
    TIMERPROC proc;
};

struct click_memory {
    bool valid = false;
    HWND hwnd = nullptr;
    int button = 0;
    DWORD time = 0;
    POINT screen;
};

struct queue_state {
    // Posting is the one call other threads may make: the posted queue has
    // its own lock. Everything else belongs to the user-interface thread.
    std::mutex posted_lock;
    std::deque<MSG> posted;
    std::deque<input_event> input;
    bool quit = false;
    int quit_code = 0;
    std::vector<timer_entry> timers;
    std::uint64_t timer_order = 0;
    std::uintptr_t next_timer_id = 0x7000;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    bool app_active = false;
    // Set while the window system reports that one of our windows took the
    // focus: the activation that follows must not hand the focus back to the
    // window system, or two windows whose reports cross keep raising each
    // other for ever.
    bool activation_from_system = false;
    // The window that was active when the program lost the activation.
    HWND last_active = nullptr;
    DWORD last_time = 0;
    POINT last_pos;
    POINT cursor;
    click_memory last_click;
    WPARAM buttons = 0;         // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held
    // Modifiers the key state holds only because a pointer event said they
    // were down (pressed while another window had the keyboard): the next
    // pointer event without them lets them go again.
    unsigned pointer_modifiers = 0;
    std::function<void(const input_event&)> pen_observer;
    std::function<bool(const input_event&)> proximity_handler;
    // Where the pointer went, every move as the window system sent it
    // (before moves merge in the queue), oldest first.
    std::deque<MOUSEMOVEPOINT> pointer_history;
    // When windows were last shown on the screen, and when the queue last
    // found no window waiting to paint: waiting input puts neither off by
    // more than repaint_interval_ms.
    DWORD last_present = 0;
    DWORD last_paint_check = 0;
    int overdue_paints = 0;
};

constexpr std::size_t pointer_history_size = 64;
constexpr DWORD repaint_interval_ms = 40;
constexpr int overdue_paint_round = 16;

// The thread that first used the queue: the user-interface thread.
std::thread::id ui_thread()
{
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

queue_state& q()
{
    ui_thread();    // the first user of the queue is the user-interface thread
    static auto* state = new queue_state;   // outlives every static destructor
    return *state;
}

// What taking a resolved input message changes.
struct input_effect {
    WPARAM buttons_after = 0;
    bool click = false;             // a button-down: remember for double clicks
    bool click_consumed = false;    // a double click: forget the previous click
    int button = 0;
    unsigned modifiers = 0;         // a pointer event's modifier keys
    unsigned vk = 0;
    bool key_down = false;
    bool is_key = false;
    bool ime_result = false;
    std::string text;
};

WPARAM button_flag(int button)
{
    switch (button) {
    case 1: return MK_LBUTTON;
    case 2: return MK_MBUTTON;
    case 3: return MK_RBUTTON;
    default: return 0;
    }
}

HWND keyboard_target()
{
    queue_state& s = q();
    if (IsWindow(s.focus))
        return s.focus;
    if (IsWindow(s.active))
        return s.active;
    return nullptr;
}

bool pass_activation_to_dialog(HWND top);

// Turns a raw input event into the message it stands for now (targets,
// capture and double clicks as the state is at this moment). False when it
// reaches no window.
bool resolve(const input_event& e, MSG& m, input_effect& fx)
{
    queue_state& s = q();
    m = MSG{};
    m.time = e.time;
    switch (e.kind) {
    case input_kind::mouse_move:
    case input_kind::mouse_down:
    case input_kind::mouse_up:
    case input_kind::wheel: {
        HWND top = platform::window_of_surface(e.surface);
        if (!top)
            return false;
        const POINT at = platform::surface_to_client(top, e.x, e.y);
        POINT screen{top->rect.left + at.x, top->rect.top + at.y};
        HWND target = IsWindow(s.capture) ? s.capture : platform::hit_test(top, at.x, at.y);
        if (!target) {
            if (e.kind == input_kind::mouse_down)
                pass_activation_to_dialog(top);
            return false;
        }
        POINT origin = platform::screen_origin(target);
        int x = screen.x - origin.x, y = screen.y - origin.y;
        WPARAM buttons = s.buttons;
        if (e.kind == input_kind::mouse_down)
            buttons |= button_flag(e.button);
        else if (e.kind == input_kind::mouse_up)
            buttons &= ~button_flag(e.button);
        WPARAM keys = buttons | ((e.modifiers & platform::mod_shift) ? MK_SHIFT : 0) |
                      ((e.modifiers & platform::mod_ctrl) ? MK_CONTROL : 0);
        fx.buttons_after = buttons;
        fx.modifiers = e.modifiers;
        fx.button = e.button;
        m.hwnd = target;
        m.pt = screen;
        m.wParam = keys;
        m.lParam = MAKELPARAM(x, y);
        if (e.kind == input_kind::mouse_move) {
            m.message = WM_MOUSEMOVE;
        } else if (e.kind == input_kind::wheel) {
            m.message = WM_MOUSEWHEEL;
            m.wParam = MAKEWPARAM(int(keys), e.delta);
            m.lParam = MAKELPARAM(screen.x, screen.y);
        } else if (e.kind == input_kind::mouse_up) {
            m.message = e.button == 1 ? WM_LBUTTONUP : e.button == 3 ? WM_RBUTTONUP : WM_MBUTTONUP;
        } else {
            const click_memory& c = s.last_click;
            bool twice = c.valid && c.hwnd == target && c.button == e.button && target->double_clicks &&
                         e.time - c.time <= GetDoubleClickTime() && std::abs(screen.x - c.screen.x) <= 2 &&
                         std::abs(screen.y - c.screen.y) <= 2;
            if (twice) {
                m.message = e.button == 1 ? WM_LBUTTONDBLCLK : e.button == 3 ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
                fx.click_consumed = true;
            } else {
                m.message = e.button == 1 ? WM_LBUTTONDOWN : e.button == 3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
                fx.click = true;
            }
        }
        return true;
    }
    case input_kind::key_down:
    case input_kind::key_up: {
        HWND target = keyboard_target();
        if (!target)
            return false;
        bool down = e.kind == input_kind::key_down;
        bool alt = (e.modifiers & platform::mod_alt) && !(e.modifiers & platform::mod_ctrl);
        bool system = alt || e.vk == VK_MENU || e.vk == VK_F10;
        m.hwnd = target;
        m.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        m.wParam = e.vk;
        LPARAM l = 1 | LPARAM((e.scan & 0xFF) << 16);
        if (alt)
            l |= LPARAM(1) << 29;
        if ((down && e.repeat) || !down)
            l |= LPARAM(1) << 30;
        if (!down)
            l |= LPARAM(1u << 31);
        m.lParam = l;
        m.pt = s.cursor;
        fx.is_key = true;
        fx.vk = e.vk;
        fx.key_down = down;
        return true;
    }
    case input_kind::text: {
        HWND target = keyboard_target();
        if (!target || e.text.empty())
            return false;
        m.hwnd = target;
        m.pt = s.cursor;
        if (e.text.size() == 1 && static_cast<unsigned char>(e.text[0]) < 0x80) {
            m.message = WM_CHAR;
            m.wParam = static_cast<unsigned char>(e.text[0]);
            m.lParam = 1;
        } else {
            m.message = WM_IME_COMPOSITION;
            m.wParam = 0;
            m.lParam = GCS_RESULTSTR | GCS_RESULTREADSTR;
            fx.ime_result = true;
            fx.text = e.text;
        }
        return true;
    }
    default:
        return false;
    }
}

constexpr struct {
    unsigned modifier;
    UINT vk;
    UINT left;
} modifier_keys[] = {{platform::mod_shift, VK_SHIFT, VK_LSHIFT},
                     {platform::mod_ctrl, VK_CONTROL, VK_LCONTROL},
                     {platform::mod_alt, VK_MENU, VK_LMENU}};

// A pointer event carries the modifiers as the window system saw them at that
// moment. A modifier pressed while another window had the keyboard never
// reached us as a key: a Shift-click that also brings the keyboard to our
// window must still read Shift as held, whatever the keyboard holds by the
// time the click is handled. Such a modifier goes up with the first pointer
// event that no longer has it, or with its own key-up.
void follow_pointer_modifiers(unsigned modifiers)
{
    queue_state& s = q();
    for (const auto& key : modifier_keys) {
        const bool down = (modifiers & key.modifier) != 0;
        if (down && GetKeyState(int(key.vk)) >= 0) {
            platform::set_key_state(int(key.vk), true);
            s.pointer_modifiers |= key.modifier;
        } else if (!down && (s.pointer_modifiers & key.modifier)) {
            platform::set_key_state(int(key.vk), false);
            for (UINT sided : {key.left, key.left + 1})
                platform::set_key_state(int(sided), false);
            s.pointer_modifiers &= ~key.modifier;
        }
    }
}

void commit(const MSG& m, const input_effect& fx)
{
    queue_state& s = q();
    if (fx.is_key) {
        // The key's own event takes over from what a pointer event said.
        for (const auto& key : modifier_keys)
            if (fx.vk == key.vk || fx.vk == key.left || fx.vk == key.left + 1)
                s.pointer_modifiers &= ~key.modifier;
        platform::set_key_state(int(fx.vk), fx.key_down);
        unsigned generic = (fx.vk == VK_LSHIFT || fx.vk == VK_RSHIFT)       ? VK_SHIFT
                           : (fx.vk == VK_LCONTROL || fx.vk == VK_RCONTROL) ? VK_CONTROL
                           : (fx.vk == VK_LMENU || fx.vk == VK_RMENU)       ? VK_MENU
                                                                            : 0;
        if (generic)
            platform::set_key_state(int(generic), fx.key_down);
        return;
    }
    if (fx.ime_result) {
        platform::ime_set_result(m.hwnd, fx.text);
        return;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
        follow_pointer_modifiers(fx.modifiers);
        s.cursor = m.pt;
        s.buttons = fx.buttons_after;
        platform::set_key_state(int(VK_LBUTTON), (s.buttons & MK_LBUTTON) != 0);
        platform::set_key_state(int(VK_RBUTTON), (s.buttons & MK_RBUTTON) != 0);
        platform::set_key_state(int(VK_MBUTTON), (s.buttons & MK_MBUTTON) != 0);
        if (fx.click)
            s.last_click = click_memory{true, m.hwnd, fx.button, m.time, m.pt};
        else if (fx.click_consumed)
            s.last_click.valid = false;
        // A press in another top-level window activates it first.
        if (fx.click || fx.click_consumed) {
            HWND top = get_top_level(m.hwnd);
            if (top && top != s.active && top->enabled)
                SetActiveWindow(top);
        }
    }
}

bool matches(const MSG& m, HWND filter, UINT first, UINT last)
{
    if (filter && m.hwnd != filter)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

HWND find_paint(HWND w, HWND filter)
{
    // A locked window paints nothing, nor do its children.
    if (!w->visible || w->update_locks > 0)
        return nullptr;
    if (!IsRectEmpty(&w->update) && (!filter || filter == w))
        return w;
    for (HWND c : w->children)
        if (HWND found = find_paint(c, filter))
            return found;
    return nullptr;
}

bool find_paint_message(MSG* out, HWND filter)
{
    for (HWND top : platform::top_level_windows())
        if (HWND w = find_paint(top, filter)) {
            *out = MSG{};
            out->hwnd = w;
            out->message = WM_PAINT;
            out->time = timeGetTime();
            out->pt = q().cursor;
            return true;
        }
    return false;
}

bool take(MSG* out, HWND filter, UINT first, UINT last, bool remove)
{
    queue_state& s = q();
    const bool paint_wanted = first == 0 || (WM_PAINT >= first && WM_PAINT <= last);
    // Input that keeps coming (a drag on a slow brush) would put painting
    // off for as long as it lasts: once painting is overdue, the windows
    // waiting to paint go before it. A window that asks to paint again from
    // its own paint gets no more than a round of them before input has its
    // turn. They go before posted messages too, which a busy drag keeps
    // coming along with its input; a loop that waits for one window's
    // messages gets them in the usual order.
    if (paint_wanted && !filter && DWORD(timeGetTime() - s.last_paint_check) >= repaint_interval_ms) {
        if (s.overdue_paints < overdue_paint_round && find_paint_message(out, filter)) {
            platform::timeline_note("overdue_paint", s.overdue_paints);
            if (remove)
                ++s.overdue_paints;
            return true;
        }
        s.overdue_paints = 0;
        s.last_paint_check = timeGetTime();
    }
    {
        std::lock_guard<std::mutex> guard(s.posted_lock);
        for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
            if (!matches(*it, filter, first, last))
                continue;
            *out = *it;
            if (remove)
                s.posted.erase(it);
            return true;
        }
    }
    for (std::size_t i = 0; i < s.input.size();) {
        MSG m;
        input_effect fx;
        if (!resolve(s.input[i], m, fx)) {
            s.input.erase(s.input.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (!matches(m, filter, first, last)) {
            ++i;
            continue;
        }
        *out = m;
        if (remove) {
            s.input.erase(s.input.begin() + std::ptrdiff_t(i));
            commit(m, fx);
        }
        return true;
    }
    if (s.quit && !filter) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(s.quit_code);
        out->time = timeGetTime();
        if (remove)
            s.quit = false;
        return true;
    }
    if (paint_wanted) {
        if (find_paint_message(out, filter))
            return true;
        s.overdue_paints = 0;
        s.last_paint_check = timeGetTime();
    }
    if (first == 0 || (WM_TIMER >= first && WM_TIMER <= last)) {
        DWORD now = timeGetTime();
        timer_entry* best = nullptr;
        for (timer_entry& t : s.timers) {
            if (std::int32_t(now - t.due) < 0 || (filter && t.hwnd != filter))
                continue;
            if (!best || std::int32_t(t.due - best->due) < 0 || (t.due == best->due && t.order < best->order))
                best = &t;
        }
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = LPARAM(reinterpret_cast<std::intptr_t>(best->proc));
            out->time = now;
            out->pt = s.cursor;
            if (remove)
                best->due = now + best->interval;
            return true;
        }
    }
    return false;
}

void note_taken(const MSG& m)
{
    q().last_time = m.time;
    q().last_pos = m.pt;
}

// Milliseconds until the next timer is due; -1 when there is none.
int next_timer_wait()
{
    queue_state& s = q();
    if (s.timers.empty())
        return -1;
    DWORD now = timeGetTime();
    std::int32_t best = INT32_MAX;
    for (const timer_entry& t : s.timers)
        best = std::min(best, std::int32_t(t.due - now));
    return best < 0 ? 0 : best;
}

bool pump(int wait_ms)
{
    // Other programs' sent messages run before the loop waits.
    if (platform::service_program_bridge())
        return true;
    platform::backend* b = platform::current_backend();
    if (!b)
        throw Exception("no window system");
    platform::watch_program_bridge();
    return b->pump(platform::input_sink(), wait_ms);
}

void send_to_all_tops(UINT message, WPARAM w, LPARAM l)
{
    for (HWND top : platform::top_level_windows())
        if (IsWindow(top))
            SendMessageA(top, message, w, l);
}

// Keys held when the keyboard leaves the program are released for it: their
// key-ups go to another window (the save dialog that Ctrl+S opened, another
// program), and the window's key routing would go on believing them held, so
// that the next F6 ran as Ctrl+F6. The focused window gets each key-up.
void release_held_keys(HWND target)
{
    q().pointer_modifiers = 0;
    for (UINT vk = 1; vk < 256; ++vk) {
        const bool button = vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == 5 || vk == 6;
        if (button || GetKeyState(int(vk)) >= 0)
            continue;
        platform::set_key_state(int(vk), false);
        // The left and right variants go with their generic key.
        const bool sided = vk >= VK_LSHIFT && vk <= VK_RMENU;
        if (sided || !IsWindow(target))
            continue;
        const bool system = vk == VK_MENU || vk == VK_F10;
        SendMessageA(target, system ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), LPARAM(1 | (1u << 30) | (1u << 31)));
    }
}

// The modifier keys as the keyboard holds them now, when a window of ours
// gets the keyboard: a key pressed or released while another window had it
// (a file dialog of the desktop, another program) sent its event there.
void refresh_modifier_keys()
{
    platform::backend* b = platform::current_backend();
    if (!b)
        return;
    q().pointer_modifiers = 0;
    for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        const bool down = b->async_key_down(vk);
        if (down == (GetKeyState(int(vk)) < 0))
            continue;
        platform::set_key_state(int(vk), down);
        if (down)
            continue;
        // The sided keys go up with their generic key.
        const UINT left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        for (UINT sided : {left, left + 1})
            if (GetKeyState(int(sided)) < 0)
                platform::set_key_state(int(sided), false);
    }
}

// A top-level window a modal dialog disabled does not take the activation:
// the dialog comes forward with the keyboard instead, as on the platform a
// click on a dialog's owner does. True when a dialog took it.
bool pass_activation_to_dialog(HWND top)
{
    queue_state& s = q();
    if (!IsWindow(top) || top->enabled)
        return false;
    const auto usable = [](HWND w) { return IsWindow(w) && !w->parent && w->enabled && w->visible; };
    HWND dialog = usable(s.active) ? s.active : usable(s.last_active) ? s.last_active : nullptr;
    if (!dialog) {
        const std::vector<HWND> tops = platform::top_level_windows();
        for (auto it = tops.rbegin(); it != tops.rend() && !dialog; ++it)
            if (usable(*it) && (*it)->surface_id)
                dialog = *it;
    }
    if (!dialog)
        return false;
    if (s.active != dialog)
        SetActiveWindow(dialog);
    else if (platform::backend* b = platform::current_backend(); b && dialog->surface_id)
        b->focus_surface(dialog->surface_id);
    return true;
}

void deactivate_app()
{
    queue_state& s = q();
    release_held_keys(keyboard_target());
    HWND old = s.active;
    s.active = nullptr;
    if (IsWindow(old))
        s.last_active = old;
    if (IsWindow(old))
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, 0);
    if (IsWindow(s.focus)) {
        HWND f = s.focus;
        s.focus = nullptr;
        SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
    s.focus = nullptr;
    if (s.app_active) {
        s.app_active = false;
        send_to_all_tops(WM_ACTIVATEAPP, FALSE, 0);
    }
}

void remember_pointer(const input_event& e)
{
    HWND top = platform::window_of_surface(e.surface);
    if (!top)
        return;
    // The screen position resolve gives the event's message.
    const POINT at = platform::surface_to_client(top, e.x, e.y);
    std::deque<MOUSEMOVEPOINT>& history = q().pointer_history;
    history.push_back(MOUSEMOVEPOINT{top->rect.left + at.x, top->rect.top + at.y, e.time, 0});
    if (history.size() > pointer_history_size)
        history.pop_front();
}

// Shows the windows on the screen when input has kept the queue from
// doing so for too long.
void present_if_overdue()
{
    queue_state& s = q();
    if (DWORD(timeGetTime() - s.last_present) < repaint_interval_ms)
        return;
    s.last_present = timeGetTime();
    platform::present_windows();
}

void present_now()
{
    q().last_present = timeGetTime();
    platform::present_windows();
}

class translator : public platform::event_sink {
public:
    void on_input(const input_event& incoming) override
    {
        queue_state& s = q();
        input_event e = incoming;
        // Keep the time the backend stamped on the event (on the program
        // clock: a pen stroke's points carry when they happened, not when they
        // were taken from the queue); stamp events that came without one.
        DWORD now = timeGetTime();
        if (e.time == 0 || DWORD(now - e.time) > 0x7FFFFFFFu)
            e.time = now;
        if (e.pen.present && s.pen_observer)
            s.pen_observer(e);
        if (e.kind == input_kind::mouse_move || e.kind == input_kind::mouse_down || e.kind == input_kind::mouse_up)
            remember_pointer(e);
        switch (e.kind) {
        case input_kind::mouse_move:
            platform::timeline_note("input_move", e.x, e.time);
            // Moves coalesce: a move behind another move replaces it.
            if (!s.input.empty()) {
                input_event& back = s.input.back();
                if (back.kind == input_kind::mouse_move && back.surface == e.surface &&
                    back.modifiers == e.modifiers) {
                    back = e;
                    return;
                }
            }
            s.input.push_back(e);
            return;
        case input_kind::mouse_down:
        case input_kind::mouse_up:
            platform::timeline_note(e.kind == input_kind::mouse_up ? "input_up" : "input_down", e.x, e.time);
            s.input.push_back(e);
            return;
        case input_kind::wheel:
        case input_kind::key_down:
        case input_kind::key_up:
        case input_kind::text:
            s.input.push_back(e);
            return;
        case input_kind::pen_proximity: {
            if (s.proximity_handler && s.proximity_handler(e))
                return;
            HWND top = platform::window_of_surface(e.surface);
            const POINT at = platform::surface_to_client(top, e.x, e.y);
            HWND target = IsWindow(s.capture) ? s.capture : top ? platform::hit_test(top, at.x, at.y) : nullptr;
            if (!target)
                target = keyboard_target();
            if (target)
                PostMessageA(target, WT_PROXIMITY, 0, MAKELPARAM(e.pen.in_proximity ? 1 : 0, 1));
            return;
        }
        case input_kind::close_request:
            if (HWND top = platform::window_of_surface(e.surface))
                PostMessageA(top, WM_CLOSE, 0, 0);
            return;
        case input_kind::resized:
        case input_kind::moved: {
            HWND top = platform::window_of_surface(e.surface);
            if (!top)
                return;
            // The surface holds the strip above the client.
            const int inset = platform::window_top_inset(top);
            if (e.kind == input_kind::resized)
                SetWindowPos(top, nullptr, 0, 0, e.width, std::max(0, e.height - inset),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            else
                SetWindowPos(top, nullptr, e.x, e.y + inset, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        case input_kind::activated: {
            HWND top = platform::window_of_surface(e.surface);
            if (!top)
                return;
            if (e.focus) {
                refresh_modifier_keys();
                if (pass_activation_to_dialog(top))
                    return;
                s.activation_from_system = true;
                SetActiveWindow(top);
            } else if (s.active == top) {
                deactivate_app();
            }
            return;
        }
        case input_kind::expose:
            if (HWND top = platform::window_of_surface(e.surface))
                platform::mark_dirty(top);
            return;
        case input_kind::minimized:
            if (HWND top = platform::window_of_surface(e.surface))
                PostMessageA(top, WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(e.screen_x, e.screen_y));
            return;
        case input_kind::files_dropped: {
            std::vector<std::string> paths;
            for (std::size_t at = 0; at < e.text.size();) {
                std::size_t end = std::min(e.text.find('\n', at), e.text.size());
                if (end > at)
                    paths.push_back(e.text.substr(at, end - at));
                at = end + 1;
            }
            platform::drop_files_at(e.surface, e.x, e.y, paths);
            return;
        }
        }
    }
};

}  // namespace

namespace platform {

event_sink& input_sink()
{
    static translator sink;
    return sink;
}

void set_pen_observer(std::function<void(const input_event&)> observer) { q().pen_observer = std::move(observer); }

void set_pen_proximity_handler(std::function<bool(const input_event&)> handler)
{
    q().proximity_handler = std::move(handler);
}

void reset_message_queue()
{
    queue_state& s = q();
    {
        std::lock_guard<std::mutex> guard(s.posted_lock);
        s.posted.clear();
    }
    s.input.clear();
    s.quit = false;
    s.quit_code = 0;
    s.timers.clear();
    s.focus = s.capture = s.active = nullptr;
    s.app_active = false;
    s.last_click = click_memory{};
    s.buttons = 0;
    s.pointer_modifiers = 0;
    s.pointer_history.clear();
    s.last_present = s.last_paint_check = timeGetTime();
    s.overdue_paints = 0;
    clear_key_states();
}

void forget_window(HWND hwnd)
{
    queue_state& s = q();
    {
        std::lock_guard<std::mutex> guard(s.posted_lock);
        s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                       s.posted.end());
    }
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [&](const timer_entry& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.last_click.hwnd == hwnd)
        s.last_click = click_memory{};
    for (HWND top : top_level_windows()) {
        if (top->last_focus == hwnd)
            top->last_focus = nullptr;
        // The chain of earlier active windows closes over the gap.
        if (top->activated_after == hwnd)
            top->activated_after = hwnd->activated_after != top ? hwnd->activated_after : nullptr;
    }
}

void hand_back_activation(HWND leaving)
{
    queue_state& s = q();
    if (!IsWindow(leaving) || leaving->parent || s.active != leaving)
        return;
    HWND back = leaving->activated_after;
    if (IsWindow(back) && back != leaving && !back->parent && IsWindowVisible(back) && back->enabled &&
        !back->destroying)
        SetActiveWindow(back);
}

}  // namespace platform

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!IsWindow(hwnd))
        return platform::send_foreign_message(hwnd, message, wparam, lparam);
    if (hwnd->proc) {
        // Keep the procedure alive while it runs, even if it replaces itself.
        window_proc proc = hwnd->proc;
        return proc(hwnd, message, wparam, lparam);
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Only the user-interface thread may look at the window table; a message
    // posted from elsewhere to a window that is gone is dropped when taken.
    if (hwnd && std::this_thread::get_id() == ui_thread() && !IsWindow(hwnd))
        return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    m.time = timeGetTime();
    if (std::this_thread::get_id() == ui_thread())
        m.pt = q().cursor;
    {
        std::lock_guard<std::mutex> guard(q().posted_lock);
        q().posted.push_back(m);
    }
    if (platform::backend* b = platform::current_backend())
        b->wake();
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    q().quit = true;
    q().quit_code = exit_code;
}

namespace {

// Input the backend already holds counts before painting and timers, as the
// hardware queue does: collect it (without waiting) when nothing is posted.
void collect_input()
{
    platform::service_program_bridge();
    {
        std::lock_guard<std::mutex> guard(q().posted_lock);
        if (!q().posted.empty())
            return;
    }
    if (platform::backend* b = platform::current_backend())
        b->pump(platform::input_sink(), 0);
}

}  // namespace

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg)
        return FALSE;
    collect_input();
    for (;;) {
        if (take(msg, hwnd, first, last, true)) {
            note_taken(*msg);
            present_if_overdue();
            return msg->message != WM_QUIT;
        }
        present_now();
        pump(next_timer_wait());
    }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!msg)
        return FALSE;
    bool removing = (remove & PM_REMOVE) != 0;
    collect_input();
    if (!take(msg, hwnd, first, last, removing)) {
        present_now();
        return FALSE;
    }
    if (removing)
        note_taken(*msg);
    present_if_overdue();
    return TRUE;
}

BOOL WaitMessage()
{
    MSG m;
    collect_input();
    for (;;) {
        if (take(&m, nullptr, 0, 0, false))
            return TRUE;
        present_now();
        // Whatever the backend brought (a scripted step may have changed
        // state without a message) lets the caller look again.
        if (pump(next_timer_wait()))
            return TRUE;
    }
}

BOOL GdiFlush()
{
    present_now();
    if (platform::backend* b = platform::current_backend())
        b->show_presented();
    return TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    // Characters come from the backend's text events, never from key codes.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!IsWindow(msg->hwnd))
        return 0;
    if (msg->message == WM_PAINT) {
        HWND w = msg->hwnd;
        unsigned generation = w->paint_generation;
        LRESULT r = SendMessageA(w, WM_PAINT, msg->wParam, msg->lParam);
        // A procedure that neither painted nor changed anything would get the
        // same WM_PAINT forever: validate for it.
        if (IsWindow(w) && w->paint_generation == generation)
            ValidateRect(w, nullptr);
        return r;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime() { return LONG(q().last_time); }

int GetMouseMovePointsEx(UINT size, const MOUSEMOVEPOINT* in, MOUSEMOVEPOINT* out, int count, DWORD resolution)
{
    if (size != sizeof(MOUSEMOVEPOINT) || !in || !out || count <= 0 || resolution != GMMP_USE_DISPLAY_POINTS)
        return -1;
    const std::deque<MOUSEMOVEPOINT>& history = q().pointer_history;
    for (std::size_t i = history.size(); i-- > 0;) {
        const MOUSEMOVEPOINT& p = history[i];
        if (p.x != in->x || p.y != in->y || (in->time != 0 && p.time != in->time))
            continue;
        int n = 0;
        for (std::size_t j = i + 1; j-- > 0 && n < count;)
            out[n++] = history[j];
        return n;
    }
    return -1;
}

DWORD GetMessagePos() { return DWORD(MAKELPARAM(q().last_pos.x, q().last_pos.y)); }

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT interval_ms, TIMERPROC proc)
{
    if (hwnd && !IsWindow(hwnd))
        return 0;
    queue_state& s = q();
    // Windows raises intervals below 10 ms to 10 ms.
    UINT interval = std::max(10u, interval_ms);
    DWORD now = timeGetTime();
    if (hwnd) {
        for (timer_entry& t : s.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = interval;
                t.due = now + interval;
                t.proc = proc;
                t.order = ++s.timer_order;
                return id;
            }
    } else {
        id = ++s.next_timer_id;
    }
    s.timers.push_back(timer_entry{hwnd, id, interval, now + interval, ++s.timer_order, proc});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, std::uintptr_t id)
{
    queue_state& s = q();
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const timer_entry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end())
        return FALSE;
    s.timers.erase(it);
    // A WM_TIMER already in the posted queue does not exist here: timers
    // are only generated when taken, so nothing else to remove.
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd)
{
    queue_state& s = q();
    const bool from_system = std::exchange(s.activation_from_system, false);
    HWND top = get_top_level(hwnd);
    if (!top)
        return s.active;
    HWND old = s.active;
    if (top == old)
        return old;
    s.active = top;
    if (IsWindow(old)) {
        top->activated_after = old;
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(reinterpret_cast<std::intptr_t>(top)));
    }
    if (!s.app_active) {
        s.app_active = true;
        send_to_all_tops(WM_ACTIVATEAPP, TRUE, 0);
    }
    if (!IsWindow(top) || s.active != top)
        return old;
    SendMessageA(top, WM_ACTIVATE, WA_ACTIVE, LPARAM(reinterpret_cast<std::intptr_t>(old)));
    if (IsWindow(top) && s.active == top) {
        HWND f = top->last_focus;
        if (!IsWindow(f) || get_top_level(f) != top)
            f = top;
        if (get_top_level(s.focus) != top)
            SetFocus(f);
        if (platform::backend* b = platform::current_backend(); b && top->surface_id && !from_system)
            b->focus_surface(top->surface_id);
    }
    return old;
}

HWND GetActiveWindow() { return q().active; }

HWND SetFocus(HWND hwnd)
{
    queue_state& s = q();
    if (hwnd && !IsWindow(hwnd))
        return nullptr;
    HWND old = IsWindow(s.focus) ? s.focus : nullptr;
    if (hwnd == old)
        return old;
    if (hwnd) {
        HWND top = get_top_level(hwnd);
        top->last_focus = hwnd;
        if (s.active != top) {
            s.focus = nullptr;
            if (old)
                SendMessageA(old, WM_KILLFOCUS, WPARAM(reinterpret_cast<std::uintptr_t>(hwnd)), 0);
            SetActiveWindow(top);
            old = nullptr;
            if (s.focus == hwnd)
                return old;
            if (IsWindow(s.focus)) {
                old = s.focus;
            }
        }
    }
    s.focus = hwnd;
    platform::update_input_method();
    if (old)
        SendMessageA(old, WM_KILLFOCUS, WPARAM(reinterpret_cast<std::uintptr_t>(hwnd)), 0);
    if (hwnd && IsWindow(hwnd) && s.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, WPARAM(reinterpret_cast<std::uintptr_t>(old)), 0);
    return old;
}

HWND GetFocus() { return IsWindow(q().focus) ? q().focus : nullptr; }

namespace platform {

void update_input_method()
{
    // The desktop's input method composes only while the focused window
    // takes text; otherwise keys go straight to the program's shortcuts.
    backend* b = current_backend();
    if (!b)
        return;
    HWND focus = GetFocus();
    HWND top = focus ? get_top_level(focus) : nullptr;
    if (top && top->surface_id)
        b->enable_input_method(top->surface_id, !focus->ime_disabled);
}

}  // namespace platform

HWND SetCapture(HWND hwnd)
{
    queue_state& s = q();
    if (!IsWindow(hwnd))
        return nullptr;
    HWND old = IsWindow(s.capture) ? s.capture : nullptr;
    s.capture = hwnd;
    if (old && old != hwnd)
        SendMessageA(old, WM_CAPTURECHANGED, 0, LPARAM(reinterpret_cast<std::intptr_t>(hwnd)));
    return old;
}

BOOL ReleaseCapture()
{
    queue_state& s = q();
    HWND old = IsWindow(s.capture) ? s.capture : nullptr;
    s.capture = nullptr;
    if (old)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(q().capture) ? q().capture : nullptr; }

UINT GetDoubleClickTime() { return 500; }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = q().cursor;
    return TRUE;
}
