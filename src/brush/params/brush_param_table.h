// The brush parameters as one table: every id with its captions, the view
// its value is kept in, its default and its range. The brush, the manager's
// registry, the loaders and the panels all read this table.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/ansi_string.h"

namespace paint {

// How a numeric parameter is kept in a brush's slot.
enum brush_param_view : std::uint8_t {
    view_unsigned = 0,  // unsigned 32-bit integer
    view_signed = 1,    // signed 32-bit integer
    view_double = 3,    // double
    view_own = 255,     // not in a slot: an own field, a reference or a text
};

// Parameter ids that have their own field, operation or pseudo-id.
enum brush_param_id : int {
    bp_opacity = 2,
    bp_size = 1,
    bp_spacing = 3,
    bp_mix = 4,
    bp_supplement = 5,
    bp_texture = 7,
    bp_blend_mode = 8,
    bp_tip = 9,
    bp_pressure_target = 10,
    bp_antialias = 11,
    bp_curve_interpolation = 12,
    bp_supplement_s = 14,  // the supplement of the stroke colour at stroke start
    bp_mix_mode = 15,
    bp_correct = 16,
    bp_brush_type = 22,
    bp_rotation_mode = 25,
    bp_texture_plane = 30,
    bp_fubo_correct = 34,
    bp_border_opacity = 38,
    bp_correct_quality = 44,
    bp_correct_strength = 45,
    bp_erase = 51,
    bp_pressure_opacity = 98,
    bp_pressure_size = 99,
    bp_name = 100,
    bp_curve_size = 201,
    bp_curve_opacity = 202,
    bp_curve_supplement = 203,
    bp_curve_supplement_back = 204,
    bp_curve_erase = 205,
};

// Code of a notification that every parameter may have changed.
constexpr int all_params_changed = 999;
// Number of numeric slots of a brush (ids 0 .. 59).
constexpr int brush_slot_count = 60;

// Bits of the pressure target (parameter 10).
constexpr std::uint32_t pressure_size_bit = 1;
constexpr std::uint32_t pressure_opacity_bit = 2;

struct brush_param_record {
    int id;
    const char* caption_en;  // "" when the id has no generic control
    const char* caption_ja;
    brush_param_view view;
    double default_value;
    double minimum;
    double maximum;  // for the size: read brush_param_maximum instead
};

// One numeric registry entry: which view holds the id.
struct c_brush_param_info {
    std::uint8_t view;
    std::int16_t id;
};

// One string registry entry (the pressure curves).
struct c_brush_param_info_s {
    std::int16_t id;
};

// Every parameter of the table, in id order.
std::span<const brush_param_record> brush_param_table();
// The record of id, or null.
const brush_param_record* find_brush_param_record(int id);
// The numeric parameters in registration order (the order of copies and of
// the text form).
std::span<const c_brush_param_info> brush_numeric_params();
// The string parameters in registration order: 201 .. 205.
std::span<const c_brush_param_info_s> brush_string_params();

// The caption a generic control shows for id in the interface language.
AnsiString brush_param_caption(int id, bool english);

// The top of id's range; for the size, the maximum brush size (setting
// 30520). 0 for an id without a record.
double brush_param_maximum(int id);

// value limited to the range of id's record (size: 0.1 .. the maximum brush
// size); ids without a record come back unchanged. NaN becomes the default.
double clamp_brush_param(int id, double value);

}  // namespace paint
