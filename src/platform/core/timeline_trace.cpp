#include "platform/core/timeline_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Never closed: lines may come from destructors of other static objects at
// program end, and every line is written through at once.
std::FILE* timeline_file()
{
    static std::FILE* const file = [] {
        const char* path = std::getenv("FP_TIMELINE");
        std::FILE* f = path && *path ? std::fopen(path, "w") : nullptr;
        if (f)
            std::setvbuf(f, nullptr, _IOLBF, 1 << 16);
        return f;
    }();
    return file;
}

}  // namespace

bool timeline_on()
{
    static const bool on = timeline_file() != nullptr;
    return on;
}

void timeline_note_always(const char* what, long long a, long long b)
{
    std::FILE* f = timeline_file();
    if (!f)
        return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(f, "%.3f %s %lld %lld\n", ms, what, a, b);
}

}  // namespace platform
