// The document's undo history: pushing records, undo and redo, the saved
// marker, the dispatcher that applies a record by its kind, and the idle
// packing of layers and records.
#include "image/document/pic_history.h"

#include <algorithm>
#include <memory>

#include "foundation/settings/setting_values.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/undo/undo_data.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/undo_records.h"
#include "image/undo/undo_spill.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Records are handed to the spill manager when they join a list and asked
// back from it before they are applied; a spilled record whose file is
// missing or damaged is not applied.
void register_with_spill(UndoData* record) { spill_register(record); }

bool bring_back_spilled(UndoData* record) { return spill_reload(record); }

// Counts the history's applies, so that pushes made by an apply know it.
class applying_scope {
public:
    explicit applying_scope(Pic& doc) : doc_(doc) { ++doc_.applying_record; }
    ~applying_scope() { --doc_.applying_record; }
    applying_scope(const applying_scope&) = delete;
    applying_scope& operator=(const applying_scope&) = delete;

private:
    Pic& doc_;
};

const undo_kind_handler& handler_of(const UndoData& record)
{
    const undo_kind_handler* handler = undo_handler_for(record.kind);
    if (!handler)
        throw Exception("error", "history.unknown_kind");
    return *handler;
}

}  // namespace

void Pic::push_undo(UndoData* record)
{
    if (!record)
        return;
    std::unique_ptr<UndoData> owned(record);
    listeners.notify([](PicListener* l) { l->on_undo_pushed(); });
    // A record pushed from inside an apply joins the list the history is
    // working on; trimming it then could take records the step still needs.
    const bool from_apply = applying_record > 0;
    if (!from_apply)
        while (!undo_list.empty() && undo_list.size() > undo_count)
            undo_list.take(0);
    register_with_spill(record);
    undo_list.push_back(std::move(owned));
    if (record->kind != undo_kind_saved && !from_apply)
        clear_redo();
}

void Pic::push_saved_marker() { push_undo(new c_undo_saved); }

bool Pic::can_undo() const
{
    return edit_tool_id == 0 && !undo_list.empty() && undo_list.back()->kind != undo_kind_none;
}

bool Pic::can_redo() const
{
    return edit_tool_id == 0 && !redo_list.empty() && redo_list.back()->kind != undo_kind_none;
}

bool Pic::is_unmodified() const
{
    if (undo_list.empty())
        return false;
    const int kind = undo_list.back()->kind;
    return kind == undo_kind_none || kind == undo_kind_saved;
}

UndoData* Pic::apply_undo_record(UndoData* record)
{
    if (!record)
        return nullptr;
    const undo_kind_handler& handler = handler_of(*record);
    if (handler.check)
        handler.check(*this, *record);
    applying_scope scope(*this);
    return handler.apply(*this, *record);
}

// One step of undo (from = undo list) or redo (from = redo list). Saved
// markers on top move across first. Everything that can refuse the step is
// asked before the record leaves its list; a refusal raises and leaves the
// record where it was. The inverse joins the other list without trimming.
int Pic::history_step(owned_ptrvector<UndoData>& from, owned_ptrvector<UndoData>& to)
{
    for (;;) {
        if (from.empty())
            return 0;
        UndoData* top = from.back();
        if (top->kind != undo_kind_saved)
            break;
        to.push_back(top);
        from.pop_back();
    }
    UndoData* record = from.back();
    if (record->kind == undo_kind_none || !bring_back_spilled(record))
        return 0;
    const undo_kind_handler& handler = handler_of(*record);
    if (handler.check)
        handler.check(*this, *record);

    const int index = from.size() - 1;
    from.pop_back();
    UndoData* inverse = nullptr;
    try {
        applying_scope scope(*this);
        inverse = handler.apply(*this, *record);
    } catch (...) {
        // The handlers do their checks before they move anything, so a
        // failed apply has left the document as it was: so is the list.
        from.insert(std::min(index, from.size()), record);
        // A set that could not be taken back whole keeps its members that
        // were not applied; the others' inverses go where an inverse goes.
        if (record->kind == undo_kind_set) {
            if (std::unique_ptr<UndoSet> applied = std::move(static_cast<UndoSet*>(record)->partly_applied)) {
                register_with_spill(applied.get());
                to.push_back(applied.release());
            }
        }
        throw;
    }
    // Applied, the record is spent; it goes on every way out from here.
    const std::unique_ptr<UndoData> spent(record);
    if (inverse) {
        std::unique_ptr<UndoData> held(inverse);
        register_with_spill(inverse);
        to.push_back(std::move(held));
    }
    return spent->kind;
}

int Pic::undo()
{
    if (edit_tool_id != 0)
        return 0;
    commit_float();
    return history_step(undo_list, redo_list);
}

int Pic::redo()
{
    if (edit_tool_id != 0)
        return 0;
    if (float_object)
        throw Exception("logical_error", "history.redo_while_floating");
    const int kind = history_step(redo_list, undo_list);
    if (kind != 0 && !redo_list.empty() && redo_list.back()->kind == undo_kind_saved) {
        undo_list.push_back(redo_list.back());
        redo_list.pop_back();
    }
    return kind;
}

void Pic::idle_work(std::uint32_t deadline)
{
    for (Layer* layer : layers->layers)
        layer->compress_idle(deadline);
    for (UndoData* record : undo_list)
        record->compress_idle(deadline);
}

bool pic_is_unmodified2(const Pic* pic) { return pic && pic->is_unmodified(); }

bool pic_is_unmodified_cast(const CPicture* picture) { return pic_is_unmodified2(dynamic_cast<const Pic*>(picture)); }

bool pic_is_unmodified(CPicture* picture) { return pic_is_unmodified_cast(picture); }

}  // namespace paint
