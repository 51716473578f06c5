// One brush: every setting as numbered parameters (see brush_param_table.h),
// the blend mode with the dab kernel it selects, the tip and texture it uses,
// its name, three free texts and five pressure curves.
#pragma once

#include <array>
#include <cstdint>

#include "brush/kernels/dab_kernel_table.h"
#include "brush/params/brush_param_table.h"
#include "image/vector/stroke_brush.h"
#include "platform/core/ansi_string.h"

namespace paint {

class BrushBitmapSource;
class c_texture_bitmap;
class c_custom_brush;

// A numeric parameter kept three ways side by side; the registry says which
// view an id is read in.
struct brush_slot {
    std::uint32_t u = 0;
    std::int32_t i = 0;
    double d = 0;
};

// The words of the pressure target (parameter 10).
extern const char* const pressure_word_none;     // "なし"
extern const char* const pressure_word_size;     // "ｻｲｽﾞ"
extern const char* const pressure_word_opacity;  // "濃度"

// The default blend-mode name.
extern const char* const default_blend_mode;  // "通常"

class c_brush : public i_stroke_brush {
public:
    // The defaults of the parameter table: blend mode "通常" with mix mode 1,
    // no tip, no texture, curves 204 and 205 "0 0 4096 0".
    c_brush();
    ~c_brush() override = default;
    c_brush(const c_brush&) = delete;
    c_brush& operator=(const c_brush&) = delete;

    // A new brush with the source's slots, size, pressure target, antialias,
    // mix mode, blend mode, kernel, tip, texture and name; the free texts and
    // the curves keep their defaults.
    static c_brush* clone_brush(const c_brush& source);
    static void delete_brush(c_brush* brush);
    // The copy a vector stroke keeps: a new brush with everything a painting
    // brush carries over (copy_from).
    i_stroke_brush* clone_brush() const override;

    // Typed setters; notify makes the brush manager tell its listeners.
    void set_size(double value, bool notify);
    void set_blend_mode(const AnsiString& name, bool notify);
    void set_mix_mode(int mode, bool notify);
    void set_texture(c_texture_bitmap* texture, bool notify);
    void set_texture_by_name(const AnsiString& file_name, const AnsiString& folder, bool notify);
    void set_brush_bitmap_by_name(const AnsiString& file_name, const AnsiString& folder, bool notify);
    void set_pressure_target_text(const AnsiString& text, bool notify);
    void set_antialias(bool on, bool notify);
    void set_curve_interpolation(bool on, bool notify);

    // String parameters: 8 (blend mode) and 201 .. 205 (pressure curves).
    void set_string_param(int id, const AnsiString& text);
    AnsiString get_string_param(int id) const;

    AnsiString get_pressure_target_text() const;
    AnsiString get_brush_bitmap_name() const;
    AnsiString get_texture_name() const;

    // Everything a painting brush carries over, without notification; the
    // name and the free texts stay.
    void copy_from(const c_brush& other);
    // Loads a stored brush into this one and notifies 999 once.
    void assign_from_custom(const c_custom_brush& custom);

    // Reading a slot in one view (the engine reads parameters directly).
    std::uint32_t uparam(int id) const { return slots.at(static_cast<std::size_t>(id)).u; }
    std::int32_t iparam(int id) const { return slots.at(static_cast<std::size_t>(id)).i; }
    double dparam(int id) const { return slots.at(static_cast<std::size_t>(id)).d; }

    std::array<brush_slot, brush_slot_count> slots;
    double size = 5.0;
    std::uint32_t pressure_target = pressure_size_bit;
    std::uint8_t antialias = 1;
    std::int32_t mix_mode = 1;
    AnsiString blend_mode;
    dab_kernel_id kernel = dab_kernel_id::dab_normal;
    BrushBitmapSource* tip = nullptr;    // not owned
    c_texture_bitmap* texture = nullptr;  // not owned
    AnsiString name;
    AnsiString tool;
    AnsiString layer;
    AnsiString color;
    std::array<AnsiString, 5> curves;  // parameters 201 .. 205

protected:
    // Step 1 and 2 of every copy: the registered slots whole, the curves.
    void copy_params(const c_brush& other);
    void notify(bool flag, int code);
};

// A brush kept rather than painted with: it remembers its tip and texture
// by file and folder name so that it can be written out and found again.
class c_custom_brush : public c_brush {
public:
    c_custom_brush() = default;

    // Keeps a live brush: parameters, size, pressure target, antialias, the
    // blend-mode name (the kernel is not re-picked), tip and texture with
    // their names, mix mode. The folders and the name stay.
    void store_brush(const c_brush* brush);

    AnsiString bitmap_file;
    AnsiString bitmap_folder;
    AnsiString texture_file;
    AnsiString texture_folder;
};

}  // namespace paint
