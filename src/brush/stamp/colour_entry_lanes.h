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
//   sample_rest, replenish_rest
//                              the forms for a row's last few entries
#pragma once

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

// The rest of a row from entry `from` on.
colour_entry_row rest_of(const colour_entry_row& row, int from)
{
    colour_entry_row rest = row;
    if (rest.cells)
        rest.cells += from;
    rest.entries += 4 * from;
    rest.samples += 4 * from;
    rest.count -= from;
    return rest;
}

template <typename L>
void sample_entries_lanes(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    using reg = typename L::reg;
    constexpr int half = 2 * L::entries;  // 16-bit values in half a round
    const reg paint = L::paint_of(row);
    const reg mix_a = L::set1(int(a)), supplement = L::set1(int(b));
    const reg counter = L::set1(row.counter);
    const int whole = row.count & ~(L::entries - 1);
    for (int i = 0; i < whole; i += L::entries) {
        std::uint16_t* e = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
        const typename L::under under16 = L::cells(row.cells + i);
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
    }
    if (whole < row.count)
        L::sample_rest(rest_of(row, whole), a, b);
}

template <typename L>
void replenish_entries_lanes(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    using reg = typename L::reg;
    constexpr int half = 2 * L::entries;
    const reg paint = L::paint_of(row);
    const reg mix_m = L::set1(int(m)), supplement = L::set1(int(e));
    const int whole = row.count & ~(L::entries - 1);
    for (int i = 0; i < whole; i += L::entries) {
        std::uint16_t* entries = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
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
    }
    if (whole < row.count)
        L::replenish_rest(rest_of(row, whole), m, e);
}

}  // namespace
}  // namespace paint
