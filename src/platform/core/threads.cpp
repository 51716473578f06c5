/*
 * Starts and joins system threads, and lets threads sleep on an event until its flag is set or its
 * pulse count moves, both changed only under the event's mutex.
 */
#include "platform/core/threads.h"

#include <chrono>
#include <system_error>

namespace platform {

namespace {
std::atomic<std::uint32_t> next_thread_id{1};
}

bool thread::start(std::function<void()> body)
{
    // A body that has ended still counts as joinable, so join must come before another start.
    if (thread_.joinable())
        return false;
    try {
        thread_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    id_ = next_thread_id.fetch_add(1);
    return true;
}

void thread::join()
{
    // A thread cannot wait for itself, so a call from its own body returns at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void manual_event::set()
{
    std::lock_guard<std::mutex> hold(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

void manual_event::reset()
{
    std::lock_guard<std::mutex> hold(mutex_);
    signalled_ = false;
}

void manual_event::pulse()
{
    std::lock_guard<std::mutex> hold(mutex_);
    ++pulses_;
    signalled_ = false;
    changed_.notify_all();
}

bool manual_event::wait(int timeout_ms)
{
    std::unique_lock<std::mutex> hold(mutex_);
    // A waiter that saw 4 pulses is released at 5, even though pulse leaves signalled_ false.
    const std::uint64_t seen = pulses_;
    auto released = [&] { return signalled_ || pulses_ != seen; };
    if (timeout_ms < 0) {
        changed_.wait(hold, released);
        return true;
    }
    return changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms), released);
}

bool manual_event::is_set()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return signalled_;
}

}  // namespace platform
