#include "brush/brush_text_form.h"

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/settings/config_file.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

AnsiString param_key(const AnsiString& prefix, int id) { return prefix + ".n" + AnsiString(id); }

// An integer read from a file, limited to the range of its parameter.
std::int64_t clamped_int(int id, int value) { return static_cast<std::int64_t>(clamp_brush_param(id, value)); }

}  // namespace

void save_brush_params(c_config_file& file, const AnsiString& prefix, const c_brush& brush)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("save brush error");
        return;
    }
    for (const c_brush_param_info& info : manager->params) {
        if (info.id < 0 || info.id >= brush_slot_count)
            throw Exception("error", "brush_text.param_id_out_of_range");
        const brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        AnsiString key = param_key(prefix, info.id);
        switch (info.view) {
        case view_unsigned:
            file.set_int(key, static_cast<int>(slot.u));
            break;
        case view_signed:
            file.set_int(key, slot.i);
            break;
        case view_double:
            file.set_double(key, slot.d);
            break;
        default:
            OutputDebugStringA("save brush error");
            break;
        }
    }
    for (const c_brush_param_info_s& info : manager->string_params)
        file.set_string(param_key(prefix, info.id), brush.get_string_param(info.id));
    file.set_string(prefix + ".tool", brush.tool);
    file.set_string(prefix + ".layer", brush.layer);
    file.set_string(prefix + ".color", brush.color);
    file.set_string(param_key(prefix, bp_name), brush.name);
    file.set_double(param_key(prefix, bp_size), brush.size);
    file.set_string(param_key(prefix, bp_blend_mode), brush.blend_mode);
    file.set_int(param_key(prefix, bp_pressure_target), static_cast<int>(brush.pressure_target));
    file.set_int(param_key(prefix, bp_antialias), brush.antialias);
    file.set_int(param_key(prefix, bp_mix_mode), brush.mix_mode);
}

namespace {

// Reads a number; with a handler, a text that does not convert keeps the
// fallback and is reported instead of raised.
template <class T, class Read>
T read_number(const AnsiString& key, T fallback, const bad_number_handler& bad_number, Read read)
{
    if (!bad_number)
        return read(key, fallback);
    try {
        return read(key, fallback);
    } catch (const EConvertError&) {
        bad_number(key);
        return fallback;
    }
}

}  // namespace

void load_brush_params(c_config_file& file, const AnsiString& prefix, c_brush& brush,
                       const bad_number_handler& bad_number)
{
    auto get_int = [&](const AnsiString& key, int fallback) {
        return read_number(key, fallback, bad_number,
                           [&file](const AnsiString& k, int f) { return file.get_int(k, f); });
    };
    auto get_double = [&](const AnsiString& key, double fallback) {
        return read_number(key, fallback, bad_number,
                           [&file](const AnsiString& k, double f) { return file.get_double(k, f); });
    };
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager) {
        OutputDebugStringA("load brush error");
        return;
    }
    for (const c_brush_param_info& info : manager->params) {
        if (info.id < 0 || info.id >= brush_slot_count)
            throw Exception("error", "brush_text.param_id_out_of_range");
        brush_slot& slot = brush.slots[static_cast<std::size_t>(info.id)];
        AnsiString key = param_key(prefix, info.id);
        switch (info.view) {
        case view_unsigned:
            slot.u = static_cast<std::uint32_t>(clamped_int(info.id, get_int(key, static_cast<int>(slot.u))));
            break;
        case view_signed:
            slot.i = static_cast<std::int32_t>(clamped_int(info.id, get_int(key, slot.i)));
            break;
        case view_double:
            slot.d = clamp_brush_param(info.id, get_double(key, slot.d));
            break;
        default:
            OutputDebugStringA("load brush error");
            break;
        }
    }
    for (const c_brush_param_info_s& info : manager->string_params)
        brush.curves[static_cast<std::size_t>(info.id - bp_curve_size)] =
            file.get_string(param_key(prefix, info.id), brush.get_string_param(info.id));
    brush.tool = file.get_string(prefix + ".tool", brush.tool);
    brush.layer = file.get_string(prefix + ".layer", brush.layer);
    brush.color = file.get_string(prefix + ".color", brush.color);
    brush.name = file.get_string(param_key(prefix, bp_name), brush.name);
    brush.size = clamp_brush_param(bp_size, get_double(param_key(prefix, bp_size), brush.size));
    brush.blend_mode = file.get_string(param_key(prefix, bp_blend_mode), brush.blend_mode);
    brush.pressure_target = static_cast<std::uint32_t>(clamped_int(
        bp_pressure_target, get_int(param_key(prefix, bp_pressure_target), static_cast<int>(brush.pressure_target))));
    brush.antialias = static_cast<std::uint8_t>(
        clamped_int(bp_antialias, get_int(param_key(prefix, bp_antialias), brush.antialias)));
    brush.mix_mode = static_cast<std::int32_t>(
        clamped_int(bp_mix_mode, get_int(param_key(prefix, bp_mix_mode), brush.mix_mode)));
}

void save_custom_brush_config(c_config_file& file, const AnsiString& prefix, const c_custom_brush& brush)
{
    save_brush_params(file, prefix, brush);
    file.set_string(prefix + ".bitmap_file", brush.bitmap_file);
    file.set_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    file.set_string(prefix + ".texture_file", brush.texture_file);
    file.set_string(prefix + ".texture_folder", brush.texture_folder);
}

void load_custom_brush_config(c_config_file& file, const AnsiString& prefix, c_custom_brush& brush,
                              const bad_number_handler& bad_number)
{
    load_brush_params(file, prefix, brush, bad_number);
    brush.bitmap_file = file.get_string(prefix + ".bitmap_file", brush.bitmap_file);
    brush.bitmap_folder = file.get_string(prefix + ".bitmap_folder", brush.bitmap_folder);
    brush.texture_file = file.get_string(prefix + ".texture_file", brush.texture_file);
    brush.texture_folder = file.get_string(prefix + ".texture_folder", brush.texture_folder);
}

}  // namespace paint
