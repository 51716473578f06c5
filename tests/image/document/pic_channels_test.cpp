// The document's alpha channels: automatic names, adding, deleting and
// renaming with their records, the current channel and listener events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/mask/alpha_channel.h"
#include "image/document/doc_fixture.h"
#include "image/undo/selection_records.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Drives the alpha channels of a document through adding, deleting, renaming and choosing the
// current one, and checks the list, the listener events and the undo records that follow. A
// listener writes the events as text, and tests empty that log before the step they examine.
// Records are applied by hand, check first and then apply, or through the document's own undo and
// redo. Much depends on where a channel lives: in the document's list, or in the delete record
// that took it out.
const AnsiString alpha_name(int n) { return AnsiString("アルファ") + AnsiString(n); }

// Writes every channel event as a line of text.
struct channel_log : PicListener {
    channel_log() : PicListener("log") {}
    // A change of the current channel passes null for "no channel" on either side, so null needs a
    // text of its own.
    std::string name_of(AlphaChannel* c) const { return c ? std::string(c->name.c_str()) : "null"; }
    void on_channel_added(AlphaChannel* c) override { events.push_back("added " + name_of(c)); }
    void on_channel_deleted(AlphaChannel* c) override { events.push_back("deleted " + name_of(c)); }
    void on_channel_renamed(AlphaChannel* c) override { events.push_back("renamed " + name_of(c)); }
    void on_current_channel_changed(AlphaChannel* now, AlphaChannel* before) override
    {
        events.push_back("current " + name_of(now) + " from " + name_of(before));
    }
    // Swapping empties the log as it is read, so the next call returns only what happened since
    // this one.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};

// A channel that counts its deletions.
struct counted_channel : AlphaChannel {
    counted_channel(Pic* pic, int* deleted)
        : AlphaChannel(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows, pic), deleted(deleted)
    {
    }
    ~counted_channel() override { ++*deleted; }
    // Points at a counter outside the channel, which can still be read once the channel is gone.
    int* deleted;
};

class ChannelTest : public doc_test {
protected:
    // 100 x 70 pixels need 2 x 2 tiles of 64, the grid that new channels are checked against.
    ChannelTest() : pic(std::make_unique<Pic>(&app.mgr, 100, 70)) { pic->add_listener(&log); }
    ~ChannelTest() override { pic->remove_listener(&log); }

    // Applies a record as the history would: check, then apply; returns the
    // inverse.
    std::unique_ptr<UndoData> apply(UndoData& record)
    {
        const undo_kind_handler* h = undo_handler_for(record.kind);
        EXPECT_TRUE(h);
        // A kind may have no check. Where there is one it runs first, since it throws when the
        // record no longer fits and the apply must then not start.
        if (h->check)
            h->check(*pic, record);
        return std::unique_ptr<UndoData>(h->apply(*pic, record));
    }
    // Takes the newest undo record off the list.
    std::unique_ptr<UndoData> pop() { return std::unique_ptr<UndoData>(pic->pop_newest_undo()); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (AlphaChannel* c : pic->alpha_channels)
            out.push_back(c->name.c_str());
        return out;
    }

    // Declared before the picture, so it is built first and destroyed last; the constructor hands
    // its address to the picture.
    channel_log log;
    std::unique_ptr<Pic> pic;
};

TEST_F(ChannelTest, NewChannelName_FirstFreeNumberIncludingGaps)
{
    // The order in the list does not matter: with 3, 1, 2 and 5 taken, the first free number is 4.
    struct {
        std::vector<int> taken;
        int expected;
    } cases[] = {{{}, 1}, {{1, 3}, 2}, {{2}, 1}, {{1, 2}, 3}, {{3, 1, 2, 5}, 4}};
    for (const auto& c : cases) {
        Pic doc(&app.mgr, 10, 10);
        for (int n : c.taken) {
            // Goes straight into the list without a record or an event; one tile is enough because
            // only the name counts here.
            auto* ch = new AlphaChannel(doc.sc_tile_mgr, 1, 1, &doc);
            ch->name = alpha_name(n);
            doc.alpha_channels.push_back(ch);
        }
        EXPECT_EQ(doc.new_channel_name(), alpha_name(c.expected)) << c.expected;
    }
    // A name that merely contains a candidate does not take it.
    Pic doc(&app.mgr, 10, 10);
    auto* ch = new AlphaChannel(doc.sc_tile_mgr, 1, 1, &doc);
    ch->name = alpha_name(12);
    doc.alpha_channels.push_back(ch);
    EXPECT_EQ(doc.new_channel_name(), alpha_name(1));
    EXPECT_EQ(doc.channel_by_name(alpha_name(12)), ch);
    EXPECT_EQ(doc.channel_by_name(alpha_name(1)), nullptr);
}

TEST_F(ChannelTest, NewChannelName_EmptyWhenAllAreTaken)
{
    // With 1 to 9999 all in use the answer is an empty name, not number 10000.
    for (int n = 1; n <= 9999; ++n) {
        auto* ch = new AlphaChannel(pic->sc_tile_mgr, 1, 1, pic.get());
        ch->name = alpha_name(n);
        pic->alpha_channels.push_back(ch);
    }
    EXPECT_EQ(pic->new_channel_name(), AnsiString());
}

TEST_F(ChannelTest, NewChannel_GoesAfterTheCurrentOneAndBecomesCurrent)
{
    // The added event comes before the change of the current channel, so a listener knows the
    // channel by the time it becomes current.
    AlphaChannel* a = pic->new_alpha_channel();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"added アルファ1", "current アルファ1 from null"}));
    EXPECT_EQ(pic->current_alpha, a);
    EXPECT_EQ(a->doc, pic.get());
    EXPECT_EQ(a->tiles->columns, 2);
    EXPECT_EQ(a->tiles->rows, 2);
    ASSERT_EQ(pic->undo_list.back()->kind, undo_kind_new_alpha);
    EXPECT_EQ(static_cast<UndoNewAlpha*>(pic->undo_list.back())->channel, a);

    AlphaChannel* b = pic->new_alpha_channel();
    // With the first channel current again, the third one lands right behind it and ahead of the
    // second. Its number is still 3, because numbers follow the free names and not the position.
    pic->set_current_channel(a);
    pic->new_alpha_channel();
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1", "アルファ3", "アルファ2"}));
    EXPECT_EQ(pic->current_alpha->name, alpha_name(3));
    // Without a current channel the new one goes first.
    pic->set_current_channel(nullptr);
    // Frees the name with number 2, which the next channel takes. As no channel is current, that
    // one goes to index 0, in front of 1 and 3.
    pic->delete_alpha_channel(b);
    pic->new_alpha_channel();
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ2", "アルファ1", "アルファ3"}));
}

TEST_F(ChannelTest, DeleteCurrent_LeavesNoneAndItsRecordPutsItBack)
{
    AlphaChannel* a = pic->new_alpha_channel();
    AlphaChannel* b = pic->new_alpha_channel();
    pic->new_alpha_channel();
    pic->set_current_channel(b);
    log.take();

    pic->delete_alpha_channel(b);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"deleted アルファ2", "current null from アルファ2"}));
    EXPECT_EQ(pic->current_alpha, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1", "アルファ3"}));

    auto del = pop();
    ASSERT_EQ(del->kind, undo_kind_del_alpha);
    // The record keeps the position the channel had, so putting it back restores the order and
    // does not append it.
    EXPECT_EQ(static_cast<UndoDelAlpha*>(del.get())->index, 1);
    auto added = apply(*del);
    // Applying moves the channel out of the record into the list, so destroying the record
    // afterwards leaves the channel alone.
    EXPECT_EQ(static_cast<UndoDelAlpha*>(del.get())->channel, nullptr);
    ASSERT_EQ(added->kind, undo_kind_new_alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1", "アルファ2", "アルファ3"}));
    // Putting a channel back also makes it current.
    EXPECT_EQ(pic->current_alpha, b);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"added アルファ2", "current アルファ2 from null"}));

    // Redo: the new-channel record removes it again.
    auto again = apply(*added);
    EXPECT_EQ(again->kind, undo_kind_del_alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1", "アルファ3"}));
    EXPECT_EQ(pic->current_alpha, nullptr);
    (void)a;
}

TEST_F(ChannelTest, DeleteOther_KeepsTheCurrentChannel)
{
    AlphaChannel* a = pic->new_alpha_channel();
    AlphaChannel* b = pic->new_alpha_channel();
    log.take();
    pic->delete_alpha_channel(a);
    EXPECT_EQ(pic->current_alpha, b);
    // No event about the current channel, because the deleted one was not current.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"deleted アルファ1"}));
    const std::size_t n = pic->undo_list.size();
    // Null is ignored and leaves no record behind.
    pic->delete_alpha_channel(nullptr);
    EXPECT_EQ(pic->undo_list.size(), n);
}

TEST_F(ChannelTest, Rename_RecordRestoresTheNameBothWays)
{
    AlphaChannel* a = pic->new_alpha_channel();
    log.take();
    pic->rename_channel(a, "lines");
    EXPECT_EQ(a->name, AnsiString("lines"));
    auto record = pop();
    ASSERT_EQ(record->kind, undo_kind_channel_name);
    // The record held the old name and its inverse holds the new one, so applying the two in turn
    // switches between them.
    auto inverse = apply(*record);
    EXPECT_EQ(a->name, alpha_name(1));
    ASSERT_EQ(inverse->kind, undo_kind_channel_name);
    apply(*inverse);
    EXPECT_EQ(a->name, AnsiString("lines"));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"renamed lines", "renamed アルファ1", "renamed lines"}));

    // Any name is taken, also one another channel carries.
    AlphaChannel* b = pic->new_alpha_channel();
    pic->rename_channel(b, "lines");
    EXPECT_EQ(b->name, AnsiString("lines"));
    const std::size_t n = pic->undo_list.size();
    pic->rename_channel(nullptr, "x");
    EXPECT_EQ(pic->undo_list.size(), n);
    // The public rename ignores null, but the step that makes the record throws for a channel that
    // is not in the list.
    EXPECT_THROW_REASON(pic->rename_channel_record(nullptr, "x"), "error", "pic.rename_channel_not_listed");
}

TEST_F(ChannelTest, SetCurrent_NotifiesOnlyOnChangeAndIgnoresForeignChannels)
{
    AlphaChannel* a = pic->new_alpha_channel();
    log.take();
    pic->set_current_channel(a);
    EXPECT_TRUE(log.take().empty());
    // Its document is this one, yet it was never put in the list; being listed is what counts, not
    // the document pointer.
    AlphaChannel foreign(pic->sc_tile_mgr, 1, 1, pic.get());
    pic->set_current_channel(&foreign);
    EXPECT_EQ(pic->current_alpha, a);
    pic->set_current_channel(nullptr);
    // The log holds just this one line, so the attempt with the unlisted channel raised no event.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"current null from アルファ1"}));
}

TEST_F(ChannelTest, Checks_RefuseRecordsThatNoLongerFit)
{
    AlphaChannel* a = pic->new_alpha_channel();
    auto stale_new = std::make_unique<UndoNewAlpha>(a);
    // This call hands the record to its caller and does not push it, so the delete below leaves
    // the newest record on the undo list.
    auto rename = std::unique_ptr<UndoData>(pic->rename_channel_record(a, "x"));
    pic->delete_alpha_channel(a);  // a now lives in the newest record
    const undo_kind_handler* h30 = undo_handler_for(undo_kind_new_alpha);
    const undo_kind_handler* h22 = undo_handler_for(undo_kind_channel_name);
    const undo_kind_handler* h31 = undo_handler_for(undo_kind_del_alpha);
    EXPECT_THROW_REASON(h30->check(*pic, *stale_new), "error", "history.new_channel_gone");
    EXPECT_THROW_REASON(h22->check(*pic, *rename), "error", "history.channel_name_channel_gone");

    // The undo list still owns this record; the test only borrows it to change its index.
    auto* del = static_cast<UndoDelAlpha*>(pic->undo_list.back());
    del->index = 1;  // past the end of the empty list
    EXPECT_THROW_REASON(h31->check(*pic, *del), "error", "history.deleted_channel_misplaced");
    // Only index 0 fits an empty list. The refused insertion must leave the channel with the
    // record, which is applied further down.
    EXPECT_THROW_REASON(pic->insert_channel(del->channel.get(), 1), "error", "pic.insert_channel_refused");
    del->index = 0;
    EXPECT_NO_THROW(h31->check(*pic, *del));
    auto back = apply(*del);
    // Once it is in the list again, the same record no longer fits.
    auto* taken = pic->alpha_channels.at(0);
    // Makes the record own a channel that the list also holds, just to reach the check. It has to
    // let go before it leaves the scope, or the channel would be deleted twice.
    UndoDelAlpha twice(std::unique_ptr<AlphaChannel>(taken), 0);
    EXPECT_THROW_REASON(h31->check(*pic, twice), "error", "history.deleted_channel_listed");
    twice.channel.release();  // the list still holds it
    EXPECT_THROW_REASON(pic->remove_channel(nullptr), "error", "pic.remove_channel_not_listed");
}

TEST_F(ChannelTest, Records_OnlyTheDeleteRecordOwnsItsChannel)
{
    int deleted = 0;
    auto* c = new counted_channel(pic.get(), &deleted);
    // This record only refers to the channel, which the list now holds, so dropping the record
    // keeps the count at 0.
    std::unique_ptr<UndoData> added(pic->insert_channel(c, 0));
    added.reset();
    EXPECT_EQ(deleted, 0);
    // Removal moves the channel into the returned record. Freeing that record is what deletes the
    // channel and brings the count to 1.
    std::unique_ptr<UndoData> removed(pic->remove_channel(c));
    EXPECT_EQ(deleted, 0);
    removed.reset();
    EXPECT_EQ(deleted, 1);
}


TEST_F(ChannelTest, AddRenameDelete_UndoAndRedoThroughTheHistory)
{
    AlphaChannel* a = pic->new_alpha_channel();
    pic->rename_channel(a, "lines");
    AlphaChannel* b = pic->new_alpha_channel();
    pic->delete_alpha_channel(a);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1"}));
    EXPECT_EQ(b->name, alpha_name(1));  // the first name was free again

    EXPECT_EQ(pic->undo(), undo_kind_del_alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"lines", "アルファ1"}));
    // The channel that comes back becomes current even though another one was current when it was
    // deleted.
    EXPECT_EQ(pic->current_alpha, a);
    EXPECT_EQ(pic->undo(), undo_kind_new_alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"lines"}));
    EXPECT_EQ(pic->undo(), undo_kind_channel_name);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1"}));
    EXPECT_EQ(pic->undo(), undo_kind_new_alpha);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(pic->current_alpha, nullptr);
    // Zero means there was nothing left to undo.
    EXPECT_EQ(pic->undo(), 0);

    // The result is the kind of the record applied. Undoing an add leaves a delete record for
    // redo, so adding a channel again reports the delete kind, and the last redo, which deletes
    // one, reports the new-channel kind.
    EXPECT_EQ(pic->redo(), undo_kind_del_alpha);
    EXPECT_EQ(pic->redo(), undo_kind_channel_name);
    EXPECT_EQ(pic->redo(), undo_kind_del_alpha);
    EXPECT_EQ(pic->redo(), undo_kind_new_alpha);
    EXPECT_EQ(names(), (std::vector<std::string>{"アルファ1"}));
    // Redoing its add made this channel current, and deleting the other one afterwards did not
    // change that.
    EXPECT_EQ(pic->current_alpha, b);
    EXPECT_EQ(pic->redo(), 0);
}

TEST_F(ChannelTest, FailingCheck_LeavesTheHistoryIntact)
{
    AlphaChannel* a = pic->new_alpha_channel();
    pic->rename_channel(a, "lines");
    // The channel leaves the list behind the history's back.
    std::unique_ptr<UndoData> gone(pic->remove_channel(a));
    // The removal record stays with the test and now owns the channel, so the newest record on the
    // undo list is still the rename.
    const int undo_size = pic->undo_list.size();
    UndoData* top = pic->undo_list.back();
    // The check throws before the record leaves the undo list and before anything reaches the redo
    // list, so the same undo can be tried again later.
    EXPECT_THROW_REASON(pic->undo(), "error", "history.channel_name_channel_gone");
    EXPECT_EQ(pic->undo_list.size(), undo_size);
    EXPECT_EQ(pic->undo_list.back(), top);
    EXPECT_TRUE(pic->redo_list.empty());
    EXPECT_EQ(a->name, AnsiString("lines"));
    // Back in the list, the same record applies.
    std::unique_ptr<UndoData> back(apply(*gone));
    EXPECT_EQ(pic->undo(), undo_kind_channel_name);
    EXPECT_EQ(a->name, alpha_name(1));
}

}  // namespace
}  // namespace paint
