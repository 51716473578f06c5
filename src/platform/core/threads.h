// System threads, recursive critical sections and manual-reset events.
//
// A thread is always joined: destroying a platform::thread that still runs
// waits for it, so no thread outlives the object that started it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class thread {
public:
    thread() = default;
    ~thread() { join(); }
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Starts body on a new system thread. False when one is already running
    // or the system refuses to create it.
    bool start(std::function<void()> body);
    // Waits until the thread has ended; nothing happens when none was started.
    void join();
    bool started() const { return thread_.joinable(); }
    // A small number naming the thread, unique in the process; 0 before start.
    std::uint32_t id() const { return id_; }

private:
    std::thread thread_;
    std::uint32_t id_ = 0;
};

// A critical section: a lock that the thread holding it may enter again.
class critical_section {
public:
    void enter() { mutex_.lock(); }
    bool try_enter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// A manual-reset event. set leaves it signalled until reset; pulse releases
// every thread waiting at that moment and leaves it unsignalled, so a thread
// that was not yet waiting sleeps until the next set or pulse.
class manual_event {
public:
    explicit manual_event(bool signalled = false) : signalled_(signalled) {}

    void set();
    void reset();
    void pulse();
    // Waits until the event is signalled or pulsed. timeout_ms < 0 waits
    // without limit. Returns false when the time ran out.
    bool wait(int timeout_ms = -1);
    bool is_set();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
    std::uint64_t pulses_ = 0;
};

}  // namespace platform
