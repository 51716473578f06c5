// The border blur's wave, written once over a lane type: the same values as
// the row-by-row blur of border_blur.cpp. Each instruction set's file raises
// the processor target to its set, defines its lane type and includes this
// file:
//
//   border_blur_avx2.cpp    sixteen rows to a register in 16-bit lanes
//   border_blur_avx512.cpp  sixteen rows to a register in 32-bit lanes
//   border_blur_sse2.cpp    four rows to a register in 32-bit lanes
//
// A cell reads its upper and left neighbours already blurred, so the cells
// of one row depend on each other one after another; but the cells of one
// anti-diagonal do not. A block of up to a register of dab rows is blurred
// as a wave: at step t, row j of the block (lane j) blurs column
// x0 + t - j. Its left neighbour is what lane j gave the step before, its
// upper neighbour what lane j - 1 gave the step before (the finished row
// above the block for lane 0); its right and lower neighbours are still
// unblurred. Each lane reads its row as the wave passes (the cell right of
// the one it blurs); no lane reads a cell once blurred, so the blurred
// cells go back to the paper at the block's end.
//
// The block's rows are first copied into a skewed staging area, the cells
// one step reads side by side, so that a step reads them with plain loads;
// the blurred cells wait by step and each row's span goes back at the
// block's end.
//
// A lane type L gives, under these names:
//   lanes                  rows to a register and to a block
//   fewest_wave_rows       blocks of this many rows or fewer go cell by cell
//   reg, mask              32-bit lanes (or 16-bit, below), and a
//                          condition per lane
//   cells                  four registers: alpha, blue, green, red
//   lane_index()           each position's lane number
//   covered_span(cover, a, b, first, end) (optional)
//                          the covered cells of cover[a, b) as
//                          [first, end), both b if none (else
//                          covered_cells, border_blur_blocks.h)
//   mark_covered(bits, cover, count, bit)
//                          bit set in bits[n] where cover[n] is not 0
//                          or else:
//   mark_steps(active, steps, block), marked_steps(steps)
//                          the whole block's active bits at once (bit l of
//                          active[t] where step t takes a covered cell of
//                          row l), into marked_steps(steps) values, every
//                          one written
//   stage_cells(cells, count, to) (optional)
//                          the channels of count paper cells as 32-bit
//                          values, four to a cell (alpha, blue, green, red)
//   unpack(words)          the cells of lanes 0 .. lanes - 1 from their cell
//                          words (alpha, blue, green, red: a paper cell's
//                          first eight bytes)
//   pack(words, c), word_of_lane(l)
//                          the cells as cell words, lane l's at word
//                          word_of_lane(l)
//   words_alike(words, above, below), copy_words(to, words) (optional)
//                          the lanes whose staged cell of a step holds the
//                          same word as its four neighbours while no step
//                          has changed a cell (bit l for lane l), from the
//                          step's first staged word and the rows over and
//                          under the block at the step; and a step's staged
//                          cell words as pack leaves them
//   shifted_up_edge(v, edge)
//                          lane l - 1's value in lane l, lane 0's the value
//                          edge
//   shifted_down_edge(v, edge)
//                          lane l + 1's value in lane l, the last lane's the
//                          value edge
//   lane_bits(bits)        the lanes whose bit (bit l for lane l) is set
//   products32             whether each channel's weighted sum takes five
//                          32-bit products (else 16-bit pairs by madd16)
//   moved_alpha(share, amount_up, amount_left, amount_right, amount_down,
//               a, u, l, r, d), weighted_quotients(own, wr, wd, wu, wl,
//               total, blurred, c, l, r, above, below, nb, ng, nr)
//               (optional)
//                          lanes of 16 bits, whose alpha and weighted sums
//                          need 32: the moved alpha,
//                          min((share a + amount_up u + amount_left l +
//                          amount_right r + amount_down d) >> 10, 65535)
//                          (an amount 0 where its neighbour does not
//                          count), and each colour's weighted average
//                          where blurred, else the cell's own, its upper
//                          and lower neighbours shifted from l and r with
//                          the rows over and under the block (four
//                          channels at above and below); set1 then
//                          saturates, and the wave reckons the lanes' rows
//                          and columns from the block's first
//   inverse_of(d), quotient(s, inverse)
//                          floor(s / d) for 1 <= d <= 1275 and
//                          0 <= s < 65536 d (a weighted average of 16-bit
//                          values: the quotient is below 2^16), without a
//                          division (below)
//   rows_by_cells (optional)
//                          the blur of blocks of a few rows, as
//                          blur_rows_by_steps_avx2 takes them (else row by
//                          row, blur_row_cells)
//   load(values), store(values, v)
//                          a register of 32-bit values from and to memory
//   the arithmetic: set1 zero add sub mullo mulhi16 shl<n> shr<n> max
//   min_unsigned, greater (a mask), ones_where, add_one_where, keep_where,
//   and_nonzero, select; pair(lo, hi) (two 16-bit values to a lane),
//   flip (each 16-bit value less 32768), madd16 (signed 16-bit products,
//   two to a lane, added), and optionally madd16_add(sum, a, b) (the same
//   added to sum in one instruction).
//
// The quotient. Each lane type takes an estimate x of 1 / d from its
// reciprocal instruction, refined by one Newton step (x (2 - d x)), whose
// relative error is at most 5 * 2^-24 in single precision; the float of s
// and the product plus a half are each rounded once more. For a quotient q
// below 2^16 the estimate of s / d + 1/2 is then within 65536 * 6 * 2^-24 +
// 2^-7 < 0.04 of it, and as s / d lies in [q, q + 1 - 1/d], its integer part
// q' is q or q + 1. The remainder s - q' d lies in [-d, d) and is negative
// exactly when q' = q + 1, so its sign bit takes the one off: the quotient is
// exact for every s and d of the range. As d < 2^11, the remainder's low 16
// bits hold it whole, and a 16-bit product of q' and d gives them (the AVX2
// and AVX-512 lanes take it so; a 32-bit product waits twice as long). The
// estimate grows with s, so a test
// that finds q or q + 1 at both ends of every quotient's range of sums, for
// every d, covers every sum between them (border_blur_test.cpp). (The AVX2
// lanes, which have no fused multiply-add to add the half in, enlarge x
// instead and take the remainders packed to 16 bits: wave_lanes_avx2 and
// wave_lanes_avx2_16 in border_blur_avx2.cpp.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "brush/types/border_blur.h"
#include "brush/types/border_blur_blocks.h"

namespace paint {
namespace {

// Scratch of one thread, kept between dabs.
struct wave_staging {
    std::vector<std::int32_t> above, below;  // four channels of the row over and under the block, per step
    std::vector<std::uint32_t> active;       // per step, a bit per lane blurring a covered cell
    std::vector<std::uint64_t> cells;        // the lanes' cell words, skewed (see blur_wave_block)
    std::vector<std::uint64_t> out;          // the blurred cells by step, where they wait for the block's end
    std::vector<int> kept;                   // runs of steps that left every cell as it was: [first, end) pairs
};

template <typename L>
using wave_block = blur_block_rows<L::lanes>;

// The scratch's vectors grow to a block's need and never shrink: the wave
// writes every element it reads, and a resize back up after a smaller
// block (a dab's last block of 8 lanes, then the next dab's 16) cleared
// the whole regrown part.
template <typename T>
void hold_at_least(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
}

// The wave over one block of rows: lane l is row y0 + l.
template <typename L>
void blur_wave_block(const border_blur_area& area, const wave_block<L>& k, std::uint32_t amount, wave_staging& s)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    using cells = typename L::cells;
    constexpr int lanes = L::lanes;
    const int columns = area.paper.stride;
    const int steps = k.x_end - k.x0 + k.rows - 1;
    // The row above the first lane at its column, the row below the last at
    // its.
    s.above.assign(std::size_t(steps) * 4, 0);
    s.below.assign(std::size_t(steps) * 4, 0);
    auto stage_row = [&](std::vector<std::int32_t>& to, int y, int x_of_step0) {
        if (y < 0 || y >= area.paper_rows)
            return;
        const paper_cell* row = area.paper.rows[y];
        const int t0 = std::max(0, -x_of_step0), t_end = std::min(steps, columns - x_of_step0);
        if (t0 >= t_end)
            return;
        if constexpr (requires { L::stage_cells(row, t_end - t0, to.data()); }) {
            L::stage_cells(row + (x_of_step0 + t0), t_end - t0, &to[std::size_t(t0) * 4]);
        } else {
            for (int t = t0; t < t_end; ++t) {
                const paper_cell& c = row[x_of_step0 + t];
                std::int32_t* v = &to[std::size_t(t) * 4];
                v[0] = c.a;
                v[1] = c.b;
                v[2] = c.g;
                v[3] = c.r;
            }
        }
    };
    stage_row(s.above, k.y0 - 1, k.x0);
    if (k.rows == lanes)
        stage_row(s.below, k.y0 + lanes, k.x0 - (lanes - 1));
    if constexpr (requires { L::mark_steps(s.active.data(), steps, k); }) {
        hold_at_least(s.active, std::size_t(L::marked_steps(steps)));
        L::mark_steps(s.active.data(), steps, k);
    } else {
        s.active.assign(std::size_t(steps), 0);
        // The bits by a plain pointer: through the scratch, which is the
        // thread's, each row looked the thread's copy up again by a call.
        std::uint32_t* const marked = s.active.data();
        for (int l = 0; l < k.rows; ++l) {
            std::uint32_t* bits = marked + (k.first[l] - k.x0 + l);
            const std::uint16_t* cover = k.cover[l] + (k.first[l] - k.left);
            const std::uint32_t bit = 1u << l;
            const int count = k.end[l] - k.first[l];
            L::mark_covered(bits, cover, count, bit);
        }
    }

    // The wave starts at the first step with a covered cell and ends after
    // the last: before it the lanes only pass the paper's cells along, after
    // it nothing is written.
    int first_step = 0, end_step = steps;
    while (first_step < end_step && s.active[std::size_t(first_step)] == 0)
        ++first_step;
    while (end_step > first_step && s.active[std::size_t(end_step - 1)] == 0)
        --end_step;
    const int x_first = k.x0 + first_step;

    // The cell words each lane reads, lane l's of column c at
    // cells[(c - x0 + l + 1) lanes + l] (step t takes its left neighbours
    // from index t, its cells from t + 1 and right neighbours from t + 2);
    // 0 for cells beyond the paper's columns or rows, and for lanes past
    // the block's rows and the one under it.
    const int staged = end_step + 2;
    // Only indices from first_step on are read; each lane's copy fills
    // them but where its row ends or the lane has no row, and only those
    // are cleared (clearing the whole area took a memset as long as a
    // tenth of the copy).
    // And a word before the first index and one after the last, which
    // words_alike reads into lanes it then replaces by the rows over
    // and under the block.
    hold_at_least(s.cells, std::size_t(staged) * lanes + 2);
    std::uint64_t* const staging = s.cells.data() + 1;
    const int staged_lanes = std::min(k.rows, lanes - 1);
    for (int l = 0; l < lanes; ++l) {
        const int y = k.y0 + l;
        const bool has_row = l <= staged_lanes && y < area.paper_rows;
        const int shift = k.x0 - l - 1;  // the column at index u is u + shift
        const int u0 = has_row ? std::min(std::max(first_step, -shift), staged) : staged;
        const int u_end = has_row ? std::max(u0, std::min(staged, columns - shift)) : staged;
        for (int u = first_step; u < u0; ++u)
            staging[std::size_t(u) * lanes + std::size_t(l)] = 0;
        for (int u = u_end; u < staged; ++u)
            staging[std::size_t(u) * lanes + std::size_t(l)] = 0;
        if (u0 == u_end)
            continue;
        // By pointers: indexed, the copy reckoned both addresses anew
        // for every cell.
        std::uint64_t* to = staging + std::size_t(u0) * lanes + std::size_t(l);
        const paper_cell* from = area.paper.rows[y] + (u0 + shift);
#pragma GCC unroll 4
        for (int n = u_end - u0; n > 0; --n, to += lanes, ++from)
            std::memcpy(to, from, 8);
    }
    hold_at_least(s.out, std::size_t(steps) * lanes);

    const reg amt = L::set1(int(amount));
    const reg zero = L::zero(), one = L::set1(1);
    const reg last_right = L::set1(area.width - 1);
    const reg ceiling = L::set1(65535), whole = L::set1(1024);
    const reg lane_index = L::lane_index();
    // Which neighbours lie in the picture and count for alpha: the upper and
    // lower by the lane's row, the left and right by its column.
    // (16-bit lanes take the rows from the block's first, which they hold
    // on any picture.)
    constexpr bool rows_from_block = requires { &L::moved_alpha; };
    const reg lane_y = rows_from_block ? lane_index : L::add(lane_index, L::set1(k.y0));
    const mask up_in = L::greater(lane_y, rows_from_block ? L::set1(-k.y0) : zero);
    const mask down_in = L::greater(L::set1(area.height - 1 - (rows_from_block ? k.y0 : 0)), lane_y);
    const reg amt_up = L::keep_where(up_in, amt), amt_down = L::keep_where(down_in, amt);
    const reg rows_in = L::add(L::ones_where(up_in), L::ones_where(down_in));
    // Where every lane's column lies off the picture's first and last
    // columns at every step, the left and right neighbours count for every
    // cell, and each cell's share of its own alpha is the same at every
    // step: most blocks lie so.
    const bool inside = x_first - (lanes - 1) > 0 && k.x0 + end_step - 1 < area.width - 1;
    const reg share_inside = L::sub(whole, L::mullo(amt, L::add(rows_in, L::set1(2))));
    // The staging by plain pointers: the scratch is the thread's, and where
    // the step loop read it through the scratch the compiler looked the
    // thread's copy up again on every step, a call that sent every register
    // through memory.
    const std::uint64_t* const words = staging;
    const std::int32_t* const above = s.above.data();
    const std::int32_t* const below = s.below.data();
    const std::uint32_t* const active = s.active.data();
    std::uint64_t* const out = s.out.data();
    cells left, centre;
    // A lane type with words_alike tests a step on the staged cell words,
    // without unpacking them, while every cell the steps before took kept
    // its value: then each lane's left neighbour and its upper one (the
    // left neighbour of the lane above, or the row over the block) are
    // still the staged cells, and a step whose covered cells each hold the
    // same word as their four neighbours keeps them all (see below): its
    // cells go to the results as they are. The wave starts so, and comes
    // back to it after each step it passes over. For the AVX2 lanes a step
    // so takes about 45 instructions against about a hundred unpacked, and
    // half of the lake preset's steps are passed over (callgrind, AVX2,
    // bench/border_blur_bench.cpp: the pressure eraser's squares of 91
    // cells 257 000 instructions a dab against 290 000, 114 cells along an
    // inked line 337 000 against 364 000, 60 random cells 129 000 against
    // 128 000; bench/view_painting_bench.cpp, 340 000 a dab against 391 000
    // over the lake preset's stroke, 180 000 against 190 000 over the
    // pressure eraser's). The loop over such runs wraps the steps' loop
    // only for the lane types that test words, so that the others' steps
    // compile as before; with the test at the top of the steps' loop behind
    // a flag, the loop took a tenth more instructions over random cells.
    constexpr bool tests_words = requires { L::words_alike(words, above, below); };
    if constexpr (!tests_words) {
        // (Else the steps' loop unpacks them, below.)
        left = L::unpack(words + std::size_t(first_step) * lanes);
        centre = L::unpack(words + std::size_t(first_step + 1) * lanes);
    }
    int next_test = first_step, test_wait = 0;
    int t = first_step;
    // The runs of passed-over steps long enough that the write-back below
    // leaves their cells alone, as they are on the paper already: over a
    // stroke's inside or the paper around it many steps are (callgrind,
    // AVX2, bench/border_blur_bench.cpp: the erased paper's squares of 91
    // cells 224 000 instructions a dab against 232 000 with every span
    // written back, 114 cells along an inked line 292 000 against 299 000,
    // random cells unchanged). Shorter runs are written back with the rest,
    // at less cost than a run more for every row to go round.
    // (Into room made beforehand: a call to grow the vector inside the
    // loop sent the step's constants through memory on the AVX-512 path.)
    constexpr int fewest_kept_steps = 8;
    hold_at_least(s.kept, std::size_t(2 * (steps / fewest_kept_steps + 1)));
    int* const kept = s.kept.data();
    int kept_ends = 0;
    while (true) {
        if constexpr (tests_words) {
            const int run = t;
            while (t < end_step && (active[t] & ~L::words_alike(words + std::size_t(t) * lanes,
                                                                above + std::size_t(t) * 4,
                                                                below + std::size_t(t) * 4)) == 0)
                ++t;
            // A kept run's cells need no results; a shorter run's go to
            // them as they are staged.
            if (t - run >= fewest_kept_steps) {
                kept[kept_ends++] = run;
                kept[kept_ends++] = t;
            } else {
                for (int u = run; u < t; ++u)
                    L::copy_words(out + std::size_t(u) * lanes, words + std::size_t(u + 1) * lanes);
            }
            if (t == end_step)
                break;
            left = L::unpack(words + std::size_t(t) * lanes);
            centre = L::unpack(words + std::size_t(t + 1) * lanes);
        }
        for (; t < end_step; ++t) {
            cells r = L::unpack(words + std::size_t(t + 2) * lanes);
            const std::int32_t* a = above + std::size_t(t) * 4;
            const std::int32_t* b = below + std::size_t(t) * 4;
            const cells& l = left;
            const cells& c = centre;
            // The upper and lower neighbours. A lane type that reckons each
            // colour's where it weighs them (weighted_quotients) has only
            // alpha's here, and the test below shifts its own: reckoned at
            // the step's start, the eight stayed in registers through the
            // step and sent others to memory.
            constexpr bool colours_late = requires { &L::weighted_quotients; };
            cells up, down;
            if constexpr (colours_late) {
                up.a = L::shifted_up_edge(l.a, a[0]);
                down.a = L::shifted_down_edge(r.a, b[0]);
            } else {
                up = cells{L::shifted_up_edge(l.a, a[0]), L::shifted_up_edge(l.b, a[1]),
                           L::shifted_up_edge(l.g, a[2]), L::shifted_up_edge(l.r, a[3])};
                down = cells{L::shifted_down_edge(r.a, b[0]), L::shifted_down_edge(r.b, b[1]),
                             L::shifted_down_edge(r.g, b[2]), L::shifted_down_edge(r.r, b[3])};
            }
            // A step whose covered cells each read the same four channels from
            // all four neighbours as their own leaves them as they are (the
            // weighted average of one colour is that colour, and alpha moves
            // toward the same alpha); neighbours beyond the paper read as 0 and
            // match only a cell of all 0, which has no weight to move. Where a
            // dab lies over what the dabs before it left, the inside of a stroke
            // and the paper around it, the lane types that test it (alike,
            // covers) pass over such steps. A step whose cells match their
            // neighbours in colour but not in alpha keeps its colours (a
            // weighted average of one colour is that colour, whatever the
            // weights) and moves only its alpha: at a stroke's edges the colour
            // is mostly one and the alpha is not. The steps come in runs, and
            // among cells that differ in colour the test costs more than it
            // saves, so after each step it fails it waits twice as many steps
            // (at most eight) before the next.
            bool colour_alike = false;
            if constexpr (requires { L::alike(c.a, l.a, r.a, up.a, down.a); }) {
                if (t >= next_test) {
                    const std::uint32_t bits = active[t];
                    auto channel_alike = [&](const reg& cv, const reg& lv, const reg& rv, const reg& uv, const reg& dv,
                                             int channel) {
                        if constexpr (colours_late)
                            return L::covers(L::alike_apart(cv, lv, rv, a[channel], b[channel]), bits);
                        else
                            return L::covers(L::alike(cv, lv, rv, uv, dv), bits);
                    };
                    if (channel_alike(c.b, l.b, r.b, up.b, down.b, 1) && channel_alike(c.g, l.g, r.g, up.g, down.g, 2) &&
                        channel_alike(c.r, l.r, r.r, up.r, down.r, 3)) {
                        test_wait = 0;
                        next_test = t + 1;
                        if (L::covers(L::alike(c.a, l.a, r.a, up.a, down.a), bits)) {
                            L::pack(out + std::size_t(t) * lanes, c);
                            if constexpr (tests_words) {
                                ++t;
                                break;
                            }
                            left = c;
                            centre = r;
                            continue;
                        }
                        colour_alike = true;
                    } else {
                        test_wait = std::min(2 * test_wait + 1, 8);
                        next_test = t + 1 + test_wait;
                    }
                }
            }
            // Weights: the cell's own alpha's high byte, (amount alpha) >> 16
            // for each neighbour; neighbours beyond the paper read as 0.
            const reg own = L::template shr<8>(c.a);
            const reg wu = L::mulhi16(up.a, amt), wl = L::mulhi16(l.a, amt);
            const reg wr = L::mulhi16(r.a, amt), wd = L::mulhi16(down.a, amt);
            // The sums: first what does not wait on the step before.
            const reg total = L::add(L::add(L::add(own, wr), wd), L::add(wu, wl));
            // Alpha moves toward the neighbours in the picture: all four but on
            // the picture's first and last rows and columns.
            reg share = share_inside, alpha_sum;
            if constexpr (requires { &L::moved_alpha; }) {
                // (Below.)
            } else if (inside) {
                alpha_sum = L::add(L::add(r.a, L::keep_where(down_in, down.a)), L::add(up.a, l.a));
            } else {
                // Each lane's column, reckoned here only: most blocks never
                // need it, and a register kept for it spilled another.
                const reg x = L::sub(L::set1(k.x0 + t), lane_index);
                const mask left_in = L::greater(x, zero);
                const mask right_in = L::greater(last_right, x);
                const reg counted = L::add_one_where(L::add_one_where(rows_in, left_in), right_in);
                share = L::sub(whole, L::mullo(amt, counted));
                alpha_sum =
                    L::add(L::add(L::keep_where(right_in, r.a), L::keep_where(down_in, down.a)), L::add(up.a, l.a));
            }
            reg na;
            if constexpr (requires { &L::moved_alpha; }) {
                // Columns from the block's first, which 16-bit lanes hold
                // on any picture (set1 saturates).
                reg amt_left = amt, amt_right = amt;
                if (!inside) {
                    const reg x = L::sub(L::set1(t), lane_index);
                    const mask left_in = L::greater(x, L::set1(-k.x0));
                    const mask right_in = L::greater(L::set1(area.width - 1 - k.x0), x);
                    const reg counted = L::add_one_where(L::add_one_where(rows_in, left_in), right_in);
                    share = L::sub(whole, L::mullo(amt, counted));
                    amt_left = L::keep_where(left_in, amt);
                    amt_right = L::keep_where(right_in, amt);
                }
                na = L::moved_alpha(share, amt_up, amt_left, amt_right, amt_down, c.a, up.a, l.a, r.a, down.a);
            } else {
                na = L::min_unsigned(L::template shr<10>(L::add(L::mullo(share, c.a), L::mullo(amt, alpha_sum))),
                                     ceiling);
            }
            const mask covered = L::lane_bits(active[t]);
            const mask blurred = L::and_nonzero(covered, total);
            cells result;
            if (colour_alike) {
                result = cells{L::select(blurred, na, c.a), c.b, c.g, c.r};
            } else {
                reg nb, ng, nr;
                if constexpr (requires { &L::weighted_quotients; }) {
                    // (Each colour's upper and lower neighbours reckoned
                    // there, where the colour needs them.)
                    L::weighted_quotients(own, wr, wd, wu, wl, total, blurred, c, l, r, a, b, nb, ng, nr);
                } else if constexpr (L::products32) {
                    // Each channel's sum by five 32-bit products, fewer
                    // instructions than the 16-bit pairs below where a 32-bit
                    // multiply is as quick as a 16-bit one; the left
                    // neighbour's last: it waits on the step before.
                    auto weighted = [&](reg cv, reg u, reg lv, reg rv, reg d) {
                        const reg near = L::add(L::add(L::mullo(own, cv), L::mullo(wr, rv)),
                                                L::add(L::mullo(wd, d), L::mullo(wu, u)));
                        return L::add(near, L::mullo(wl, lv));
                    };
                    const auto inverse = L::inverse_of(L::max(total, one));
                    nb = L::quotient(weighted(c.b, up.b, l.b, r.b, down.b), inverse);
                    ng = L::quotient(weighted(c.g, up.g, l.g, r.g, down.g), inverse);
                    nr = L::quotient(weighted(c.r, up.r, l.r, r.r, down.r), inverse);
                } else {
                    // Each channel's sum in 16-bit halves, two products to a
                    // multiply: the weights (at most 255) and the channel
                    // values less 32768 (-32768 .. 32767) as signed 16-bit
                    // pairs, the cell with its right neighbour and the lower
                    // with the upper. Each pair's sum lies within 2 * 255 *
                    // 32768 < 2^24 of 0, all five within 1275 * 32768 < 2^26;
                    // adding back 32768 times the weights' total gives the
                    // exact sum, 0 .. 2^27.
                    const reg own_right = L::pair(own, wr), down_up = L::pair(wd, wu);
                    const reg offset = L::template shl<15>(total);
                    auto weighted = [&](reg cv, reg u, reg lv, reg rv, reg d) {
                        if constexpr (requires { &L::madd16_add; }) {
                            // Each product pair added in the same instruction,
                            // the left neighbour's last: it waits on the step
                            // before.
                            const reg near = L::madd16_add(offset, own_right, L::flip(L::pair(cv, rv)));
                            return L::madd16_add(L::madd16_add(near, down_up, L::flip(L::pair(d, u))), wl, L::flip(lv));
                        } else {
                            const reg paired = L::add(L::madd16(own_right, L::flip(L::pair(cv, rv))),
                                                      L::madd16(down_up, L::flip(L::pair(d, u))));
                            return L::add(paired, L::add(L::madd16(wl, L::flip(lv)), offset));
                        }
                    };
                    const auto inverse = L::inverse_of(L::max(total, one));
                    nb = L::quotient(weighted(c.b, up.b, l.b, r.b, down.b), inverse);
                    ng = L::quotient(weighted(c.g, up.g, l.g, r.g, down.g), inverse);
                    nr = L::quotient(weighted(c.r, up.r, l.r, r.r, down.r), inverse);
                }
                if constexpr (requires { &L::weighted_quotients; })
                    result = cells{L::select(blurred, na, c.a), nb, ng, nr};
                else
                    result = cells{L::select(blurred, na, c.a), L::select(blurred, nb, c.b),
                                   L::select(blurred, ng, c.g), L::select(blurred, nr, c.r)};
            }
            L::pack(out + std::size_t(t) * lanes, result);
            left = result;
            centre = r;
        }
        if (!tests_words || t == end_step)
            break;
    }
    // Each row's span from the results by step (a span starts and ends
    // on covered cells, so its steps are among those the wave took);
    // lanes that did not blur a cell hold it as the paper does.
    // By pointers and with the span's ends in locals: a store to the
    // paper may alias the block's ends as far as the compiler knows, and
    // indexed, each cell reloaded them and reckoned its addresses anew.
    // The kept runs' cells are left out: step u takes row l's column
    // x0 + u - l.
    for (int l = 0; l < k.rows; ++l) {
        paper_cell* const row = area.paper.rows[k.y0 + l];
        const std::uint64_t* const lane_out = out + std::size_t(L::word_of_lane(l));
        const int shift = k.x0 - l;  // the column of step u is u + shift
        auto write_back = [&](int c0, int c_end) {
            paper_cell* to = row + c0;
            const std::uint64_t* from = lane_out + std::size_t(c0 - shift) * lanes;
#pragma GCC unroll 4
            for (int n = c_end - c0; n > 0; --n, from += lanes, ++to)
                std::memcpy(to, from, 8);
        };
        int c0 = k.first[l];
        const int c_end = k.end[l];
        for (int n = 0; n < kept_ends && c0 < c_end; n += 2) {
            const int kept_first = kept[n] + shift, kept_end = kept[n + 1] + shift;
            if (kept_end <= c0)
                continue;
            if (kept_first >= c_end)
                break;
            if (kept_first > c0)
                write_back(c0, kept_first);
            c0 = kept_end;
        }
        if (c0 < c_end)
            write_back(c0, c_end);
    }
}

// floor(sums[n] / divisors[n]) by the wave's quotient, a register at a time
// (the rest of the last register's lanes divide 0 by 1).
template <typename L>
void wave_quotients(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count)
{
    for (int n = 0; n < count; n += L::lanes) {
        const int held = std::min(L::lanes, count - n);
        std::int32_t s[L::lanes] = {}, d[L::lanes], q[L::lanes];
        std::fill(d, d + L::lanes, 1);
        std::copy(sums + n, sums + n + held, s);
        std::copy(divisors + n, divisors + n + held, d);
        L::store(q, L::quotient(L::load(s), L::inverse_of(L::load(d))));
        std::copy(q, q + held, quotients + n);
    }
}

// The whole dab, block by block.
template <typename L>
void blur_wave(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
               std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    thread_local wave_staging scratch;
    auto span = [](const std::uint16_t* cover, int a, int b, int& first, int& end) {
        if constexpr (requires { L::covered_span(cover, a, b, first, end); })
            L::covered_span(cover, a, b, first, end);
        else
            covered_cells{}(cover, a, b, first, end);
    };
    for_each_blur_block<wave_block<L>>(area, coverage, size, left, top, [&](const wave_block<L>& k) {
        // A block of a few rows (a dab's last) costs the wave a step per
        // column and row less one whatever its lanes hold; cell by cell it
        // costs its covered cells.
        if (k.rows <= L::fewest_wave_rows) {
            if constexpr (requires { &L::rows_by_cells; }) {
                L::rows_by_cells(area, k.cover, k.left, k.y0, k.rows, k.first, k.end, amount);
            } else {
                for (int l = 0; l < k.rows; ++l)
                    blur_row_cells(area, k.cover[l], k.left, k.y0 + l, k.first[l], k.end[l], amount);
            }
            return;
        }
        blur_wave_block<L>(area, k, amount, scratch);
    }, span);
}

}  // namespace
}  // namespace paint
