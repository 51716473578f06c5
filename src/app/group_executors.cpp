/*
 * Maps command identifiers to pairs of plain functions, an enabling test and an action, held in
 * one constant table. The query functions look an identifier up there and hand the active picture
 * to its test or its action; the two are separate calls, so state can change between them. Layer
 * commands share helpers that insert a layer, make it current and give it a colour. Two pieces of
 * state outlive a call: the mask-painting switch and the channel handed over by the channel list.
 */
#include "app/group_executors.h"

#include "app/accessors.h"
#include "app/commands.h"
#include "app/paint_app.h"
#include <algorithm>
#include <cstring>

#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/tiles/tile_grid.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"

namespace paint {

// One switch for the whole program, not one per picture or layer; it starts off.
bool layer_mask_painting = false;

namespace {

// Tests that call this keep their command disabled while the left button is held on the current
// view, so a drag in progress is not disturbed. Duplicating, saving and the layer file commands
// leave it out.
bool busy() { return is_left_button_held_on_current_view(); }

Layer* current_layer(Pic* picture) { return picture ? picture->current_layer() : nullptr; }

// The first listed layer walking from the current layer's index by step.
Layer* find_listed_layer(Pic* picture, int step)
{
    Layer* current = current_layer(picture);
    if (!current)
        return nullptr;
    // The walk starts one step away, so the current layer itself is not returned. With five layers
    // and the current one at index 2, step -1 looks at 1 and 0, step 1 at 3 and 4. Running off
    // either end gives null.
    for (int i = picture->layer_index(current) + step; i >= 0 && i < picture->layer_count(); i += step) {
        Layer* layer = picture->layer_at(i);
        if (!layer->is_folder_end() && layer->listed)
            return layer;
    }
    return nullptr;
}

// Gives the layer a colour kind and colour: tiles without pixels take the
// kind, every tile takes the colour bytes.
void give_layer_color(Layer* layer, std::uint8_t kind, const std::uint8_t rgb[3])
{
    layer->color_type = kind;
    std::memcpy(layer->draw_color, rgb, 3);
    // A layer without an image still keeps the kind and colour set above; there are just no tiles
    // to update.
    if (!layer->image)
        return;
    // Both grids get the same value, or the base and the display would disagree about the colour.
    // Either may be absent. The value holds the kind in the low byte, then red, green and blue:
    // kind 2 with colour 10, 20, 30 (hexadecimal) packs to 0x30201002.
    for (auto* grid : {layer->image->base.get(), layer->image->display.get()})
        if (grid)
            grid->set_tile_kind_and_color(std::uint32_t(kind) | std::uint32_t(rgb[0]) << 8 | std::uint32_t(rgb[1]) << 16
                | std::uint32_t(rgb[2]) << 24);
}

void foreground_bytes(std::uint8_t rgb[3])
{
    // Without a colour manager a default Rgb stands in, so the three bytes are written in either
    // case.
    const Rgb fg = get_color_mgr() ? get_color_mgr()->get_select_rgb() : Rgb{};
    rgb[0] = fg.r;
    rgb[1] = fg.g;
    rgb[2] = fg.b;
}

// A new layer at the insertion index, made current.
Layer* new_layer_here(Pic* p)
{
    Layer* layer = p->new_layer(new_layer_insert_index(p), "");
    p->set_current_layer(layer);
    return layer;
}

void new_color_layer(Pic* p, std::uint8_t kind)
{
    std::uint8_t rgb[3];
    foreground_bytes(rgb);
    Layer* layer = new_layer_here(p);
    give_layer_color(layer, kind, rgb);
    // The colour is set after the layer was inserted, so the layer is invalidated last, once its
    // final colour is in place.
    p->invalidate_layer(layer);
}

bool is_color_layer(const Layer* layer)
{
    // A null layer counts as no colour layer, so callers can pass current_layer() unchecked.
    return layer && (layer->color_type == layer_color_1bit || layer->color_type == layer_color_8bit);
}

// The nudge step in picture pixels: one screen pixel, at least one.
void nudge(int dx, int dy)
{
    CanvasView* view = active_canvas_view();
    if (!view)
        return;
    // At zoom 0.25 one screen pixel covers 4 picture pixels, so the step is 4; at zoom 2 the
    // quotient 0.5 is raised to 1, since truncating it to 0 would make the command do nothing.
    // Fractions are dropped: zoom 0.3 gives 3.
    const int step = int(std::max(1.0, 1.0 / view->get_zoom()));
    view->move_tile_props(dx * step, dy * step);
}

// The channel the channel list handed over, with the picture it was in.
struct handed_channel {
    Pic* picture = nullptr;
    AlphaChannel* channel = nullptr;
} handed;

// The handed-over channel while it is still one of the active picture's
// channels; a deleted channel or another picture's gives null, so a stale
// pointer is never followed.
AlphaChannel* live_handed_channel(Pic* p)
{
    if (!p || handed.picture != p || !handed.channel)
        return nullptr;
    // The stored pointer is only compared with the picture's present channels; what is returned
    // comes from the list.
    for (AlphaChannel* channel : p->alpha_channels)
        if (channel == handed.channel)
            return channel;
    return nullptr;
}

// The shared rules check the picture before reading its fields, because the active picture may be
// null when a test runs.
bool channel_rule(Pic* p) { return !busy() && p && p->current_alpha; }
bool channel_and_selection_rule(Pic* p) { return channel_rule(p) && p->selection_exists; }
bool path_rule(Pic* p) { return !busy() && p && p->current_path; }

bool nudge_rule(Pic* p) { return !busy() && p && active_canvas_view(); }

// Both members are plain function pointers, so the lambdas in the table cannot capture anything
// and must work from the picture or from global state. enabled may receive null; run receives null
// only for the identifiers execute_group_command lets through.
struct group_command {
    int id;
    bool (*enabled)(Pic* picture);
    void (*run)(Pic* picture);
};

// The search takes the first row with a matching identifier, so a second row for the same one
// would never be reached. An action that needs more than its test checked has to check it again
// itself.
const group_command group_commands[] = {
    // File group. The recent-file and exit items do their work in the menu.
    {cmd::duplicate_picture, [](Pic* p) { return p != nullptr; },
     [](Pic* p) {
         get_app()->duplicate_picture(p, p->width, p->height);
     }},
    {cmd::close, [](Pic*) { return !busy() && active_view != nullptr; },
     [](Pic*) {
         i_document_view* view = active_view;
         if (!view)
             return;
         // The window takes the tab away and moves the active view on;
         // a view without a window is closed here and stops being active,
         // so that no pass reaches it once it is deleted.
         if (ui_mgr && ui_mgr->find_window_of_view(view)) {
             ui_mgr->close_view(view);
         } else {
             get_app()->close_view(view);
             // The old pointer is only compared here, not followed. If closing already moved the
             // active view on, the new one stays.
             if (active_view == view)
                 get_app()->set_active_view(nullptr);
         }
     }},
    {cmd::recent_file, [](Pic*) { return !busy(); }, [](Pic*) {}},
    {cmd::save_from_help_menu, [](Pic* p) { return p && active_view != nullptr; }, [](Pic* p) { get_app()->save(p); }},
    {cmd::exit, [](Pic*) { return !busy(); }, [](Pic*) {}},
    // Edit group.
    {cmd::clear_undo, [](Pic* p) { return !busy() && p && (p->undo_list.size() > 1 || p->redo_list.size() > 0); },
     [](Pic* p) { p->clear_undo_history(); }},
    // The free-transform dialog over the active image window; the dispatcher
    // has committed a pending floating object.
    {cmd::transform, [](Pic* p) { return !busy() && current_layer(p) && current_layer(p)->visible; },
     [](Pic*) { get_app()->free_transform(get_active_picture()); }},
    {cmd::move_layer_up, nudge_rule, [](Pic*) { nudge(0, -1); }},
    {cmd::move_layer_down, nudge_rule, [](Pic*) { nudge(0, 1); }},
    {cmd::move_layer_left, nudge_rule, [](Pic*) { nudge(-1, 0); }},
    {cmd::move_layer_right, nudge_rule, [](Pic*) { nudge(1, 0); }},
    // Image group.
    {cmd::crop_to_selection, [](Pic* p) { return !busy() && p && p->selection_exists; },
     [](Pic* p) { get_app()->crop_to_selection(p); }},
    // Layer group.
    {cmd::new_stroke_layer, [](Pic* p) { return !busy() && p; }, [](Pic* p) { new_layer_here(p)->vector_mark = 1; }},
    {cmd::new_vector_layer, [](Pic* p) { return !busy() && p; },
     [](Pic* p) {
         Layer* layer = new_layer_here(p);
         // A stroke layer gets vector_mark alone; vector_flag is what later enables saving as a
         // vector layer.
         layer->vector_mark = 1;
         layer->vector_flag = 1;
     }},
    {cmd::new_layer_1bit, [](Pic* p) { return !busy() && p; }, [](Pic* p) { new_color_layer(p, layer_color_1bit); }},
    {cmd::new_layer_8bit, [](Pic* p) { return !busy() && p; }, [](Pic* p) { new_color_layer(p, layer_color_8bit); }},
    {cmd::change_layer_color, [](Pic* p) { return !busy() && is_color_layer(current_layer(p)); },
     [](Pic* p) {
         std::uint8_t rgb[3];
         foreground_bytes(rgb);
         Layer* layer = current_layer(p);
         // The layer's own kind is passed back in, so only the colour changes and a 1-bit layer
         // stays 1-bit.
         give_layer_color(layer, layer->color_type, rgb);
         p->invalidate_layer(layer);
     }},
    {cmd::clip_to_layer_below, [](Pic* p) { return !busy() && current_layer(p) && !current_layer(p)->clipping; },
     [](Pic* p) { p->layer_ops->set_layer_clipping(current_layer(p), 1); }},
    {cmd::release_clipping, [](Pic* p) { return !busy() && current_layer(p) && current_layer(p)->clipping; },
     [](Pic* p) { p->layer_ops->set_layer_clipping(current_layer(p), 0); }},
    {cmd::save_layer, [](Pic* p) { return p != nullptr; },
     [](Pic* p) {
         // The test asks only for a picture, so the current layer is checked here.
         if (Layer* layer = current_layer(p))
             get_app()->export_layer_png(p, layer);
     }},
    {cmd::show_current_layer_only, [](Pic* p) { return !busy() && current_layer(p); },
     [](Pic* p) { p->set_current_layer_only(!p->show_current_only); }},
    {cmd::load_vector_layer, [](Pic* p) { return p != nullptr; }, [](Pic* p) { get_app()->import_vector_layer(p); }},
    {cmd::save_vector_layer, [](Pic* p) { return p && current_layer(p) && current_layer(p)->vector_flag; },
     [](Pic* p) { get_app()->export_vector_layer(p, current_layer(p)); }},
    {cmd::layer_below, [](Pic* p) { return !busy() && find_listed_layer_below(p); },
     [](Pic* p) { p->set_current_layer(find_listed_layer_below(p)); }},
    {cmd::layer_above, [](Pic* p) { return !busy() && find_listed_layer_above(p); },
     [](Pic* p) { p->set_current_layer(find_listed_layer_above(p)); }},
    {cmd::paint_layer_mask, [](Pic*) { return !busy(); },
     [](Pic*) {
         // Flipped before the cursor update, so that the cursor is refreshed with the new state
         // already in force. The picture is not used, which lets this run without one.
         layer_mask_painting = !layer_mask_painting;
         if (c_paint_app* app = get_app())
             app->update_tool_cursor();
     }},
    // Selection group: the alpha channels.
    {cmd::channel_to_selection, channel_rule, [](Pic* p) { p->load_selection_from_channel(p->current_alpha); }},
    {cmd::selection_to_channel, channel_and_selection_rule, [](Pic* p) { p->save_selection_to_channel(p->current_alpha); }},
    {cmd::new_channel, [](Pic* p) { return !busy() && p; }, [](Pic* p) { p->new_alpha_channel(); }},
    {cmd::delete_channel, channel_rule, [](Pic* p) { p->delete_alpha_channel(p->current_alpha); }},
    {cmd::listed_channel_to_selection, [](Pic* p) { return !busy() && live_handed_channel(p); },
     [](Pic* p) {
         // Looked up again rather than relying on the test, as the channel may have gone since.
         if (AlphaChannel* channel = live_handed_channel(p))
             p->load_selection_from_channel(channel);
     }},
    {cmd::add_channel_to_selection, channel_rule, [](Pic* p) { p->add_channel_to_selection(p->current_alpha); }},
    {cmd::add_selection_to_channel, channel_and_selection_rule, [](Pic* p) { p->add_selection_to_channel(p->current_alpha); }},
    // Path group.
    {cmd::new_path, [](Pic* p) { return !busy() && p; }, [](Pic* p) { p->add_path(""); }},
    {cmd::delete_path, path_rule, [](Pic* p) { p->delete_path(p->current_path); }},
    {cmd::stroke_path, path_rule,
     [](Pic*) {
         // The rule covers the picture and its path but not the view, so a missing canvas view is
         // handled here.
         if (CanvasView* view = active_canvas_view())
             view->stroke_path();
     }},
    {cmd::fill_path, path_rule,
     [](Pic*) {
         if (CanvasView* view = active_canvas_view())
             view->fill_path();
     }},
};

const group_command* find_group_command(int id)
{
    for (const group_command& command : group_commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

}  // namespace

// Replaces any earlier hand-over and checks nothing; the check comes when the channel is used.
void hand_over_channel(Pic* picture, AlphaChannel* channel) { handed = {picture, channel}; }

void dry_layer(Pic* p)
{
    Layer* current = current_layer(p);
    if (!current)
        return;
    if (p->layer_ops->can_merge_down(current)) {
        // Everything the replacement needs is copied out before the merge, since the merge folds
        // this layer into the one beneath and its fields are not read afterwards.
        const std::uint8_t clipping = current->clipping;
        const std::uint8_t kind = current->color_type;
        std::uint8_t rgb[3];
        std::memcpy(rgb, current->draw_color, 3);
        const AnsiString name = current->name;
        const std::uint8_t opacity = current->opacity;
        const std::int32_t key = current->blend_key;
        p->layer_ops->merge_down(current);
        Layer* fresh = new_layer_here(p);
        fresh->clipping = clipping;
        give_layer_color(fresh, kind, rgb);
        fresh->opacity = opacity;
        fresh->file_opacity = -1;
        // Comes after the opacity is assigned, so the table does not lag behind the new value.
        fresh->update_opacity_table();
        // Any other blend mode is dropped: the fresh layer then keeps the mode it was created
        // with.
        if (key == blend_multiply)
            p->layer_ops->set_layer_blend_mode(fresh, blend_multiply, nullptr);
        fresh->name = name;
        p->set_current_layer(fresh);
    } else {
        Layer* fresh = new_layer_here(p);
        fresh->opacity = 80;
        fresh->file_opacity = -1;
        fresh->update_opacity_table();
        p->layer_ops->set_layer_blend_mode(fresh, blend_multiply, nullptr);
        p->set_current_layer(fresh);
    }
    // Both branches leave the fresh layer current, so this one call serves either.
    p->invalidate_layer(p->current_layer());
}

// Higher indices lie above, so stepping by 1 goes up the stack and by -1 down.
Layer* find_listed_layer_above(Pic* picture) { return find_listed_layer(picture, 1); }

Layer* find_listed_layer_below(Pic* picture) { return find_listed_layer(picture, -1); }

bool group_command_known(int id) { return find_group_command(id) != nullptr; }

bool group_command_enabled(int id)
{
    const group_command* command = find_group_command(id);
    // The picture is passed on even when it is null; each test decides what that means, and
    // closing a view, for example, needs none.
    return command && command->enabled(get_active_pic());
}

void execute_group_command(int id)
{
    const group_command* command = find_group_command(id);
    Pic* picture = get_active_pic();
    // These four actions do not touch the picture, so they may run without one; every other action
    // is skipped when it is null. The enabling test is not consulted here.
    if (command && (picture || id == cmd::close || id == cmd::recent_file || id == cmd::exit || id == cmd::paint_layer_mask))
        command->run(picture);
}

}  // namespace paint
