#include "app/app_chain.h"

#include <algorithm>
#include <cstring>

#include "app/accessors.h"
#include "foundation/command_ids.h"
#include "ui/tab_set.h"
#include "app/app_registry.h"
#include "app/sounds.h"
#include "app/tool_windows.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/sources/tip_sources.h"
#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/settings/config2.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"
#include "image/layer/layer.h"
#include "foundation/tool_kinds.h"
#include "image/blend/blend_func_data.h"
#include "image/document/picture.h"
#include "image/object/clip_object.h"
#include "image/tiles/tile_mgr.h"
#include "image/undo/undo_spill.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/string_list.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/canvas.h"
#include "tools/ctools.h"

namespace paint {

namespace {

const char* const default_zoom_steps = "0.125\n0.25\n0.3333\n0.5\n1\n2\n4\n8";
const char* const default_brush_sizes[] = {
    "1.0",   "2.0",   "3.0",   "4.0",   "5.0",   "6.0",   "8.0",   "10.0",  "12.0",  "15.0",
    "20.0",  "25.0",  "30.0",  "35.0",  "40.0",  "45.0",  "50.0",  "60.0",  "70.0",  "80.0",
    "90.0",  "100.0", "120.0", "150.0", "200.0", "250.0", "300.0", "350.0"};

AnsiString config_file_path(const char* name) { return get_app_dir() + "/config/" + name; }

// The 20 x 20 folder icons of the list controls: a tab and a body, the open
// one with its front flap lowered.
TBitmap* make_folder_bitmap(bool open)
{
    auto* bitmap = new TBitmap();
    bitmap->SetSize(20, 20);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(TColor(0xFFFFFF));
    canvas->FillRect(TRect(0, 0, 20, 20));
    canvas->Brush()->SetColor(TColor(0x0090C0));  // the folder's dark edge
    canvas->FillRect(TRect(2, 4, 9, 7));
    canvas->FillRect(TRect(2, 6, 18, 17));
    canvas->Brush()->SetColor(TColor(0x40D0F0));
    if (open)
        canvas->FillRect(TRect(4, 10, 19, 16));
    else
        canvas->FillRect(TRect(3, 7, 17, 16));
    return bitmap;
}

}  // namespace

// Held to the preferences' range: the menu makes that many items at
// start-up, so a hand-edited huge count would stall it.
int recent_file_count() { return std::clamp(config_get_int(get_main_config(), "r010253", 10), 0, 20); }

// ---- CApp ----

CApp::CApp() = default;

CApp::~CApp() = default;

void CApp::broadcast(const AnsiString&, void*, int) {}

// ---- c_app0 ----

c_app0::c_app0() = default;

c_app0::~c_app0()
{
    // The exit sound plays after every window and view is gone and before
    // the settings files are written.
    if (!start_failed)
        play_sound_sync(exit_sound_name);
    // A half-built application writes no settings. The switches are the
    // process's own: they are put back once the registry is gone, so an
    // application started again in this process saves as before.
    const bool saved_main = save_main_config_flag, saved_layout = save_layout_config_flag;
    if (start_failed) {
        save_main_config_flag = false;
        save_layout_config_flag = false;
        delete config2;
        config2 = nullptr;
    }
    // The count is read while fp.cfg is still there.
    const int count = recent_file_count();
    delete settings_registry;
    settings_registry = nullptr;
    save_main_config_flag = saved_main;
    save_layout_config_flag = saved_layout;
    if (recent_files) {
        if (!start_failed) {
            while (recent_files->Count() > count)
                recent_files->Delete(0);
            try {
                recent_files->SaveToFile(config_file_path("recent_files.txt"));
            } catch (const Exception&) {
                // A folder that cannot be written loses the list, as the
                // settings files do.
            }
        }
        delete recent_files;
        recent_files = nullptr;
    }
    delete brush_sizes;
    delete zoom_list;
    delete folder_close_bitmap;
    delete folder_open_bitmap;
    brush_sizes = zoom_list = nullptr;
    folder_close_bitmap = folder_open_bitmap = nullptr;
}

void c_app0::broadcast(const AnsiString& message, void* data, int value)
{
    if (c_tool_window_set* windows = get_tool_window_set())
        windows->broadcast(message, data, value);
}

void c_app0::set_cursor(short) {}

void c_app0::load_startup_files()
{
    folder_open_bitmap = make_folder_bitmap(true);
    folder_close_bitmap = make_folder_bitmap(false);
    const AnsiString config = get_app_dir() + "/config";
    if (!DirectoryExists(config))
        CreateDir(config);
    zoom_list = new TStringList();
    if (FileExists(config + "/scale.txt"))
        zoom_list->LoadFromFile(config + "/scale.txt");
    else
        zoom_list->SetText(default_zoom_steps);
    brush_sizes = new TStringList();
    if (FileExists(config + "/brush_size.txt"))
        brush_sizes->LoadFromFile(config + "/brush_size.txt");
    else
        for (const char* size : default_brush_sizes)
            brush_sizes->Add(size);
    recent_files = new TStringList();
    if (FileExists(config + "/recent_files.txt"))
        recent_files->LoadFromFile(config + "/recent_files.txt");
    settings_registry = new c_config();
    settings_registry->load();
    play_event_sound(start_sound_name);
}

void c_app0::create_core_objects()
{
    tool_state = new c_app_tool_state();
    paint::tool_data = new c_tool_data();
    paint::tool_data->create_option_objects();
    new ColorMgr();  // registers itself as the program's colour manager
    (new c_brush_mgr())->init();
    tile_mgr = new TileMgr();
    sc_tile_mgr = new ScTileMgr();
    temp_files = new c_temp_files(tile_mgr, sc_tile_mgr);
    new BrushEngine();  // registers itself as the program's brush engine
    // The current brush is selected from the start: its tip is read now and
    // every dab is made from it. Without this the engine, which takes only
    // a tip already read, would paint with its plain square source until
    // another brush or tip is chosen.
    if (c_brush* brush = get_current_brush())
        hand_tip_to_engine(brush->tip);
    load_key_presets();
}

void c_app0::create_app_impl()
{
    app_impl = new c_app_impl(this);
    if (ColorMgr* colors = get_color_mgr()) {
        colors->add_listener(app_impl);
        if (BrushEngine* engine = get_brush_engine()) {
            const Rgb c = colors->get_select_color().rgb;
            engine->set_color(COLORREF(c.r | c.g << 8 | c.b << 16));
        }
    }
}

void c_app0::destroy_core_objects()
{
    // A half-built application writes no settings; a failed write of the
    // presets does not stop the teardown.
    if (start_failed) {
        key_preset = key_preset_state();
        for (key_preset_table& table : key_presets)
            table.clear();
    } else {
        save_key_presets();
    }
    delete clip_object;
    clip_object = nullptr;
    delete temp_files;
    temp_files = nullptr;
    delete get_brush_engine();
    delete get_brush_mgr();
    delete sc_tile_mgr;
    delete tile_mgr;
    sc_tile_mgr = nullptr;
    tile_mgr = nullptr;
    if (ColorMgr* colors = get_color_mgr()) {
        if (app_impl)
            colors->remove_listener(app_impl);
        delete colors;
    }
    delete app_impl;
    app_impl = nullptr;
}

void c_app0::set_active_view(i_document_view* view)
{
    // Walk copies: a control told may close its window.
    for (const ptrvector<c_navi_ui>* list : {&navi_uis, &navi_ctrls, &sub_view_ctrls}) {
        const ptrvector<c_navi_ui> told = *list;
        for (c_navi_ui* ui : told)
            if (list->contains(ui))
                ui->active_view_changed(view);
    }
    CPicture* picture = view ? view->picture() : nullptr;
    // A listener may register or unregister others: walk a copy.
    const ptrvector<AppListener> listeners = app_listeners;
    for (AppListener* listener : listeners)
        listener->on_active_picture_changed(picture);
    if (view == active_view)
        return;
    if (i_view_canvas* old = canvas_of(active_view))
        old->set_tool(0);
    active_view = view;
    if (!view)
        return;
    if (open_views.contains(view)) {
        open_views.remove(view);
        open_views.push_back(view);
    }
    if (i_view_canvas* canvas = canvas_of(view))
        canvas->set_tool(get_current_tool());
}

void c_app0::close_view(i_document_view* view)
{
    // A view that is not open is closed already: queueing it again would
    // delete it twice.
    if (!view || !open_views.contains(view))
        return;
    open_views.remove(view);
    closed_views.push_back(view);
    CPicture* picture = view->picture();
    if (picture && !views_show_picture(open_views, picture) && open_pictures.contains(picture)) {
        open_pictures.remove(picture);
        closed_pictures.push_back(picture);
    }
    for (i_document_view* other : open_views)
        if (i_view_canvas* canvas = canvas_of(other))
            if (canvas->linked_view() == view)
                canvas->set_linked_view(nullptr);
}

void c_app0::notify_tool_changed(short tool, int group)
{
    const ptrvector<AppListener> listeners = app_listeners;
    for (AppListener* listener : listeners)
        listener->on_tool_state_changed(tool, group);
}

void c_app0::notify_view_changed(i_document_view* view)
{
    const ptrvector<c_navi_ui> told = navi_uis;
    for (c_navi_ui* ui : told)
        if (navi_uis.contains(ui))
            ui->view_changed(view);
}

namespace {

bool is_modifier_key(int key) { return key == 16 || key == 17 || key == 18 || key == 32; }

// The modifier table follows the keys (until the tool data does it).
void track_modifier(int key, unsigned char state)
{
    switch (key) {
    case 18: key_state[key_state_alt] = state; break;
    case 16: key_state[key_state_shift] = state; break;
    case 17: key_state[key_state_ctrl] = state; break;
    case 32: key_state[key_state_space] = state; break;
    case 29: key_state[key_state_muhenkan] = state; break;
    case 28: key_state[key_state_henkan] = state; break;
    default: break;
    }
}

}  // namespace

void c_app0::key_down(int key, unsigned /*shift*/)
{
    // A tool key still held: its repeats run nothing.
    if (pending_tool != 0)
        return;
    if (!tool_state)
        return;
    track_modifier(key, 1);
    if (paint::tool_data)
        paint::tool_data->update_temporary_tool(0);
    const int cursor = tool_cursor_index(get_current_tool());
    if (cursor != cursor_index)
        set_cursor(short(cursor));
    if (!preset_key_flag && !is_modifier_key(key)) {
        preset_key_flag = true;
        activate_key_preset(key);
    }
    // A preset applied by the key held now: the key runs no command.
    if (key_preset.active)
        return;
    if (!settings_registry)
        return;
    const int command = settings_registry->find_command_for_key(key, key_state[key_state_ctrl] != 0,
                                                                 key_state[key_state_shift] != 0,
                                                                 key_state[key_state_alt] != 0);
    if (command == 0x8000)
        return;
    if (command >= cmd::brush_tool && command <= 0x8C9F) {
        pending_tool = std::uint16_t(get_current_tool());
        pending_tool_time = timeGetTime();
    } else {
        pending_tool = 0;
    }
    services().exec_cmd(command);
}

void c_app0::key_up(int key)
{
    // A key released outside a pivot drag unsets the multi-touch pivot.
    paint::reset_view_pivot_outside_drag();
    if (!tool_state)
        return;
    track_modifier(key, 0);
    if (paint::tool_data)
        paint::tool_data->update_temporary_tool(0);
    if (!is_modifier_key(key)) {
        preset_key_flag = false;
        release_key_preset();
    }
    if (pending_tool != 0) {
        if (timeGetTime() - pending_tool_time > std::uint32_t(temp_tool_switch_ms))
            select_tool(short(pending_tool));
        pending_tool = 0;
    }
    const int cursor = tool_cursor_index(get_current_tool());
    if (cursor != cursor_index)
        set_cursor(short(cursor));
}

c_blend_func_data* c_app0::find_blend_func_by_key(const AnsiString& key) const
{
    for (c_blend_func_data* f : blend_funcs)
        if (f->key == key)
            return f;
    return nullptr;
}

c_blend_func_data* c_app0::find_blend_func_by_name(const AnsiString& name) const
{
    for (c_blend_func_data* f : blend_funcs)
        if (f->name == name)
            return f;
    return nullptr;
}

int c_app0::cursor_for_view(i_document_view* view, int index) const
{
    CPicture* picture = view ? view->picture() : nullptr;
    Layer* layer = get_current_layer_of(picture);
    if (layer && !layer->visible && !tool_cursor_on_hidden_layer && is_layer_edit_tool(get_current_tool()))
        return -18;
    return index;
}

// ---- c_app1 ----

c_app1::c_app1() { live_app = this; }

c_app1::~c_app1()
{
    live_app = nullptr;
    // Messages still queued are deleted, not run: nothing reaches the
    // application from here on.
    for (c_app_message* message : app_messages)
        delete message;
    app_messages.resize(0);
}

}  // namespace paint
