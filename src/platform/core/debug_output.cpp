#include "platform/core/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Never destroyed: debug text may still be written by destructors of other
// static objects at program end.
std::mutex& sink_lock()
{
    static auto* m = new std::mutex;
    return *m;
}

platform::debug_sink& installed_sink()
{
    static auto* sink = new platform::debug_sink;
    return *sink;
}

}  // namespace

void OutputDebugStringA(const char* text)
{
    std::string s = text ? text : "";
    std::lock_guard<std::mutex> lock(sink_lock());
    if (installed_sink()) {
        installed_sink()(s);
        return;
    }
    static const bool to_stderr = std::getenv("FP_DEBUG_OUTPUT") != nullptr;
    if (to_stderr) {
        std::fputs(s.c_str(), stderr);
        if (s.empty() || s.back() != '\n')
            std::fputc('\n', stderr);
    }
}

namespace platform {

debug_sink set_debug_sink(debug_sink sink)
{
    std::lock_guard<std::mutex> lock(sink_lock());
    debug_sink previous = std::move(installed_sink());
    installed_sink() = std::move(sink);
    return previous;
}

}  // namespace platform
