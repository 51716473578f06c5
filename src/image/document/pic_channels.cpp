// The document's alpha channels: the list in panel order, the current
// channel, automatic names, and adding, removing and renaming with undo.
#include <memory>

#include "image/mask/alpha_channel.h"
#include "image/document/pic.h"
#include "image/undo/selection_records.h"
#include "platform/core/exception.h"

namespace paint {

// Keeps the list of alpha channels and the current one in step, and hands back an undo record for
// each change. The public calls to add, delete and rename wrap insert_channel, remove_channel and
// rename_channel_record, which change the list or name, notify listeners and return a record that
// the wrapper pushes. A deleted channel lives on inside its record.
UndoDelAlpha::UndoDelAlpha(std::unique_ptr<AlphaChannel> removed, int at) : channel(std::move(removed)), index(at)
{
    kind = undo_kind_del_alpha;
}

UndoDelAlpha::~UndoDelAlpha() = default;

AnsiString Pic::new_channel_name() const
{
    // The lowest free number wins: with 1 and 3 taken, the result ends in 2. If all 9999 are
    // taken, the name comes back empty.
    for (int i = 1; i <= 9999; ++i) {
        AnsiString name = AnsiString("アルファ") + AnsiString(i);
        if (!channel_by_name(name))
            return name;
    }
    return AnsiString();
}

AlphaChannel* Pic::channel_by_name(const AnsiString& name) const
{
    for (AlphaChannel* channel : alpha_channels)
        if (channel->name == name)
            return channel;
    return nullptr;
}

void Pic::set_current_channel(AlphaChannel* channel)
{
    // A channel that is not in the list would be left dangling; ignore it.
    if (channel == current_alpha || (channel && !alpha_channels.contains(channel)))
        return;
    AlphaChannel* before = current_alpha;
    current_alpha = channel;
    listeners.notify([&](PicListener* l) { l->on_current_channel_changed(channel, before); });
}

AlphaChannel* Pic::new_alpha_channel()
{
    auto channel = std::make_unique<AlphaChannel>(sc_tile_mgr, tile_columns, tile_rows, this);
    channel->name = new_channel_name();
    // Without a current channel the index is -1 + 1: the new one goes first.
    const int index = alpha_channels.index_of(current_alpha) + 1;
    // With the current channel at index 2 the new one goes to 3 and becomes current. If the
    // insertion is refused, the unique_ptr still frees the channel.
    UndoData* record = insert_channel(channel.get(), index);
    AlphaChannel* added = channel.release();
    push_undo(record);
    return added;
}

void Pic::delete_alpha_channel(AlphaChannel* channel)
{
    if (!channel)
        return;
    push_undo(remove_channel(channel));
}

UndoData* Pic::insert_channel(AlphaChannel* channel, int index)
{
    // An index equal to the size is allowed and appends. Refusal comes before anything changes.
    if (!channel || alpha_channels.contains(channel) || index < 0 || index > alpha_channels.size())
        throw Exception("error", "pic.insert_channel_refused");
    auto record = std::make_unique<UndoNewAlpha>(channel);
    alpha_channels.insert(index, channel);
    listeners.notify([&](PicListener* l) { l->on_channel_added(channel); });
    set_current_channel(channel);
    return record.release();
}

UndoData* Pic::remove_channel(AlphaChannel* channel)
{
    const int index = alpha_channels.index_of(channel);
    if (!channel || index < 0)
        throw Exception("error", "pic.remove_channel_not_listed");
    // The record is allocated before the list is touched, so a failed allocation leaves the
    // channel listed.
    auto record = std::make_unique<UndoDelAlpha>(nullptr, index);
    record->channel = alpha_channels.take(index);
    listeners.notify([&](PicListener* l) { l->on_channel_deleted(channel); });
    // The record now owns the channel, so the pointer stays valid for listeners here, which
    // receive it as the previous current channel.
    if (current_alpha == channel)
        set_current_channel(nullptr);
    return record.release();
}

void Pic::rename_channel(AlphaChannel* channel, const AnsiString& name)
{
    if (!channel)
        return;
    push_undo(rename_channel_record(channel, name));
}

UndoData* Pic::rename_channel_record(AlphaChannel* channel, const AnsiString& name)
{
    if (!channel || !alpha_channels.contains(channel))
        throw Exception("error", "pic.rename_channel_not_listed");
    // The record must be given the old name before the next line overwrites it.
    auto* record = new UndoChannelName(channel->name, channel);
    channel->name = name;
    listeners.notify([&](PicListener* l) { l->on_channel_renamed(channel); });
    return record;
}

}  // namespace paint
