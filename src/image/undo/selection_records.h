// Undo records of the selection commands and of the alpha-channel list: an
// inverted selection, a channel added, a channel removed and a channel
// renamed. Each is applied by the document operation that made it, which
// returns the record that reverses it again.
#pragma once

#include <cstdint>

#include "image/undo/undo_data.h"
#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;

enum selection_undo_kind : std::uint8_t {
    undo_kind_select_reverse = 8,  // UndoSelectReverse
    undo_kind_channel_name = 22,   // UndoChannelName
    undo_kind_new_alpha = 30,      // UndoNewAlpha
    undo_kind_del_alpha = 31,      // UndoDelAlpha
};

// The selection was inverted; inverting it again undoes it.
class UndoSelectReverse : public UndoData {
public:
    UndoSelectReverse() { kind = undo_kind_select_reverse; }
};

// A channel was added to the list; undoing removes it. The channel belongs
// to the document, never to this record.
class UndoNewAlpha : public UndoData {
public:
    explicit UndoNewAlpha(AlphaChannel* added) : channel(added) { kind = undo_kind_new_alpha; }

    AlphaChannel* channel;  // not owned
};

// A channel was taken out of the list; undoing puts it back at its index.
// The record owns the detached channel until it lets go of it.
class UndoDelAlpha : public UndoData {
public:
    explicit UndoDelAlpha(std::unique_ptr<AlphaChannel> removed, int at = -1);
    ~UndoDelAlpha() override;

    std::unique_ptr<AlphaChannel> channel;
    std::int32_t index;     // list index it had; -1 until set
};

// A channel's name before a rename.
class UndoChannelName : public UndoData {
public:
    UndoChannelName(const AnsiString& former, AlphaChannel* renamed) : name(former), channel(renamed)
    {
        kind = undo_kind_channel_name;
    }

    AnsiString name;
    AlphaChannel* channel;  // not owned
};

// Registers kinds 8, 22, 30 and 31 with the history's dispatcher.
void register_selection_undo_kinds();

}  // namespace paint
