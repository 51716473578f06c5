#include "brush/tip/brush_bitmap_factory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <type_traits>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "brush/tip/tip_rotation.h"
#include "brush/tip/tip_shrink.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Dabs above this size come straight from the cache, without offset.
constexpr double cached_dab_threshold = 60;
// The edge of the source made when no brush image was ever given.
constexpr int default_source_size = 400;
// The pixels the factory remembers for repeated requests: a stroke of small
// dabs cycles through a few dozen offsets (61 x 61 tips of 7.4 KB at most),
// a rotated large tip takes up to 650 KB, so this keeps a stroke's worth of
// either at a small fraction of one page layer's memory.
constexpr std::size_t tip_memo_budget = 4u << 20;

// The memory key's first value: which computation made the pixels.
constexpr std::int64_t memo_resampled = 0;
constexpr std::int64_t memo_rotated = 1;

std::int64_t address_of(const BrushBitmap* tip) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(tip)); }

// How far a rotated square of side x reaches beyond its unrotated box on each
// side.
int rotation_margin(double x, double a)
{
    double w = std::max(std::fabs(std::cos(a) - std::sin(a)), std::fabs(std::cos(a) + std::sin(a))) - 1;
    return std::max(0, static_cast<int>(std::ceil(w * x * 0.5)));
}

bool in_unit_range(double f) { return f >= 0 && f <= 1; }

// The size a request may ask for: at most the largest brush, so no tip can
// outgrow the work tip and scratches sized from it. NaN stays NaN.
double clamp_request(double size, double max_size) { return size > max_size ? max_size : size; }

// Adds value x weight to the output cells an input pixel covers: the pixel's
// footprint starts at t (in 1/256 of an output pixel) and is h long. Used when
// enlarging (h > 256), where the footprint spans more than two cells.
inline void spread(unsigned int* cells, unsigned int value, std::uint32_t t, std::uint32_t h, int last)
{
    std::uint32_t end = t + h;
    while (t < end) {
        int j = static_cast<int>(t >> 8);
        std::uint32_t cell_end = (static_cast<std::uint32_t>(j) + 1) << 8;
        std::uint32_t stop = std::min(cell_end, end);
        if (j <= last)
            cells[j] += value * (stop - t);
        t = stop;
    }
}

// v w in each 32-bit lane, wrapping, for a weight w below 2^16 given as
// set1_epi16(w): v = H 65536 + L gives L w whole from the 16-bit low and
// high products, and of H w only the low 16 bits reach the 32-bit result.
// Three instructions where SSE2's even and odd 32-bit products take six.
inline __m128i times_below_65536(__m128i v, __m128i weight16)
{
    return _mm_add_epi16(_mm_mullo_epi16(v, weight16), _mm_slli_epi32(_mm_mulhi_epu16(v, weight16), 16));
}

// v w in each 32-bit lane, wrapping, for any 32-bit weight (set1_epi32(w)):
// the products split into even and odd lanes, as SSE2 multiplies only those.
inline __m128i times_any(__m128i v, __m128i weight32)
{
    const __m128i even = _mm_mul_epu32(v, weight32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), weight32);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Four sums (or one) plus v, or with Put (the first products into a row of
// sums) v alone: the row need not be cleared first.
template <bool Put>
inline void accumulate(__m128i* out, __m128i v)
{
    _mm_storeu_si128(out, Put ? v : _mm_add_epi32(_mm_loadu_si128(out), v));
}

template <bool Put>
inline void accumulate(unsigned int& out, unsigned int v)
{
    out = Put ? v : out + v;
}

// b[j] += w a[j] for j = 0 .. count - 1, wrapping as unsigned 32-bit values
// do (with Put, b[j] = w a[j]): four values at a time, times(v, weight) the
// products, the rest one by one.
template <bool Put, class Times>
inline void add_weighted_with(unsigned int* b, const unsigned int* a, std::uint32_t w, __m128i weight, int count,
                              Times times)
{
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        accumulate<Put>(reinterpret_cast<__m128i*>(b + j), times(v, weight));
    }
    for (; j < count; ++j)
        accumulate<Put>(b[j], w * a[j]);
}

template <bool Put = false>
inline void add_weighted(unsigned int* b, const unsigned int* a, std::uint32_t w, int count)
{
    if (w <= 0xFFFF)
        add_weighted_with<Put>(b, a, w, _mm_set1_epi16(static_cast<short>(w)), count, times_below_65536);
    else
        add_weighted_with<Put>(b, a, w, _mm_set1_epi32(static_cast<int>(w)), count, times_any);
}

// b[j] += w a[j] for 16-bit a and w <= 65535 (with Put, b[j] = w a[j]):
// eight values at a time (the 32-bit products put together from their low
// and high halves), the rest one by one.
template <bool Put>
inline void add_weighted16(unsigned int* b, const std::uint16_t* a, std::uint32_t w, int count)
{
    int j = 0;
    const __m128i weight = _mm_set1_epi16(static_cast<short>(w));
    for (; j + 8 <= count; j += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        __m128i low = _mm_mullo_epi16(v, weight);
        __m128i high = _mm_mulhi_epu16(v, weight);
        __m128i* out = reinterpret_cast<__m128i*>(b + j);
        accumulate<Put>(out, _mm_unpacklo_epi16(low, high));
        accumulate<Put>(out + 1, _mm_unpackhi_epi16(low, high));
    }
    for (; j < count; ++j)
        accumulate<Put>(b[j], w * a[j]);
}

// add_weighted16 into two rows at once, b0 with w0 and b1 with w1: an input
// row that straddles two output rows is read once.
template <bool Put0, bool Put1>
inline void add_weighted16_pair(unsigned int* b0, unsigned int* b1, const std::uint16_t* a, std::uint32_t w0,
                                std::uint32_t w1, int count)
{
    int j = 0;
    const __m128i weight0 = _mm_set1_epi16(static_cast<short>(w0));
    const __m128i weight1 = _mm_set1_epi16(static_cast<short>(w1));
    for (; j + 8 <= count; j += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        const __m128i low0 = _mm_mullo_epi16(v, weight0), high0 = _mm_mulhi_epu16(v, weight0);
        const __m128i low1 = _mm_mullo_epi16(v, weight1), high1 = _mm_mulhi_epu16(v, weight1);
        auto* out0 = reinterpret_cast<__m128i*>(b0 + j);
        auto* out1 = reinterpret_cast<__m128i*>(b1 + j);
        accumulate<Put0>(out0, _mm_unpacklo_epi16(low0, high0));
        accumulate<Put0>(out0 + 1, _mm_unpackhi_epi16(low0, high0));
        accumulate<Put1>(out1, _mm_unpacklo_epi16(low1, high1));
        accumulate<Put1>(out1 + 1, _mm_unpackhi_epi16(low1, high1));
    }
    for (; j < count; ++j) {
        accumulate<Put0>(b0[j], w0 * a[j]);
        accumulate<Put1>(b1[j], w1 * a[j]);
    }
}

// add_weighted into two rows at once, as add_weighted16_pair.
template <bool Put0, bool Put1, class Times>
inline void add_weighted_pair_with(unsigned int* b0, unsigned int* b1, const unsigned int* a, std::uint32_t w0,
                                   std::uint32_t w1, __m128i weight0, __m128i weight1, int count, Times times)
{
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        auto* out0 = reinterpret_cast<__m128i*>(b0 + j);
        auto* out1 = reinterpret_cast<__m128i*>(b1 + j);
        accumulate<Put0>(out0, times(v, weight0));
        accumulate<Put1>(out1, times(v, weight1));
    }
    for (; j < count; ++j) {
        accumulate<Put0>(b0[j], w0 * a[j]);
        accumulate<Put1>(b1[j], w1 * a[j]);
    }
}

template <bool Put0, bool Put1>
inline void add_weighted_pair(unsigned int* b0, unsigned int* b1, const unsigned int* a, std::uint32_t w0,
                              std::uint32_t w1, int count)
{
    if (w0 <= 0xFFFF && w1 <= 0xFFFF)
        add_weighted_pair_with<Put0, Put1>(b0, b1, a, w0, w1, _mm_set1_epi16(static_cast<short>(w0)),
                                           _mm_set1_epi16(static_cast<short>(w1)), count, times_below_65536);
    else
        add_weighted_pair_with<Put0, Put1>(b0, b1, a, w0, w1, _mm_set1_epi32(static_cast<int>(w0)),
                                           _mm_set1_epi32(static_cast<int>(w1)), count, times_any);
}

// Sums of weighted rows into rows of sums (at(i), width values each) met in
// order: each input row adds into row i with one weight and, where it
// reaches on, into row i + 1 with another. A row met first takes its
// products as they are, and only the rows no input reaches are cleared:
// clearing every row first took about a third of a larger tip's shrink.
template <class Rows>
class rows_in_order {
public:
    rows_in_order(Rows at, int width) : at(at), width(width) {}

    // add(into, put) adds (or with put stores) one row, add_pair(into, next,
    // put_into, put_next) two.
    template <class One, class Two>
    void add(int i, bool two, One one, Two pair)
    {
        clear_to(i);
        const bool first = i == ready;
        if (two) {
            const bool next_first = i + 1 >= ready;
            if (first)
                pair(at(i), at(i + 1), std::true_type{}, std::true_type{});
            else if (next_first)
                pair(at(i), at(i + 1), std::false_type{}, std::true_type{});
            else
                pair(at(i), at(i + 1), std::false_type{}, std::false_type{});
            ready = std::max(ready, i + 2);
        } else {
            if (first)
                one(at(i), std::true_type{});
            else
                one(at(i), std::false_type{});
            ready = std::max(ready, i + 1);
        }
    }

    // Clears the rows up to end that no input reached.
    void clear_to(int end)
    {
        for (; ready < end; ++ready)
            std::memset(at(ready), 0, sizeof(unsigned int) * static_cast<std::size_t>(width));
    }

private:
    Rows at;
    int width;
    int ready = 0;  // rows 0 .. ready - 1 hold sums
};

// Turns over a block of 32-bit values: to(p)[k] = from(k)[p] for k below
// rows and p below columns. Four by four at a time, the edges one by one.
template <class From, class To>
void turn_over(From from, To to, int rows, int columns)
{
    int k = 0;
    for (; k + 4 <= rows; k += 4) {
        int p = 0;
        for (; p + 4 <= columns; p += 4) {
            __m128 r0 = _mm_loadu_ps(reinterpret_cast<const float*>(from(k) + p));
            __m128 r1 = _mm_loadu_ps(reinterpret_cast<const float*>(from(k + 1) + p));
            __m128 r2 = _mm_loadu_ps(reinterpret_cast<const float*>(from(k + 2) + p));
            __m128 r3 = _mm_loadu_ps(reinterpret_cast<const float*>(from(k + 3) + p));
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(reinterpret_cast<float*>(to(p) + k), r0);
            _mm_storeu_ps(reinterpret_cast<float*>(to(p + 1) + k), r1);
            _mm_storeu_ps(reinterpret_cast<float*>(to(p + 2) + k), r2);
            _mm_storeu_ps(reinterpret_cast<float*>(to(p + 3) + k), r3);
        }
        for (; p < columns; ++p)
            for (int i = 0; i < 4; ++i)
                to(p)[k + i] = from(k + i)[p];
    }
    for (; k < rows; ++k)
        for (int p = 0; p < columns; ++p)
            to(p)[k] = from(k)[p];
}

// The high halves of four 32-bit values as four 16-bit values.
inline __m128i high_halves(__m128 v)
{
    // Shifted down and sign-extended, so the signed pack keeps every bit.
    const __m128i shifted = _mm_srai_epi32(_mm_slli_epi32(_mm_srli_epi32(_mm_castps_si128(v), 16), 16), 16);
    return _mm_packs_epi32(shifted, shifted);
}

}  // namespace

BrushBitmap_factory::BrushBitmap_factory() : BrushBitmap_factory(paint::max_brush_size) {}

BrushBitmap_factory::BrushBitmap_factory(double max_size)
    : horizontal(static_cast<int>(max_size * 1.5 + 2), static_cast<int>(max_size * 1.5 + 2)),
      vertical(static_cast<int>(max_size * 1.5 + 2), static_cast<int>(max_size * 1.5 + 2)),
      largest(static_cast<int>(max_size * 1.5)),
      max_dab(max_size),
      finished(tip_memo_budget)
{
    int slots = static_cast<int>(max_size * 1.5 + 2);
    tip_cache.resize(static_cast<unsigned>(slots));
    work_tip = new BrushBitmap(slots);
}

BrushBitmap_factory::~BrushBitmap_factory()
{
    clear_cache();
    delete work_tip;
    delete default_source;
}

void BrushBitmap_factory::clear_cache()
{
    // The remembered tips and column sums name the cached tips by address.
    finished.clear();
    column_sums.clear();
    turned_cells.clear();
    turned_cells_of.clear();
    for (int n = 0; n < tip_cache.size(); ++n) {
        delete tip_cache[n];
        tip_cache[n] = nullptr;
    }
}

void BrushBitmap_factory::set_source(BrushBitmap* tip)
{
    if (tip == source)
        return;
    source = tip;
    clear_cache();
    build_size_chain(320);
    build_size_chain(240);
    build_size_chain(200);
}

void BrushBitmap_factory::set_override(BrushBitmap* tip, int count)
{
    override_tip = tip;
    override_count = count;
}

BrushBitmap* BrushBitmap_factory::take_override()
{
    BrushBitmap* tip = override_tip;
    if (tip && --override_count <= 0) {
        override_tip = nullptr;
        override_count = 0;
    }
    return tip;
}

BrushBitmap* BrushBitmap_factory::cached_tip(int n) const
{
    if (n <= 0 || n >= tip_cache.size())
        return nullptr;
    return tip_cache[n];
}

BrushBitmap* BrushBitmap_factory::cached_tip_at_least(int n) const
{
    for (int i = std::max(n, 1); i < tip_cache.size(); ++i)
        if (tip_cache[i])
            return tip_cache[i];
    return nullptr;
}

void BrushBitmap_factory::build_size_chain(int a)
{
    while (a > 2) {
        ensure_size(a);
        a /= 2;
    }
}

void BrushBitmap_factory::ensure_size(int n)
{
    if (n <= 0 || n >= tip_cache.size())
        return;
    // Making the default source rebuilds the chains; do it before looking at
    // the cache, so the slot filled here cannot be filled twice.
    if (!source)
        use_default_source();
    if (cached_tip(n))
        return;
    BrushBitmap* twice = n <= (tip_cache.size() - 1) / 2 ? cached_tip(2 * n) : nullptr;
    // Cache tips always come from the source: an override is meant for the
    // requests it serves, and a cache built from it would outlive it.
    tip_cache[n] = twice ? halve(twice) : resample_input(n, 0, 0, nullptr, false);
}

BrushBitmap* BrushBitmap_factory::halve(const BrushBitmap* tip)
{
    if (!tip)
        throw Exception("error", "tip.halve_no_tip");
    int half = tip->size / 2;
    auto* result = new BrushBitmap(half);
    for (int y = 0; y < half; ++y) {
        const std::uint16_t* top = tip->row(2 * y);
        const std::uint16_t* bottom = tip->row(2 * y + 1);
        std::uint16_t* out = result->row(y);
        for (int x = 0; x < half; ++x)
            out[x] = static_cast<std::uint16_t>(
                (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
    }
    return result;
}

void BrushBitmap_factory::use_default_source()
{
    if (!default_source) {
        default_source = new BrushBitmap(default_source_size);
        for (int y = 0; y < default_source_size; ++y)
            std::fill_n(default_source->row(y), default_source_size, std::uint16_t(255));
    }
    set_source(default_source);
}

BrushBitmap* BrushBitmap_factory::get_tip(double size, double fx, double fy)
{
    if (fx < 0)
        fx += 1;
    if (fy < 0)
        fy += 1;
    size = clamp_request(size, max_dab);
    if (!override_tip && size > cached_dab_threshold) {
        int n = static_cast<int>(size);
        ensure_size(n);
        return cached_tip(n);
    }
    return resample(size, fx, fy, work_tip);
}

BrushBitmap* BrushBitmap_factory::resample(double x, double fx, double fy, BrushBitmap* output)
{
    return resample_input(x, fx, fy, output, true);
}

BrushBitmap* BrushBitmap_factory::resample_input(double x, double fx, double fy, BrushBitmap* output,
                                                 bool serve_override)
{
    if (!source)
        use_default_source();

    BrushBitmap* r = serve_override ? take_override() : nullptr;
    // A caller's override may change between requests; everything else the
    // resampling reads stays as it is until clear_cache.
    const bool memorable = serve_override && !r;
    if (!r) {
        // Limited before truncation so a huge or NaN size cannot overflow.
        double wanted = std::min(std::max(2.0, 1.2 * x), static_cast<double>(tip_cache.size()));
        r = cached_tip_at_least(static_cast<int>(wanted));
    }
    if (!r)
        r = source;

    const int slots = tip_cache.size();
    if (source->size + 2 > slots || !(x >= 0) || x > largest || !in_unit_range(fx) || !in_unit_range(fy))
        return nullptr;
    // An override larger than the scratches (a caller's own tip) cannot be
    // summed in them.
    if (r->size + 2 > slots || r->size <= 0)
        return nullptr;

    const int n = r->size;
    const std::uint32_t h = static_cast<std::uint32_t>(x * 256 / n);
    const int len = static_cast<int>(std::ceil(x + std::max(fx, fy)));
    if (output && output->capacity() < len)
        throw Exception("error", "tip.output_too_small");

    // Where each input column (and, with fy, each input row) lands: output
    // index and the fraction within it, in 1/256.
    const std::uint32_t t0 = static_cast<std::uint32_t>(fx * 256);
    const std::uint32_t u0 = static_cast<std::uint32_t>(fy * 256);

    const tip_memo::key key{memo_resampled, address_of(r), n, h, t0, u0, len, 0, 0, 0};
    if (memorable) {
        // The kept column sums on their way while the memory of finished
        // tips is searched (SSE2 only, where the rows from them cost most).
        if (current_dab_path() == dab_path::sse2)
            column_sums.fetch_ahead(t0, n);
        BrushBitmap* result = output ? output : new BrushBitmap(len);
        if (finished.recall(key, *result))
            return result;
        if (!output)
            delete result;
    }

    BrushBitmap* result = output ? output : new BrushBitmap(len);
    const bool small = h <= 256 && n <= small_tip_limit && len <= small_tip_limit;
    const dab_path path = small ? current_dab_path() : dab_path::scalar;
    // The larger shrinks (a dab of 33 to 60 pixels) on the wide paths.
    const dab_path large_path = small || h > 256 ? dab_path::scalar : current_dab_path();
    const std::size_t scratch_values = static_cast<std::size_t>(vertical.width) * static_cast<std::size_t>(vertical.height);
    if (memorable && column_sums.shrink(*r, h, t0, u0, len, path, *result)) {
        // A small tip of a stroke, from the column sums kept for its
        // horizontal offset: the same sums as below.
    } else if (path == dab_path::avx512 && shrink_small_tip_avx512(*r, h, t0, u0, len, *result)) {
        // The small tips of a stroke of small dabs, the same sums as below.
    } else if (path == dab_path::avx2 && (shrink_tiny_tip_avx2(*r, h, t0, u0, len, *result) ||
                                          shrink_small_tip_avx2(*r, h, t0, u0, len, *result))) {
        // The same where AVX2 is the widest: the tiny ones (a dab of radius
        // up to about 3) in a register a row, the others in four.
    } else if (large_path == dab_path::avx512 &&
               shrink_large_tip_avx512(*r, h, t0, u0, len, vertical.row(0), scratch_values, *result)) {
        // Larger tips, the same sums as below, sixteen columns a block.
    } else if (large_path == dab_path::avx2 &&
               shrink_large_tip_avx2(*r, h, t0, u0, len, vertical.row(0), scratch_values, *result)) {
        // The same where AVX2 is the widest, eight columns a block.
    } else if (h <= 256) {
        // Each input pixel falls into at most two output cells: weight
        // here(f) into the cell it starts in, next(f) into the one after.
        const auto here = [h](std::uint32_t f) { return f + h < 256 ? h : 256 - f; };
        const auto next = [h](std::uint32_t f) { return f + h < 256 ? 0 : f + h - 256; };
        // The sums are separable, and in wrapping 32-bit arithmetic every
        // order of them gives the same values. Both passes therefore add
        // whole rows at a time: first the input rows into output rows
        // (vertical, n values a row), then, that result turned over, its
        // rows (the input columns) into the output columns; the output is
        // read back turned over once more. Scattering each input pixel into
        // its columns one by one took most of a small tip's time. The
        // scratches are taken as flat arrays here, rows packed at the widths
        // in use, so that turning over stays within a few cache lines.
        const int span = len + 1;
        const auto rows_of = [](unsigned int* flat, int width) {
            return [flat, width](int row) { return flat + static_cast<std::ptrdiff_t>(row) * width; };
        };
        const auto first = rows_of(vertical.row(0), n);        // output rows k, input columns p
        const auto turned = rows_of(horizontal.row(0), span);  // input columns p, output rows k
        const auto sums = rows_of(vertical.row(0), span);      // output columns j, output rows k
        rows_in_order vertical_rows(first, n);
        std::uint32_t u = u0;
        for (int m = 0; m < n; ++m, u += h) {
            const auto k = static_cast<int>(u >> 8);
            const std::uint32_t f = u & 255;
            const std::uint16_t* in = r->row(m);
            vertical_rows.add(
                k, next(f) != 0,
                [&](unsigned int* into, auto put) { add_weighted16<decltype(put)::value>(into, in, here(f), n); },
                [&](unsigned int* into, unsigned int* beyond, auto put, auto put_beyond) {
                    add_weighted16_pair<decltype(put)::value, decltype(put_beyond)::value>(into, beyond, in, here(f),
                                                                                           next(f), n);
                });
        }
        vertical_rows.clear_to(span);
        turn_over(first, turned, span, n);
        rows_in_order columns(sums, span);
        std::uint32_t t = t0;
        for (int p = 0; p < n; ++p, t += h) {
            const auto j = static_cast<int>(t >> 8);
            const std::uint32_t f = t & 255;
            const unsigned int* in = turned(p);
            columns.add(
                j, next(f) != 0,
                [&](unsigned int* into, auto put) { add_weighted<decltype(put)::value>(into, in, here(f), span); },
                [&](unsigned int* into, unsigned int* beyond, auto put, auto put_beyond) {
                    add_weighted_pair<decltype(put)::value, decltype(put_beyond)::value>(into, beyond, in, here(f),
                                                                                         next(f), span);
                });
        }
        columns.clear_to(span);
        // The sums turned over once more into the output rows, four by four.
        int j = 0;
        for (; j + 4 <= len; j += 4) {
            int k = 0;
            for (; k + 4 <= len; k += 4) {
                __m128 c0 = _mm_loadu_ps(reinterpret_cast<const float*>(sums(j) + k));
                __m128 c1 = _mm_loadu_ps(reinterpret_cast<const float*>(sums(j + 1) + k));
                __m128 c2 = _mm_loadu_ps(reinterpret_cast<const float*>(sums(j + 2) + k));
                __m128 c3 = _mm_loadu_ps(reinterpret_cast<const float*>(sums(j + 3) + k));
                _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(result->row(k) + j), high_halves(c0));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(result->row(k + 1) + j), high_halves(c1));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(result->row(k + 2) + j), high_halves(c2));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(result->row(k + 3) + j), high_halves(c3));
            }
            for (; k < len; ++k)
                for (int i = 0; i < 4; ++i)
                    result->row(k)[j + i] = static_cast<std::uint16_t>(sums(j + i)[k] >> 16);
        }
        for (; j < len; ++j) {
            const unsigned int* column = sums(j);
            for (int k = 0; k < len; ++k)
                result->row(k)[j] = static_cast<std::uint16_t>(column[k] >> 16);
        }
    } else {
        for (int m = 0; m <= n; ++m)
            std::memset(horizontal.row(m), 0, sizeof(unsigned int) * static_cast<std::size_t>(len + 1));
        for (int k = 0; k <= len; ++k)
            std::memset(vertical.row(k), 0, sizeof(unsigned int) * static_cast<std::size_t>(len + 1));
        // Enlarging: every input pixel covers several output cells; each
        // cell gets the input value times the part of it that is covered, so
        // the result stays the area-true picture of the input.
        for (int m = 0; m < n; ++m) {
            const std::uint16_t* in = r->row(m);
            unsigned int* a = horizontal.row(m);
            std::uint32_t t = t0;
            for (int p = 0; p < n; ++p, t += h)
                spread(a, in[p], t, h, len);
        }
        std::vector<unsigned int> weights(static_cast<std::size_t>(len + 1));
        std::uint32_t u = u0;
        for (int m = 0; m < n; ++m, u += h) {
            std::fill(weights.begin(), weights.end(), 0u);
            spread(weights.data(), 1, u, h, len);
            const unsigned int* a = horizontal.row(m);
            for (int k = 0; k < len; ++k) {
                std::uint32_t w = weights[static_cast<std::size_t>(k)];
                if (!w)
                    continue;
                add_weighted(vertical.row(k), a, w, len + 1);
            }
        }
        for (int k = 0; k < len; ++k) {
            const unsigned int* b = vertical.row(k);
            std::uint16_t* out = result->row(k);
            for (int j = 0; j < len; ++j)
                out[j] = static_cast<std::uint16_t>(b[j] >> 16);
        }
    }
    result->size = len;
    if (memorable)
        finished.remember(key, *result);
    return result;
}

BrushBitmap* BrushBitmap_factory::get_rotated_tip(double x, double fx, double fy, double a, BrushBitmap* output,
                                                  int& margin)
{
    margin = 0;
    x = clamp_request(x, max_dab);
    if (!(x > 0))
        return nullptr;

    BrushBitmap* s = take_override();
    const bool memorable = !s;
    if (!s) {
        int e = static_cast<int>(std::max(1.0, x));
        ensure_size(e);
        s = cached_tip(e);
    }
    if (!s)
        s = source;
    if (!s)
        return nullptr;
    s->clear_border();

    const int n = s->size;
    const double k = n / x;
    const int g = rotation_margin(x, a);
    margin = g;
    const int w = static_cast<int>(x + 3) + 2 * g;
    if (output && output->capacity() < w)
        throw Exception("error", "tip.output_too_small");
    BrushBitmap* result = output ? output : new BrushBitmap(w);
    result->size = w;

    const double c = n / 2.0;
    const double qx = (1 - fx - g - x / 2) * k;
    const double qy = (1 - fy - g - x / 2) * k;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536); };
    const std::int64_t s0x = fixed(c + qx * ca - qy * sa);
    const std::int64_t s0y = fixed(c + qx * sa + qy * ca);
    const std::int64_t ux = fixed(k * ca);
    const std::int64_t uy = fixed(k * sa);
    const std::int64_t vx = fixed(k * std::cos(a + M_PI / 2));
    const std::int64_t vy = fixed(k * std::sin(a + M_PI / 2));
    const tip_memo::key key{memo_rotated, address_of(s), n, w, s0x, s0y, ux, uy, vx, vy};
    if (memorable && finished.recall(key, *result))
        return result;

    // A cached tip's cells stay as they are until clear_cache, so its
    // neighbour entries serve every turn of it; a caller's override may
    // change between requests and is read directly.
    const tip_neighbours* cells = nullptr;
    if (memorable && current_dab_path() >= dab_path::avx2 && n < tip_cache.size()) {
        if (turned_cells.size() <= static_cast<std::size_t>(n)) {
            turned_cells.resize(static_cast<std::size_t>(n) + 1);
            turned_cells_of.resize(static_cast<std::size_t>(n) + 1, nullptr);
        }
        tip_neighbours& entries = turned_cells[static_cast<std::size_t>(n)];
        const BrushBitmap*& made_from = turned_cells_of[static_cast<std::size_t>(n)];
        if (made_from != s)
            made_from = entries.make(*s) ? s : nullptr;
        if (made_from == s)
            cells = &entries;
    }

    // Only each row's run of samples inside the input (or on its border) is
    // sampled (tip_row_runs); a quarter-turned tip leaves about half of each
    // row empty.
    rotate_tip_rows(*result, w, *s, cells, tip_turn{s0x, s0y, ux, uy, vx, vy});
    if (memorable)
        finished.remember(key, *result);
    return result;
}

BrushBitmapFactory::BrushBitmapFactory() : BrushBitmapFactory(paint::max_brush_size) {}

BrushBitmapFactory::BrushBitmapFactory(double max_size) : max_dab(max_size)
{
    current_factory();
}

BrushBitmapFactory::~BrushBitmapFactory()
{
    for (BrushBitmap_factory* factory : factories)
        delete factory;
}

BrushBitmap_factory* BrushBitmapFactory::current_factory()
{
    if (current)
        return current;
    if (factories.empty()) {
        current = new BrushBitmap_factory(max_dab);
        factories.push_back(current);
    } else {
        current = factories[0];
    }
    return current;
}

BrushBitmap_factory* BrushBitmapFactory::next_factory()
{
    current_factory();
    BrushBitmap_factory* factory = factories[static_cast<unsigned>(counter % factories.size())];
    counter = (counter + 1) % factories.size();
    return factory;
}

}  // namespace paint
