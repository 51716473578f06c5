// paint::fas::script_watchdog: scripts run on the user-interface thread, so
// a script that never ends would hold the whole program. While one executes,
// this asks its context to suspend once per interval; the run loop then gets
// control back between two statements, looks at what the user wants, and
// either executes the context again (the script goes on where it was) or
// stops it.
//
// Asking from beside the script costs one suspension and resumption per
// interval. A line callback would cost every statement instead: it made a
// loop of plain statements about five times slower.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <angelscript.h>

namespace paint::fas {

class script_watchdog {
public:
    explicit script_watchdog(std::chrono::milliseconds interval) : interval_(interval) {}
    ~script_watchdog();
    script_watchdog(const script_watchdog&) = delete;
    script_watchdog& operator=(const script_watchdog&) = delete;

    // The context is about to execute: one interval from now it is asked to
    // suspend, once, unless release comes first.
    void watch(AngelScript::asIScriptContext* context);
    // Its Execute returned: nothing reaches the context any more. True when
    // it was asked to suspend since watch.
    bool release();

private:
    void loop();

    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    AngelScript::asIScriptContext* watched_ = nullptr;
    // Changes with every watch and release, so a wait knows its run ended.
    std::uint64_t run_ = 0;
    bool asked_ = false;
    bool quit_ = false;
    // Started with the first run; joined with the watchdog.
    std::thread thread_;
};

}  // namespace paint::fas
