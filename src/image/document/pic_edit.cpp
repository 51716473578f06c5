// The edit bracket: every change of pixels or of the selection happens
// between begin_layer_edit (or begin_edit) and end_edit, which collects the
// former tiles in one undo record and pushes it; and the command bracket
// that tells the picture which command runs.
#include <memory>

#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/paper/paper.h"
#include "image/document/anime_logger.h"
#include "image/document/pending_command.h"
#include "image/document/pic.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

void Pic::begin_edit(void* owner, int tool_id)
{
    if (open_edit)
        throw Exception("error", "edit.already_open");
    commit_float();
    ++edit_counter;
    edit_tool_id = static_cast<std::uint16_t>(tool_id);
    edit_owner = owner;
}

void Pic::begin_layer_edit(void* owner, int tool_id)
{
    // Everything that can refuse comes before the paper is touched, so a
    // refused edit leaves the paper as it was and no edit open.
    if (open_edit)
        throw Exception("error", "edit.already_open");
    const auto tool = static_cast<short>(tool_id);
    const bool paints_layer = is_layer_paint_tool(tool);
    if (!paints_layer && !is_selection_edit_tool(tool))
        throw Exception("error", "edit.unknown_tool");

    app_services& app = services();
    const std::uint8_t mask_mode = app.layer_mask_edit_flag() ? 1 : 0;
    if (mask_mode != layer_mask_mode_seen) {
        layer_mask_mode_seen = mask_mode;
        paper_object->set_all_states(paper_state_clean);
    }
    commit_float();
    ++edit_counter;
    stroke_opacity_paper =
        tool_id == tool_brush && app.current_brush_stroke_opacity() < 256 && !app.transparent_color_selected() ? 1 : 0;
    if (stroke_opacity_paper)
        paper_object->set_all_states(paper_state_clean);

    if (paints_layer) {
        auto record = std::make_unique<UndoPaintData>(tile_mgr, tile_columns, tile_rows);
        record->layer = current;
        paint_record = record.get();
        open_edit = record.release();
    } else {
        auto record = std::make_unique<UndoSelectData>(sc_tile_mgr, tile_columns, tile_rows);
        record->selection_existed = selection_exists;
        open_edit = record.release();
    }
    edit_tool_id = static_cast<std::uint16_t>(tool_id);
    edit_owner = owner;
    clear_redo();
}

void Pic::end_edit()
{
    const auto tool = static_cast<short>(edit_tool_id);
    const bool paints_layer = is_layer_paint_tool(tool);
    if (!paints_layer && !is_selection_edit_tool(tool))
        throw Exception("error", "edit.end_unknown_tool");
    if (paints_layer && !open_edit)
        throw Exception("error", "edit.end_without_record");
    commit_and_recomposite();
    edit_tool_id = 0;
    edit_owner = nullptr;
    // The record leaves the edit before it is pushed, so the edit is closed
    // whatever the push does.
    UndoData* record = open_edit;
    open_edit = nullptr;
    paint_record = nullptr;
    if (record)
        push_undo(record);  // takes the record, even when it raises
    if (paints_layer && stroke_opacity_paper)
        paper_object->set_all_states(paper_state_clean);
    paper_object->release_unused_rows_beyond(idle_paper_bytes);
}

void Pic::begin_command(int id, void* scope)
{
    if (id != 0 && command_scope) {
        auto* pending = static_cast<c_command*>(command_scope);
        command_scope = nullptr;
        pending->on_next_command(id);
    }
    command_id = id;
    command_scope = scope;
    if (!scope)
        if (i_anime_logger* log = recording_logger(this))
            log->set_command(id);
}

}  // namespace paint
