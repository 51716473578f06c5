// The brush manager: the four tool brushes and the current brush, the
// parameter registry with the generic read and write by id, the listeners
// that follow brush changes, and the tip and texture sources brushes name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_set.h"
#include "brush/params/brush_param_table.h"
#include "brush/sources/tip_sources.h"
#include "foundation/app_listener.h"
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

    // Start-up after the constructor: the tip and texture sources of the
    // program's "brush_bitmap" and "texture" folders (and one level of
    // sub-folders), the four tool brushes with brush 0 current, the
    // application listener, the brush sets, then "config/brush.cfg".
    void init();
    // The files "*.bmp" then "*.png" of folder and of each of its
    // sub-folders, passed to add (file name, path, folder name).
    void scan_sources(const AnsiString& folder,
                      void (c_brush_mgr::*add)(const AnsiString&, const AnsiString&, const AnsiString&));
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

    // Brush sets. The user sets are read from "config/brushset0" + i +
    // ".cfg" (i below setting::brush_set_count) and written back at exit in their
    // current order; the sample sets ("config/samplebs00.cfg" and every
    // "brush_set/*.cfg") are only read.
    void load_brush_sets();
    void save_brush_sets();
    // Moves a user set before or after another user set and tells the
    // brush-set listeners. A set moved onto itself, or a set or target that
    // is not a user set, changes nothing and tells nobody.
    void move_brush_set_before(c_brush_set* set, c_brush_set* target);
    void move_brush_set_after(c_brush_set* set, c_brush_set* target);

    // The tool brushes in "config/brush.cfg" under "brush[" + i + "]". Keys
    // read and not written (".bitmap_folder") stay in the file and go back.
    void load_tool_brushes();
    void save_tool_brushes();
    void load_tool_brush_entry(c_config_file& file, const AnsiString& prefix, c_brush& brush);
    void save_tool_brush_entry(c_config_file& file, const AnsiString& prefix, const c_brush& brush);

    // The two outside forms of the current brush: the brush text (clipboard,
    // built-in samples, presets) and the brush file ".fpb", both the keys of
    // a stored brush under "b". Reading applies to the current brush (notice
    // 999) only after the whole text was read, so a number that does not
    // parse raises the conversion error and changes nothing; without a
    // current brush nothing changes. The name is not stored, so reading
    // leaves the current brush with an empty name.
    AnsiString write_brush_text() const;
    void read_brush_text(const AnsiString& text);
    void save_brush_file(const AnsiString& path) const;
    void load_brush_file(const AnsiString& path);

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
    std::vector<std::unique_ptr<c_brush_set>> sample_sets;  // read only
    std::vector<std::unique_ptr<c_brush_set>> user_sets;    // written back at exit
    ptrvector<c_brush_set_ui> brush_set_listeners;  // not owned

    // Selects the tool brush of the tool the application selects.
    class c_brush_mgr_app_ui : public AppListener {
    public:
        explicit c_brush_mgr_app_ui(c_brush_mgr* manager) : manager(manager) {}
        void on_tool_selected(int tool) override { manager->select_tool_brush(tool); }
        c_brush_mgr* manager;
    };
    c_brush_mgr_app_ui app_listener{this};
    // "config/brush.cfg"; made by init, so a manager that was never started
    // writes nothing when it goes.
    std::unique_ptr<c_config_file> tool_brush_file;

private:
    void move_brush_set(c_brush_set* set, c_brush_set* target, int offset);
    // Applies a stored brush read from a brush text or file.
    void apply_read_brush(const c_custom_brush& read);
};

// The program's brush manager, or null.
c_brush_mgr* get_brush_mgr();
// The current brush, or null when there is no manager.
c_brush* get_current_brush();

}  // namespace paint
