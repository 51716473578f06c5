#include "brush/brush_mgr.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/exception.h"

namespace paint {

namespace {

c_brush_mgr* the_brush_mgr = nullptr;

// Tool numbers of the four brush tools.
constexpr int tool_brush_tool = 2;
constexpr int tool_eraser = 3;
constexpr int tool_selection_brush = 5;
constexpr int tool_selection_eraser = 6;

// A double truncated toward zero as a 64-bit integer; values beyond its range
// stop at the ends and NaN gives 0, so the casts below are always defined.
std::int64_t truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

template <class Source>
Source* find_source(const ptrvector<Source>& sources, const AnsiString& file_name, const AnsiString& folder)
{
    for (Source* source : sources)
        if (source->name == file_name && source->folder == folder)
            return source;
    for (Source* source : sources)
        if (source->name == file_name)
            return source;
    return nullptr;
}

template <class Source>
void add_source(ptrvector<Source>& sources, c_string_list& folders, const AnsiString& file_name,
                const AnsiString& path, const AnsiString& folder)
{
    auto* source = new Source();
    source->name = file_name;
    source->path = path;
    source->folder = folder;
    sources.push_back(source);
    for (int i = 0; i < folders.count(); ++i)
        if (folders.get_line(i) == folder)
            return;
    folders.add(folder);
}

}  // namespace

c_brush_mgr* get_brush_mgr() { return the_brush_mgr; }

c_brush* get_current_brush() { return the_brush_mgr ? the_brush_mgr->current : nullptr; }

c_brush_mgr::c_brush_mgr()
{
    for (const c_brush_param_info& info : brush_numeric_params())
        params.push_back(new c_brush_param_info(info));
    for (const c_brush_param_info_s& info : brush_string_params())
        string_params.push_back(new c_brush_param_info_s(info));
    if (!the_brush_mgr)
        the_brush_mgr = this;
}

c_brush_mgr::~c_brush_mgr()
{
    for (BrushBitmapSource* source : tip_sources)
        delete source;
    for (c_texture_bitmap* texture : textures)
        delete texture;
    for (c_brush_param_info* info : params)
        delete info;
    for (c_brush_param_info_s* info : string_params)
        delete info;
    for (c_brush* brush : tool_brushes)
        delete brush;
    if (the_brush_mgr == this)
        the_brush_mgr = nullptr;
}

void c_brush_mgr::init() { create_tool_brushes(); }

void c_brush_mgr::create_tool_brushes()
{
    BrushBitmapSource* first_tip = tip_sources.empty() ? nullptr : tip_sources[0];
    for (int i = 0; i < tool_brush_count; ++i) {
        auto* brush = new c_brush();
        if (i == tool_brush_eraser) {
            brush->size = 20.0;
            brush->slots[bp_opacity].u = 50;
            brush->slots[bp_fubo_correct].i = 0;
            brush->slots[bp_correct].i = 1;
        }
        brush->tip = first_tip;
        tool_brushes.push_back(brush);
    }
    current = tool_brushes[tool_brush_brush];
}

void c_brush_mgr::add_listener(c_brush_ui* listener) { listeners.push_back(listener); }

void c_brush_mgr::remove_listener(c_brush_ui* listener) { listeners.remove(listener); }

void c_brush_mgr::set_current_brush(c_brush* brush, bool notify)
{
    if (!brush || brush == current)
        return;
    c_brush* old_brush = current;
    current = brush;
    if (notify) {
        // A listener may unregister itself while told; walk a copy.
        ptrvector<c_brush_ui> told = listeners;
        for (c_brush_ui* listener : told)
            listener->on_current_brush_changed(brush, old_brush);
    }
    // TODO: load the new brush's tip and hand it to the brush engine as the
    // source of all tips, once sources load images and the engine exists.
}

void c_brush_mgr::select_tool_brush(int tool)
{
    int index;
    switch (tool) {
    case tool_brush_tool:
        index = tool_brush_brush;
        break;
    case tool_eraser:
        index = tool_brush_eraser;
        break;
    case tool_selection_brush:
        index = tool_brush_selection;
        break;
    case tool_selection_eraser:
        index = tool_brush_selection_eraser;
        break;
    default:
        return;
    }
    if (index < tool_brushes.size())
        set_current_brush(tool_brushes[static_cast<unsigned>(index)], true);
}

void c_brush_mgr::notify_param_changed(c_brush* brush, int code)
{
    ptrvector<c_brush_ui> told = listeners;
    for (c_brush_ui* listener : told)
        listener->on_param_changed(brush, code);
}

BrushBitmapSource* c_brush_mgr::find_brush_bitmap(const AnsiString& file_name, const AnsiString& folder) const
{
    return find_source(tip_sources, file_name, folder);
}

c_texture_bitmap* c_brush_mgr::find_texture(const AnsiString& file_name, const AnsiString& folder) const
{
    return find_source(textures, file_name, folder);
}

void c_brush_mgr::add_brush_bitmap_source(const AnsiString& file_name, const AnsiString& path,
                                          const AnsiString& folder)
{
    add_source(tip_sources, tip_folders, file_name, path, folder);
}

void c_brush_mgr::add_texture(const AnsiString& file_name, const AnsiString& path, const AnsiString& folder)
{
    add_source(textures, texture_folders, file_name, path, folder);
}

const c_brush_param_info* c_brush_mgr::find_param_info(int id) const
{
    for (const c_brush_param_info* info : params)
        if (info->id == id)
            return info;
    return nullptr;
}

const c_brush_param_info_s* c_brush_mgr::find_string_param(int id) const
{
    for (const c_brush_param_info_s* info : string_params)
        if (info->id == id)
            return info;
    return nullptr;
}

void c_brush_mgr::set_param(c_brush* brush, std::int16_t id, double value)
{
    if (!brush)
        return;
    if (id == bp_size) {
        brush->size = value;
    } else if (id == bp_mix_mode) {
        brush->mix_mode = static_cast<std::int32_t>(static_cast<std::uint32_t>(truncate(value)));
        brush->kernel = dab_kernel_for_mode(brush->blend_mode, brush->mix_mode);
        notify_param_changed(brush, bp_mix_mode);
    } else if (id == bp_antialias) {
        brush->antialias = value != 0 ? 1 : 0;
    } else if (id == bp_pressure_size) {
        if (value != 0)
            brush->pressure_target |= pressure_size_bit;
        else
            brush->pressure_target &= ~pressure_size_bit;
    } else if (id == bp_pressure_opacity) {
        if (value != 0)
            brush->pressure_target |= pressure_opacity_bit;
        else
            brush->pressure_target &= ~pressure_opacity_bit;
        return;
    }
    // 99 is out of the slot range, so it ends here without a notice too.
    if (id < 0 || id >= brush_slot_count)
        return;
    brush_slot& slot = brush->slots[static_cast<std::size_t>(id)];
    std::int64_t whole = truncate(value);
    slot.d = value;
    slot.u = static_cast<std::uint32_t>(whole);
    slot.i = static_cast<std::int32_t>(slot.u);
    notify_param_changed(brush, id);
}

double c_brush_mgr::get_param(const c_brush* brush, std::int16_t id) const
{
    if (!brush)
        return 0;
    switch (id) {
    case bp_size:
        return brush->size;
    case bp_antialias:
        return brush->antialias ? 1.0 : 0.0;
    case bp_mix_mode:
        return brush->mix_mode;
    case bp_pressure_size:
        return (brush->pressure_target & pressure_size_bit) ? 1 : 0;
    case bp_pressure_opacity:
        return (brush->pressure_target & pressure_opacity_bit) ? 2 : 0;
    default:
        break;
    }
    const c_brush_param_info* info = find_param_info(id);
    if (!info || info->id < 0 || info->id >= brush_slot_count)
        throw Exception("error", "brush_mgr.unknown_param");
    const brush_slot& slot = brush->slots[static_cast<std::size_t>(id)];
    switch (info->view) {
    case view_double:
        return slot.d;
    case view_signed:
        return slot.i;
    case view_unsigned:
        return slot.u;
    default:
        throw Exception("error", "brush_mgr.unknown_view");
    }
}

void c_brush_mgr::set_string_param(c_brush* brush, int id, const AnsiString& text)
{
    if (!brush)
        return;
    brush->set_string_param(id, text);
    notify_param_changed(brush, id);
}

AnsiString c_brush_mgr::get_string_param(const c_brush* brush, int id) const
{
    return brush ? brush->get_string_param(id) : AnsiString();
}

}  // namespace paint
