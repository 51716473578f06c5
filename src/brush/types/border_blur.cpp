#include "brush/types/border_blur.h"

#include <algorithm>
#include <array>

#include "brush/kernels/dab_kernels.h"
#include "brush/tip/brush_bitmap.h"
#include "platform/core/cpu.h"

namespace paint {

namespace {

// A cell's weight sum: its own alpha's high byte and four neighbours' of at
// most 255 each.
constexpr std::uint32_t largest_total = 5 * 255;
constexpr int reciprocal_shift = 38;

// n / d for the weighted sums of a cell (n < 2^27, 1 <= d <= 1275) as a
// multiply and a shift: m = ceil(2^38 / d) exceeds 2^38 / d by less than
// 2^11 / d, which keeps the quotient exact for every n below 2^27.
struct reciprocals {
    std::array<std::uint64_t, largest_total + 1> m{};
    reciprocals()
    {
        for (std::uint32_t d = 1; d <= largest_total; ++d)
            m[d] = ((std::uint64_t(1) << reciprocal_shift) + d - 1) / d;
    }
};

const reciprocals& reciprocal_table()
{
    static const reciprocals table;
    return table;
}

struct weighted_sum {
    std::uint32_t total, b, g, r, alpha, neighbours;

    void add(const paper_cell& n, std::uint32_t amount, bool inside)
    {
        const std::uint32_t w = (amount * n.a) >> 16;
        total += w;
        b += w * n.b;
        g += w * n.g;
        r += w * n.r;
        if (inside) {
            alpha += n.a;
            ++neighbours;
        }
    }
};

}  // namespace

void blur_dab_cells(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                    std::uint32_t amount)
{
    // Below 16 cells the AVX2 wave's staging costs more than its lanes win
    // (bench/border_blur_bench.cpp, round dabs, load 11-12: 14 cells
    // 1.5-1.9 us against 1.6 row by row, 18 cells 2.2-2.4 against 2.7).
    // The AVX-512 wave, which starts at its blocks' first covered cell,
    // pays from 12 cells on (the same benchmark, least of eight runs at load
    // 16: 10 cells 0.97 us against 1.03 row by row, 14 cells 1.23 against
    // 1.92 and 1.90 by the AVX2 wave, 24 cells 3.6 against 4.5 by the AVX2
    // wave). Below them the rows go side by side in vector registers
    // (the same benchmark, wave 5, medians of five at load 13-24: 10 cells
    // 0.57-0.97 us against 0.75-0.89 by either wave and 0.75-1.02 row by
    // row, 14 cells 1.08-1.45 against 0.96-1.12 by the AVX-512 wave and
    // 1.33-1.55 by the AVX2 wave). Since the rows' quotient takes no
    // division they pay up to 14 cells (the same benchmark, least of 24 runs
    // at load 30, VNNI wave against the rows side by side: 12 cells 0.71 us
    // against 0.63, 14 0.79 against 0.80, 16 0.94 against 1.05; along an
    // inked line, where the wave passes over alike steps, 12 cells 0.67
    // against 0.49, 14 0.76-0.79 against 0.64-0.66). And with sixteen rows
    // side by side they beat the AVX2 wave up to 23 cells (least of fifteen
    // runs at load 30: 16 cells 1.00 us against 1.49, 18 1.29 against 1.71,
    // 24 2.06 against 2.70; along an inked line 18 cells 1.13 against 1.30,
    // 24 2.07 against 2.11, 35 4.43 against 4.08 by the wave). With two
    // rows' cells to a register they beat the AVX2 wave up to 60 cells at
    // least (least of three runs on one core at load 13-15: 35 cells 3.97
    // us against 5.41, 60 10.4 against 14.2; along an inked line 35 3.62
    // against 3.83; at 114 37 against 48, but along an inked line 35.9
    // against 34.5). Since the AVX2 wave weighs each channel by 32-bit
    // products the wave takes the dabs from 41 cells: over the random cells
    // the rows side by side still win by a tenth (medians of seven at load
    // 8-10: 40 cells 4.9-5.3 us against 5.8-5.9, 48 7.1 against 7.6-7.9, 60
    // 10.5-10.9 against 11.0), but along an inked line the wave wins by a
    // sixth or more (48 cells 4.9 us against 5.8), under the pressure
    // eraser's large dabs (amount 4, one colour) by a third (40 cells 4.1
    // against 6.1, 50 6.3 against 9.4, 60 8.6 against 12.1), and over the
    // pressure eraser preset's own stroke (bench/view_painting_bench.cpp,
    // dabs of 50 to 90 cells) the rows cost twice the wave's time a cell.
    constexpr int smallest_wave = 41, smallest_wide_wave = 15;
    const dab_path path = current_dab_path();  // once a dab: a call that looks up the processor's sets
    if (path >= dab_path::avx512 && size >= smallest_wide_wave)
        (wave_vnni_available() ? blur_dab_cells_avx512_vnni : blur_dab_cells_avx512)(area, coverage, size, left, top,
                                                                                      amount);
    else if (path >= dab_path::avx2 && size >= smallest_wave)
        blur_dab_cells_avx2(area, coverage, size, left, top, amount);
    else if (path >= dab_path::avx2)
        blur_dab_cells_rows_avx2(area, coverage, size, left, top, amount);
    else if (path >= dab_path::sse2)  // every size (border_blur_sse2.cpp)
        blur_dab_cells_rows_sse2(area, coverage, size, left, top, amount);
    else
        blur_dab_cells_scalar(area, coverage, size, left, top, amount);
}

bool wave_vnni_available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available =
        kernel_instruction_set() == instruction_set::avx512vbmi && __builtin_cpu_supports("avx512vnni");
    return available;
#else
    return false;
#endif
}

void blur_dab_cells_scalar(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                           std::uint32_t amount)
{
    if (amount == 0 || area.paper.empty())
        return;
    const int first_row = std::max(0, -top), end_row = std::min(size, area.height - top);
    const int first_column = std::max(0, -left), end_column = std::min(size, area.width - left);
    for (int i = first_row; i < end_row; ++i)
        blur_row_cells(area, coverage.row(i), left, top + i, left + first_column, left + end_column, amount);
}

void blur_row_cells(const border_blur_area& area, const std::uint16_t* cover, int left, int y, int first_x, int end_x,
                    std::uint32_t amount)
{
    const std::uint64_t* m = reciprocal_table().m.data();
    const int columns = area.paper.stride;
    paper_cell* row = area.paper.rows[y];
    const paper_cell* up = y > 0 ? area.paper.rows[y - 1] : nullptr;
    const paper_cell* down = y + 1 < area.paper_rows ? area.paper.rows[y + 1] : nullptr;
    const bool down_inside = y + 1 < area.height;
    for (int x = first_x; x < end_x; ++x) {
        if (cover[x - left] == 0)
            continue;
        paper_cell& centre = row[x];
        const std::uint32_t own = centre.a >> 8;
        weighted_sum s{own, own * centre.b, own * centre.g, own * centre.r, 0, 0};
        if (up)
            s.add(up[x], amount, true);
        if (x > 0)
            s.add(row[x - 1], amount, true);
        if (x + 1 < columns)
            s.add(row[x + 1], amount, x + 1 < area.width);
        if (down)
            s.add(down[x], amount, down_inside);
        if (s.total == 0)
            continue;
        const std::uint64_t q = m[s.total];
        centre.b = static_cast<std::uint16_t>((s.b * q) >> reciprocal_shift);
        centre.g = static_cast<std::uint16_t>((s.g * q) >> reciprocal_shift);
        centre.r = static_cast<std::uint16_t>((s.r * q) >> reciprocal_shift);
        // The shares add up to 1024 and never go below 0 (amount is at
        // most 256 and there are four neighbours).
        const std::uint32_t share = 1024 - amount * s.neighbours;
        const std::uint32_t alpha = (share * centre.a + amount * s.alpha) >> 10;
        centre.a = static_cast<std::uint16_t>(std::min<std::uint32_t>(alpha, 65535));
    }
}

}  // namespace paint
