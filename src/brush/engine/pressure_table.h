// Pressure tables: a pen pressure 0..4096 turned into an amount 0..4096 by
// one array access, built from the user's pressure curve texts. Each table
// keeps the last 20 distinct curves it was built from, so switching back and
// forth between brushes costs no spline work.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/ansi_string.h"

namespace paint {

constexpr int pressure_steps = 4097;  // pressures 0..4096
using pressure_table = std::array<std::uint16_t, pressure_steps>;

// What a table holds when its curve text cannot be read: the identity for
// size, opacity and supplement, nothing for back supplement and erase (the
// tables a fresh engine starts with).
enum class pressure_fallback : std::uint8_t { identity, zero };

// One cached table and the curve text it was built from.
struct c_prs_table_cache {
    pressure_table entries;
    AnsiString key;
};

// Exactly 20 cache entries in order of use: the first is the least recently
// used, the last the most recent. Fresh entries have the key ".", which no
// curve text has.
class c_prs_table_cache_list {
public:
    static constexpr int entry_count = 20;

    c_prs_table_cache_list();
    virtual ~c_prs_table_cache_list();
    c_prs_table_cache_list(const c_prs_table_cache_list&) = delete;
    c_prs_table_cache_list& operator=(const c_prs_table_cache_list&) = delete;

    // The entry whose key is the text, moved to the most recent place;
    // null when there is none.
    c_prs_table_cache* find(const AnsiString& text);
    // The least recently used entry, moved to the most recent place and
    // keyed with the text (its entries are for the caller to fill).
    c_prs_table_cache* take_oldest(const AnsiString& text);

    std::vector<std::unique_ptr<c_prs_table_cache>> entries;
};

// Fills the table for the curve text, from the cache when the text is there,
// else by evaluating the curve at each pressure (kept to 0.0 .. 1.0 of the
// full 4096). A malformed or degenerate text (anything but pairs of whole
// numbers, fewer than two points, x not rising) gives the fallback table.
void build_pressure_table(pressure_table& table, const AnsiString& text, c_prs_table_cache_list& cache,
                          pressure_fallback fallback);

// The fallback table alone.
void fill_fallback_table(pressure_table& table, pressure_fallback fallback);

}  // namespace paint
