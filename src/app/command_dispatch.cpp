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
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/caught_exception.h"
#include "platform/vcl/application.h"
#include "tools/tool_data.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"

namespace paint {

namespace {

// A group's identifiers run from 0xNN00 up to, but not including, 0xNNFF.
bool in_group(int id, int group) { return id >= group * 256 && id < group * 256 + 0xFF; }

// The identifiers that still run on a vector layer, whose pixels are its
// strokes: undo, redo, the brush, brush size steps, whole file, layer,
// window, view and help groups (but the vertical view mirror), and the
// vector layer's own switches.
bool admitted_on_vector_layer(int id)
{
    switch (id) {
    case 0x8301: case 0x8302: case 0x8C01: return true;
    case 0x8B21: return false;
    case 0x9011: case 0x9012: return true;
    default: break;
    }
    for (int group : {0x82, 0x85, 0x8D, 0x8B, 0x8E})
        if (in_group(id, group))
            return true;
    return id == 0x905A || id == 0x8CA1 || id == 0x8CA4;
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
    {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6},  {0x8C10, 11}, {0x8C20, 8},
    {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C30, 1},  {0x8C31, 9},
    {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
};

// Brush sub-modes 1 to 6: freehand, line, polyline, curve, ellipse,
// rectangle.
constexpr int first_brush_mode_command = 0x8CA1;
constexpr int last_brush_mode_command = 0x8CA6;

struct command_sound {
    int id;
    const char* name;
};

const command_sound command_sounds[] = {
    {0x8301, "undo"},         {0x8302, "redo"},          {0x8201, "new_image"},
    {0x8205, "new_image2"},   {0x8202, "open_image"},    {0x8203, "save_image"},
    {0x8208, "close"},        {0x8204, "save_image_as"}, {0x8311, "copy"},
    {0x8312, "cut"},          {0x8313, "paste"},         {0x8326, "copy"},
    {0x8325, "paste"},        {0x8314, "erase"},         {0x830A, "fill"},
    {0x8401, "canvas_size"},  {0x8402, "tone_curve"},    {0x8403, "tone_curve_hsv"},
    {0x8501, "new_layer"},    {0x8513, "new_1bit_layer"}, {0x8514, "new_8bit_layer"},
    {0x8503, "delete_layer"}, {0x8502, "duplicate_layer"}, {0x8517, "duplicate_folder"},
    {0x8518, "duplicate_folder"}, {0x8539, "new_folder"}, {0x8504, "merge_down_layer"},
    {0x8552, "dry_layer"},    {0x8510, "extract_line"},  {0x8538, "display_current_layer"},
    {0x8B12, "zoomin"},       {0x8B13, "zoomout"},       {0x8B20, "hreverse"},
    {0x8B21, "vreverse"},     {0x8B28, "hreverse"},      {0x8B29, "vreverse"},
    {0x8601, "select_all"},   {0x8602, "deselect"},      {0x8610, "select_modify_expand"},
    {0x8611, "select_modify_contract"}, {0x8B01, "new_view"}, {0x8B03, "new_tab"},
    {0x8E10, "version"},      {0x9022, "spuit_screen"},  {0x8C01, "brush_tool"},
    {0x8C02, "erase_tool"},   {0x8C03, "sel_brush_tool"}, {0x8C04, "sel_erase_tool"},
    {0x8C30, "hand_tool"},    {0x8C31, "zoom_tool"},     {0x8C32, "rotate_tool"},
    {0x8C22, "lasso_tool"},   {0x8C20, "bucket_tool"},   {0x8C10, "spuit_tool"},
    {0x8C24, "gradation_tool"}, {0x8C40, "move_tool"},
};

// The range commands that show a dialog; without a registered one they
// raise the not-built-yet error, which the dispatcher reports.
bool is_dialog_range_command(int id)
{
    switch (id) {
    case cmd_preferences: case cmd_canvas_size: case cmd_tone_curve: case cmd_hsv_curve: return true;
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
    case cmd_canvas_size:
        return picture != nullptr;
    case cmd_tone_curve:
    case cmd_hsv_curve: {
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
    if (in_group(id, 0x8C))
        execute_tool_command(id);
    else if (in_group(id, 0x8B))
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
    else if (in_group(id, 0x91))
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
    if (id == 0x9060)
        return true;
    return !in_group(id, 0x8B) && !in_group(id, 0x8D) && !in_group(id, 0x90);
}

bool is_cmd_enabled(int id)
{
    if (id == 0)
        return true;
    if (const Command* command = AppCommandSet::find(id))
        return command->enabled();
    if (current_layer_is_vector() && !admitted_on_vector_layer(id))
        return false;
    if (in_group(id, 0x8C))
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
    if (in_group(id, 0x8B)) {
        CanvasView* view = active_canvas_view();
        return view && !is_left_button_held_on_current_view() && view->is_view_command_enabled(id);
    }
    // The rest of the file, edit, image, layer, path, selection, view,
    // window and help groups is disabled.
    for (int group : {0x82, 0x83, 0x84, 0x85, 0x87, 0x86, 0x8B, 0x8D, 0x8E})
        if (in_group(id, group))
            return false;
    for (int group : {0xA0, 0x89, 0x91, 0x9B, 0x9F})
        if (in_group(id, group))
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
        if (Pic* p = get_active_pic(); p && id == 0x8324 && p->float_object)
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
