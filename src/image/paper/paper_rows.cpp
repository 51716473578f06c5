#include "image/paper/paper_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"

namespace paint::paper_rows {

namespace {

// The first eight bytes of a transparent cell: alpha 0, colour 0xFFFF.
constexpr std::uint64_t transparent_words = 0xFFFF'FFFF'FFFF'0000ull;

void clear_flags(unsigned char* cell)
{
    const std::uint16_t zero = 0;
    std::memcpy(cell + 8, &zero, sizeof zero);
}

}  // namespace

void load_plain(const unsigned char* pixels, paper_cell* cells, int count)
{
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = pixels + 4 * i;
        paper_cell& c = cells[i];
        if (p[3]) {
            c.a = std::uint16_t(p[3] << 8);
            c.b = std::uint16_t(p[0] << 8);
            c.g = std::uint16_t(p[1] << 8);
            c.r = std::uint16_t(p[2] << 8);
        } else {
            c.a = 0;
            c.b = c.g = c.r = 0xFFFF;
        }
        c.inner = 0;
        c.outer = 0;
    }
}

void load_empty_plain(paper_cell* cells, int count)
{
    auto* out = reinterpret_cast<unsigned char*>(cells);
    for (int i = 0; i < count; ++i) {
        std::memcpy(out + sizeof(paper_cell) * std::size_t(i), &transparent_words, 8);
        clear_flags(out + sizeof(paper_cell) * std::size_t(i));
    }
}

void store_plain(const paper_cell* cells, unsigned char* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        const paper_cell& c = cells[i];
        unsigned char* p = pixels + 4 * i;
        p[0] = static_cast<unsigned char>(c.b >> 8);
        p[1] = static_cast<unsigned char>(c.g >> 8);
        p[2] = static_cast<unsigned char>(c.r >> 8);
        p[3] = static_cast<unsigned char>(c.a >> 8);
    }
}

bool round_trips_plain(const paper_cell* cells, int count)
{
    for (int i = 0; i < count; ++i) {
        const paper_cell& c = cells[i];
        if (c.inner || c.outer)
            return false;
        if (c.a == 0) {
            if (c.b != 0xFFFF || c.g != 0xFFFF || c.r != 0xFFFF)
                return false;
        } else if ((c.a | c.b | c.g | c.r) & 0xFF) {
            return false;
        }
    }
    return true;
}

namespace {

// A cell's first eight bytes and its two flag bytes.
struct cell_key {
    std::uint64_t words;
    std::uint16_t flags;
};

cell_key key_of(const paper_cell* cell)
{
    cell_key k;
    std::memcpy(&k.words, cell, sizeof k.words);
    std::memcpy(&k.flags, &cell->inner, sizeof k.flags);
    return k;
}

}  // namespace

bool cells_follow(const paper_cell* cells, const unsigned char* pixels, int count, cell_table& table, int first)
{
    cell_key keys[cell_table::size];
    for (int e = 0; e < table.count; ++e)
        keys[e] = key_of(&table.cell[e]);
    for (int i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, pixels + 4 * i, sizeof p);
        const cell_key k = key_of(&cells[i]);
        int e = 0;
        while (e < table.count && table.pixel[e] != p)
            ++e;
        if (e == table.count) {
            // A fifth pixel value: cells of many colours, which the table is
            // not for.
            if (table.count == cell_table::size)
                return false;
            table.pixel[e] = p;
            std::memcpy(&table.cell[e], &cells[i], offsetof(paper_cell, reference));
            keys[e] = k;
            ++table.count;
        } else if (keys[e].words != k.words || keys[e].flags != k.flags) {
            if (table.odd.size() == cell_table::most_odd)
                return false;
            paper_cell odd{};
            std::memcpy(&odd, &cells[i], offsetof(paper_cell, reference));
            table.odd.emplace_back(std::uint16_t(first + i), odd);
        }
    }
    return true;
}

void cells_from(const unsigned char* pixels, paper_cell* cells, int count, const cell_table& table, int first)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, pixels + 4 * i, sizeof p);
        int e = 0;
        while (e < table.count && table.pixel[e] != p)
            ++e;
        if (e < table.count)
            std::memcpy(&cells[i], &table.cell[e], offsetof(paper_cell, reference));
        else
            load_plain(pixels + 4 * i, cells + i, 1);
    }
    for (const auto& [place, cell] : table.odd)
        if (place >= first && place < first + count)
            std::memcpy(&cells[place - first], &cell, offsetof(paper_cell, reference));
}

#if defined(__SSE2__)

// Four pixels at a time. A cell's words are its pixel's bytes in the order
// a, b, g, r, each as the high byte of a word: turning every pixel left by
// one byte and interleaving with zero bytes gives two cells per register.
// Only the first ten bytes of each cell are written, so the reference and
// spare bytes stay as they were. The work is bound by memory, not by these
// few instructions (16 million cells load in about 28 ms against 34 ms a
// pixel at a time, and store in 26 against 37).
namespace {

// The first eight bytes of the four cells that four pixels load as, two
// cells in each half.
void load_four(const unsigned char* pixels, __m128i& low, __m128i& high)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_bits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i transparent = _mm_set1_epi64x(static_cast<long long>(transparent_words));
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(x, alpha_bits), zero);
    x = _mm_or_si128(_mm_slli_epi32(x, 8), _mm_srli_epi32(x, 24));
    low = _mm_unpacklo_epi8(zero, x), high = _mm_unpackhi_epi8(zero, x);
    const __m128i clear_low = _mm_unpacklo_epi32(clear, clear), clear_high = _mm_unpackhi_epi32(clear, clear);
    low = _mm_or_si128(_mm_andnot_si128(clear_low, low), _mm_and_si128(clear_low, transparent));
    high = _mm_or_si128(_mm_andnot_si128(clear_high, high), _mm_and_si128(clear_high, transparent));
}

}  // namespace

void load(const unsigned char* pixels, paper_cell* cells, int count)
{
    auto* out = reinterpret_cast<unsigned char*>(cells);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i low, high;
        load_four(pixels + 4 * i, low, high);
        unsigned char* c = out + sizeof(paper_cell) * std::size_t(i);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 12), _mm_unpackhi_epi64(low, low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 24), high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 36), _mm_unpackhi_epi64(high, high));
        clear_flags(c);
        clear_flags(c + 12);
        clear_flags(c + 24);
        clear_flags(c + 36);
    }
    load_plain(pixels + 4 * i, cells + i, count - i);
}

// Four cells (48 bytes) at a time: each 16-byte piece keeps its reference
// and spare bytes and takes the transparent words and clear flags elsewhere.
void load_empty(paper_cell* cells, int count)
{
    alignas(16) static const unsigned char keep[48] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    alignas(16) static const unsigned char words[48] = {
        0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
        0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    __m128i k[3], w[3];
    for (int j = 0; j < 3; ++j) {
        k[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(keep + 16 * j));
        w[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(words + 16 * j));
    }
    auto* out = reinterpret_cast<unsigned char*>(cells);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* c = reinterpret_cast<__m128i*>(out + sizeof(paper_cell) * std::size_t(i));
        for (int j = 0; j < 3; ++j)
            _mm_storeu_si128(c + j, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(c + j), k[j]), w[j]));
    }
    load_empty_plain(cells + i, count - i);
}

// Four cells at a time: the pixels loaded again as load makes them, against
// the cells' first eight bytes, and the four flag words.
bool round_trips(const paper_cell* cells, const unsigned char* pixels, int count)
{
    const auto* in = reinterpret_cast<const unsigned char*>(cells);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i low, high;
        load_four(pixels + 4 * i, low, high);
        const unsigned char* c = in + sizeof(paper_cell) * std::size_t(i);
        const __m128i first = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 12)));
        const __m128i second = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 24)),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 36)));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(first, low), _mm_cmpeq_epi8(second, high));
        std::uint16_t flags[4];
        for (int k = 0; k < 4; ++k)
            std::memcpy(&flags[k], c + 12 * k + 8, sizeof flags[k]);
        if (_mm_movemask_epi8(same) != 0xFFFF || (flags[0] | flags[1] | flags[2] | flags[3]))
            return false;
    }
    return round_trips_plain(cells + i, count - i);
}

// Four cells at a time: their first eight bytes each, the words' high
// bytes packed and each pixel turned back to b, g, r, a.
void store_sse2(const paper_cell* cells, unsigned char* pixels, int count)
{
    const auto* in = reinterpret_cast<const unsigned char*>(cells);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const unsigned char* c = in + sizeof(paper_cell) * std::size_t(i);
        __m128i first = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 12)));
        __m128i second = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 24)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 36)));
        __m128i x = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
        x = _mm_or_si128(_mm_srli_epi32(x, 8), _mm_slli_epi32(x, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4 * i), x);
    }
    store_plain(cells + i, pixels + 4 * i, count - i);
}

#endif

}  // namespace paint::paper_rows

#if defined(__SSE2__)

// The wider stores, chosen at run time. Each reads whole cells only (the
// loads end at the last cell's end) and writes what the four-cell store
// writes.
FP_TARGET_BEGIN_AVX2

namespace paint::paper_rows {

namespace {

// The 16 bytes from byte at of four cells and those of the next four.
__m256i piece(const unsigned char* c, int at)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + at))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 48 + at)), 1);
}

}  // namespace

// Eight cells (96 bytes) at a time, four in each half: three 16-byte pieces
// of each four cells, the high bytes of b, g, r and a picked out of each
// piece in place and the three put together.
void store_avx2(const paper_cell* cells, unsigned char* pixels, int count)
{
    // For byte k of the pixels of four cells: the byte of piece 0, 1 or 2
    // (cell bytes 0-15, 16-31, 32-47) it comes from, or none (0x80).
    const __m256i from_first = _mm256_setr_epi8(3, 5, 7, 1, 15, -128, -128, 13, -128, -128, -128, -128, -128, -128,
        -128, -128, 3, 5, 7, 1, 15, -128, -128, 13, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m256i from_second = _mm256_setr_epi8(-128, -128, -128, -128, -128, 1, 3, -128, 11, 13, 15, 9, -128,
        -128, -128, -128, -128, -128, -128, -128, -128, 1, 3, -128, 11, 13, 15, 9, -128, -128, -128, -128);
    const __m256i from_third = _mm256_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
        -128, 7, 9, 11, 5, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 7, 9, 11, 5);
    const auto* in = reinterpret_cast<const unsigned char*>(cells);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const unsigned char* c = in + sizeof(paper_cell) * std::size_t(i);
        const __m256i x = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(piece(c, 0), from_first), _mm256_shuffle_epi8(piece(c, 16), from_second)),
            _mm256_shuffle_epi8(piece(c, 32), from_third));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 4 * i), x);
    }
    store_sse2(cells + i, pixels + 4 * i, count - i);
}

}  // namespace paint::paper_rows

FP_TARGET_END

FP_TARGET_BEGIN_AVX512

namespace paint::paper_rows {

// Sixteen cells (192 bytes, three registers of 32 words) at a time: the
// words b, g, r, a of cells 0-7 picked from the first two registers and
// those of cells 8-15 from the last two, then each word's high byte.
void store_avx512(const paper_cell* cells, unsigned char* pixels, int count)
{
    // Cell k's words are 6 k (a), 6 k + 1 (b), 6 k + 2 (g), 6 k + 3 (r).
    const __m512i first_words = _mm512_set_epi16(42, 45, 44, 43, 36, 39, 38, 37, 30, 33, 32, 31, 24, 27, 26, 25,
        18, 21, 20, 19, 12, 15, 14, 13, 6, 9, 8, 7, 0, 3, 2, 1);
    // Cells 8-15 from word 32 on: 6 k + 1 - 32 and so on.
    const __m512i last_words = _mm512_set_epi16(58, 61, 60, 59, 52, 55, 54, 53, 46, 49, 48, 47, 40, 43, 42, 41,
        34, 37, 36, 35, 28, 31, 30, 29, 22, 25, 24, 23, 16, 19, 18, 17);
    const auto* in = reinterpret_cast<const unsigned char*>(cells);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const unsigned char* c = in + sizeof(paper_cell) * std::size_t(i);
        const __m512i w0 = _mm512_loadu_si512(c), w1 = _mm512_loadu_si512(c + 64), w2 = _mm512_loadu_si512(c + 128);
        const __m512i first = _mm512_srli_epi16(_mm512_permutex2var_epi16(w0, first_words, w1), 8);
        const __m512i last = _mm512_srli_epi16(_mm512_permutex2var_epi16(w1, last_words, w2), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 4 * i), _mm512_cvtepi16_epi8(first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 4 * i + 32), _mm512_cvtepi16_epi8(last));
    }
    store_sse2(cells + i, pixels + 4 * i, count - i);
}

}  // namespace paint::paper_rows

FP_TARGET_END

#endif

namespace paint::paper_rows {

#if defined(__SSE2__)

void store(const paper_cell* cells, unsigned char* pixels, int count)
{
    switch (kernel_instruction_set()) {
    case instruction_set::avx512vbmi:
    case instruction_set::avx512:
        store_avx512(cells, pixels, count);
        break;
    case instruction_set::avx2:
        store_avx2(cells, pixels, count);
        break;
    default:
        store_sse2(cells, pixels, count);
        break;
    }
}

#else

void load(const unsigned char* pixels, paper_cell* cells, int count) { load_plain(pixels, cells, count); }
void load_empty(paper_cell* cells, int count) { load_empty_plain(cells, count); }
void store(const paper_cell* cells, unsigned char* pixels, int count) { store_plain(cells, pixels, count); }
bool round_trips(const paper_cell* cells, const unsigned char*, int count) { return round_trips_plain(cells, count); }

#endif

}  // namespace paint::paper_rows
