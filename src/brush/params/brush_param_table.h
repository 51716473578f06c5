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

// Every numeric slot (0 .. 59), the two pressure pseudo-ids and the string
// parameters, by name. Code reads and writes parameters through these names;
// the numbers are the ones brush files, brush texts and scripts use.
enum brush_param_id : int {
    bp_unused_0 = 0,  // no registry entry, never read
    bp_size = 1,
    bp_opacity = 2,
    bp_spacing = 3,
    bp_mix = 4,
    bp_supplement = 5,
    bp_texture_strength = 6,
    bp_texture = 7,
    bp_blend_mode = 8,
    bp_tip = 9,
    bp_pressure_target = 10,
    bp_antialias = 11,
    bp_curve_interpolation = 12,
    bp_mix_s = 13,         // the mix of a stroke's first dab
    bp_supplement_s = 14,  // the supplement of the stroke colour at stroke start
    bp_mix_mode = 15,
    bp_correct = 16,
    bp_mix_blur = 17,
    bp_blur = 18,
    bp_unused_19 = 19,  // no registry entry, never read
    bp_unused_20 = 20,  // no registry entry, never read
    bp_texture_effect = 21,  // a brush_texture_effect
    bp_brush_type = 22,
    bp_spray = 23,
    bp_jitter = 24,
    bp_rotation_mode = 25,
    bp_random_min_size = 26,
    bp_random_rotation = 27,
    bp_min_size = 28,
    bp_min_opacity = 29,
    bp_texture_plane = 30,
    bp_rotation = 31,
    bp_rotation_point = 32,
    bp_brush_circle = 33,
    bp_fubo_correct = 34,
    bp_lattice = 35,
    bp_lattice_snap = 36,
    bp_border_width = 37,
    bp_border_opacity = 38,
    bp_pressure_jitter = 39,
    bp_pressure_lattice = 40,
    bp_pressure_supplement = 41,
    bp_pressure_spacing = 42,
    bp_pressure_border_width = 43,
    bp_correct_quality = 44,
    bp_correct_strength = 45,
    bp_layer_opacity_jitter = 46,
    bp_unused_47 = 47,  // no registry entry, never read
    bp_stroke_opacity = 48,
    bp_mix_a1 = 49,
    bp_mix_a2 = 50,
    bp_erase = 51,
    bp_mix_layer = 52,
    bp_jitter_h = 53,
    bp_jitter_s = 54,
    bp_jitter_v = 55,
    bp_rotation_sin = 56,
    bp_rotation_sin_amp = 57,
    bp_rotation_cos = 58,
    bp_rotation_cos_amp = 59,
    // Pseudo-ids: the two bits of the pressure target.
    bp_pressure_opacity = 98,
    bp_pressure_size = 99,
    // String parameters.
    bp_name = 100,
    bp_curve_size = 201,
    bp_curve_opacity = 202,
    bp_curve_supplement = 203,
    bp_curve_supplement_back = 204,
    bp_curve_erase = 205,
};

// The mix modes of parameter 15.
enum brush_mix_mode : int {
    mix_mode_none = 0,     // the stroke colour stays as it is
    mix_mode_rough = 1,    // "rough": each dab picks up the cell under its centre
    mix_mode_fine = 2,     // "fine": per-pixel sample and colour windows
    mix_mode_rough2 = 3,   // "rough2": eight paint cells carried from dab to dab
    mix_mode_rough2b = 4,  // not offered in the list; mixes as rough2
    mix_mode_fine2 = 5,    // "fine2": the wet kernels pick up what they pass over
};

// What the texture modulates (parameter 21).
enum brush_texture_effect : int {
    texture_effect_brush_opacity = 0,  // the dab's coverage
    texture_effect_layer_opacity = 1,  // a cap on the layer's alpha
    texture_effect_colour = 2,         // picks between foreground and background colour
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
// setting::max_brush_size). 0 for an id without a record.
double brush_param_maximum(int id);

// value limited to the range of id's record (size: 0.1 .. the maximum brush
// size); ids without a record come back unchanged. NaN becomes the default.
double clamp_brush_param(int id, double value);

}  // namespace paint
