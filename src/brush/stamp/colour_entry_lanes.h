// The vector forms of colour_entry_rows.h, written once over a lane type.
// Each instruction set's file raises the processor target to its set,
// defines its lane types and includes this file:
//
//   colour_entry_rows_avx2.cpp    four entries a round
//   colour_entry_rows_avx512.cpp  eight entries a round
//
// The sampling takes a round in two registers, an entry in four 32-bit
// lanes (blue, green, red, alpha); the refill takes it in one, an entry in
// four 16-bit lanes (replenish_entries_words below). A lane type L of the
// sampling gives, under these names:
//   entries                    entries a round (two registers)
//   reg, mask                  32-bit lanes, a condition per lane
//   under                      a round's cells as sample entries (16-bit)
//   set1 add sub mullo shr<n>  32-bit arithmetic
//   paint_of(row)              blue, green, red, 0 in every entry
//   load(p)                    a register of entries from 16-bit values
//   store(p, first, second)    two registers back to 16-bit values
//   spread_fourth(v)           each entry's alpha lane in all four lanes
//   differ(a, b)               the lanes where a and b differ
//   colour_where(m, keep, v)   v's colour lanes where m, keep elsewhere
//   colour_of(keep, v)         v's colour lanes, keep's alpha lanes
//   cells(p), widen(u, h), store_under(q, u)
//                              a round's cells as entries (blue, green, red,
//                              alpha), half h of them widened, all stored
//   any_untaken(q, counter)    whether a round's samples hold an alpha slot
//                              other than counter, read as 16-bit values
#pragma once

#include <algorithm>
#include <cstdint>

#include "brush/stamp/colour_entry_rows.h"

namespace paint {
namespace {

// (x (256 - w) + y w) >> 8 for lanes below 2^16 and w <= 256.
template <typename L>
typename L::reg mix(typename L::reg x, typename L::reg y, typename L::reg w)
{
    return L::template shr<8>(L::add(L::mullo(x, L::sub(L::set1(256), w)), L::mullo(y, w)));
}

// A row's rounds: compute(entries, samples, cells) takes a round's values
// into registers, put(entries, samples, values) writes them back. A row of
// a round or more ends on a whole round laid over the one before: its
// values are taken before any round is written and put back after the
// last, so the entries both rounds hold are written twice with the same
// values, and every round is read and written at its full width. (Through a
// copy on the stack, a round waited for the copy's narrower stores to
// reach memory: a sixth of the colour entries' time for the 18-cell dabs
// of the inking presets.) A shorter row goes through a whole round on
// copies, zeros after its entries, samples and cells.
template <typename L, typename Compute, typename Put>
void entry_rounds(const colour_entry_row& row, Compute&& compute, Put&& put)
{
    const int whole = row.count & ~(L::entries - 1);
    if (row.count >= L::entries) {
        // The row's pointers in locals: the vector stores may write any
        // memory as far as the compiler knows, and it read them again from
        // the row after each round's stores (with the counter, a tenth of
        // the refill's instructions and more of the sampling's on AVX2).
        std::uint16_t* const entries = row.entries;
        std::uint16_t* const samples = row.samples;
        const paper_cell* const cells = row.cells;
        const int from = row.count - L::entries;
        const auto last = compute(entries + 4 * from, samples + 4 * from, cells ? cells + from : nullptr);
        for (int i = 0; i < whole; i += L::entries)
            put(entries + 4 * i, samples + 4 * i, compute(entries + 4 * i, samples + 4 * i, cells ? cells + i : nullptr));
        put(entries + 4 * from, samples + 4 * from, last);
        return;
    }
    const int n = row.count;
    std::uint16_t entries[4 * L::entries] = {}, samples[4 * L::entries] = {};
    paper_cell cells[L::entries] = {};
    std::copy(row.entries, row.entries + 4 * n, entries);
    std::copy(row.samples, row.samples + 4 * n, samples);
    if (row.cells)
        std::copy(row.cells, row.cells + n, cells);
    put(entries, samples, compute(entries, samples, cells));
    std::copy(entries, entries + 4 * n, row.entries);
    std::copy(samples, samples + 4 * n, row.samples);
}

template <typename L>
void sample_entries_lanes(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    using reg = typename L::reg;
    constexpr int half = 2 * L::entries;  // 16-bit values in half a round
    const reg paint = L::paint_of(row);
    const reg mix_a = L::set1(int(a)), supplement = L::set1(int(b));
    const reg counter = L::set1(row.counter);
    const std::uint16_t taken = row.counter;
    struct values {
        reg out[2];
        typename L::under under;
        bool moved;
    };
    // Inlined at every call: as a call the registers went through memory.
    // A round whose samples were all taken already leaves its entries as
    // they are, so they are neither computed nor written: once a stroke's
    // first dab has passed, nearly every round of a dab is such a round.
    auto compute = [&](const std::uint16_t* e, const std::uint16_t* q, const paper_cell* cells)
        __attribute__((always_inline)) {
        values v;
        v.under = L::cells(cells);
        // The alpha slots compared as they lie, one load and compare for
        // the round: the widened lanes below are made only for a round that
        // moves. (Made for every round, they took an eighth of the
        // sampling's instructions on AVX2 and a fifth of its time on AVX-512
        // for a 114-pixel mixing brush, whose rounds nearly all stay.)
        v.moved = L::any_untaken(q, taken);
        if (v.moved) {
            const auto fresh0 = L::differ(L::spread_fourth(L::load(q)), counter);
            const auto fresh1 = L::differ(L::spread_fourth(L::load(q + half)), counter);
            for (int h = 0; h < 2; ++h) {
                const reg entry = L::load(e + half * h);
                const reg under = L::widen(v.under, h);
                const reg u = L::template shr<16>(L::mullo(mix_a, L::spread_fourth(under)));
                v.out[h] = L::colour_where(h == 0 ? fresh0 : fresh1, entry,
                                           mix<L>(mix<L>(entry, paint, supplement), under, u));
            }
        }
        return v;
    };
    auto put = [&](std::uint16_t* e, std::uint16_t* q, const values& v) __attribute__((always_inline)) {
        if (v.moved)
            L::store(e, v.out[0], v.out[1]);
        L::store_under(q, v.under);
    };
    entry_rounds<L>(row, compute, put);
}

// The refill on 16-bit values, the whole round in one register (as the
// SSE2 form takes it in two): each mix
//
//   (x (256 - w) + y w) >> 8        x, y below 2^16, w at most 256
//
// is one multiply-add of signed 16-bit pairs on x and y less 32768, whose
// sum less 2^23 shifted down arithmetically is the mix less 32768, packed
// to 16 bits without loss and taken so by the next mix; and a sample's
// weight (alpha m) >> 16 is the high half of one 16-bit product. A word
// lane type W gives, under these names:
//   entries                    entries a round (one register)
//   reg                        16-bit lanes
//   load(p), store(p, v)       a round's values
//   set1_16                    16-bit broadcast
//   flip(v)                    each value less 32768 (its top bit flipped)
//   unpack_low, unpack_high    16-bit interleave within 128-bit lanes
//   madd, sar8, pack           16-bit pair products added, the 32-bit
//                              sums shifted down, packed back to 16-bit
//                              with signed saturation (within 128-bit lanes)
//   sub16, high_product        16-bit difference, unsigned high half
//   spread_alpha(v)            each entry's alpha in its four values
//   colour_of(keep, v)         v's colour values, keep's alpha values
//   taken(samples, counter)    the samples with the alpha slot set
template <typename W>
typename W::reg mix_words(typename W::reg x, typename W::reg y, typename W::reg w_low, typename W::reg w_high)
{
    const typename W::reg low = W::sar8(W::madd(W::unpack_low(x, y), w_low));
    const typename W::reg high = W::sar8(W::madd(W::unpack_high(x, y), w_high));
    return W::pack(low, high);
}

template <typename W>
void replenish_entries_words(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    using reg = typename W::reg;
    const auto b = static_cast<short>(row.paint[0]), g = static_cast<short>(row.paint[1]),
               r = static_cast<short>(row.paint[2]);
    const reg paint = W::flip(W::paint(b, g, r));
    const reg full = W::set1_16(256);
    const reg supplement = W::set1_16(static_cast<short>(e));
    const reg supplement_low = W::unpack_low(W::sub16(full, supplement), supplement);
    const reg supplement_high = W::unpack_high(W::sub16(full, supplement), supplement);
    const reg mix_m = W::set1_16(static_cast<short>(m));
    const std::uint16_t counter = row.counter;
    struct values {
        reg out, samples;
    };
    auto compute = [&](const std::uint16_t* entries, const std::uint16_t* q, const paper_cell*)
        __attribute__((always_inline)) {
        const reg entry = W::load(entries);
        const reg sample = W::load(q);
        const reg u = W::high_product(W::spread_alpha(sample), mix_m);
        const reg toward_paint = mix_words<W>(W::flip(entry), paint, supplement_low, supplement_high);
        const reg weight = W::sub16(full, u);
        const reg mixed = W::flip(
            mix_words<W>(toward_paint, W::flip(sample), W::unpack_low(weight, u), W::unpack_high(weight, u)));
        return values{W::colour_of(entry, mixed), W::taken(sample, counter)};
    };
    auto put = [&](std::uint16_t* entries, std::uint16_t* q, const values& v) __attribute__((always_inline)) {
        W::store(entries, v.out);
        W::store(q, v.samples);
    };
    entry_rounds<W>(row, compute, put);
}

}  // namespace
}  // namespace paint
