// TODO: remove once the document's own edit bracket and history are merged.
// A document whose edit bracket, undo push and paper commit do the least the
// selection operations rely on, so they can be tested on their own.
#pragma once

#include <cstring>

#include "image/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace doc_fixture {

// Keeps a single undo record open between begin_layer_edit and end_edit, and hands it to undo_list
// when the edit closes. While it is open this class owns the record, so the destructor deletes one
// that was never ended. Selection writers call backup_selection_tile before they change a tile, so
// that the record holds the bytes to restore.
class bracket_pic : public paint::Pic {
public:
    using Pic::Pic;
    ~bracket_pic() override { delete open_edit; }

    void begin_layer_edit(void* owner, int tool) override
    {
        if (open_edit)
            throw Exception("error");
        // The float is committed before open_edit is set, so the commit runs while no record of
        // this edit exists. A tool other than 33 or 34 throws only after this commit.
        commit_float();
        if (tool == 34) {
            auto* r = new paint::UndoSelectData(sc_tile_mgr, tile_columns, tile_rows);
            r->selection_existed = selection_exists;
            open_edit = r;
        } else if (tool == 33) {
            paint_record = new paint::UndoPaintData(tile_mgr, tile_columns, tile_rows);
            paint_record->layer = current;
            open_edit = paint_record;
        } else {
            throw Exception("error");
        }
        edit_tool_id = std::uint16_t(tool);
        edit_owner = owner;
        clear_redo();
    }
    void end_edit() override
    {
        if (!edit_tool_id)
            throw Exception("error");
        edit_tool_id = 0;
        edit_owner = nullptr;
        paint::UndoData* r = open_edit;
        // The pointer is dropped before the push, because undo_list takes over the record and the
        // destructor must not delete it too.
        open_edit = nullptr;
        paint_record = nullptr;
        push_undo(r);
    }
    void backup_selection_tile(int c, int r) override
    {
        // The cast is unchecked, so this needs an edit opened with tool 34.
        auto* rec = static_cast<paint::UndoSelectData*>(open_edit);
        // Only the first call for a tile copies its 64 x 64 bytes; a later copy would replace the
        // old values with edited ones. The change count below still rises on every call.
        if (!rec->saved_flags->get(c, r)) {
            paint::tile_record* t = rec->saved->tile_at(c, r);
            sc_tile_mgr->alloc(t);
            paint::t_tile_w<64, 1> w(t);
            for (int y = 0; y < 64; ++y)
                std::memcpy(w.pixels + 64 * y, selection->row(64 * r + y) + 64 * c, 64);
            rec->saved_flags->set(c, r, 1);
        }
        ++tile_info(c, r)->change_count;
    }
    void push_undo(paint::UndoData* r) override
    {
        if (!r)
            return;
        undo_list.push_back(r);
        clear_redo();
    }
    void commit_paper() override { ++paper_commits; }

    int paper_commits = 0;
};

}  // namespace doc_fixture
