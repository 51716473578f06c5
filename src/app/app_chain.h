// The application object, built as a chain of classes with single
// inheritance, each adding one layer: CApp (folders, folder icons,
// listeners, the 8-bit tile pool), CFPApp (pictures and idle registries),
// c_app0 (views, step lists, engine objects, key routing), c_app1 (the
// document dialogs and the deferred messages). c_paint_app (paint_app.h)
// completes it and runs start-up and teardown.
#pragma once

#include <cstdint>

#include "app/file_dialogs.h"
#include "app/key_presets.h"
#include "foundation/app_listener.h"
#include "foundation/ptrvector.h"
#include "foundation/registry_list.h"
#include "foundation/services.h"
#include "platform/core/ansi_string.h"
#include "platform/gdi/gdi_types.h"

class TBitmap;
class TStringList;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
}  // namespace sgui

namespace paint {

class c_blend_func_data;
class c_blend_dll;
class c_app_resource;
class c_app_impl;
class c_navi_ui;
class c_note;
class TModalForm;
class ClipObject;
class Layer;

// The tool state the application keeps until the tools' own tool data
// takes over: the selected tool and the tool lent by a held key (0: none).
class c_app_tool_state {
public:
    short selected_tool = 2;
    short temporary_tool = 0;
};

// What the application calls on the panels' navigator listeners (the zoom
// and rotation rows), navigators and sub-views; they register through
// app_registry.h and come with their windows.
class c_navi_ui {
public:
    virtual ~c_navi_ui() = default;
    // A view's zoom or rotation changed.
    virtual void view_changed(i_document_view* view) { (void)view; }
    // The active view becomes view (null: none); told before the
    // application's own bookkeeping moves to it.
    virtual void active_view_changed(i_document_view* view) { (void)view; }
    // Navigators and sub-views: whether their window exists, and one step
    // of their idle rendering within the pass's budget.
    virtual bool has_window() const { return false; }
    virtual void render_step(int* budget, bool* done) { (void)budget, (void)done; }
};

class CApp {
public:
    CApp();
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    virtual void broadcast(const AnsiString& message, void* data, int value);
    virtual HDC create_memory_dc() = 0;

    AnsiString texture_folder;
    AnsiString bitmap_folder;
    TBitmap* folder_open_bitmap = nullptr;
    TBitmap* folder_close_bitmap = nullptr;
    ptrvector<AppListener> app_listeners;
    ScTileMgr* sc_tile_mgr = nullptr;
};

class CFPApp : public CApp {
public:
    ptrvector<CPicture> open_pictures;
    ptrvector<CPicture> closed_pictures;
    // Registered by thousands (a row of a long layer list has several):
    // each goes without a search.
    registry_list<c_idle_handler> idle_handlers;
    registry_list<sgui::TWinControl2> idle_win_controls;
    registry_list<sgui::TGraphicControl2> idle_graphic_controls;
    ptrvector<c_navi_ui> navi_uis;
    ptrvector<c_navi_ui> navi_ctrls;
    ptrvector<c_navi_ui> sub_view_ctrls;
};

class c_app0 : public CFPApp {
public:
    c_app0();
    ~c_app0() override;

    void broadcast(const AnsiString& message, void* data, int value) override;
    // Opens a picture file by its extension (documents.cpp): an open file
    // comes back as it is; a missing file or an unknown extension gives
    // null; a reader's failure raises.
    virtual CPicture* open_file(const AnsiString& path);
    // The open picture whose folder and name give the full path, or null.
    CPicture* find_open_picture(const AnsiString& path) const;
    // Moves or appends the path to the end of the recent-file list.
    void add_recent_file(const AnsiString& path);
    // A new picture with one layer; a zero width or height is told, any
    // other size outside 1 to 30000 gives null silently.
    CPicture* new_image(int width, int height, double resolution, const AnsiString& name);
    void new_image_with_dialog();
    // Writes the picture by the path's extension; true when written.
    bool write_picture(CPicture* picture, const AnsiString& path);
    virtual void set_cursor(short index);
    virtual void idle_tail() {}
    // Told 0 when a modal dialog opens and 1 when it closes; nothing else.
    virtual void set_modal_state(unsigned char state) { (void)state; }
    virtual i_document_view* open_view(CPicture* picture, int no_window) = 0;
    virtual void select_tool(short tool) = 0;
    virtual void set_active_view(i_document_view* view);
    virtual void fill_selection(CPicture* picture);
    virtual void crop_to_selection(CPicture* picture);

    // Start-up steps, in the order init calls them.
    void load_startup_files();
    void create_core_objects();
    void create_app_impl();
    // Teardown step: the engine objects, after views and pictures are gone.
    void destroy_core_objects();

    void close_view(i_document_view* view);
    void notify_tool_changed(short tool, int group);
    void notify_view_changed(i_document_view* view);
    void key_down(int key, unsigned shift);
    void key_up(int key);
    c_blend_func_data* find_blend_func_by_key(const AnsiString& key) const;
    c_blend_func_data* find_blend_func_by_name(const AnsiString& name) const;
    // The cursor of the current tool for one view: the "no" cursor where a
    // layer tool meets a hidden current layer.
    int cursor_for_view(i_document_view* view, int index) const;

    ClipObject* clip_object = nullptr;
    TileMgr* tile_mgr = nullptr;
    c_note* note = nullptr;  // the open note in notebook mode (notebook.h)
    TStringList* zoom_list = nullptr;
    TStringList* recent_files = nullptr;
    TStringList* brush_sizes = nullptr;
    c_fp_open_dialog brush_open_dialog{"file_dialog3"};
    c_fp_save_dialog brush_save_dialog{"file_dialog3"};
    c_temp_files* temp_files = nullptr;
    ptrvector<i_document_view> open_views;
    ptrvector<i_document_view> closed_views;
    short cursor_index = 0;
    ptrvector<c_blend_func_data> blend_funcs;
    // Every blend plug-in library tried, loaded or not (blend_plugins.h).
    ptrvector<c_blend_dll> blend_dlls;
    // The interface icons (app_resource.h), made at start-up.
    c_app_resource* resource = nullptr;
    std::int32_t picture_counter = 0;
    c_app_impl* app_impl = nullptr;
    std::uint16_t pending_tool = 0;
    std::uint32_t pending_tool_time = 0;
    std::int32_t selection_phase = 0;
    // Set while a key other than the modifiers is down (key presets).
    bool preset_key_flag = false;
    // The key presets (key_presets.h), loaded with the engine objects and
    // saved when they go.
    key_preset_tables key_presets;
    key_preset_state key_preset;
    // The tool state until the tools own it; made with the engine objects.
    c_app_tool_state* tool_state = nullptr;
    // Set when start-up failed part way: teardown then writes no settings.
    bool start_failed = false;
    // Free transform of the current layer (a folder: its layers) through
    // its modal dialog; the idle pass serves only the dialog while it runs.
    void free_transform(CPicture* picture);
    TModalForm* free_transform_form = nullptr;
};

class c_app1 : public c_app0 {
public:
    c_app1();
    ~c_app1() override;

    c_fp_save_dialog save_dialog{"file_dialog"};
    c_fp_open_dialog open_dialog{"file_dialog"};
    c_fp_save_dialog png_save_dialog{"file_dialog2"};
    c_fp_save_dialog fv_save_dialog{"file_dialog3"};
    c_fp_open_dialog fv_open_dialog{"file_dialog3"};
    ptrvector<c_app_message> app_messages;

    // The document operations of the commands (documents.cpp).
    CPicture* open_with_dialog();
    CPicture* new_image_from_preset();
    bool save(CPicture* picture);
    bool save_as(CPicture* picture);
    CPicture* duplicate_picture(CPicture* picture, int width, int height);
    bool export_layer_png(CPicture* picture, Layer* layer);
    bool export_vector_layer(CPicture* picture, Layer* layer);
    void import_vector_layer(CPicture* picture);
};

// The recent-file count of fp.cfg "r010253" (default 10), held to 0..20.
int recent_file_count();

}  // namespace paint
