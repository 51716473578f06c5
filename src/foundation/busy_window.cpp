#include "foundation/busy_window.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"

namespace {

struct busy_state {
    std::thread::id owner;  // the thread that opened the scope
    std::atomic<int> depth{0};  // read by workers in the parts they run
    bool answering = false;
    std::uint32_t last_answer = 0;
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

}  // namespace

c_busy_window::c_busy_window()
{
    busy_state& s = state();
    if (s.depth++ == 0) {
        s.owner = std::this_thread::get_id();
        s.last_answer = timeGetTime();
        tell(busy_event::opened);
    }
}

c_busy_window::~c_busy_window()
{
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
