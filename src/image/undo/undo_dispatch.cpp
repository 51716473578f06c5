/*
 * Maps record kinds to handlers through one shared table, which the record groups fill and the
 * history looks up.
 */
#include "image/undo/undo_dispatch.h"

#include <array>
#include <mutex>

#include "image/undo/history_kinds.h"
#include "image/undo/layer_records.h"
#include "image/undo/selection_records.h"
#include "image/undo/float_records.h"
#include "image/undo/resize_records.h"

namespace paint {

namespace {

std::array<undo_kind_handler, 256>& handlers()
{
    // With 256 entries, any uint8_t kind is a valid index. Being function-local, the table exists
    // before its first use.
    static std::array<undo_kind_handler, 256> table{};
    return table;
}

}  // namespace

void register_undo_kind(std::uint8_t kind, undo_kind_handler handler) { handlers()[kind] = handler; }

const undo_kind_handler* undo_handler_for(std::uint8_t kind)
{
    const undo_kind_handler& handler = handlers()[kind];
    // An entry without an apply counts as unregistered.
    return handler.apply ? &handler : nullptr;
}

void register_image_undo_kinds()
{
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        // Each group of records registers its kinds here.
        register_history_undo_kinds();
        register_layer_undo_kinds();
        register_selection_undo_kinds();
        register_float_undo_kinds();
        register_resize_undo_kinds();
    });
}

}  // namespace paint
