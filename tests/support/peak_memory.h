// How much more memory the process held at its peak during a piece of work
// than when the work began: for tests that show a reader does not allocate
// what a hostile file's header claims.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <fstream>

namespace test {

class peak_memory {
public:
    // Lets the kernel's peak restart from what the process holds now, when
    // it allows that; otherwise the growth is measured from the old peak,
    // which can only make it smaller.
    peak_memory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = peak();
    }
    // Bytes the peak rose by since the start.
    std::int64_t grown() const { return peak() - start_; }

private:
    static std::int64_t peak()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return std::int64_t(usage.ru_maxrss) * 1024;
    }
    std::int64_t start_;
};

}  // namespace test
