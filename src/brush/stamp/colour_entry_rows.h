// The per-row work of mix mode 2 on a dab row's colour entries and sample
// entries (four 16-bit values each: blue, green, red, alpha), as plain loops:
// a scalar reference that reads like the formula, an AVX2 form four
// entries at a time and an AVX-512 form eight at a time, the same values on
// every input.
#pragma once

#include <cstdint>

#include "image/paper/paper_cell.h"

namespace paint {

struct colour_entry_row {
    const paper_cell* cells = nullptr;  // the cells under the row (sampling only)
    std::uint16_t* entries = nullptr;
    std::uint16_t* samples = nullptr;
    int count = 0;
    std::uint32_t paint[3] = {};  // blue, green, red
    std::uint16_t counter = 0;    // the stroke counter's low 16 bits
};

// Entries whose sample was not taken in this stroke (alpha slot != counter)
// move toward the paint by supplement b and toward the cell under them by
// mix a times the cell's alpha; every sample takes its cell.
void sample_entries(const colour_entry_row& row, std::uint32_t a, std::uint32_t b);
void sample_entries_avx2(const colour_entry_row& row, std::uint32_t a, std::uint32_t b);
void sample_entries_avx512(const colour_entry_row& row, std::uint32_t a, std::uint32_t b);
// Four entries at a time in 16-bit lanes (every x86-64 processor).
void sample_entries_sse2(const colour_entry_row& row, std::uint32_t a, std::uint32_t b);

// Entries move toward the paint by supplement e and back toward their
// sample by mix m times the sample's alpha; the samples are marked taken.
void replenish_entries(const colour_entry_row& row, std::uint32_t m, std::uint32_t e);
void replenish_entries_avx2(const colour_entry_row& row, std::uint32_t m, std::uint32_t e);
void replenish_entries_avx512(const colour_entry_row& row, std::uint32_t m, std::uint32_t e);
void replenish_entries_sse2(const colour_entry_row& row, std::uint32_t m, std::uint32_t e);

}  // namespace paint
