// The vector forms of colour_entry_rows.h, written once over a lane type.
// Each instruction set's file raises the processor target to its set,
// defines its lane type and includes this file:
//
//   colour_entry_rows_avx2.cpp    two entries to a register, four a round
//   colour_entry_rows_avx512.cpp  four entries to a register, eight a round
//
// An entry sits in four 32-bit lanes (blue, green, red, alpha). A lane type
// L gives, under these names:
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
//   load_samples(q), store_taken(q, samples, counter)
//                              a round's samples with the alpha slot set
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

// A row's last entries, fewer than a round, taken through a whole round on
// copies: round(entries, samples, cells) on a round's worth of each, with
// the row's entries, samples and cells (where the row has them) first and
// zeros after; the row's entries and samples back. (Handing them to the
// next narrower form and that one's rest to the scalar form took a third
// of the colour entries' time for the 18-cell dabs of the inking presets.)
template <typename L, typename Round>
void last_round(const colour_entry_row& row, int from, Round&& round)
{
    const int n = row.count - from;
    std::uint16_t entries[4 * L::entries] = {}, samples[4 * L::entries] = {};
    paper_cell cells[L::entries] = {};
    std::copy(row.entries + 4 * from, row.entries + 4 * row.count, entries);
    std::copy(row.samples + 4 * from, row.samples + 4 * row.count, samples);
    if (row.cells)
        std::copy(row.cells + from, row.cells + row.count, cells);
    round(entries, samples, cells);
    std::copy(entries, entries + 4 * n, row.entries + 4 * from);
    std::copy(samples, samples + 4 * n, row.samples + 4 * from);
}

template <typename L>
void sample_entries_lanes(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    using reg = typename L::reg;
    constexpr int half = 2 * L::entries;  // 16-bit values in half a round
    const reg paint = L::paint_of(row);
    const reg mix_a = L::set1(int(a)), supplement = L::set1(int(b));
    const reg counter = L::set1(row.counter);
    // Inlined at both calls: as a call the registers went through memory.
    auto round = [&](std::uint16_t* e, std::uint16_t* q, const paper_cell* cells) __attribute__((always_inline)) {
        const typename L::under under16 = L::cells(cells);
        reg out[2];
        for (int h = 0; h < 2; ++h) {
            const reg entry = L::load(e + half * h);
            const auto fresh = L::differ(L::spread_fourth(L::load(q + half * h)), counter);
            const reg under = L::widen(under16, h);
            const reg u = L::template shr<16>(L::mullo(mix_a, L::spread_fourth(under)));
            out[h] = L::colour_where(fresh, entry, mix<L>(mix<L>(entry, paint, supplement), under, u));
        }
        L::store(e, out[0], out[1]);
        L::store_under(q, under16);
    };
    const int whole = row.count & ~(L::entries - 1);
    for (int i = 0; i < whole; i += L::entries)
        round(row.entries + 4 * i, row.samples + 4 * i, row.cells + i);
    if (whole < row.count)
        last_round<L>(row, whole, round);
}

template <typename L>
void replenish_entries_lanes(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    using reg = typename L::reg;
    constexpr int half = 2 * L::entries;
    const reg paint = L::paint_of(row);
    const reg mix_m = L::set1(int(m)), supplement = L::set1(int(e));
    auto round = [&](std::uint16_t* entries, std::uint16_t* q, const paper_cell*) __attribute__((always_inline)) {
        const auto samples = L::load_samples(q);
        reg out[2];
        for (int h = 0; h < 2; ++h) {
            const reg entry = L::load(entries + half * h);
            const reg sample = L::load(q + half * h);
            const reg u = L::template shr<16>(L::mullo(L::spread_fourth(sample), mix_m));
            out[h] = L::colour_of(entry, mix<L>(mix<L>(entry, paint, supplement), sample, u));
        }
        L::store(entries, out[0], out[1]);
        L::store_taken(q, samples, row.counter);
    };
    const int whole = row.count & ~(L::entries - 1);
    for (int i = 0; i < whole; i += L::entries)
        round(row.entries + 4 * i, row.samples + 4 * i, nullptr);
    if (whole < row.count)
        last_round<L>(row, whole, round);
}

}  // namespace
}  // namespace paint
