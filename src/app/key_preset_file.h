// Key presets: what a key pressed alone or with one modifier changes
// (brush, colours, current layer), and their file "config/key2.dat".
//
// Five tables of 256 presets, indexed by virtual-key code: 0 no modifier,
// 1 Ctrl, 2 Shift, 3 kept but never used, 4 Alt. The file is little-endian:
// an int32 version (1, ignored on reading), then the tables in the order 0,
// 2, 1, 3, 4, each 256 records of 94 bytes plus their four texts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/ansi_string.h"

class c_read_stream;
class c_write_stream;

namespace paint {

class c_key_cmd2 {
public:
    std::uint8_t enabled = 0;
    std::uint8_t temporary = 0;  // undone when the key is released
    std::uint8_t reserved_flags[3] = {};
    std::uint8_t apply_color = 0;
    std::uint8_t apply_back_color = 0;
    std::uint8_t apply_brush = 0;
    std::uint8_t apply_layer = 0;
    std::uint8_t flag9 = 1;
    double reserved_doubles[4] = {};
    std::uint8_t reserved_bytes[2] = {};
    double reserved_doubles2[2] = {};
    std::int16_t reserved_short = 2;
    std::uint8_t color[3] = {};       // red, green, blue
    std::uint8_t back_color[3] = {};  // red, green, blue
    AnsiString brush_text;
    AnsiString reserved_text1;
    AnsiString reserved_text2;
    AnsiString layer_name;
    std::int32_t reserved_int1 = 0;
    std::int32_t reserved_int2 = 0;

    bool operator==(const c_key_cmd2&) const = default;
};

constexpr int key_preset_table_count = 5;
constexpr int key_preset_key_count = 256;
// Table indices.
constexpr int key_table_plain = 0, key_table_ctrl = 1, key_table_shift = 2, key_table_unused = 3,
              key_table_alt = 4;

// Presets are held by value: a table is one block, so loading the defaults
// and a file costs no allocation per key. Pointers to presets stay valid
// until the tables are made again or cleared.
using key_preset_table = std::vector<c_key_cmd2>;
using key_preset_tables = std::array<key_preset_table, key_preset_table_count>;

// 256 new presets in every table; flag9 is 0 for C, D, E, F, G, R, T, V
// and W of the table without modifier.
void make_default_key_presets(key_preset_tables& tables);
// Reads the file's records into the existing presets, in file order. A
// record is taken whole or not at all: a damaged one raises the load error
// and leaves it and every later preset as they were. Text lengths are
// checked against the bytes left before anything is allocated.
void read_key_presets(c_read_stream& stream, key_preset_tables& tables);
// Writes the version and every table; texts as CP932 when every character
// has a CP932 form, else as UTF-8.
void write_key_presets(c_write_stream& stream, const key_preset_tables& tables);

}  // namespace paint
