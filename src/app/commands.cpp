/*
 * Turns command identifiers into command objects whose name, rule and work come from one static
 * table. The first AppCommandSet::find wraps each row in a table_command, which forwards enabled()
 * and execute() to the row's functions. Rule and work each look up the active picture, view or
 * application again, so no object holds a pointer that could go stale. The works hand over to the
 * application, the picture, its layer operations or the dialog registry. Ask enabled() right
 * before execute(): several works use the picture without testing it again.
 */
#include "app/commands.h"

#include <map>
#include <memory>

#include "app/accessors.h"
#include "app/clipboard.h"
#include "app/dialog_registry.h"
#include "app/group_executors.h"
#include "app/paint_app.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "platform/core/exception.h"

namespace paint {

bool is_left_button_held_on_current_view()
{
    // No canvas view counts as not held, so commands such as new and open stay enabled before a
    // first picture is shown.
    const i_view_canvas* canvas = get_active_canvas_view();
    return canvas && canvas->left_held();
}

int new_layer_insert_index(Pic* picture)
{
    Layer* current = picture->current_layer();
    if (!current)
        return picture->layer_count();
    // A higher index lies further up the stack. With the current layer at index 4, a plain layer
    // gives 5, directly above it; an open folder gives 4, so the new layer takes that place and
    // the folder moves up to 5, keeping the layer beneath its own entry. The picture must not be
    // null.
    const int index = picture->layer_index(current);
    return current->is_open_folder() ? index : index + 1;
}

namespace {

bool busy() { return is_left_button_held_on_current_view(); }

Pic* pic() { return get_active_pic(); }

bool idle_with_picture() { return !busy() && pic(); }

bool has_selection()
{
    Pic* p = pic();
    return !busy() && p && p->selection_exists;
}

bool current_layer_visible(Pic* p)
{
    // Accepts a null picture, and counts a missing current layer as not visible.
    Layer* layer = p ? p->current_layer() : nullptr;
    return layer && layer->visible;
}

// Shared by cut and erase, which remove pixels from the current layer and so need it visible;
// copying asks for a selection only.
bool cut_rule() { return has_selection() && current_layer_visible(pic()); }

bool paste_rule() { return idle_with_picture() && clipboard_has_image(); }

bool save_rule() { return !busy() && get_active_canvas_view(); }

bool folder_rule()
{
    Layer* layer = idle_with_picture() ? pic()->current_layer() : nullptr;
    return layer && layer->is_folder();
}

bool merge_down_rule()
{
    // Being busy is folded into a null picture, so one test covers both. Drying a layer shares
    // this rule with merging down.
    Pic* p = busy() ? nullptr : pic();
    return p && get_layer_ops(p)->can_merge_down(p->current_layer());
}

// Mirroring asks only for a plain pixel layer, even while a stroke runs.
bool mirror_rule()
{
    Pic* p = pic();
    Layer* layer = p ? p->current_layer() : nullptr;
    return layer && !layer->vector_mark && !layer->vector_flag && !layer->is_folder() && !layer->is_folder_end();
}

// The application; a command run without one (a script after teardown)
// fails like any other command.
c_paint_app& app()
{
    c_paint_app* application = get_app();
    if (!application)
        throw Exception("error");
    return *application;
}

// The picture and current layer a layer command works on; commands only
// run when enabled, but a script may change the picture in between.
Layer* current_layer_or_throw(Pic* p)
{
    // A null picture is treated like one without a current layer, so callers can pass pic()
    // straight in.
    Layer* layer = p ? p->current_layer() : nullptr;
    if (!layer)
        throw Exception("error");
    return layer;
}

// One command object per row of the table below: its name, rule and work.
struct command_row {
    int id;
    const char* name;
    // Plain function pointers: only lambdas without captures convert to them, so a row cannot
    // carry state and has to fetch its context when called.
    bool (*enabled)();
    void (*execute)();
};

class table_command : public Command {
public:
    explicit table_command(const command_row& row) : row_(row) {}
    AnsiString name() const override { return row_.name; }
    void execute() override { row_.execute(); }
    bool enabled() const override { return row_.enabled(); }

private:
    command_row row_;
};


// In registration order.
const command_row command_rows[] = {
    {cmd::new_image, "new", [] { return !busy(); }, [] { app().new_image_with_dialog(); }},
    {cmd::new_image_from_preset, "new2", [] { return !busy(); }, [] { app().new_image_from_preset(); }},
    {cmd::open, "open", [] { return !busy(); }, [] { app().open_with_dialog(); }},
    {cmd::save, "save", save_rule, [] { app().save(get_active_picture()); }},
    {cmd::save_as, "save as", save_rule, [] { app().save_as(get_active_picture()); }},
    {cmd::save_web_as, "save web as", save_rule, [] { run_dialog_command(cmd::save_web_as); }},
    {cmd::undo, "undo", [] { return idle_with_picture() && pic()->can_undo(); },
     [] {
         // The counter is a statistic kept in the settings; it stops at its
         // range's end.
         if (undo_command_count < 1000000000)
             ++undo_command_count;
         pic()->undo();
     }},
    {cmd::redo, "redo", [] { return idle_with_picture() && pic()->can_redo(); }, [] { pic()->redo(); }},
    {cmd::copy, "copy clipboard", has_selection, [] { copy_to_clipboard(app(), get_active_picture()); }},
    {cmd::copy_with_alpha, "copy clipboard with alpha", has_selection,
     [] { copy_to_clipboard_with_alpha(app(), get_active_picture()); }},
    {cmd::cut, "cut", cut_rule, [] { cut_to_clipboard(app(), get_active_picture()); }},
    {cmd::erase, "erase", cut_rule,
     [] {
         // Called only for its exception: without a picture or a current layer the command fails
         // here, before the selection area is touched.
         current_layer_or_throw(pic());
         pic()->clear_selection_area();
     }},
    {cmd::paste, "paste clipboard", paste_rule, [] { paste_clipboard(app(), get_active_picture(), false); }},
    {cmd::paste_with_alpha, "paste clipboard with alpha", paste_rule, [] { paste_clipboard(app(), get_active_picture(), true); }},
    {cmd::fill, "fill", [] { return idle_with_picture() && current_layer_visible(pic()); },
     [] { app().fill_selection(get_active_picture()); }},
    {cmd::new_layer, "new layer", idle_with_picture,
     [] {
         Pic* p = pic();
         // The index is taken while the old layer is still current. Making the new one current
         // afterwards lets repeated commands stack upwards: from a plain layer at 2 the first new
         // layer goes to 3, the next to 4.
         Layer* layer = p->new_layer(new_layer_insert_index(p), "");
         p->set_current_layer(layer);
     }},
    {cmd::new_folder, "new group", idle_with_picture,
     [] {
         Pic* p = pic();
         Layer* folder = p->new_folder(new_layer_insert_index(p));
         p->set_current_layer(folder);
     }},
    {cmd::clear_layer, "clear layer", [] { return idle_with_picture() && current_layer_visible(pic()); },
     [] { pic()->clear_layer(current_layer_or_throw(pic())); }},
    {cmd::duplicate_layer, "duplicate layer", idle_with_picture,
     [] { get_layer_ops(pic())->duplicate_layer(current_layer_or_throw(pic())); }},
    {cmd::duplicate_folder, "duplicate folder", folder_rule,
     [] { get_layer_ops(pic())->duplicate_folder(current_layer_or_throw(pic()), false); }},
    {cmd::duplicate_folder_visible_only, "duplicate folder visible", folder_rule,
     [] { get_layer_ops(pic())->duplicate_folder(current_layer_or_throw(pic()), true); }},
    {cmd::delete_layer, "delete layer",
     [] {
         Pic* p = busy() ? nullptr : pic();
         return p && get_layer_ops(p)->can_delete_layer(p->current_layer());
     },
     [] { get_layer_ops(pic())->delete_layer(current_layer_or_throw(pic())); }},
    {cmd::merge_down, "merge down layer", merge_down_rule, [] { get_layer_ops(pic())->merge_down(current_layer_or_throw(pic())); }},
    {cmd::dry_layer, "dry layer", merge_down_rule, [] {
         if (Pic* p = pic())
             dry_layer(p);
     }},
    {cmd::extract_line, "extract line", idle_with_picture, [] { pic()->extract_line(current_layer_or_throw(pic())); }},
    {cmd::mirror_layer_vertically, "v reverse layer", mirror_rule, [] { flip_layer_vertical(pic(), current_layer_or_throw(pic())); }},
    {cmd::mirror_layer_horizontally, "h reverse layer", mirror_rule, [] { flip_layer_horizontal(pic(), current_layer_or_throw(pic())); }},
    {cmd::select_all, "select all", idle_with_picture, [] { pic()->select_all(); }},
    {cmd::deselect, "deselect", has_selection, [] { pic()->deselect(); }},
    {cmd::invert_selection, "select inverse", has_selection, [] { pic()->select_inverse(); }},
    {cmd::expand_selection, "select expand", has_selection, [] { run_dialog_command(cmd::expand_selection); }},
    {cmd::contract_selection, "select contract", has_selection, [] { run_dialog_command(cmd::contract_selection); }},
    {cmd::expand_selection_1px, "select expand 1px", has_selection, [] { pic()->expand_selection(1); }},
    {cmd::contract_selection_1px, "select contract 1px", has_selection, [] { pic()->contract_selection(1); }},
    {cmd::show_selection, "show select", [] { return !busy(); },
     [] {
         // Passes the opposite of the present setting, so the same command shows and hides the
         // outline.
         app().set_show_selection_outline(!selection_outline_shown);
     }},
};

}  // namespace

Command* AppCommandSet::find(int id)
{
    // Filled once, on the first lookup, and deliberately not deleted: the pointers find returns
    // stay valid until the process ends, whatever order other static objects are destroyed in.
    static const auto* const set = [] {
        auto* map = new std::map<int, std::unique_ptr<Command>>();
        // emplace keeps the entry that is already there, so identifiers must be unique in the
        // table; a later row with a repeated one would be dropped silently.
        for (const command_row& row : command_rows)
            map->emplace(row.id, std::make_unique<table_command>(row));
        return map;
    }();
    const auto found = set->find(id);
    // The map keeps ownership; callers must not delete the result.
    return found == set->end() ? nullptr : found->second.get();
}

}  // namespace paint
