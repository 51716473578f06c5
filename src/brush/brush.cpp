/*
 * Holds a brush's settings and copies them between brushes and custom brushes. Numeric parameters
 * sit in slots indexed by parameter id, curves and blend mode are text, and values such as size,
 * antialias, tip and texture have members of their own. Setters store a value and, when asked,
 * report its id to the brush manager; blend mode and mix mode together also choose the dab kernel.
 * The copying methods share copy_params for the parameters listed in the tables, and a custom
 * brush adds file names from which assign_from_custom finds tip and texture again.
 */
#include "brush/brush.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_mgr.h"
#include "platform/core/debug_output.h"
#include "brush/params/brush_limits.h"
#include "brush/sources/tip_sources.h"
#include "platform/core/exception.h"

namespace paint {

// These words are both written by get_pressure_target_text and compared exactly by
// set_pressure_target_text, so a changed spelling stops older text from being recognised.
const char* const pressure_word_none = "なし";
const char* const pressure_word_size = "ｻｲｽﾞ";
const char* const pressure_word_opacity = "濃度";
const char* const default_blend_mode = "通常";

namespace {

// The flat pressure curve: no effect at any pressure.
constexpr const char* flat_curve = "0 0 4096 0";

// Both ends count. The curve ids must stay consecutive, since id - bp_curve_size is the index into
// curves.
bool is_curve_id(int id) { return id >= bp_curve_size && id <= bp_curve_erase; }

// The parameter table's defaults in slot form, worked out once: every brush
// starts from them, and a brush set makes thirty brushes each time it is
// read.
const std::array<brush_slot, brush_slot_count>& default_slots()
{
    static const std::array<brush_slot, brush_slot_count> defaults = [] {
        // Zeroed first, so an id without a record in the table starts at 0.
        std::array<brush_slot, brush_slot_count> slots{};
        for (const brush_param_record& record : brush_param_table()) {
            if (record.id < 0 || record.id >= brush_slot_count)
                continue;
            brush_slot& slot = slots[static_cast<std::size_t>(record.id)];
            // The record's view decides which member of the slot takes the default; code that uses
            // the parameter must read the same member, as set_curve_interpolation does with i.
            switch (record.view) {
            case view_unsigned:
                slot.u = static_cast<std::uint32_t>(record.default_value);
                break;
            case view_signed:
                slot.i = static_cast<std::int32_t>(record.default_value);
                break;
            case view_double:
                slot.d = record.default_value;
                break;
            default:
                break;
            }
        }
        return slots;
    }();
    return defaults;
}

}  // namespace

c_brush::c_brush() : slots(default_slots()), blend_mode(default_blend_mode)
{
    // The kernel depends on both modes, so it is looked up once they have their starting values.
    kernel = dab_kernel_for_mode(blend_mode, mix_mode);
    curves[bp_curve_supplement_back - bp_curve_size] = flat_curve;
    curves[bp_curve_erase - bp_curve_size] = flat_curve;
}

// Copies members directly, without setters, so nothing is reported to the manager. The kernel can
// be copied as it is because both modes it depends on come along. Tip and texture are shared with
// the source, and the caller owns the new brush.
c_brush* c_brush::clone_brush(const c_brush& source)
{
    auto* brush = new c_brush();
    brush->slots = source.slots;
    brush->size = source.size;
    brush->pressure_target = source.pressure_target;
    brush->antialias = source.antialias;
    brush->mix_mode = source.mix_mode;
    brush->blend_mode = source.blend_mode;
    brush->kernel = source.kernel;
    brush->tip = source.tip;
    brush->texture = source.texture;
    brush->name = source.name;
    return brush;
}

void c_brush::delete_brush(c_brush* brush) { delete brush; }

// Goes through copy_from, so unlike the overload taking a source it does not carry the name over.
// The caller owns the result.
i_stroke_brush* c_brush::clone_brush() const
{
    auto* copy = new c_brush();
    copy->copy_from(*this);
    return copy;
}

void c_brush::notify(bool flag, int code)
{
    if (!flag)
        return;
    if (c_brush_mgr* manager = get_brush_mgr())
        manager->notify_param_changed(this, code);
}

void c_brush::set_size(double value, bool notify_flag)
{
    // NaN needs its own test: its comparisons are all false, so std::clamp would hand it back
    // unchanged.
    double clamped = std::isnan(value) ? min_brush_size : std::clamp(value, min_brush_size, max_brush_size);
    // Compared after clamping, so asking for more than the maximum while already at the maximum
    // reports nothing.
    if (clamped == size)
        return;
    size = clamped;
    notify(notify_flag, bp_size);
}

void c_brush::set_blend_mode(const AnsiString& mode_name, bool notify_flag)
{
    // There is no early return for an unchanged name: each call looks the kernel up again and
    // notifies if asked.
    blend_mode = mode_name;
    kernel = dab_kernel_for_mode(blend_mode, mix_mode);
    notify(notify_flag, bp_blend_mode);
}

void c_brush::set_mix_mode(int mode, bool notify_flag)
{
    if (mode == mix_mode)
        return;
    mix_mode = mode;
    kernel = dab_kernel_for_mode(blend_mode, mix_mode);
    notify(notify_flag, bp_mix_mode);
}

void c_brush::set_texture(c_texture_bitmap* new_texture, bool notify_flag)
{
    if (!get_brush_mgr())
        return;
    texture = new_texture;
    notify(notify_flag, bp_texture);
    // Planes are loaded on first use, after the notification, so a listener may still see a
    // texture whose loaded() is false.
    if (texture && !texture->loaded())
        texture->load_planes();
}

void c_brush::set_texture_by_name(const AnsiString& file_name, const AnsiString& folder, bool notify_flag)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager)
        return;
    // The lookup's result replaces the old texture even when it is null, which leaves the brush
    // without one.
    texture = manager->find_texture(file_name, folder);
    notify(notify_flag, bp_texture);
    if (texture && !texture->loaded())
        texture->load_planes();
}

void c_brush::set_brush_bitmap_by_name(const AnsiString& file_name, const AnsiString& folder, bool notify_flag)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager)
        return;
    tip = manager->find_brush_bitmap(file_name, folder);
    notify(notify_flag, bp_tip);
    if (tip)
        hand_tip_to_engine(tip);
}

void c_brush::set_pressure_target_text(const AnsiString& text, bool notify_flag)
{
    // Only the order size, plus sign, opacity is accepted for both bits, which is the order
    // get_pressure_target_text writes. Unknown text leaves the target as it was, though the
    // notification still goes out if asked for.
    if (text == pressure_word_none)
        pressure_target = 0;
    else if (text == pressure_word_size)
        pressure_target = pressure_size_bit;
    else if (text == pressure_word_opacity)
        pressure_target = pressure_opacity_bit;
    else if (text == AnsiString(pressure_word_size) + "+" + pressure_word_opacity)
        pressure_target = pressure_size_bit | pressure_opacity_bit;
    notify(notify_flag, bp_pressure_target);
}

void c_brush::set_antialias(bool on, bool notify_flag)
{
    // Reduced to 0 or 1 so that the comparison with the stored byte is exact.
    std::uint8_t value = on ? 1 : 0;
    if (value == antialias)
        return;
    antialias = value;
    notify(notify_flag, bp_antialias);
}

void c_brush::set_curve_interpolation(bool on, bool notify_flag)
{
    std::int32_t value = on ? 1 : 0;
    brush_slot& slot = slots[bp_curve_interpolation];
    if (slot.i == value)
        return;
    slot.i = value;
    notify(notify_flag, bp_curve_interpolation);
}

void c_brush::set_string_param(int id, const AnsiString& text)
{
    // A blend mode set here is reported to the manager, while a curve is stored silently. Other
    // ids are ignored.
    if (id == bp_blend_mode)
        set_blend_mode(text, true);
    else if (is_curve_id(id))
        curves[static_cast<std::size_t>(id - bp_curve_size)] = text;
}

AnsiString c_brush::get_string_param(int id) const
{
    if (id == bp_blend_mode)
        return blend_mode;
    if (is_curve_id(id))
        return curves[static_cast<std::size_t>(id - bp_curve_size)];
    return AnsiString();
}

AnsiString c_brush::get_pressure_target_text() const
{
    AnsiString text;
    if (pressure_target & pressure_size_bit)
        text = pressure_word_size;
    if (pressure_target & pressure_opacity_bit) {
        if (!text.IsEmpty())
            text += "+";
        text += pressure_word_opacity;
    }
    // With neither bit set the result is the word for none, not an empty string, so
    // set_pressure_target_text can read it back as 0.
    return text.IsEmpty() ? AnsiString(pressure_word_none) : text;
}

AnsiString c_brush::get_brush_bitmap_name() const { return tip ? tip->name : AnsiString(pressure_word_none); }

AnsiString c_brush::get_texture_name() const { return texture ? texture->name : AnsiString(pressure_word_none); }

void c_brush::copy_params(const c_brush& other)
{
    for (const c_brush_param_info& info : brush_numeric_params()) {
        // An id outside the slots throws; slots copied before that keep their new values.
        if (info.id < 0 || info.id >= brush_slot_count)
            throw Exception("error", "brush.param_id_out_of_range");
        slots[static_cast<std::size_t>(info.id)] = other.slots[static_cast<std::size_t>(info.id)];
    }
    for (const c_brush_param_info_s& info : brush_string_params())
        set_string_param(info.id, other.get_string_param(info.id));
}

void c_brush::copy_from(const c_brush& other)
{
    copy_params(other);
    // Tip and texture are shared by pointer, with no lookup, no loading of planes and no hand-over
    // to the engine.
    tip = other.tip;
    texture = other.texture;
    set_size(other.size, false);
    set_antialias(other.antialias != 0, false);
    set_pressure_target_text(other.get_pressure_target_text(), false);
    // set_blend_mode always looks the kernel up, and set_mix_mode does so again if the mix mode
    // differs, so the kernel ends up matching both modes.
    set_blend_mode(other.blend_mode, false);
    set_mix_mode(other.mix_mode, false);
}

void c_brush::assign_from_custom(const c_custom_brush& custom)
{
    c_brush_mgr* manager = get_brush_mgr();
    // Tested before anything is changed: the setters by name return silently without a manager,
    // which would leave the brush half assigned.
    if (!manager) {
        OutputDebugStringA("set param error");
        return;
    }
    copy_params(custom);
    set_size(custom.size, false);
    set_texture_by_name(custom.texture_file, custom.texture_folder, false);
    set_brush_bitmap_by_name(custom.bitmap_file, custom.bitmap_folder, false);
    set_antialias(custom.antialias != 0, false);
    set_pressure_target_text(custom.get_pressure_target_text(), false);
    set_blend_mode(custom.blend_mode, false);
    set_mix_mode(custom.mix_mode, false);
    // The setters above run with their flag off; this one call announces the whole change.
    manager->notify_param_changed(this, all_params_changed);
}

void c_custom_brush::store_brush(const c_brush* brush)
{
    if (!brush)
        return;
    if (!get_brush_mgr()) {
        OutputDebugStringA("save brush error");
        return;
    }
    copy_params(*brush);
    size = brush->size;
    pressure_target = brush->pressure_target;
    antialias = brush->antialias;
    blend_mode = brush->blend_mode;
    tip = brush->tip;
    // A missing tip or texture is stored as an empty file name, not as the word that
    // get_brush_bitmap_name and get_texture_name return.
    bitmap_file = tip ? tip->name : AnsiString();
    texture = brush->texture;
    texture_file = texture ? texture->name : AnsiString();
    mix_mode = brush->mix_mode;
}

}  // namespace paint
