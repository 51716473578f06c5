// A long operation on the user-interface thread keeps the windows answering.
// While a c_busy_window scope is open, answer_windows(), which the operation
// calls between its parts, handles the paints and timer ticks that wait,
// at most once per answer_interval_ms; input stays queued until the
// operation has finished, so nothing the user does can change the picture
// under it. Views repaint what they last showed while the scope is open.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/exception.h"

// The longest the operation goes without answering between two parts, when
// its parts are short enough: a quarter of the 100 ms a window may freeze,
// so a part that runs long still leaves the window answering in time.
constexpr std::uint32_t answer_interval_ms = 25;

// Whether Escape stops the operation. An operation that can be given up
// whole (opening a file) lets it: answer_windows() then also looks whether
// Escape went down since the scope opened and throws busy_cancelled, which
// the operation lets unwind, leaving nothing it had half made.
enum class busy_escape { waits, cancels };

class busy_cancelled : public Exception {
public:
    busy_cancelled() : Exception("cancelled", "busy.cancelled") {}
};

class c_busy_window {
public:
    explicit c_busy_window(busy_escape escape = busy_escape::waits);
    ~c_busy_window();
    c_busy_window(const c_busy_window&) = delete;
    c_busy_window& operator=(const c_busy_window&) = delete;

private:
    bool cancels_;
};

// True while a scope is open: views only show what they last drew.
bool busy_window_open();
// Between two parts of the operation: when a scope is open and the interval
// has passed since the last answer (or the scope's start), handles every
// waiting paint and due timer; inside a scope Escape cancels, then throws
// busy_cancelled when Escape was pressed since the scope opened. Does
// nothing inside an answer, nor on any thread but the one that opened the
// scope.
void answer_windows();
// Runs part(begin, end) over the items 0 .. count - 1: while a scope is
// open, in slices with answer_windows between them, the first of slice
// items, the next halved after a slow part and doubled after a quick one;
// otherwise in one part.
void in_answering_parts(int count, int slice, const std::function<void(int, int)>& part);
// A benchmark or test watches the answers: called at the opening and the
// closing of the outermost scope and after every answer, on this thread.
enum class busy_event { opened, answered, closed };
void set_busy_window_observer(std::function<void(busy_event)> observer);
