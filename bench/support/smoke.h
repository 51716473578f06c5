// The test suite runs every benchmark program once, briefly, to prove it
// still builds and runs (FP_BENCH_SMOKE=1, set by CTest). Benchmarks that fix
// their own timing or repeat count ask here, so that run stays short; the
// figures are only ever read from a normal run.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace fp_bench {

inline bool smoke_run() {
    static const bool on = std::getenv("FP_BENCH_SMOKE") != nullptr;
    return on;
}

// Seconds a benchmark runs for at least, or next to nothing in a smoke run.
inline double min_time(double seconds) { return smoke_run() ? 0.001 : seconds; }

// A fixed repeat count, or one in a smoke run.
inline std::int64_t iterations(std::int64_t count) { return smoke_run() ? 1 : count; }

}  // namespace fp_bench
