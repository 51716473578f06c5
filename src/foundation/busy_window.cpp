#include "foundation/busy_window.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/user/async_key_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"

namespace {

struct busy_state {
    std::thread::id owner;  // the thread that opened the scope
    std::atomic<int> depth{0};  // read by workers in the parts they run
    bool answering = false;
    std::uint32_t last_answer = 0;
    // Open scopes that Escape cancels, and whether Escape was held when the
    // first of them opened (a key still held from before is no press).
    int cancelling = 0;
    bool escape_held_at_open = false;
    std::function<void(busy_event)> observer;
};

busy_state& state()
{
    static busy_state s;
    return s;
}

void tell(busy_event e)
{
    if (state().observer)
        state().observer(e);
}

// The waiting messages of one kind; input of any kind stays in the queue. A
// window that asks to paint again from its paint, or a timer due at once,
// gets one round, not the whole operation.
void dispatch_waiting(UINT message)
{
    constexpr int most_per_answer = 32;
    MSG msg;
    for (int i = 0; i < most_per_answer && PeekMessageA(&msg, nullptr, message, message, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
}

// Whether Escape went down since the last look, or is held now and was
// not when the scope opened.
bool escape_pressed(const busy_state& s)
{
    const short key = GetAsyncKeyState(VK_ESCAPE);
    return (key & 1) != 0 || (key < 0 && !s.escape_held_at_open);
}

// The Escape press that cancelled is the operation's: its key messages at
// the head of the queue go, so that the window under it does not take it
// as well. Other keys stay queued in their order.
void drop_queued_escape()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
        const bool escape = msg.message == WM_CHAR ? msg.wParam == 0x1b : msg.wParam == VK_ESCAPE;
        if (!escape)
            break;
        PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    }
}

}  // namespace

c_busy_window::c_busy_window(busy_escape escape) : cancels_(escape == busy_escape::cancels)
{
    busy_state& s = state();
    if (s.depth++ == 0) {
        s.owner = std::this_thread::get_id();
        s.last_answer = timeGetTime();
        tell(busy_event::opened);
    }
    if (cancels_ && s.cancelling++ == 0) {
        // A press from before the operation is forgotten.
        s.escape_held_at_open = GetAsyncKeyState(VK_ESCAPE) < 0;
    }
}

c_busy_window::~c_busy_window()
{
    if (cancels_)
        --state().cancelling;
    if (--state().depth == 0)
        tell(busy_event::closed);
}

bool busy_window_open() { return state().depth > 0; }

void answer_windows()
{
    busy_state& s = state();
    // The parts of an operation may run on the workers too; only the
    // thread that owns the windows answers.
    if (s.depth == 0 || s.answering || std::this_thread::get_id() != s.owner)
        return;
    const std::uint32_t now = timeGetTime();
    if (now - s.last_answer < answer_interval_ms)
        return;
    struct answering_scope {
        bool& flag;
        explicit answering_scope(bool& f) : flag(f) { flag = true; }
        ~answering_scope() { flag = false; }
    } answering(s.answering);
    try {
        dispatch_waiting(WM_PAINT);
        dispatch_waiting(WM_TIMER);
    } catch (Exception&) {
        // A window that fails to paint now does not stop the operation
        // half-way; it paints again once the operation is over.
    }
    s.last_answer = timeGetTime();
    tell(busy_event::answered);
    if (s.cancelling > 0 && escape_pressed(s)) {
        drop_queued_escape();
        throw busy_cancelled();
    }
}

void in_answering_parts(int count, int slice, const std::function<void(int, int)>& part)
{
    if (count <= 0)
        return;
    if (!busy_window_open() || slice <= 0 || count <= slice) {
        part(0, count);
        return;
    }
    // The slice follows the time its parts take: the first touch of new
    // memory, or a machine busy with other work, can make a part many
    // times slower than the size was chosen for.
    for (int begin = 0; begin < count;) {
        if (begin > 0)
            answer_windows();
        const std::uint32_t start = timeGetTime();
        const int end = std::min(count, begin + slice);
        part(begin, end);
        begin = end;
        const std::uint32_t took = timeGetTime() - start;
        if (took > 2 * answer_interval_ms)
            slice = std::max(1, slice / 2);
        else if (took < answer_interval_ms / 2)
            slice = slice < count / 2 ? 2 * slice : count;
    }
}

void set_busy_window_observer(std::function<void(busy_event)> observer) { state().observer = std::move(observer); }
