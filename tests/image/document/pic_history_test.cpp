// The document's history: pushing with trimming, undo and redo with their
// saved markers, refusals that leave the history intact, and the guard that
// keeps an apply's own pushes from clearing the redo list.
#include <gtest/gtest.h>

#include "image/document/history_fixture.h"
#include "image/object/image_object.h"
#include "image/document/pic_history.h"
#include "image/undo/layer_records.h"
#include "platform/core/clock.h"
#include "support/throw_reason.h"
#include "support/debug_capture.h"

namespace paint {
namespace {

using namespace history_fixture;

class PicHistoryTest : public history_test {};

std::string text_of(const Exception& e) { return std::string(e.Message.c_str()); }

TEST_F(PicHistoryTest, Undo_TrimsToCountPlusOne)
{
    undo_count = 20;
    auto pic = make_doc();
    for (int i = 0; i < 30; ++i)
        pic->push_undo(new logged_record(i));
    ASSERT_EQ(pic->undo_list.size(), 21);
    EXPECT_EQ(static_cast<logged_record*>(pic->undo_list.front())->tag, 9);
    // The bottom marker was trimmed with the oldest records: all 21 undo.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(pic->undo(), logged_kind);
    EXPECT_EQ(pic->undo(), 0);
    EXPECT_TRUE(pic->undo_list.empty());
    EXPECT_FALSE(pic->is_unmodified());  // an empty history counts as modified
    ASSERT_EQ(pic->redo_list.size(), 21);
    // Redo appends without trimming; the next push trims and clears redo.
    for (int i = 0; i < 21; ++i)
        pic->redo();
    pic->undo();
    pic->push_undo(new logged_record(99));
    EXPECT_EQ(pic->undo_list.size(), 21);
    EXPECT_TRUE(pic->redo_list.empty());
}

TEST_F(PicHistoryTest, PushSendsOneEventAndIgnoresNull)
{
    struct counter : PicListener {
        counter() : PicListener("c") {}
        void on_undo_pushed() override { ++pushes; }
        int pushes = 0;
    } listener;
    auto pic = make_doc();
    pic->add_listener(&listener);
    pic->push_undo(nullptr);
    pic->push_undo(new logged_record(1));
    pic->push_saved_marker();
    EXPECT_EQ(listener.pushes, 2);
    EXPECT_EQ(pic->undo_list.size(), 3);
}

TEST_F(PicHistoryTest, SavedMarker_KeepsUnmodifiedThroughSaveEditUndoRedo)
{
    auto pic = make_doc();
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_FALSE(pic->can_undo());
    pic->push_undo(new logged_record(1));
    EXPECT_FALSE(pic->is_unmodified());
    pic->push_saved_marker();  // saved after the first edit
    EXPECT_TRUE(pic->is_unmodified());
    pic->push_undo(new logged_record(2));
    EXPECT_FALSE(pic->is_unmodified());

    EXPECT_EQ(pic->undo(), logged_kind);  // back to the saved state
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_EQ(pic->undo(), logged_kind);
    EXPECT_TRUE(pic->is_unmodified());

    // Undo past the save: the marker goes over to the redo list first.
    EXPECT_EQ(pic->undo(), logged_kind);
    EXPECT_EQ(apply_log(), (std::vector<int>{2, 102, 2, 1}));
    EXPECT_EQ(pic->redo_list.back()->kind, logged_kind);
    EXPECT_EQ(pic->redo_list.at(pic->redo_list.size() - 2)->kind, undo_kind_saved);
    // Redoing into the saved state brings the marker back.
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_TRUE(pic->is_unmodified());
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_saved);
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_FALSE(pic->is_unmodified());
    EXPECT_FALSE(pic->can_redo());
}

TEST_F(PicHistoryTest, SavedMarker_DoesNotClearRedo)
{
    auto pic = make_doc();
    pic->push_undo(new logged_record(1));
    pic->undo();
    pic->push_saved_marker();
    EXPECT_EQ(pic->redo_list.size(), 1);
    EXPECT_TRUE(pic->can_redo());
}

TEST_F(PicHistoryTest, UnmodifiedFreeFunctions)
{
    auto pic = make_doc();
    EXPECT_TRUE(pic_is_unmodified(pic.get()));
    EXPECT_TRUE(pic_is_unmodified2(pic.get()));
    EXPECT_TRUE(pic_is_unmodified_cast(pic.get()));
    EXPECT_FALSE(pic_is_unmodified(nullptr));
    EXPECT_FALSE(pic_is_unmodified2(nullptr));
    EXPECT_FALSE(pic_is_unmodified_cast(nullptr));
    pic->push_undo(new logged_record(1));
    EXPECT_FALSE(pic_is_unmodified(pic.get()));
}

TEST_F(PicHistoryTest, NothingMovesWhileAnEditIsOpen)
{
    auto pic = make_doc();
    pic->push_undo(new logged_record(1));
    pic->edit_tool_id = 2;
    EXPECT_FALSE(pic->can_undo());
    EXPECT_EQ(pic->undo(), 0);
    EXPECT_EQ(pic->redo(), 0);
    pic->edit_tool_id = 0;
    EXPECT_TRUE(pic->can_undo());
    EXPECT_EQ(pic->undo(), logged_kind);
}

TEST_F(PicHistoryTest, RefusedUndo_LeavesRecordAndHistory)
{
    auto pic = make_doc();
    pic->push_undo(new logged_record(1));
    pic->push_undo(new logged_record(2));
    pic->undo();
    refusing_tags() = {1};
    try {
        pic->undo();
        FAIL() << "the refusal did not raise";
    } catch (const Exception& e) {
        EXPECT_EQ(text_of(e), "error");
    }
    ASSERT_EQ(pic->undo_list.size(), 2);
    EXPECT_EQ(static_cast<logged_record*>(pic->undo_list.back())->tag, 1);
    EXPECT_EQ(pic->redo_list.size(), 1);
    refusing_tags().clear();
    EXPECT_EQ(pic->undo(), logged_kind);
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_EQ(apply_log(), (std::vector<int>{2, 1, 101, 102}));
}

TEST_F(PicHistoryTest, KindsWithoutApplyRaiseError)
{
    auto pic = make_doc();
    c_undo_none none;
    c_undo_saved saved;
    UndoData bare;
    logged_record unknown(0);
    unknown.kind = 6;
    for (UndoData* record : {static_cast<UndoData*>(&none), static_cast<UndoData*>(&saved), &bare,
             static_cast<UndoData*>(&unknown)})
        EXPECT_THROW_REASON(pic->apply_undo_record(record), "error", "history.unknown_kind") << int(record->kind);
    EXPECT_EQ(pic->apply_undo_record(nullptr), nullptr);
    // A kind nobody applies stays on its list.
    pic->push_undo(new c_undo_saved);
    pic->undo_list.back()->kind = 6;
    EXPECT_THROW_REASON(pic->undo(), "error", "history.unknown_kind");
    EXPECT_EQ(pic->undo_list.size(), 2);
}

TEST_F(PicHistoryTest, RedoWithAFloat_RaisesLogicalError)
{
    auto pic = make_doc();
    pic->push_undo(new logged_record(1));
    pic->undo();
    pic->float_object = std::make_unique<FloatObject>(pic.get());
    EXPECT_TRUE(pic->can_redo());
    try {
        pic->redo();
        FAIL() << "redo ran with a float";
    } catch (const Exception& e) {
        EXPECT_EQ(text_of(e), "logical_error");
    }
    EXPECT_EQ(pic->redo_list.size(), 1);
    EXPECT_EQ(pic->undo_list.size(), 1);
    pic->float_object.reset();
}

TEST_F(PicHistoryTest, ApplyThatPushes_KeepsRedoAndDoesNotTrim)
{
    undo_count = 5;
    auto pic = make_doc();
    for (int i = 0; i < 5; ++i)
        pic->push_undo(new logged_record(i));
    pic->push_undo(new logged_record(50));
    pic->undo();  // redo: [150]
    ASSERT_EQ(pic->undo_list.size(), 5);
    // Now every apply pushes a record of its own, as the redo of a merge
    // onto a layer whose opacity is not 255 does.
    apply_side_effect() = [](Pic& doc) { doc.push_undo(new UndoSet); };
    EXPECT_EQ(pic->undo(), logged_kind);
    EXPECT_EQ(pic->redo_list.size(), 2);
    EXPECT_EQ(pic->undo_list.size(), 5);  // four left + the pushed set, none trimmed
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_set);
    EXPECT_EQ(pic->redo(), logged_kind);
    EXPECT_EQ(pic->redo_list.size(), 1);
    EXPECT_EQ(pic->undo_list.size(), 7);
    EXPECT_EQ(pic->applying_record, 0);
    // An ordinary push afterwards trims and clears as usual.
    apply_side_effect() = nullptr;
    pic->push_undo(new logged_record(7));
    EXPECT_EQ(pic->undo_list.size(), 6);
    EXPECT_TRUE(pic->redo_list.empty());
}

TEST_F(PicHistoryTest, UndoSet_AppliesInReverseAndRedoRestoresTheFirstOrder)
{
    auto pic = make_doc();
    auto* set = new UndoSet;
    set->members.push_back(new logged_record(1));
    set->members.push_back(new logged_record(2));
    set->members.push_back(new logged_record(3));
    pic->push_undo(set);
    EXPECT_EQ(pic->undo(), undo_kind_set);
    EXPECT_EQ(pic->redo(), undo_kind_set);
    EXPECT_EQ(apply_log(), (std::vector<int>{3, 2, 1, 101, 102, 103}));
}

TEST_F(PicHistoryTest, UndoSet_RefusedMemberBringsTheSetBack)
{
    auto pic = make_doc();
    auto* set = new UndoSet;
    set->members.push_back(new logged_record(1));
    set->members.push_back(new logged_record(2));
    set->members.push_back(new logged_record(3));
    pic->push_undo(set);
    refusing_tags() = {1};  // the last member to be applied
    EXPECT_THROW_REASON(pic->undo(), "error", "test.refused_tag");
    // 3 and 2 were applied, then taken back newest first.
    EXPECT_EQ(apply_log(), (std::vector<int>{3, 2, 102, 103}));
    ASSERT_EQ(pic->undo_list.back(), set);
    EXPECT_TRUE(pic->redo_list.empty());
    refusing_tags().clear();
    apply_log().clear();
    EXPECT_EQ(pic->undo(), undo_kind_set);
    EXPECT_EQ(apply_log(), (std::vector<int>{3, 2, 1}));
}

// Taking a member back can fail as well. The failure is reported, the set
// keeps the members that were not applied, and the inverses of those that
// stay applied go to the redo list: the next undo finishes the step and
// redo brings every member back in the first order.
TEST_F(PicHistoryTest, UndoSet_FailedTakeBackLeavesAHistoryTheNextUndoFinishes)
{
    auto pic = make_doc();
    auto* set = new UndoSet;
    for (int tag : {1, 2, 3, 4})
        set->members.push_back(new logged_record(tag));
    pic->push_undo(set);
    refusing_tags() = {2, 104};  // 4 and 3 apply, 2 refuses; 3 goes back, 4 refuses to
    test::debug_capture debug;
    EXPECT_THROW_REASON(pic->undo(), "error", "test.refused_tag");
    EXPECT_EQ(apply_log(), (std::vector<int>{4, 3, 103}));
    EXPECT_TRUE(debug.contains("undo set: taking a member back failed; 1 of 4 members stay applied"));
    ASSERT_EQ(pic->undo_list.back(), set);
    EXPECT_EQ(set->members.size(), 3);
    EXPECT_EQ(set->partly_applied, nullptr);
    ASSERT_EQ(pic->redo_list.size(), 1);
    EXPECT_EQ(pic->redo_list.back()->kind, undo_kind_set);

    refusing_tags().clear();
    apply_log().clear();
    EXPECT_EQ(pic->undo(), undo_kind_set);
    EXPECT_EQ(apply_log(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(pic->redo(), undo_kind_set);
    EXPECT_EQ(pic->redo(), undo_kind_set);
    EXPECT_EQ(apply_log(), (std::vector<int>{3, 2, 1, 101, 102, 103, 104}));
    EXPECT_TRUE(pic->redo_list.empty());
}

TEST_F(PicHistoryTest, IdleWork_PacksRecordsUntilTheDeadline)
{
    auto pic = make_doc();
    auto* record = new_paint_record(*pic);
    paint_tile(&app.mgr, *record, layer, 0, 0, 10);
    fill_grey(&app.mgr, record->saved->tile_at(0, 0), 200);
    pic->push_undo(record);
    std::uint32_t now = 1000;
    platform::set_clock([&] { return now; });
    pic->idle_work(now);  // already due
    EXPECT_EQ(record->saved->tile_at(0, 0)->kind, tile_kind_raw);
    pic->idle_work(now + 100);
    EXPECT_EQ(record->saved->tile_at(0, 0)->kind, tile_kind_plane_runs);
    platform::set_clock(nullptr);
}

TEST_F(PicHistoryTest, RedoOfMergeOntoTranslucentLayer_KeepsTheRedoList)
{
    auto pic = make_doc();
    Layer* lower = layer;
    Layer* upper = add_layer(pic.get());
    fill_grey(&app.mgr, upper->base_tile(0, 0), 80);
    lower->opacity = 128;
    pic->rebuild_tree();
    pic->set_current_layer(upper);
    // A step to redo after the merge, then the merge as its undo leaves it.
    pic->push_undo(new logged_record(1));
    pic->undo();
    pic->redo_list.push_back(new RedoMergeDown(upper));

    // Merging again first sets the lower layer's opacity with a record of
    // its own, pushed from inside the apply.
    EXPECT_EQ(pic->redo(), undo_kind_redo_merge_down);
    EXPECT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(lower->opacity, 255);
    ASSERT_EQ(pic->undo_list.size(), 3);
    EXPECT_EQ(pic->undo_list.at(1)->kind, undo_kind_layer_opacity);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_merge_down);
    ASSERT_EQ(pic->redo_list.size(), 1);
    EXPECT_EQ(pic->redo(), logged_kind);
}

}  // namespace
}  // namespace paint
