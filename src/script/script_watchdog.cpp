#include "script/script_watchdog.h"

namespace paint::fas {

script_watchdog::~script_watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void script_watchdog::watch(AngelScript::asIScriptContext* context)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        watched_ = context;
        asked_ = false;
        ++run_;
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_all();
}

bool script_watchdog::release()
{
    bool asked = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        watched_ = nullptr;
        asked = asked_;
        ++run_;
    }
    wake_.notify_all();
    return asked;
}

void script_watchdog::loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!watched_ || asked_) {
            const std::uint64_t run = run_;
            wake_.wait(lock, [&] { return quit_ || run_ != run; });
            continue;
        }
        const std::uint64_t run = run_;
        if (wake_.wait_for(lock, interval_, [&] { return quit_ || run_ != run; }))
            continue;
        // Still the same run after a whole interval. The engine's suspend
        // request only sets flags the script reads between statements, which
        // is what it is made for from another thread; holding the lock keeps
        // it from reaching a context whose Execute already returned.
        watched_->Suspend();
        asked_ = true;
    }
}

}  // namespace paint::fas
