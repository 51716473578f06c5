#include "app/command_dispatch.h"

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/commands.h"
#include "app/dialog_registry.h"
#include "app/group_executors.h"
#include "app/option_executors.h"
#include "app/paint_app.h"
#include "app/script_registry.h"
#include "app/sounds.h"
#include "app/notebook.h"
#include "app/window_commands.h"
#include "foundation/tool_kinds.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/caught_exception.h"
#include "platform/vcl/application.h"
#include "tools/tool_data.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"

namespace paint {

namespace {

using cmd::group;
using cmd::in_group;

// The identifiers that still run on a vector layer, whose pixels are its
// strokes: undo, redo, the brush, brush size steps, whole file, layer,
// window, view and help groups (but the vertical view mirror), and the
// vector layer's own switches.
bool admitted_on_vector_layer(int id)
{
    switch (id) {
    case cmd::undo: case cmd::redo: case cmd::brush_tool: return true;
    case cmd::mirror_view_vertically: return false;
    case cmd::brush_size_up: case cmd::brush_size_down: return true;
    default: break;
    }
    for (group g : {group::file, group::layer, group::windows, group::view, group::help})
        if (in_group(id, g))
            return true;
    return id == cmd::vector_auto_deselect || id == cmd::brush_freehand || id == cmd::brush_curve;
}

bool current_layer_is_vector()
{
    const Layer* layer = get_current_layer_of(get_active_picture());
    return layer && layer->vector_flag;
}

struct tool_command {
    int id;
    short tool;
};

const tool_command tool_commands[] = {
    {cmd::brush_tool, tool_brush},
    {cmd::eraser_tool, tool_eraser},
    {cmd::selection_brush_tool, tool_selection_brush},
    {cmd::selection_eraser_tool, tool_selection_eraser},
    {cmd::eyedropper_tool, tool_eyedropper},
    {cmd::bucket_tool, tool_bucket},
    {cmd::magic_wand_tool, tool_magic_wand},
    {cmd::lasso_tool, tool_lasso},
    {cmd::shape_tool, tool_shape},
    {cmd::gradation_tool, tool_gradation},
    {cmd::hand_tool, tool_hand},
    {cmd::zoom_tool, tool_zoom},
    {cmd::rotate_tool, tool_rotate},
    {cmd::move_tool, tool_number::tool_move},
    {cmd::path_tool, tool_path},
    {cmd::vector_tool, tool_vector},
    {cmd::panel_guide_tool, tool_panel_guide},
};

// Brush sub-modes 1 to 6: freehand, line, polyline, curve, ellipse,
// rectangle.
constexpr int first_brush_mode_command = cmd::brush_freehand;
constexpr int last_brush_mode_command = cmd::brush_rectangle;

struct command_sound {
    int id;
    const char* name;
};

const command_sound command_sounds[] = {
    {cmd::undo, "undo"},         {cmd::redo, "redo"},          {cmd::new_image, "new_image"},
    {cmd::new_image_from_preset, "new_image2"},   {cmd::open, "open_image"},    {cmd::save, "save_image"},
    {cmd::close, "close"},        {cmd::save_as, "save_image_as"}, {cmd::copy, "copy"},
    {cmd::cut, "cut"},          {cmd::paste, "paste"},         {cmd::copy_with_alpha, "copy"},
    {cmd::paste_with_alpha, "paste"},        {cmd::erase, "erase"},         {cmd::fill, "fill"},
    {cmd::canvas_size, "canvas_size"},  {cmd::tone_curve, "tone_curve"},    {cmd::tone_curve_hsv, "tone_curve_hsv"},
    {cmd::new_layer, "new_layer"},    {cmd::new_layer_1bit, "new_1bit_layer"}, {cmd::new_layer_8bit, "new_8bit_layer"},
    {cmd::delete_layer, "delete_layer"}, {cmd::duplicate_layer, "duplicate_layer"}, {cmd::duplicate_folder, "duplicate_folder"},
    {cmd::duplicate_folder_visible_only, "duplicate_folder"}, {cmd::new_folder, "new_folder"}, {cmd::merge_down, "merge_down_layer"},
    {cmd::dry_layer, "dry_layer"},    {cmd::extract_line, "extract_line"},  {cmd::show_current_layer_only, "display_current_layer"},
    {cmd::zoom_in, "zoomin"},       {cmd::zoom_out, "zoomout"},       {cmd::mirror_view, "hreverse"},
    {cmd::mirror_view_vertically, "vreverse"},     {cmd::mirror_view_at_cursor, "hreverse"},      {cmd::mirror_view_vertically_at_cursor, "vreverse"},
    {cmd::select_all, "select_all"},   {cmd::deselect, "deselect"},      {cmd::expand_selection, "select_modify_expand"},
    {cmd::contract_selection, "select_modify_contract"}, {cmd::new_view, "new_view"}, {cmd::new_tab, "new_tab"},
    {cmd::version_info, "version"},      {cmd::eyedropper_screen, "spuit_screen"},  {cmd::brush_tool, "brush_tool"},
    {cmd::eraser_tool, "erase_tool"},   {cmd::selection_brush_tool, "sel_brush_tool"}, {cmd::selection_eraser_tool, "sel_erase_tool"},
    {cmd::hand_tool, "hand_tool"},    {cmd::zoom_tool, "zoom_tool"},     {cmd::rotate_tool, "rotate_tool"},
    {cmd::lasso_tool, "lasso_tool"},   {cmd::bucket_tool, "bucket_tool"},   {cmd::eyedropper_tool, "spuit_tool"},
    {cmd::gradation_tool, "gradation_tool"}, {cmd::move_tool, "move_tool"},
};

// The range commands that show a dialog; without a registered one they
// raise the not-built-yet error, which the dispatcher reports.
bool is_dialog_range_command(int id)
{
    switch (id) {
    case cmd::preferences: case cmd::canvas_size: case cmd::tone_curve: case cmd::tone_curve_hsv: return true;
    default: return has_dialog_command(id);
    }
}

// The range commands that show a registered dialog: the canvas and the
// filters need a picture (the filters a plain pixel layer), none may start
// while a stroke runs.
bool dialog_command_enabled(int id)
{
    if (is_left_button_held_on_current_view())
        return false;
    Pic* picture = get_active_pic();
    switch (id) {
    case cmd::canvas_size:
        return picture != nullptr;
    case cmd::tone_curve:
    case cmd::tone_curve_hsv: {
        // A visible plain pixel layer: the preview must show what it does.
        Layer* layer = picture ? picture->current_layer() : nullptr;
        return layer && layer->visible && !layer->vector_flag && !layer->vector_mark && !layer->is_folder() &&
               !layer->is_folder_end();
    }
    default:
        return true;
    }
}

// The general plug-in hears of every command before it runs; the command
// runs whatever it answers.
void plugin_on_command(int id) { notify_plugin_of_command(id); }

// The executors of the range groups. Only the tool group runs so far; the
// others' commands are disabled until their executors exist.
void route_command(int id)
{
    if (in_group(id, group::tools))
        execute_tool_command(id);
    else if (in_group(id, group::view))
        CanvasView::run_view_command(dynamic_cast<c_view*>(active_view), id);
    else if (is_dialog_range_command(id))
        run_dialog_command(id);
    else if (is_window_command(id))
        execute_window_command(id);
    else if (is_note_command(id))
        execute_note_command(id);
    else if (is_tool_box_option_command(id))
        execute_tool_box_option_command(id);
    else if (group_command_known(id))
        execute_group_command(id);
    else if (option_command_known(id))
        execute_option_command(id);
    else if (in_group(id, group::script_menu))
        run_menu_script_command(id);
    // The rest of the options have no executor yet: they run nothing.
}

}  // namespace

const char* command_sound_name(int id)
{
    for (const command_sound& sound : command_sounds)
        if (sound.id == id)
            return sound.name;
    return "";
}

void play_command_sound(int id)
{
    const char* name = command_sound_name(id);
    if (*name)
        play_event_sound(name);
}

bool is_recorded_cmd(int id)
{
    if (id == cmd::crop_to_division)
        return true;
    return !in_group(id, group::view) && !in_group(id, group::windows) && !in_group(id, group::options);
}

bool is_cmd_enabled(int id)
{
    if (id == 0)
        return true;
    if (const Command* command = AppCommandSet::find(id))
        return command->enabled();
    if (current_layer_is_vector() && !admitted_on_vector_layer(id))
        return false;
    if (in_group(id, group::tools))
        return tool_command_enabled(id);
    if (is_dialog_range_command(id))
        return dialog_command_enabled(id);
    if (is_window_command(id))
        return window_command_enabled(id);
    if (is_note_command(id))
        return note_command_enabled(id);
    if (is_tool_box_option_command(id))
        return true;
    if (group_command_known(id))
        return group_command_enabled(id);
    if (option_command_known(id))
        return option_command_enabled(id);
    if (in_group(id, group::view)) {
        CanvasView* view = active_canvas_view();
        return view && !is_left_button_held_on_current_view() && view->is_view_command_enabled(id);
    }
    // The rest of the file, edit, image, layer, path, selection, view,
    // window and help groups is disabled.
    for (group g : {group::file, group::edit, group::image, group::layer, group::paths, group::select, group::view,
                    group::windows, group::help})
        if (in_group(id, g))
            return false;
    for (group g : {group::always_enabled_a0, group::brush_presets, group::script_menu, group::reserved,
                    group::always_enabled})
        if (in_group(id, g))
            return true;
    // The option executor knows no identifier yet.
    return false;
}

void exec_cmd(int id)
{
    try {
        if (Command* command = AppCommandSet::find(id)) {
            if (command->enabled()) {
                plugin_on_command(id);
                play_command_sound(id);
                command->execute();
            }
            return;
        }
        if (!is_cmd_enabled(id))
            return;
        CPicture* picture = get_active_picture();
        if (Pic* p = get_active_pic(); p && id == cmd::transform && p->float_object)
            p->commit_float();
        plugin_on_command(id);
        play_command_sound(id);
        c_pic_set_cmd scope(is_recorded_cmd(id) ? id : 0, picture);
        route_command(id);
    } catch (...) {
        // Whatever the command did before it failed stays; the bracket was
        // closed by the unwinding. The user sees the short box, the
        // developer why.
        debug_print_caught();
        show_message_box("Unknown Error", MB_OK);
    }
}

// ---- tool group ----

short tool_of_command(int id)
{
    for (const tool_command& command : tool_commands)
        if (command.id == id)
            return command.tool;
    return 0;
}

int brush_mode_of_command(int id)
{
    return id >= first_brush_mode_command && id <= last_brush_mode_command ? id - first_brush_mode_command + 1 : 0;
}

bool tool_command_enabled(int) { return !is_left_button_held_on_current_view(); }

void execute_tool_command(int id)
{
    if (const short tool = tool_of_command(id)) {
        if (c_paint_app* app = get_app())
            app->select_tool(tool);
    } else if (const int mode = brush_mode_of_command(id)) {
        select_brush_mode(mode);
    }
}

}  // namespace paint
