// How long an operation keeps the windows from answering: the longest
// stretch from its start to the first answer of its busy window, between
// two answers, or from the last answer to its end (foundation/busy_window.h).
// The program's clock follows real time while the watch lives, as on the
// desktop, so the operation answers when it would there; jump moves that
// clock on for waits the benchmark skips. At its end the watch hands the
// clock to the one given (the headless screen's), or to the real one.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "foundation/busy_window.h"
#include "platform/core/clock.h"

namespace fp_bench {

class unanswered_watch {
public:
    using clock = std::chrono::steady_clock;

    explicit unanswered_watch(std::function<std::uint32_t()> after = {}) : after_(std::move(after))
    {
        const clock::time_point start = clock::now();
        const std::uint32_t base = timeGetTime();
        platform::set_clock([this, start, base] {
            return base + jumped_ +
                   std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
        });
        set_busy_window_observer([this](busy_event e) {
            if (e == busy_event::answered && running_)
                note(clock::now());
        });
    }
    ~unanswered_watch()
    {
        set_busy_window_observer(nullptr);
        platform::set_clock(std::move(after_));
    }
    unanswered_watch(const unanswered_watch&) = delete;
    unanswered_watch& operator=(const unanswered_watch&) = delete;

    // A new count, from now.
    void reset() { longest_ = 0, last_ = clock::now(); }
    // The timed operation runs from start to stop; answers of the work the
    // benchmark does between (its own redraws, an undo) do not count.
    void start() { last_ = clock::now(), running_ = true; }
    void stop() { note(clock::now()), running_ = false; }
    void jump(std::uint32_t ms) { jumped_ += ms; }
    double longest_ms() const { return longest_; }

private:
    void note(clock::time_point now)
    {
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    std::function<std::uint32_t()> after_;
    clock::time_point last_ = clock::now();
    double longest_ = 0;
    std::uint32_t jumped_ = 0;
    bool running_ = false;
};

}  // namespace fp_bench
