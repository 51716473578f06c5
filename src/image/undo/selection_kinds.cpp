// How the history applies the records of the selection commands and of the
// alpha-channel list. Each check refuses a record that no longer fits the
// document before anything moves.
#include "image/mask/alpha_channel.h"
#include "image/document/pic.h"
#include "image/undo/selection_records.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

void require(bool ok, const char* reason, source_place where = source_place::current())
{
    if (!ok)
        throw Exception("error", reason, where);
}

// An inversion would scramble the tiles an open edit is saving.
void check_select_reverse(Pic& doc, UndoData&) { require(doc.edit_tool_id == 0 && !doc.open_edit, "history.select_reverse_during_edit"); }

UndoData* apply_select_reverse(Pic& doc, UndoData&) { return doc.apply_select_inverse(); }

void check_channel_name(Pic& doc, UndoData& record)
{
    auto& r = static_cast<UndoChannelName&>(record);
    require(r.channel && doc.alpha_channels.contains(r.channel), "history.channel_name_channel_gone");
}

UndoData* apply_channel_name(Pic& doc, UndoData& record)
{
    auto& r = static_cast<UndoChannelName&>(record);
    return doc.rename_channel_record(r.channel, r.name);
}

void check_new_alpha(Pic& doc, UndoData& record)
{
    auto& r = static_cast<UndoNewAlpha&>(record);
    require(r.channel && doc.alpha_channels.contains(r.channel), "history.new_channel_gone");
}

UndoData* apply_new_alpha(Pic& doc, UndoData& record)
{
    return doc.remove_channel(static_cast<UndoNewAlpha&>(record).channel);
}

void check_del_alpha(Pic& doc, UndoData& record)
{
    auto& r = static_cast<UndoDelAlpha&>(record);
    require(r.channel && !doc.alpha_channels.contains(r.channel.get()), "history.deleted_channel_listed");
    require(r.index >= 0 && r.index <= doc.alpha_channels.size(), "history.deleted_channel_misplaced");
}

UndoData* apply_del_alpha(Pic& doc, UndoData& record)
{
    auto& r = static_cast<UndoDelAlpha&>(record);
    // insert_channel raises before the channel joins the list, so the
    // record lets go of it only once the list holds it.
    UndoData* inverse = doc.insert_channel(r.channel.get(), r.index);
    r.channel.release();
    return inverse;
}

}  // namespace

void register_selection_undo_kinds()
{
    register_undo_kind(undo_kind_select_reverse, {check_select_reverse, apply_select_reverse});
    register_undo_kind(undo_kind_channel_name, {check_channel_name, apply_channel_name});
    register_undo_kind(undo_kind_new_alpha, {check_new_alpha, apply_new_alpha});
    register_undo_kind(undo_kind_del_alpha, {check_del_alpha, apply_del_alpha});
}

}  // namespace paint
