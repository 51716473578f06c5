/*
 * Loads and saves the key presets and applies them as keys go down and up. activate_key_preset
 * looks up the entry, records the current colours, brush and layer in live_app->key_preset and
 * then applies the parts the entry asks for; release_key_preset puts those parts back when the
 * preset is temporary. The active pointer leads into the tables, so the state has to be reset
 * before they are emptied. Lookups find nothing until load_key_presets has filled the tables.
 */
#include "app/key_presets.h"

#include "app/accessors.h"
#include "app/app_chain.h"
#include "app/app_registry.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/streams/binary_stream.h"
#include "foundation/streams/safe_save.h"
#include "image/document/picture.h"
#include "image/layer/layer.h"
#include "platform/core/caught_exception.h"
#include "platform/core/clock.h"
#include "platform/core/debug_output.h"
#include "platform/core/file_functions.h"
#include "platform/core/file_stream.h"
#include "platform/vcl/application.h"

namespace paint {

namespace {

// Two presses of preset keys closer than this keep a temporary preset.
constexpr std::uint32_t double_press_ms = 300;

// COLORREF has red in the lowest byte: {0x12, 0x34, 0x56} gives 0x563412.
COLORREF colorref(const unsigned char rgb[3]) { return COLORREF(rgb[0] | rgb[1] << 8 | rgb[2] << 16); }

// The layer of the picture whose handle and pointer are these, while it is
// in the picture's list; null otherwise.
Layer* listed_layer(CPicture* picture, std::int32_t layer_handle)
{
    void* saved = resolve_layer_handle(layer_handle);
    if (!picture || !saved)
        return nullptr;
    for (int i = 0; i < picture->layer_count(); ++i) {
        Layer* layer = picture->layer_at(i);
        // Compares addresses only and does not dereference saved. The cast to CLayer matters
        // because the handle was taken from a CLayer pointer, and a pointer to a derived class may
        // hold a different address.
        if (static_cast<void*>(static_cast<CLayer*>(layer)) == saved)
            return layer;
    }
    return nullptr;
}

}  // namespace

AnsiString key_presets_path() { return get_app_dir() + "/config/key2.dat"; }

void load_key_presets()
{
    if (!live_app)
        return;
    key_preset_tables& tables = live_app->key_presets;
    try {
        // Comes before the file is opened: it gives the tables the size the reader relies on, and
        // the defaults remain when there is no file. After a damaged file, the records read before
        // the damage are kept.
        make_default_key_presets(tables);
        const AnsiString path = key_presets_path();
        if (!FileExists(path))
            return;
        c_read_stream stream(new TFileStream(path, fmOpenRead));
        read_key_presets(stream, tables);
    } catch (...) {
        debug_print_caught();
        show_message_box("confit\\key2.dat 読み込みエラー", MB_OK);
    }
}

// Ends the use of the presets: the tables are emptied even when writing fails, and no key finds a
// preset until load_key_presets runs again.
void save_key_presets()
{
    if (!live_app)
        return;
    key_preset_tables& tables = live_app->key_presets;
    try {
        // The data goes to a temporary file, and only commit puts it in place of key2.dat, so a
        // failure while writing leaves the old file.
        c_write_stream_temp file(key_presets_path());
        write_key_presets(*file.get_stream(), tables);
        if (!file.commit())
            OutputDebugStringA("key2.dat: the new file could not replace the old one");
    } catch (...) {
        OutputDebugStringA("key2.dat: could not be written");
        debug_print_caught();
    }
    live_app->key_preset = key_preset_state();
    for (key_preset_table& table : tables)
        table.clear();
}

// The virtual-key codes of Shift, Ctrl and Alt, which choose a table instead of having a preset,
// and of Space.
bool is_preset_key(int key) { return key != 16 && key != 17 && key != 18 && key != 32; }

c_key_cmd2* get_key_preset(int key)
{
    if (!live_app || key < 0 || key >= key_preset_key_count)
        return nullptr;
    int table = key_table_plain;
    if (key_state[key_state_alt])
        table = key_table_alt;
    else if (key_state[key_state_shift])
        table = key_table_shift;
    else if (key_state[key_state_ctrl])
        table = key_table_ctrl;
    key_preset_table& presets = live_app->key_presets[std::size_t(table)];
    if (std::size_t(key) >= presets.size())
        return nullptr;
    c_key_cmd2* preset = &presets[std::size_t(key)];
    // A preset that is switched off looks the same as a missing one. There is no fallback from a
    // modifier's table to the plain one.
    return preset->enabled ? preset : nullptr;
}

bool activate_key_preset(int key)
{
    if (!live_app || key < 0 || key >= key_preset_key_count)
        return false;
    key_preset_state& state = live_app->key_preset;
    state.active = get_key_preset(key);
    const std::uint32_t now = timeGetTime();
    // Exactly 300 ms still counts as quick. The unsigned difference survives the timer's wrap:
    // from 0xFFFFFFF0 to 0x100 is 272 ms. The time is recorded even if the key has no preset, so
    // that press counts too.
    state.slow_press = now - state.last_press_time > double_press_ms;
    state.last_press_time = now;
    c_key_cmd2* preset = state.active;
    if (!preset)
        return false;

    // Everything is saved before the first change, whichever parts the preset touches; otherwise
    // the preset's own values would be restored.
    current_fore_color(state.saved_color);
    current_back_color(state.saved_back_color);
    state.saved_brush_text = current_brush_as_text();
    CPicture* picture = get_active_picture();
    CLayer* layer = picture ? picture->current_layer() : nullptr;
    // -1 stands for no picture or no layer.
    state.saved_picture_handle = picture ? picture->script_handle : -1;
    state.saved_layer_handle = layer ? layer->script_handle : -1;

    if (preset->apply_brush)
        apply_brush_text(preset->brush_text);
    if (preset->apply_color)
        set_select_color(colorref(preset->color));
    if (preset->apply_back_color)
        set_back_color(colorref(preset->back_color));
    // A name the picture does not have leaves its current layer alone.
    if (preset->apply_layer && picture)
        if (Layer* named = picture->find_layer_by_name(preset->layer_name))
            picture->set_current_layer(named);
    return true;
}

bool release_key_preset()
{
    if (!live_app || !live_app->key_preset.active)
        return false;
    key_preset_state& state = live_app->key_preset;
    const c_key_cmd2* preset = state.active;
    // For presses at 1000 and 1200 ms the second has slow_press false, so its preset stays in
    // force after the release.
    if (preset->temporary && state.slow_press) {
        if (preset->apply_brush)
            apply_brush_text(state.saved_brush_text);
        if (preset->apply_color)
            set_select_color(colorref(state.saved_color));
        if (preset->apply_back_color)
            set_back_color(colorref(state.saved_back_color));
        // Only in the picture it came from, while that is active and the
        // layer is still in its list.
        CPicture* picture = get_active_picture();
        if (preset->apply_layer && picture && state.saved_picture_handle >= 0 &&
            resolve_pic_handle(state.saved_picture_handle) == static_cast<void*>(picture))
            if (Layer* layer = listed_layer(picture, state.saved_layer_handle))
                picture->set_current_layer(layer);
    }
    // Cleared even if nothing was put back, so a second release returns false.
    state.active = nullptr;
    return true;
}

c_key_cmd2* active_key_preset() { return live_app ? live_app->key_preset.active : nullptr; }

// Pairs with apply_brush_text, which takes the same text back. Without a brush manager this
// returns an empty text and that one does nothing.
AnsiString current_brush_as_text()
{
    c_brush_mgr* brushes = get_brush_mgr();
    return brushes ? brushes->write_brush_text() : AnsiString();
}

void apply_brush_text(const AnsiString& text)
{
    if (c_brush_mgr* brushes = get_brush_mgr())
        brushes->read_brush_text(text);
}

}  // namespace paint
