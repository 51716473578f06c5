// The smoothing's relaxation four points at a time, for processors with
// AVX2 (the lanes form in vec_stroke_smooth_lanes.h).
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/cpu_target.h"
#include "tools/vector/vec_stroke_smooth.h"

FP_TARGET_BEGIN_AVX2

#include "tools/vector/vec_stroke_smooth_lanes.h"

namespace vec {

namespace {

struct avx2_lanes {
    using V = __m256d;
    static constexpr std::size_t n = 4;
    static V set1(double x) { return _mm256_set1_pd(x); }
    static V load(const double* p) { return _mm256_load_pd(p); }
    static void store(double* p, V v) { _mm256_store_pd(p, v); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    // Products stay apart from the sums they go into: fused, the sums
    // would round once where the plain form rounds twice.
    static V mul(V a, V b)
    {
        V p = _mm256_mul_pd(a, b);
        asm("" : "+x"(p));
        return p;
    }
    static double product(double a, double b)
    {
        double p = a * b;
        asm("" : "+x"(p));
        return p;
    }
};

}  // namespace

void smooth_relax_avx2(double* xs, double* ys, double* ps, std::size_t count, double w, double wp, int passes)
{
    smooth_lanes::relax<avx2_lanes>(xs, ys, ps, count, w, wp, passes);
}

}  // namespace vec

FP_TARGET_END
