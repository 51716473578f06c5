/*
 * Routes a command to the dialog set that serves it. The registry holds only factories and lasts
 * for the process; the sets made from them are stored in the application object and reached
 * through set_for.
 */
#include "app/dialog_registry.h"

#include <map>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "foundation/command_ids.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

std::map<int, dialog_set_factory>& registry()
{
    // Constructed on first use, so registering does not depend on the order of static
    // initialization.
    static std::map<int, dialog_set_factory> entries;
    return entries;
}

// The application's set for the command, made on first use; null without
// a registration or an application.
dialog_set* set_for(int command)
{
    const auto found = registry().find(command);
    c_paint_app* app = get_app();
    if (found == registry().end() || !app)
        return nullptr;
    // Matched by factory, not by command, so commands sharing a factory share one set and the
    // values it keeps.
    for (auto& [factory, set] : app->dialog_sets)
        if (factory == found->second)
            return set.get();
    app->dialog_sets.emplace_back(found->second, found->second());
    return app->dialog_sets.back().second.get();
}

}  // namespace

void register_dialog_set(std::initializer_list<int> commands, dialog_set_factory make)
{
    for (int command : commands)
        registry()[command] = make;
}

void clear_dialog_registry() { registry().clear(); }

bool has_dialog_command(int command) { return registry().count(command) != 0; }

void run_dialog_command(int command)
{
    if (!has_dialog_command(command))
        throw ENotBuilt("dialog");
    if (dialog_set* set = set_for(command))
        set->execute(command);
}

AnsiString dialog_set_text(int command, const AnsiString& key)
{
    // Asking for a text also makes the set if its dialog has not run yet.
    dialog_set* set = set_for(command);
    return set ? set->text(key) : AnsiString();
}

AnsiString last_new_image_name() { return dialog_set_text(cmd::new_image, "image name"); }

}  // namespace paint
