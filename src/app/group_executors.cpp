#include "app/group_executors.h"

#include "app/accessors.h"
#include "app/commands.h"
#include "app/paint_app.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"

namespace paint {

namespace {

bool busy() { return is_left_button_held_on_current_view(); }

Layer* current_layer(Pic* picture) { return picture ? picture->current_layer() : nullptr; }

// The first listed layer walking from the current layer's index by step.
Layer* find_listed_layer(Pic* picture, int step)
{
    Layer* current = current_layer(picture);
    if (!current)
        return nullptr;
    for (int i = picture->layer_index(current) + step; i >= 0 && i < picture->layer_count(); i += step) {
        Layer* layer = picture->layer_at(i);
        if (!layer->is_folder_end() && layer->listed)
            return layer;
    }
    return nullptr;
}

struct group_command {
    int id;
    bool (*enabled)(Pic* picture);
    void (*run)(Pic* picture);
};

const group_command group_commands[] = {
    // File group. The recent-file and exit items do their work in the menu.
    {0x8207, [](Pic* p) { return p != nullptr; },
     [](Pic* p) {
         get_app()->duplicate_picture(p, p->width, p->height);
     }},
    {0x8208, [](Pic*) { return !busy() && active_view != nullptr; },
     [](Pic*) {
         if (i_document_view* view = active_view)
             get_app()->close_view(view);
     }},
    {0x8210, [](Pic*) { return !busy(); }, [](Pic*) {}},
    {0x8214, [](Pic* p) { return p && active_view != nullptr; }, [](Pic* p) { get_app()->save(p); }},
    {0x8220, [](Pic*) { return !busy(); }, [](Pic*) {}},
    // Edit group.
    {0x8303, [](Pic* p) { return !busy() && p && (p->undo_list.size() > 1 || p->redo_list.size() > 0); },
     [](Pic* p) { p->clear_undo_history(); }},
    // Image group.
    {0x8404, [](Pic* p) { return !busy() && p && p->selection_exists; },
     [](Pic* p) { get_app()->crop_to_selection(p); }},
    // Layer group.
    {0x8520, [](Pic* p) { return !busy() && current_layer(p) && !current_layer(p)->clipping; },
     [](Pic* p) { p->layer_ops->set_layer_clipping(current_layer(p), 1); }},
    {0x8521, [](Pic* p) { return !busy() && current_layer(p) && current_layer(p)->clipping; },
     [](Pic* p) { p->layer_ops->set_layer_clipping(current_layer(p), 0); }},
    {0x8537, [](Pic* p) { return p != nullptr; },
     [](Pic* p) {
         if (Layer* layer = current_layer(p))
             get_app()->export_layer_png(p, layer);
     }},
    {0x8538, [](Pic* p) { return !busy() && current_layer(p); },
     [](Pic* p) { p->set_current_layer_only(!p->show_current_only); }},
    {0x8540, [](Pic* p) { return p != nullptr; }, [](Pic* p) { get_app()->import_vector_layer(p); }},
    {0x8541, [](Pic* p) { return p && current_layer(p) && current_layer(p)->vector_flag; },
     [](Pic* p) { get_app()->export_vector_layer(p, current_layer(p)); }},
    {0x8550, [](Pic* p) { return !busy() && find_listed_layer_below(p); },
     [](Pic* p) { p->set_current_layer(find_listed_layer_below(p)); }},
    {0x8551, [](Pic* p) { return !busy() && find_listed_layer_above(p); },
     [](Pic* p) { p->set_current_layer(find_listed_layer_above(p)); }},
};

const group_command* find_group_command(int id)
{
    for (const group_command& command : group_commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

}  // namespace

Layer* find_listed_layer_above(Pic* picture) { return find_listed_layer(picture, 1); }

Layer* find_listed_layer_below(Pic* picture) { return find_listed_layer(picture, -1); }

bool group_command_known(int id) { return find_group_command(id) != nullptr; }

bool group_command_enabled(int id)
{
    const group_command* command = find_group_command(id);
    return command && command->enabled(get_active_pic());
}

void execute_group_command(int id)
{
    const group_command* command = find_group_command(id);
    Pic* picture = get_active_pic();
    if (command && (picture || id == 0x8208 || id == 0x8210 || id == 0x8220))
        command->run(picture);
}

}  // namespace paint
