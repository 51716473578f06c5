/*
 * Carries out the window group's commands by id and tells the menu which of them are enabled and
 * which carry a check mark. Work on the tool windows goes through get_tool_window_set(), which is
 * null before start-up and after teardown, so a command that needs the set does nothing without
 * it. Windows that are made late are created by their own command just before it toggles them. The
 * menu refresh walks the item tree and passes the id in each leaf's Tag to window_command_checked.
 */
#include "app/window_commands.h"

#include "app/key_form.h"
#include "app/tool_box.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "ui/hosted_panels.h"
#include "platform/vcl/menus.h"
#include "ui/window_manager.h"

namespace paint {

namespace {


c_tool_window_set* windows() { return get_tool_window_set(); }

// The main page of panel window 1, null while it has none.
i_hosted_panel* simple_panel(c_tool_window_set* set)
{
    // Null covers three cases: no set, no panel window 1, or no tab with the keyword. Callers
    // therefore need a single test and may pass a null set.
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
    // The set must not be null. Commands without a case, such as those of the brush set, tool
    // option and custom windows, do nothing here, because those windows are not made by their own
    // command.
    switch (id) {
    case cmd::brush_window: set->open_brush_form(); break;
    case cmd::layer_window: set->open_layer_form(); break;
    case cmd::color_window: set->open_color_form(); break;
    case cmd::navigator_window: set->open_navi_form(); break;
    case cmd::panel_window1: set->open_panel_form1(); break;
    case cmd::panel_window2: set->open_panel_form2(); break;
    case cmd::layer_view_window: set->open_layer_view_form(); break;
    default: break;
    }
}

}  // namespace

// The range is half-open: 0x8DFF itself is not a window command.
bool is_window_command(int id) { return id >= cmd::tool_window_submenu && id < 0x8DFF; }

bool window_command_enabled(int id)
{
    c_tool_window_set* set = windows();
    switch (id) {
    case cmd::custom_window1: case cmd::custom_window2: case cmd::custom_window3: case cmd::custom_window4:
        // An empty custom slot holds null, which disables its command.
        return set && set->custom_windows[id - 0x8D10];
    case cmd::mirror_layer_view:
        return set && set->layer_view_window;
    case cmd::load_layout1: case cmd::load_layout2: case cmd::load_layout3: case cmd::load_layout4:
        // The distance from the submenu id is the layout number used in the file name. The check
        // is static, so it gives an answer even while there is no set.
        return c_tool_window_set::layout_file_exists(id - cmd::load_layout_submenu);
    case cmd::panel_color_section: case cmd::panel_brush1_section: case cmd::panel_brush2_section:
        return set && set->panel_window1;
    case cmd::tab_strip:
        return has_active_image_window();
    case cmd::start_page: case cmd::layout_page:
        // A page can be opened only while the active image window does not have it yet.
        return has_active_image_window() && !active_window_has_page(id);
    default:
        // Commands that need the set stay enabled without it; execute_window_command then ignores
        // them.
        return true;
    }
}

void execute_window_command(int id)
{
    c_tool_window_set* set = windows();
    switch (id) {
    case cmd::brush_window: case cmd::layer_window: case cmd::color_window: case cmd::navigator_window: case cmd::brush_set_window: case cmd::tool_option_window: case cmd::layer_view_window:
    case cmd::custom_window1: case cmd::custom_window2: case cmd::custom_window3: case cmd::custom_window4:
        if (set) {
            // Creation has to come first: a fixed window that was not opened at start-up does not
            // exist until then, and get_tool_window would have none to return.
            open_on_first_use(set, id);
            set->toggle_tool_window(set->get_tool_window(id));
        }
        break;
    case cmd::panel_window1:
        if (set) {
            open_on_first_use(set, id);
            // The field is read only after open_on_first_use, which may just have filled it.
            set->toggle_tool_window(set->panel_window1);
        }
        break;
    case cmd::panel_window2:
        if (set) {
            open_on_first_use(set, id);
            set->toggle_tool_window(set->panel_window2);
        }
        break;
    case cmd::toggle_ui:
        if (set)
            set->toggle_ui();
        break;
    case cmd::toggle_all_tool_windows:
        if (set)
            set->toggle_all_tool_windows();
        break;
    case cmd::vector_pressure_window: services().show_vector_stroke_pressure(nullptr); break;
    case cmd::create_custom_window:
        if (set)
            set->create_custom_window();
        break;
    case cmd::key_window:
        if (key_form)
            key_form->Show();
        break;
    case cmd::mirror_layer_view: layer_view_mirrored = !layer_view_mirrored; break;
    case cmd::save_layout1: case cmd::save_layout2: case cmd::save_layout3: case cmd::save_layout4:
        if (set)
            set->save_layout(id - cmd::save_layout_submenu);
        break;
    case cmd::load_layout1: case cmd::load_layout2: case cmd::load_layout3: case cmd::load_layout4:
        if (set)
            set->load_layout(id - cmd::load_layout_submenu);
        break;
    case cmd::tool_box_size:
        if (set && set->tool_box)
            set->tool_box->toggle_size();
        break;
    case cmd::tool_box_color:
        if (set && set->tool_box)
            set->tool_box->toggle_color_control();
        break;
    case cmd::tool_box_direction:
        if (set && set->tool_box)
            set->tool_box->toggle_direction();
        break;
    case cmd::panel_color_section: case cmd::panel_brush1_section: case cmd::panel_brush2_section:
        // The section index is the id's distance from panel_color_section, so the colour section
        // is 0. The three section ids must stay in the order of the panel's sections, here and in
        // window_command_checked.
        if (i_hosted_panel* panel = simple_panel(set))
            panel->set_section_visible(id - cmd::panel_color_section, !panel->section_visible(id - cmd::panel_color_section));
        break;
    case cmd::tab_strip: toggle_tab_strip(); break;
    case cmd::start_page: case cmd::layout_page: open_page_in_active_window(id); break;
    default: break;
    }
}

bool window_command_checked(int id)
{
    c_tool_window_set* set = windows();
    if (!set)
        return false;
    switch (id) {
    case cmd::tool_box_color: return set->tool_box && set->tool_box->color_control_visible();
    case cmd::panel_color_section: case cmd::panel_brush1_section: case cmd::panel_brush2_section: {
        i_hosted_panel* panel = simple_panel(set);
        return panel && panel->section_visible(id - cmd::panel_color_section);
    }
    default: {
        // An id that stands for no window gives null and so no mark; a window that exists but is
        // hidden is unmarked as well.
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
        // An item with children is a submenu: its entries are refreshed by recursion and it gets
        // no mark of its own.
        if (item->Count() > 0) {
            refresh_window_menu(item);
            continue;
        }
        const int id = item->Tag;
        const bool section = id >= cmd::panel_color_section && id <= cmd::panel_brush2_section;
        // Without panel window 1 the check would return false and wipe the mark, so the item is
        // skipped instead.
        if (section && !(set && set->panel_window1))
            continue;
        item->Checked = window_command_checked(id);
    }
}

bool is_tool_box_option_command(int id) { return id == cmd::tool_box_wider || id == cmd::tool_box_narrower || id == cmd::transparent_color; }

void execute_tool_box_option_command(int id)
{
    if (id == cmd::transparent_color) {
        if (ColorMgr* colors = get_color_mgr())
            colors->set_transparent(!colors->transparent);
        return;
    }
    // Any id other than tool_box_wider counts as narrower here, so callers must filter with
    // is_tool_box_option_command first.
    if (c_tool_window_set* set = windows())
        set->change_tool_box_width(id == cmd::tool_box_wider ? 1 : -1);
}

}  // namespace paint
