// The main menu bar of a window: its menus and items, each item carrying
// its command identifier as tag. Opening a menu refreshes its items'
// enabled state, check marks and shortcut texts; choosing an item runs its
// command through the dispatcher. The menu of window index 0 also has the
// window, script, brush and alpha menus.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/ansi_string.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"

namespace paint {

class TFuboMenu {
public:
    // One script submenu: its path (every component up to and including
    // it, each followed by "/") and its item.
    struct c_script_menu {
        AnsiString path;
        TMenuItem* item = nullptr;
    };

    // Fills the main menu's bar for the window of that index.
    void build(TForm* owner, TMainMenu* menu, int index);
    // Every item's click: the exit item closes the program; an opened menu
    // refreshes its children; a leaf runs its command.
    void on_item_click(TObject* sender);
    // Fills the script menu from the script host's list, once.
    void on_script_menu_click(TObject* sender);
    // Adds a script item under the submenus its path names ("/" between
    // levels), making the missing submenus.
    void add_script_menu_item(const AnsiString& path, int id);

    unsigned char script_menu_filled = 0;
    TMenuItem* script_menu = nullptr;
    TMenuItem* file_menu = nullptr;
    TMenuItem* size_parent = nullptr;
    // The new-image size items: the size last used, then each other line of
    // the preset file; made again each time the file menu opens.
    std::vector<TMenuItem*> size_items;
    std::vector<TMenuItem*> recent_items;
    TMenuItem* recent_separator = nullptr;
    TMenuItem* exit_item = nullptr;
    TMenuItem* edit_menu = nullptr;
    TMenuItem* image_menu = nullptr;
    TMenuItem* layer_menu = nullptr;
    TMenuItem* layer_mask_item = nullptr;
    TMenuItem* show_active_layer_item = nullptr;
    TMenuItem* select_menu = nullptr;
    TMenuItem* show_select_item = nullptr;
    TMenuItem* view_menu = nullptr;
    TMenuItem* mirror_item = nullptr;
    TMenuItem* mirror_vert_item = nullptr;
    TMenuItem* antialias_item = nullptr;
    TMenuItem* hq_a_item = nullptr;
    TMenuItem* hq_b_item = nullptr;
    TMenuItem* ruler_item = nullptr;
    TMenuItem* window_menu = nullptr;
    TMenuItem* load_layout_menu = nullptr;
    TMenuItem* help_menu = nullptr;
    TMenuItem* brush_menu = nullptr;
    TMenuItem* alpha_menu = nullptr;
    TMenuItem* simd_none_item = nullptr;
    TMenuItem* sse2_item = nullptr;
    TMenuItem* stamp_item = nullptr;
    TMenuItem* multitouch_item = nullptr;
    TMenuItem* line_eraser_item = nullptr;
    TMenuItem* link_item = nullptr;
    TMenuItem* link_h_item = nullptr;
    TMenuItem* link_s_item = nullptr;
    TMenuItem* link_v_item = nullptr;
    TMenuItem* autosave_items[5] = {};
    TMenuItem* correct_s_items[5] = {};
    // None, 300 and 500 milliseconds.
    TMenuItem* temp_tool_items[3] = {};
    std::vector<std::unique_ptr<c_script_menu>> script_submenus;
    TForm* form = nullptr;

private:
    // A captioned item (en null: a plain one); caption "-" makes a separator.
    TMenuItem* add_item(TMenuItem* parent, int id, const char* ja, const char* en);
    void refresh_file_menu(TObject* sender);
    void make_size_items();
    void refresh_layer_menu(TObject* sender);
    void refresh_select_menu(TObject* sender);
    void refresh_view_menu(TObject* sender);
    void refresh_window_menu(TObject* sender);
    void refresh_alpha_menu(TObject* sender);
    void build_file_menu(TMenuItem* bar);
    void build_alpha_menu(TMenuItem* bar);
};

// The shortcut as the menu shows it: modifier names and the key's name
// joined by "+" ("Ctrl+Z"); empty for none.
AnsiString menu_shortcut_text(int shortcut);
// A recent file's caption: a path over 50 characters becomes its first
// folder, "/.../" and the file name, unless that is not shorter.
AnsiString recent_file_caption(const AnsiString& path);

}  // namespace paint
