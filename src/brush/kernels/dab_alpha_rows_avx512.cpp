// The pressure erase and the alpha average of an erasing or blending dab on
// processors with AVX-512, sixteen cells a step: both read and write the
// cells' alpha alone. Sixteen 12-byte cells are three registers; one word
// permute takes their alphas (word 6 k of the three) into 32-bit lanes, and
// the new alphas are put back into the registers in place of the old. The
// arithmetic is the SSE2 and AVX2 paths' (dab_kernel_lanes.h), the same
// values as the scalar kernels, a row's last few cells included.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/brush.h"
#include "brush/kernels/dab_kernels.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

static_assert(sizeof(paper_cell) == 12 && offsetof(paper_cell, a) == 0, "sixteen cells are 96 words, alpha first");

constexpr int step_cells = 16;

// Word indices: cell k's alpha is word 6 k of the three registers (words
// 0-31, 32-63, 64-95). take picks cells 0-10 from the first two, take_last
// cells 11-15 from the third; put[r] sends cell k's word to its place in
// register r.
struct alpha_words {
    alignas(64) std::uint16_t take[32];
    alignas(64) std::uint16_t take_last[32];
    alignas(64) std::uint16_t put[3][32];
};

constexpr alpha_words make_alpha_words()
{
    alpha_words w{};
    for (int k = 0; k < step_cells; ++k) {
        const int word = 6 * k;
        if (word < 64)
            w.take[k] = std::uint16_t(word);
        else
            w.take_last[k] = std::uint16_t(word - 64);
        w.put[word / 32][word % 32] = std::uint16_t(k);
    }
    return w;
}

constexpr alpha_words words = make_alpha_words();

// The cells of each register whose alpha it holds (bit i for word i), and
// the lanes of cells 11-15.
constexpr __mmask32 alpha_in(int r)
{
    __mmask32 m = 0;
    for (int k = 0; k < step_cells; ++k)
        if (6 * k / 32 == r)
            m |= __mmask32(1) << (6 * k % 32);
    return m;
}
constexpr __mmask32 last_cells = 0xF800;

inline __m512i load_words(const std::uint16_t* p) { return _mm512_load_si512(reinterpret_cast<const void*>(p)); }

// The words of register i that hold the first n cells (n at most 16).
inline __mmask32 words_of(int i, int n)
{
    const int limit = 6 * n - 32 * i;
    return limit >= 32 ? ~__mmask32(0) : limit <= 0 ? __mmask32(0) : (__mmask32(1) << limit) - 1;
}

// Up to sixteen cells as three registers (the words past the last cell 0),
// and their alphas in 32-bit lanes. A row's last few cells are read and
// written through word masks, which never touch the memory past them.
struct sixteen_cells {
    __m512i r[3];
    int n;

    sixteen_cells(const paper_cell* cell, int count) : n(count)
    {
        const auto* bytes = reinterpret_cast<const char*>(cell);
        for (int i = 0; i < 3; ++i)
            r[i] = n == step_cells ? _mm512_loadu_si512(bytes + 64 * i)
                                   : _mm512_maskz_loadu_epi16(words_of(i, n), bytes + 64 * i);
    }
    __m512i alphas() const
    {
        __m512i w = _mm512_permutex2var_epi16(r[0], load_words(words.take), r[1]);
        w = _mm512_mask_permutexvar_epi16(w, last_cells, load_words(words.take_last), r[2]);
        return _mm512_cvtepu16_epi32(_mm512_castsi512_si256(w));
    }
    // The low 16 bits of each lane as the cells' alphas, the rest of the
    // cells as they were: whole registers go back (masked word stores cost
    // more), but for a row's last few cells.
    void store_with_alphas(paper_cell* cell, __m512i alphas) const
    {
        auto* bytes = reinterpret_cast<char*>(cell);
        const __m512i w = _mm512_castsi256_si512(_mm512_cvtepi32_epi16(alphas));
        for (int i = 0; i < 3; ++i) {
            const __m512i out = _mm512_mask_permutexvar_epi16(r[i], alpha_in(i), load_words(words.put[i]), w);
            if (n == step_cells)
                _mm512_storeu_si512(bytes + 64 * i, out);
            else
                _mm512_mask_storeu_epi16(bytes + 64 * i, words_of(i, n), out);
        }
    }
};

// The coverage of up to sixteen cells (0 past the n-th).
inline __m512i load_coverage(const std::uint16_t* c, int n)
{
    const __m256i v = n == step_cells ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c))
                                      : _mm512_castsi512_si256(_mm512_maskz_loadu_epi16(__mmask32((1u << n) - 1), c));
    return _mm512_cvtepu16_epi32(v);
}

// The pressure erase of up to sixteen cells: the erase curve's value
// amount (0..4096) at strength (0..256), as erased_alpha and the scalar
// kernel's mix.
struct erase_lanes {
    __m512i per_coverage, keep, take, top, low;

    erase_lanes(int e, int s)
        : per_coverage(_mm512_set1_epi32(8 * std::clamp(e, 0, 4096))),
          keep(_mm512_set1_epi32(256 - std::clamp(s, 0, 256))), take(_mm512_set1_epi32(std::clamp(s, 0, 256))),
          top(_mm512_set1_epi32(65535)), low(_mm512_set1_epi32(256))
    {
    }
    // coverage x 8 x amount stays below 2^31; no cell past the n-th is
    // erased.
    __m512i share(const std::uint16_t* coverage, int n) const
    {
        return _mm512_min_epu32(_mm512_srli_epi32(_mm512_mullo_epi32(load_coverage(coverage, n), per_coverage), 12),
                                top);
    }
    // The alphas a with share x taken out where x is not zero.
    __m512i erase(__m512i a, __m512i x) const
    {
        // erased_alpha: coverage x removes its share of what is left of a;
        // below 256 it is cleared. The sum stays below 2^32.
        const __m512i t = _mm512_sub_epi32(top, a);
        const __m512i kept = _mm512_srli_epi32(
            _mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(t, x), 16), _mm512_mullo_epi32(t, x)), 16);
        const __m512i result = _mm512_sub_epi32(top, kept);
        const __m512i erased = _mm512_maskz_mov_epi32(_mm512_cmpge_epu32_mask(result, low), result);
        const __m512i mixed = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(a, keep), _mm512_mullo_epi32(erased, take)), 8);
        return _mm512_mask_mov_epi32(a, _mm512_test_epi32_mask(x, x), mixed);
    }
};

// For the records brushes make: a factor of 0 to 1024 (beyond 256 a brush
// pulls past the average, as the background-colour erasers' 1023 does) and
// an average of 0 to 2^20 - 1 (a positive p x q lifts it past any alpha).
// Then every product and their sum lie within 32 signed bits: a x (256 - k)
// from -767 x 65535 to 256 x 65535, average x k below 2^30. The scalar
// kernel divides the sum by 256 toward zero, the lanes shift it toward
// minus infinity: they differ only on a negative sum, which both clamp to 0.
// Other records go through the scalar kernel.
bool average_in_lanes(const c_running_average& record)
{
    return record.q >= 0 && record.q <= 1024 && record.average >= 0 && record.average < (1 << 20);
}

// The alpha average of up to sixteen cells; the alphas it reads are summed.
struct average_lanes {
    __m512i factor, average, full, top;
    // Each lane adds at most 65535 per sixteen cells (0 past a row's end):
    // a row of fewer than 2^20 cells cannot wrap it.
    __m512i sum = _mm512_setzero_si512();

    explicit average_lanes(const c_running_average& record)
        : factor(_mm512_set1_epi32(record.q)), average(_mm512_set1_epi32(record.average)),
          full(_mm512_set1_epi32(256)), top(_mm512_set1_epi32(65535))
    {
    }
    __m512i pull(__m512i a, const std::uint16_t* coverage, int n)
    {
        sum = _mm512_add_epi32(sum, a);
        const __m512i k = _mm512_srli_epi32(_mm512_mullo_epi32(load_coverage(coverage, n), factor), 16);
        const __m512i mixed = _mm512_srai_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(a, _mm512_sub_epi32(full, k)), _mm512_mullo_epi32(average, k)), 8);
        return _mm512_min_epi32(_mm512_max_epi32(mixed, _mm512_setzero_si512()), top);
    }
    void add_to(c_running_average& record, int count) const
    {
        if (count <= 0)
            return;
        add_saturating(record.count, count);
        add_saturating(record.sum, static_cast<long long>(_mm512_reduce_add_epi64(
                                       _mm512_add_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(sum)),
                                                        _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(sum, 1))))));
    }
};

}  // namespace

void dab_pressure_erase_avx512(dab_span_context& span, int e, int s)
{
    const erase_lanes eraser(e, s);
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; i += step_cells, cell += step_cells) {
        const int n = std::min(step_cells, span.count - i);
        const __m512i x = eraser.share(span.coverage + i, n);
        if (!_mm512_test_epi32_mask(x, x))
            continue;
        const sixteen_cells cells(cell, n);
        cells.store_with_alphas(cell, eraser.erase(cells.alphas(), x));
    }
}

void dab_alpha_average_avx512(dab_span_context& span, c_running_average& record)
{
    if (!average_in_lanes(record)) {
        dab_alpha_average_scalar(span, record);
        return;
    }
    average_lanes averager(record);
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; i += step_cells, cell += step_cells) {
        const int n = std::min(step_cells, span.count - i);
        const sixteen_cells cells(cell, n);
        cells.store_with_alphas(cell, averager.pull(cells.alphas(), span.coverage + i, n));
    }
    averager.add_to(record, span.count);
}

void dab_erase_then_average_avx512(dab_span_context& span, int e, int s, c_running_average& record)
{
    if (!average_in_lanes(record)) {
        dab_pressure_erase_avx512(span, e, s);
        dab_alpha_average_scalar(span, record);
        return;
    }
    // Both read and write the alphas alone: each group's cells are read and
    // stored once, erased and then pulled toward the average.
    const erase_lanes eraser(e, s);
    average_lanes averager(record);
    paper_cell* cell = span.cells;
    for (int i = 0; i < span.count; i += step_cells, cell += step_cells) {
        const int n = std::min(step_cells, span.count - i);
        const sixteen_cells cells(cell, n);
        const __m512i erased = eraser.erase(cells.alphas(), eraser.share(span.coverage + i, n));
        cells.store_with_alphas(cell, averager.pull(erased, span.coverage + i, n));
    }
    averager.add_to(record, span.count);
}

}  // namespace paint

FP_TARGET_END
