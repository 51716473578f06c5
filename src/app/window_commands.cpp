#include "app/window_commands.h"

#include "app/key_form.h"
#include "app/tool_box.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/color_mgr.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "ui/hosted_panels.h"
#include "platform/vcl/menus.h"
#include "ui/window_manager.h"

namespace paint {

namespace {

constexpr int start_page_command = 0x8D80;
constexpr int layout_page_command = 0x8D81;

c_tool_window_set* windows() { return get_tool_window_set(); }

// The main page of panel window 1, null while it has none.
i_hosted_panel* simple_panel(c_tool_window_set* set)
{
    if (!set || !set->panel_window1)
        return nullptr;
    for (int i = 0; i < set->panel_window1->tab_count(); ++i)
        if (set->panel_window1->tab(i).keyword == "simple_panel")
            return set->panel_window1->tab(i).hosted;
    return nullptr;
}

// The fixed windows made on their command's first use.
void open_on_first_use(c_tool_window_set* set, int id)
{
    switch (id) {
    case 0x8D01: set->open_brush_form(); break;
    case 0x8D02: set->open_layer_form(); break;
    case 0x8D03: set->open_color_form(); break;
    case 0x8D04: set->open_navi_form(); break;
    case 0x8D1B: set->open_panel_form1(); break;
    case 0x8D1C: set->open_panel_form2(); break;
    case 0x8D28: set->open_layer_view_form(); break;
    default: break;
    }
}

}  // namespace

bool is_window_command(int id) { return id >= 0x8D00 && id < 0x8DFF; }

bool window_command_enabled(int id)
{
    c_tool_window_set* set = windows();
    switch (id) {
    case 0x8D11: case 0x8D12: case 0x8D13: case 0x8D14:
        return set && set->custom_windows[id - 0x8D10];
    case 0x8D29:
        return set && set->layer_view_window;
    case 0x8D41: case 0x8D42: case 0x8D43: case 0x8D44:
        return c_tool_window_set::layout_file_exists(id - 0x8D40);
    case 0x8D70: case 0x8D71: case 0x8D72:
        return set && set->panel_window1;
    case 0x8D7A:
        return has_active_image_window();
    case start_page_command: case layout_page_command:
        return has_active_image_window() && !active_window_has_page(id);
    default:
        return true;
    }
}

void execute_window_command(int id)
{
    c_tool_window_set* set = windows();
    switch (id) {
    case 0x8D01: case 0x8D02: case 0x8D03: case 0x8D04: case 0x8D07: case 0x8D08: case 0x8D28:
    case 0x8D11: case 0x8D12: case 0x8D13: case 0x8D14:
        if (set) {
            open_on_first_use(set, id);
            set->toggle_tool_window(set->get_tool_window(id));
        }
        break;
    case 0x8D1B:
        if (set) {
            open_on_first_use(set, id);
            set->toggle_tool_window(set->panel_window1);
        }
        break;
    case 0x8D1C:
        if (set) {
            open_on_first_use(set, id);
            set->toggle_tool_window(set->panel_window2);
        }
        break;
    case 0x8D06:
        if (set)
            set->toggle_ui();
        break;
    case 0x8D09:
        if (set)
            set->toggle_all_tool_windows();
        break;
    case 0x8D1A: services().show_vector_stroke_pressure(nullptr); break;
    case 0x8D20:
        if (set)
            set->create_custom_window();
        break;
    case 0x8D21:
        if (key_form)
            key_form->Show();
        break;
    case 0x8D29: layer_view_mirrored = !layer_view_mirrored; break;
    case 0x8D31: case 0x8D32: case 0x8D33: case 0x8D34:
        if (set)
            set->save_layout(id - 0x8D30);
        break;
    case 0x8D41: case 0x8D42: case 0x8D43: case 0x8D44:
        if (set)
            set->load_layout(id - 0x8D40);
        break;
    case 0x8D60:
        if (set && set->tool_box)
            set->tool_box->toggle_size();
        break;
    case 0x8D61:
        if (set && set->tool_box)
            set->tool_box->toggle_color_control();
        break;
    case 0x8D62:
        if (set && set->tool_box)
            set->tool_box->toggle_direction();
        break;
    case 0x8D70: case 0x8D71: case 0x8D72:
        if (i_hosted_panel* panel = simple_panel(set))
            panel->set_section_visible(id - 0x8D70, !panel->section_visible(id - 0x8D70));
        break;
    case 0x8D7A: toggle_tab_strip(); break;
    case start_page_command: case layout_page_command: open_page_in_active_window(id); break;
    default: break;
    }
}

bool window_command_checked(int id)
{
    c_tool_window_set* set = windows();
    if (!set)
        return false;
    switch (id) {
    case 0x8D61: return set->tool_box && set->tool_box->color_control_visible();
    case 0x8D70: case 0x8D71: case 0x8D72: {
        i_hosted_panel* panel = simple_panel(set);
        return panel && panel->section_visible(id - 0x8D70);
    }
    default: {
        const TToolForm* window = set->get_tool_window(id);
        return window && window->Visible();
    }
    }
}

void refresh_window_menu(TMenuItem* menu)
{
    if (!menu)
        return;
    c_tool_window_set* set = windows();
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        if (item->Count() > 0) {
            refresh_window_menu(item);
            continue;
        }
        const int id = item->Tag;
        const bool section = id >= 0x8D70 && id <= 0x8D72;
        if (section && !(set && set->panel_window1))
            continue;
        item->Checked = window_command_checked(id);
    }
}

bool is_tool_box_option_command(int id) { return id == 0x9026 || id == 0x9027 || id == 0x9050; }

void execute_tool_box_option_command(int id)
{
    if (id == 0x9050) {
        if (ColorMgr* colors = get_color_mgr())
            colors->set_transparent(!colors->transparent);
        return;
    }
    if (c_tool_window_set* set = windows())
        set->change_tool_box_width(id == 0x9026 ? 1 : -1);
}

}  // namespace paint
