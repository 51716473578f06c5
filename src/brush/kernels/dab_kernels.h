// The dab kernels: how one row of a dab's 16-bit coverage and its paint
// colour combine with the paper cells under it. Every kernel is plain integer
// arithmetic over the row of its span context and touches nothing outside
// that row, so rows of one dab can run on several threads at once.
//
// Two helpers recur: level(v), the 8-bit level of a 16-bit value, and
// div65280(x), x divided by 65280 (the 16-bit form of 255 x 256).
#pragma once

#include <cstdint>

#include "brush/kernels/dab_kernel_table.h"
#include "brush/kernels/dab_span.h"
#include "foundation/tasks/running_average.h"

namespace paint {

using dab_kernel = void (*)(dab_span_context& span);

// The 8-bit level 0..255 of a 16-bit value.
constexpr std::uint32_t level(std::uint32_t v) { return (v * 257 + 127) >> 16; }
// x / 65280 as the kernels round it.
constexpr std::uint32_t div65280(std::uint32_t x) { return (((x >> 8) * 257) + 255) >> 16; }

// The kernels a blend-mode name selects (dab_kernel_table.h).
void dab_normal(dab_span_context& span);
void dab_multiply(dab_span_context& span);
void dab_screen(dab_span_context& span);
void dab_linear_burn(dab_span_context& span);
void dab_darken(dab_span_context& span);
void dab_lighten(dab_span_context& span);
void dab_difference(dab_span_context& span);
void dab_linear_light(dab_span_context& span);
void dab_add(dab_span_context& span);
void dab_overlay(dab_span_context& span);
void dab_hard_light(dab_span_context& span);
void dab_pin_light(dab_span_context& span);
void dab_hsv(dab_span_context& span);
void dab_flat(dab_span_context& span);
void dab_border(dab_span_context& span);
void dab_none(dab_span_context& span);
void dab_erase(dab_span_context& span);
void dab_alpha_add(dab_span_context& span);

// The wet kernels of mix mode 5: they lay down paint and take up the colours
// they pass over into the colour entries. Without a brush they draw as
// dab_normal.
void dab_wet_normal(dab_span_context& span);
void dab_wet_multiply(dab_span_context& span);
void dab_wet_screen(dab_span_context& span);

// Kernels the brush types chain after the main one.
void dab_inner_coverage(dab_span_context& span);
void dab_selection_add(dab_span_context& span);
void dab_selection_subtract(dab_span_context& span);
// Writes the low byte of stroke_tag into the reference byte of every covered
// cell.
void dab_stroke_tag(dab_span_context& span);
// Erases only cells whose reference byte is line_erase_target.
void dab_line_erase(dab_span_context& span);
// Pulls each cell's alpha toward the record's average by the coverage times
// factor b; collects the row's alphas into the record's sum and count.
void dab_alpha_average(dab_span_context& span, c_running_average& record);
// Erases by the erase curve's value e (0..4096) at the dab's pressure,
// blended in at strength s (brush parameter 51, 0..256).
void dab_pressure_erase(dab_span_context& span, int e, int s);
// dab_pressure_erase and then dab_alpha_average over the same row; the
// AVX-512 path does both in one pass over the cells.
void dab_erase_then_average(dab_span_context& span, int e, int s, c_running_average& record);

// The paths of the kernels a default stroke draws with. The names above take
// a vector path when the pixel kernels run vectorised (simd_kernels_enabled:
// the AVX2 path where the processor has it, else SSE2), else the scalar
// reference that reads like the formula; every path writes the same values
// on every input.
void dab_normal_scalar(dab_span_context& span);
void dab_normal_sse2(dab_span_context& span);
void dab_normal_avx2(dab_span_context& span);
void dab_normal_avx512(dab_span_context& span);
// The border kernel on AVX-512 (opacity b, the interior capped at
// interior_cap): the normal kernel's values with the rings of
// border_rings.h, in one pass; tagged, dab_stroke_tag's in the same pass.
void dab_border_avx512(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged);
// The same eight cells at a time (processors with AVX2 only).
void dab_border_avx2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged);
// The same on SSE2 (every x86-64 processor).
void dab_border_sse2(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap, bool tagged);
void dab_erase_scalar(dab_span_context& span);
void dab_erase_sse2(dab_span_context& span);
void dab_erase_avx2(dab_span_context& span);
void dab_alpha_add_scalar(dab_span_context& span);
void dab_alpha_add_sse2(dab_span_context& span);
void dab_alpha_add_avx2(dab_span_context& span);
void dab_pressure_erase_scalar(dab_span_context& span, int e, int s);
void dab_pressure_erase_sse2(dab_span_context& span, int e, int s);
void dab_pressure_erase_avx2(dab_span_context& span, int e, int s);
void dab_pressure_erase_avx512(dab_span_context& span, int e, int s);
void dab_alpha_average_scalar(dab_span_context& span, c_running_average& record);
// Adds to an int of a shared record (the alpha average's sum and count)
// from a worker row.
void add_saturating(int& target, long long amount);
void dab_alpha_average_sse2(dab_span_context& span, c_running_average& record);
void dab_alpha_average_avx2(dab_span_context& span, c_running_average& record);
void dab_alpha_average_avx512(dab_span_context& span, c_running_average& record);
void dab_erase_then_average_sse2(dab_span_context& span, int e, int s, c_running_average& record);
void dab_erase_then_average_avx2(dab_span_context& span, int e, int s, c_running_average& record);
void dab_erase_then_average_avx512(dab_span_context& span, int e, int s, c_running_average& record);
void dab_stroke_tag_scalar(dab_span_context& span);
void dab_stroke_tag_sse2(dab_span_context& span);
void dab_stroke_tag_avx2(dab_span_context& span);

// dab_normal and then dab_stroke_tag over the same row, the chain of a
// tagging stroke with the normal kernel; the AVX2 path does both in one
// pass over the cells, and so does the SSE2 path on rows of one colour.
void dab_normal_tagged(dab_span_context& span);
void dab_normal_tagged_sse2(dab_span_context& span);
void dab_normal_tagged_avx2(dab_span_context& span);
void dab_normal_tagged_avx512(dab_span_context& span);
// dab_border and then dab_stroke_tag over the same row, in one pass
// (processors with AVX-512 only, with AVX2, and every x86-64 processor).
void dab_border_tagged_avx512(dab_span_context& span);
void dab_border_tagged_avx2(dab_span_context& span);
void dab_border_tagged_sse2(dab_span_context& span);

// One row of a small dab for dab_normal_rows_avx2 and dab_normal_rows_sse2:
// its first cell, its coverage and how many cells.
struct dab_row_cells {
    paper_cell* cells;
    const std::uint16_t* coverage;
    std::int32_t count;
};

// dab_normal, and with tagged dab_stroke_tag after it, over the rows of
// one dab in one colour (color: blue, green, red; null for none), AVX2
// (call only where the processor has it): the cells dab_normal_avx2 (or
// dab_normal_tagged_avx2) writes row by row with colour step 0. No two rows
// may share a cell.
void dab_normal_rows_avx2(const dab_row_cells* rows, int count, const std::uint16_t* color, bool tagged);
// The same on SSE2 (every x86-64 processor): the cells dab_normal_sse2 (or
// dab_normal_tagged_sse2) writes row by row with colour step 0.
void dab_normal_rows_sse2(const dab_row_cells* rows, int count, const std::uint16_t* color, bool tagged);

// The paths a kernel can take, narrowest first. Only the normal kernel, the
// separable blends, the wet kernels, the pressure erase and the alpha
// average have an AVX-512 path; on it the other kernels take their AVX2 one.
enum class dab_path : std::uint8_t { scalar, sse2, avx2, avx512 };

// The path the kernels take now: a vector path when the pixel kernels run
// vectorised, the widest the kernels' instruction set (FP_ISA) allows.
dab_path current_dab_path();

// Caps the path current_dab_path gives (AVX-512, the default, leaves it to
// the processor), so that the benchmarks can run a narrower path.
void limit_dab_path(dab_path highest);

// The function of an identity on one path: the separable blends and the wet
// kernels have their paths only here (the names above run the current one).
// Kernels without a vector path give their one function on every path;
// dab_alpha_average and dab_pressure_erase give null.
dab_kernel dab_kernel_on_path(dab_kernel_id id, dab_path path);

// The vector paths of the separable blends and the wet kernels (null for
// other identities), one per instruction set.
dab_kernel dab_blend_kernel_sse2(dab_kernel_id id);
dab_kernel dab_blend_kernel_avx2(dab_kernel_id id);
// The AVX-512 paths of the separable blends and the wet separable kernels
// (null for other identities, which take their AVX2 path there).
dab_kernel dab_blend_kernel_avx512(dab_kernel_id id);

// The kernel function of an identity. dab_alpha_average and
// dab_pressure_erase take more than the span and have none (null).
dab_kernel dab_kernel_function(dab_kernel_id id);

// Runs the kernel of an identity over the span; the two kernels without a
// function do nothing here (their callers call them directly).
void run_dab_kernel(dab_kernel_id id, dab_span_context& span);

}  // namespace paint
