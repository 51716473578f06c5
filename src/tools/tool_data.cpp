/*
 * Decides which tool is in force: the chosen one, or one lent while modifier keys are held. Key
 * messages and the poll in read_modifier_keys write the shared key_state bytes;
 * update_temporary_tool then looks for the binding row that fits them and stores the lent tool,
 * which get_current_tool prefers over the chosen one. The brush sub-mode lives in c_tool_data,
 * those of the other tools in globals; the constructor loads them from the main configuration and
 * the destructor writes them back. create_option_objects adds the default bindings and builds the
 * option objects, so the factory has to be set before it.
 */
#include "tools/tool_data.h"

#include <string>

#include "brush/brush_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/keyboard_state.h"
#include "platform/vcl/panel.h"

namespace paint {

c_tool_data* tool_data = nullptr;
int lasso_mode = 2;
int shape_mode = shape_rectangle_selection;
int vector_mode = vector_curve_fill;
int gradation_mode = 1;
int spuit_target = 1;
std::uint8_t alt_erase_mode = 0;

namespace {

constexpr int vk_shift = 16, vk_ctrl = 17, vk_alt = 18, vk_space = 32;
constexpr int vk_muhenkan = 29, vk_henkan = 28;

// The six modifier bytes a binding text names, in row order.
struct modifiers {
    // parse_keys and held_keys fill these by position, so all three have to keep the same order.
    std::uint8_t alt, shift, ctrl, space, muhenkan, henkan;
};

// Looks for the words anywhere in the text, so their order and separators do not matter and
// unknown words are ignored.
modifiers parse_keys(const AnsiString& text)
{
    const std::string s = text.c_str();
    auto has = [&](const char* word) { return std::uint8_t(s.find(word) != std::string::npos); };
    // "henkan_" with its underscore, so that "muhenkan" names only Muhenkan.
    return {has("alt"), has("shift"), has("ctrl"), has("space"), has("muhenkan"), has("henkan_")};
}

// All six have to agree, so a Ctrl row does not fit while Ctrl and Alt are held. The bytes are
// compared as they are, which is why key_state has to hold plain 0 or 1.
bool same_keys(const c_key_data& row, const modifiers& m)
{
    return row.alt == m.alt && row.shift == m.shift && row.ctrl == m.ctrl && row.space == m.space &&
           row.muhenkan == m.muhenkan && row.henkan == m.henkan;
}

modifiers held_keys()
{
    return {key_state[key_state_alt],   key_state[key_state_shift],    key_state[key_state_ctrl],
            key_state[key_state_space], key_state[key_state_muhenkan], key_state[key_state_henkan]};
}

Pic* active_picture() { return dynamic_cast<Pic*>(services().active_view_picture()); }

// The brush on a layer that keeps pen strokes and is not a vector layer.
bool is_stroke_layer_brush(short tool, Pic* pic)
{
    if (tool != tool_brush || !pic)
        return false;
    Layer* layer = pic->current_layer();
    return layer && layer->vector_flag && !layer->vector_mark;
}

// A row names one tool or a whole family. tool_none is no wildcard here; match_binding tests for
// it itself.
bool tool_fits(const c_key_data& row, short tool, Pic* pic)
{
    return row.tool == tool || (row.tool == tool_any_brush && is_brush_tool(tool)) ||
           (row.tool == tool_stroke_brush && is_stroke_layer_brush(tool, pic));
}

bool key_down_now(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

void c_key_data::clear()
{
    erase_flag = 0;
    pending_only = 0;
    temp_tool = 0;
    sub_mode = 0;
}

c_tool_data::c_tool_data()
{
    c_config_file* file = get_main_config();
    if (!file)
        return;
    // The present value goes in as the default; without a configuration the values stay as they
    // were initialised.
    brush_sub_mode = std::uint8_t(file->get_int(numbered_key(setting::brush_sub_mode), brush_sub_mode));
    lasso_mode = file->get_int(numbered_key(setting::lasso_mode), lasso_mode);
    shape_mode = file->get_int(numbered_key(setting::shape_mode), shape_mode);
    vector_mode = file->get_int(numbered_key(setting::vector_mode), vector_mode);
    gradation_mode = file->get_int(numbered_key(setting::gradation_mode), gradation_mode);
    spuit_target = file->get_int(numbered_key(setting::eyedropper_target), spuit_target);
}

c_tool_data::~c_tool_data()
{
    c_config_file* file = get_main_config();
    if (!file)
        return;
    file->set_int(numbered_key(setting::brush_sub_mode), brush_sub_mode);
    file->set_int(numbered_key(setting::lasso_mode), lasso_mode);
    file->set_int(numbered_key(setting::shape_mode), shape_mode);
    file->set_int(numbered_key(setting::vector_mode), vector_mode);
    file->set_int(numbered_key(setting::gradation_mode), gradation_mode);
    file->set_int(numbered_key(setting::eyedropper_target), spuit_target);
}

namespace {

// A static inside the function is built at its first use, so the factory can be set even while
// other globals are still being initialised.
tool_option_factory& option_factory()
{
    static tool_option_factory factory;
    return factory;
}

// The option object that shows a tool's options, by tool number.
int option_kind_of(short tool)
{
    switch (tool) {
    case tool_brush:
    case tool_eraser:
    case tool_selection_brush:
    case tool_selection_eraser: return int(tool_option_kind::brush);
    case tool_magic_wand: return int(tool_option_kind::magic_wand);
    case tool_bucket: return int(tool_option_kind::bucket);
    case tool_eyedropper: return int(tool_option_kind::spuit);
    case tool_lasso: return int(tool_option_kind::lasso);
    case tool_shape: return int(tool_option_kind::shape);
    case tool_vector: return int(tool_option_kind::vector);
    case tool_gradation: return int(tool_option_kind::gradation);
    default: return -1;
    }
}

void sync_option_object(i_tool_option_object* object)
{
    if (object)
        object->sync();
}

}  // namespace

void set_tool_option_factory(tool_option_factory factory) { option_factory() = std::move(factory); }

void c_tool_data::create_option_objects()
{
    // Without a factory no option object is made, and get_option_panel falls back to the empty
    // panel.
    if (const tool_option_factory& factory = option_factory())
        for (int kind = 0; kind < tool_option_kind_count; ++kind)
            option_objects[kind].reset(factory(tool_option_kind(kind)));
    empty_option_panel = std::make_unique<TPanel>(nullptr);
    add_default_bindings();
}

void c_tool_data::add_default_bindings()
{
    // keys, tool, sub-mode, lends, erase flag, pending-only: match order.
    struct row {
        const char* keys;
        short tool;
        std::uint32_t sub_mode;
        short lends;
        std::uint8_t erase;
        std::uint8_t pending;
    };
    // match_binding takes the first row that fits, so special rows stand before general ones: Alt
    // with the shape tool reaches the erase row before the eyedropper row for any tool. A row that
    // lends 0 still counts, as it ends the search: Ctrl with the path tool lends no eraser, Alt
    // with the magic wand no eyedropper.
    static const row rows[] = {
        {"alt", tool_shape, 0, 0, 1, 0},
        {"alt", tool_lasso, 0, 0, 1, 0},
        {"ctrl alt space", tool_none, 0, tool_zoom_out, 0, 0},
        {"ctrl alt", tool_none, 0, tool_brush_size_drag, 0, 0},
        {"ctrl space", tool_none, 0, tool_zoom_rectangle, 0, 0},
        {"alt space", tool_none, 0, tool_rotate, 0, 0},
        {"space", tool_none, 0, tool_hand, 0, 0},
        {"ctrl", tool_any_brush, 7, 0, 0, 1},
        {"ctrl", tool_any_brush, 4, 0, 0, 1},
        {"ctrl", tool_any_brush, 3, 0, 0, 1},
        {"ctrl", tool_shape, 5, 0, 0, 1},
        {"ctrl", tool_shape, 6, 0, 0, 1},
        {"ctrl", tool_path, 0, 0, 0, 0},
        {"ctrl", tool_none, 0, tool_eraser, 0, 0},
        {"alt", tool_stroke_brush, 0, tool_delete_stroke, 0, 0},
        {"alt", tool_magic_wand, 0, 0, 0, 0},
        {"alt", tool_none, 0, tool_eyedropper, 0, 0},
        {"alt", tool_any_brush, 4, 0, 0, 1},
        {"alt", tool_shape, 5, 0, 0, 1},
        {"alt", tool_shape, 6, 0, 0, 1},
        {"alt", tool_shape, 7, 0, 0, 1},
        {"alt", tool_shape, 8, 0, 0, 1},
        {"shift", tool_any_brush, 4, 0, 0, 1},
        {"shift", tool_shape, 5, 0, 0, 1},
        {"shift", tool_shape, 6, 0, 0, 1},
        {"muhenkan", tool_none, 0, tool_zoom_rectangle, 0, 0},
    };
    for (const row& r : rows) {
        c_key_data* added = add_binding(r.keys, r.tool, r.sub_mode);
        added->temp_tool = r.lends;
        added->erase_flag = r.erase;
        added->pending_only = r.pending;
    }
}

c_key_data* c_tool_data::add_binding(const AnsiString& keys, short tool, std::uint32_t sub_mode)
{
    auto row = std::make_unique<c_key_data>();
    row->clear();
    const modifiers m = parse_keys(keys);
    row->alt = m.alt;
    row->shift = m.shift;
    row->ctrl = m.ctrl;
    row->space = m.space;
    row->muhenkan = m.muhenkan;
    row->henkan = m.henkan;
    row->tool = tool;
    row->sub_mode = sub_mode;
    // Taken before the move, which leaves row empty. The new row goes to the end of the list, so
    // earlier rows that fit win over it.
    c_key_data* added = row.get();
    bindings.push_back(std::move(row));
    return added;
}

// Compares tool and sub-mode literally, without the families, the tool_none wildcard or the held
// keys that match_binding considers.
c_key_data* c_tool_data::find_binding(const AnsiString& keys, short tool, std::uint32_t sub_mode) const
{
    const modifiers m = parse_keys(keys);
    for (c_key_data* row : bindings)
        if (row->tool == tool && row->sub_mode == sub_mode && same_keys(*row, m))
            return row;
    return nullptr;
}

c_key_data* c_tool_data::match_binding(short tool, std::uint32_t sub_mode) const
{
    Pic* pic = active_picture();
    const modifiers held = held_keys();
    for (c_key_data* row : bindings) {
        // Pending-only rows count only while the picture's command_scope is set; without a picture
        // they are not held back.
        if (pic && row->pending_only && !pic->command_scope)
            continue;
        if (!same_keys(*row, held))
            continue;
        // A given sub-mode has to be the row's own. With 0 the row's sub-mode is not looked at, so
        // rows for tool_none and for other sub-modes of the tool fit too.
        if (sub_mode != 0) {
            if (row->sub_mode == sub_mode && tool_fits(*row, tool, pic))
                return row;
        } else if (row->tool == tool_none || tool_fits(*row, tool, pic)) {
            return row;
        }
    }
    return nullptr;
}

void c_tool_data::update_temporary_tool(short fallback)
{
    const short old = temporary_tool;
    temporary_tool = 0;
    alt_erase_mode = 0;
    key_state[key_state_muhenkan] = key_down_now(vk_muhenkan) ? 1 : 0;
    // The row for the tool's present sub-mode comes first, then one for the tool in general. Alt
    // with the shape tool in mode 5 finds the pending row, which does not erase, while
    // command_scope is set; otherwise that row is skipped and the second search finds the erase
    // row.
    c_key_data* row = match_binding(current_tool, std::uint32_t(get_tool_sub_mode(current_tool)));
    if (!row)
        row = match_binding(current_tool, 0);
    if (!row)
        row = match_binding(tool_none, 0);
    if (row) {
        temporary_tool = row->temp_tool;
        alt_erase_mode = row->erase_flag;
    } else if (key_state[key_state_shift] && use_line_eraser && brush_sub_mode == brush_mode_freehand && is_brush_tool(current_tool)) {
        // Shift lends the line eraser to the brush family only: the fills,
        // the shapes, the vector tools and the rotate tool read Shift at the
        // press for their own purposes.
        temporary_tool = tool_eraser;
    }
    // The fallback counts only when no key lends a tool; a matched row that lends 0 leaves room
    // for it too.
    if (temporary_tool == 0)
        temporary_tool = fallback;
    // Repeated key messages come through here, so the brush is selected only on a change, and
    // after temporary_tool is settled because get_current_tool reads it.
    if (temporary_tool != old)
        if (c_brush_mgr* manager = get_brush_mgr())
            manager->select_tool_brush(get_current_tool());
}

TPanel* c_tool_data::get_option_panel(short tool)
{
    const int kind = option_kind_of(tool);
    i_tool_option_object* object = kind < 0 ? nullptr : option_objects[kind].get();
    if (!object)
        return empty_option_panel.get();
    // The four brush tools share one object, so it is told which sub-mode to show; the others only
    // sync.
    if (kind == int(tool_option_kind::brush))
        object->select_mode(brush_sub_mode);
    else
        object->sync();
    return object->root_panel();
}

// Compares the live keys with key_state, so a modifier whose key-up never arrived is cleared here,
// and nothing happens when they agree. Henkan is not polled: here it stays as the key messages
// left it.
void c_tool_data::read_modifier_keys()
{
    const std::uint8_t space = key_down_now(vk_space), ctrl = key_down_now(vk_ctrl), alt = key_down_now(vk_alt);
    const std::uint8_t shift = key_down_now(vk_shift), muhenkan = key_down_now(vk_muhenkan);
    if (space == key_state[key_state_space] && ctrl == key_state[key_state_ctrl] &&
        alt == key_state[key_state_alt] && shift == key_state[key_state_shift] &&
        muhenkan == key_state[key_state_muhenkan])
        return;
    key_state[key_state_space] = space;
    key_state[key_state_ctrl] = ctrl;
    key_state[key_state_alt] = alt;
    key_state[key_state_shift] = shift;
    key_state[key_state_muhenkan] = muhenkan;
    update_temporary_tool(0);
}

// In shift_state, 1 stands for Shift, 2 for Alt and 4 for Ctrl; the other three keys are known by
// their code.
void c_tool_data::key_down(int vk, unsigned shift_state)
{
    // Key-down only ever sets a modifier; its release clears it.
    if (shift_state & 1)
        key_state[key_state_shift] = 1;
    if (shift_state & 2)
        key_state[key_state_alt] = 1;
    if (shift_state & 4)
        key_state[key_state_ctrl] = 1;
    if (vk == vk_space)
        key_state[key_state_space] = 1;
    if (vk == vk_muhenkan)
        key_state[key_state_muhenkan] = 1;
    if (vk == vk_henkan)
        key_state[key_state_henkan] = 1;
    update_temporary_tool(0);
}

void c_tool_data::press_modifiers(bool shift, bool ctrl)
{
    // Only what the press adds: a modifier it lacks may still be held as the
    // key routing knows it, and goes with its own key-up or the idle poll.
    unsigned held = 0;
    if (shift && !key_state[key_state_shift])
        held |= 1;
    if (ctrl && !key_state[key_state_ctrl])
        held |= 4;
    // The key code 0 sets none of Space, Muhenkan and Henkan. If only Shift is asked for and it is
    // already known to be down, held stays 0 and no update runs.
    if (held)
        key_down(0, held);
}

void c_tool_data::key_up(int vk)
{
    switch (vk) {
    case vk_shift: key_state[key_state_shift] = 0; break;
    case vk_ctrl: key_state[key_state_ctrl] = 0; break;
    case vk_alt: key_state[key_state_alt] = 0; break;
    case vk_space: key_state[key_state_space] = 0; break;
    case vk_muhenkan: key_state[key_state_muhenkan] = 0; break;
    case vk_henkan: key_state[key_state_henkan] = 0; break;
    default: break;
    }
    update_temporary_tool(0);
}

// A lent tool stays in force: get_current_tool goes on returning it until update_temporary_tool
// changes it. The remembered stroke end no longer counts after the change.
void c_tool_data::set_tool(short tool)
{
    current_tool = tool;
    last_stroke_end.valid = 0;
}

void c_tool_data::set_brush_mode(int mode)
{
    brush_sub_mode = std::uint8_t(mode);
    if (i_tool_option_object* object = option_object(tool_option_kind::brush))
        object->select_mode(mode);
    last_stroke_end.valid = 0;
    // The second argument differs by the setting that changed: 0 here, 1 for the lasso, 2 for the
    // shape and 3 for the gradation mode.
    services().notify_tool_changed(current_tool, 0);
}

void c_tool_data::set_lasso_mode(int mode)
{
    lasso_mode = mode;
    sync_option_object(option_object(tool_option_kind::lasso));
    services().update_tool_cursor();
    services().notify_tool_changed(current_tool, 1);
}

void c_tool_data::set_shape_mode(int mode)
{
    shape_mode = mode;
    sync_option_object(option_object(tool_option_kind::shape));
    services().notify_tool_changed(current_tool, 2);
}

// Unlike the other mode setters, this one sends no tool-changed notice.
void c_tool_data::set_vector_mode(int mode)
{
    vector_mode = mode;
    sync_option_object(option_object(tool_option_kind::vector));
}

void c_tool_data::set_gradation_mode(int mode)
{
    gradation_mode = mode;
    sync_option_object(option_object(tool_option_kind::gradation));
    services().notify_tool_changed(current_tool, 3);
}

void select_brush_mode(int mode)
{
    if (tool_data)
        tool_data->set_brush_mode(mode);
}

short get_current_tool()
{
    if (!tool_data)
        return 0;
    short temporary = tool_data->temporary_tool;
    if (temporary == 0)
        return tool_data->current_tool;
    // This value stands for whichever eraser suits the chosen tool: the selection eraser for the
    // selection brush, the plain one for the others.
    if (temporary == tool_eraser_family)
        return tool_data->current_tool == tool_selection_brush ? tool_selection_eraser : tool_eraser;
    return temporary;
}

std::uint8_t get_brush_sub_mode() { return tool_data ? tool_data->brush_sub_mode : 1; }

// Points into tool_data, so it must not be kept beyond that object's life.
c_last_stroke_end* get_last_stroke_end() { return tool_data ? &tool_data->last_stroke_end : nullptr; }

// Tools without a sub-mode give 0, which turns match_binding to its general search.
int get_tool_sub_mode(short tool)
{
    if (is_brush_tool(tool))
        return get_brush_sub_mode();
    switch (tool) {
    case tool_lasso: return lasso_mode;
    case tool_shape: return shape_mode;
    case tool_vector: return vector_mode;
    case tool_gradation: return gradation_mode;
    default: return 0;
    }
}

bool is_curve_mode(short tool)
{
    if (is_brush_tool(tool))
        return get_brush_sub_mode() == brush_mode_curve;
    if (tool == tool_shape)
        return shape_mode == shape_curve_selection || shape_mode == shape_curve_fill;
    return tool == tool_vector && vector_mode == vector_curve_fill;
}

bool is_polyline_mode(short tool) { return is_brush_tool(tool) && get_brush_sub_mode() == brush_mode_polyline; }

}  // namespace paint
