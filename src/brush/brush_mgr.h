// The brush manager: the four tool brushes and the current brush, the
// parameter registry with the generic read and write by id, the listeners
// that follow brush changes, and the tip and texture sources brushes name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/params/brush_param_table.h"
#include "brush/sources/tip_sources.h"
#include "foundation/ptrvector.h"
#include "foundation/string_list.h"

namespace paint {

// A listener of brush changes; panel controls bound to a brush derive one.
class c_brush_ui {
public:
    virtual ~c_brush_ui() = default;
    virtual void on_current_brush_changed(c_brush* new_brush, c_brush* old_brush)
    {
        (void)new_brush;
        (void)old_brush;
    }
    // code: the parameter id, or 999 when every parameter may have changed.
    virtual void on_param_changed(c_brush* brush, int code)
    {
        (void)brush;
        (void)code;
    }
};

// The tool brushes in order.
enum tool_brush_index : int {
    tool_brush_brush = 0,
    tool_brush_eraser = 1,
    tool_brush_selection = 2,
    tool_brush_selection_eraser = 3,
    tool_brush_count = 4,
};

class c_brush_mgr {
public:
    // Empty lists, no current brush, the registry filled. The first manager
    // alive becomes the program's manager (get_brush_mgr).
    c_brush_mgr();
    virtual ~c_brush_mgr();
    c_brush_mgr(const c_brush_mgr&) = delete;
    c_brush_mgr& operator=(const c_brush_mgr&) = delete;

    // Start-up after the constructor: the four tool brushes, brush 0 current.
    // TODO: the folder scan for tips and textures, the application listener,
    // the brush sets and "brush.cfg" come with the brush files.
    void init();
    // The four tool brushes with their start values; each takes the first
    // tip source as its tip. Tool brush 0 becomes current, without notice.
    void create_tool_brushes();

    void add_listener(c_brush_ui* listener);
    void remove_listener(c_brush_ui* listener);

    // Makes brush current (nothing for null or the current one); notify
    // tells every listener (new, old) in registration order.
    void set_current_brush(c_brush* brush, bool notify);
    c_brush* current_brush() const { return current; }
    // Tool 2 brush, 3 eraser, 5 selection brush, 6 selection eraser make
    // their tool brush current with notification; other tools change nothing.
    void select_tool_brush(int tool);

    void notify_param_changed(c_brush* brush, int code);

    // The first source of that file name and folder, else the first of that
    // file name, else null.
    BrushBitmapSource* find_brush_bitmap(const AnsiString& file_name, const AnsiString& folder) const;
    c_texture_bitmap* find_texture(const AnsiString& file_name, const AnsiString& folder) const;
    void add_brush_bitmap_source(const AnsiString& file_name, const AnsiString& path, const AnsiString& folder);
    void add_texture(const AnsiString& file_name, const AnsiString& path, const AnsiString& folder);

    const c_brush_param_info* find_param_info(int id) const;
    const c_brush_param_info_s* find_string_param(int id) const;

    // Generic access by id, as the panels, menus and scripts use it. The
    // setter applies no limits (callers with outside values clamp first,
    // clamp_brush_param); the getter throws "error" for unregistered ids.
    void set_param(c_brush* brush, std::int16_t id, double value);
    double get_param(const c_brush* brush, std::int16_t id) const;
    void set_string_param(c_brush* brush, int id, const AnsiString& text);
    AnsiString get_string_param(const c_brush* brush, int id) const;

    ptrvector<c_brush_ui> listeners;  // not owned
    std::vector<std::unique_ptr<c_brush>> tool_brushes;  // tool_brush_count entries after init
    c_brush* current = nullptr;
    c_string_list texture_folders;  // folders holding a texture, "/" for the top
    c_string_list tip_folders;      // the same for tip sources
    std::vector<std::unique_ptr<BrushBitmapSource>> tip_sources;
    std::vector<std::unique_ptr<c_texture_bitmap>> textures;
    std::vector<c_brush_param_info> params;
    std::vector<c_brush_param_info_s> string_params;
};

// The program's brush manager, or null.
c_brush_mgr* get_brush_mgr();
// The current brush, or null when there is no manager.
c_brush* get_current_brush();

}  // namespace paint
