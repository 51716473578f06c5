// The document beyond its structure: size limits, what a new document
// holds, the undo lists' seed record, current and secondary layer with their
// notifications, the slots for base-type layers, invalidation and the
// blend-mode display names.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "image/blend/blend_key.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer_node.h"
#include "image/layer/layer_ops.h"
#include "image/object/image_object.h"
#include "image/paper/paper.h"
#include "image/document/psd_image_resource.h"
#include "image/undo/undo_data.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Keeps each notification as a (now, before) pair in order of arrival, so a test can count the
// calls and compare both layers. The pointers are borrowed.
struct recording_listener : PicListener {
    recording_listener() : PicListener("test") {}
    void on_current_layer_changed(Layer* now, Layer* before) override { current.push_back({now, before}); }
    void on_secondary_layer_changed(Layer* now, Layer* before) override { secondary.push_back({now, before}); }
    std::vector<std::pair<Layer*, Layer*>> current;
    std::vector<std::pair<Layer*, Layer*>> secondary;
};

// A layer type of another program: not a paint::Layer.
struct foreign_layer : CLayer {
    // The overrides answer with null or an empty pixel, so the object can be passed wherever a
    // CLayer is taken without having a picture or tiles.
    Pic* detach_object(ImageObject*) override { return nullptr; }
    c_vec_object* new_vec_object() override { return nullptr; }
    Pic* picture() override { return nullptr; }
    layer_pixel pixel_at(int, int) override { return {}; }
    t_tile<64, 4>* base_tile(int, int) override { return nullptr; }
    t_tile<64, 4>* display_tile(int, int) override { return nullptr; }
};

class PicDocumentTest : public doc_test {};

TEST_F(PicDocumentTest, SidesOutside1To30000_RaiseErrorBeforeAnythingIsMade)
{
    // 0 and -5 fall below the range and 30001 lies just past it, tried on either side. Two sides
    // of 1 << 30 have an area of 2^60, too large for a 32-bit int, so a limit tested on an int
    // product could let them through.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}, std::pair{30001, 1},
             std::pair{1, 30001}, std::pair{1 << 30, 1 << 30}}) {
        EXPECT_THROW_REASON(Pic pic(&app.mgr, w, h), "error", "pic.side_out_of_range");
    }
    // Six refused constructions have left the tile store at zero, so the check comes before the
    // first allocation. This has to be read before the valid document below is made.
    EXPECT_EQ(app.mgr.alloc_count(), 0);
    // The sides are valid here, so the missing store alone causes the error.
    EXPECT_THROW_REASON(Pic(nullptr, 10, 10), "error", "pic.no_tile_store");
    Pic widest(&app.mgr, 30000, 1);
    // 30000 / 64 is 468.75, and the partly filled last column counts as a whole one: 469.
    EXPECT_EQ(widest.tile_columns, 469);
}

TEST_F(PicDocumentTest, NewDocumentHoldsItsParts)
{
    auto pic = make_pic(100, 70);
    EXPECT_EQ(pic->resolution(), 600);
    ASSERT_EQ(pic->undo_list.size(), 1);
    EXPECT_EQ(pic->undo_list[0]->kind, undo_kind_none);
    // The kind is a plain field, so the class is checked separately.
    EXPECT_NE(dynamic_cast<c_undo_none*>(pic->undo_list[0]), nullptr);
    EXPECT_TRUE(pic->redo_list.empty());
    // The layer operations lead back to their document, and a null document gives null operations
    // instead of a failure.
    EXPECT_EQ(get_layer_ops(pic.get())->doc, pic.get());
    EXPECT_EQ(get_layer_ops(nullptr), nullptr);
    // Pointers are compared here: the accessors hand out the paper's own parts, not copies, so a
    // write through them changes the document.
    EXPECT_EQ(pic->paper(), pic->paper_object.get());
    EXPECT_EQ(pic->selection_bitmap(), pic->paper()->selection.get());
    EXPECT_EQ(pic->paper_bitmap(), pic->paper()->bitmap.get());
    EXPECT_EQ(pic->paper()->pic(), pic.get());
    EXPECT_EQ(pic->stroke_opacity, 80);
    EXPECT_EQ(pic->stroke_opacity_paper, 1);
    EXPECT_EQ(pic->current_layer(), nullptr);
    EXPECT_EQ(pic->tree, nullptr);
    EXPECT_NO_THROW(pic->check_sizes(100, 70));
    // Only the height differs from the real size, and the reason names that side.
    EXPECT_THROW_REASON(pic->check_sizes(100, 71), "error", "pic.sizes_height");
    // The float steps are quiet while nothing floats.
    EXPECT_NO_THROW(pic->float_selection());  // no current layer: nothing
    EXPECT_NO_THROW(pic->commit_float());
    EXPECT_NO_THROW(pic->commit_float2());
    EXPECT_NO_THROW(pic->end_pending_edit());
    // Kept image resources go with the document.
    pic->image_resources.push_back(new PsdImageResource);
}

// The path and vector-stroke slots work on a new document.
TEST_F(PicDocumentTest, PathSlots_WorkOnANewDocument)
{
    auto pic = make_pic(10, 10);
    EXPECT_NE(pic->temp_path(), nullptr);
    EXPECT_NO_THROW(pic->reset_work_path());
    EXPECT_EQ(pic->nearest_stroke(0, 0), nullptr);
}

TEST_F(PicDocumentTest, UndoLists_ClearingLeavesTheSeed)
{
    auto pic = make_pic(10, 10);
    // With the seed the undo list now holds two records and the redo list one. The raw pointers
    // are handed over to the lists; the test does not delete them.
    pic->undo_list.push_back(new UndoData);
    pic->redo_list.push_back(new UndoData);
    // While keep_redo is set, clear_undo_history leaves both lists as they are, not just the redo
    // list.
    pic->keep_redo = 1;
    pic->clear_undo_history();
    EXPECT_EQ(pic->undo_list.size(), 2);
    EXPECT_EQ(pic->redo_list.size(), 1);
    pic->keep_redo = 0;
    pic->clear_undo_history();
    ASSERT_EQ(pic->undo_list.size(), 1);
    EXPECT_EQ(pic->undo_list[0]->kind, undo_kind_none);
    EXPECT_TRUE(pic->redo_list.empty());
    // Popping hands out even the seed and passes its ownership to the caller, hence the delete
    // below. The list is then empty, and a further pop gives null.
    UndoData* seed = pic->pop_newest_undo();
    EXPECT_EQ(seed->kind, undo_kind_none);
    EXPECT_EQ(pic->pop_newest_undo(), nullptr);
    // Despite its name, nop raises when called on the seed.
    EXPECT_THROW_REASON(seed->nop(), "nop", "undo_data.nop");
    delete seed;
    // A plain record has a kind of its own, so the kind alone tells it from the seed.
    EXPECT_EQ(UndoData().kind, undo_kind_base);
}

TEST_F(PicDocumentTest, CurrentLayer_ChangesOnlyForListedLayersOutsideEdits)
{
    auto pic = make_pic(100, 70);
    auto other = make_pic(10, 10);
    Layer* a = add_layer(pic.get());
    Layer* b = add_layer(pic.get());
    // This layer is listed in the other document, so a search of pic's own list cannot find it.
    Layer* stranger = add_layer(other.get());
    recording_listener listener;
    pic->add_listener(&listener);
    pic->add_listener(&listener);  // added twice, told twice

    // The states start as stored so that the check below proves the layer change reset them. On a
    // paper that was already clean it would pass without any reset.
    pic->paper()->set_all_states(paper_state_stored);
    pic->set_current_layer(a);
    EXPECT_EQ(pic->current_layer(), a);
    EXPECT_EQ(pic->current_layer2(), a);
    EXPECT_EQ(pic->paper()->state_at(1, 1)->state, paper_state_clean);
    ASSERT_EQ(listener.current.size(), 2u);
    EXPECT_EQ(listener.current[0], (std::pair<Layer*, Layer*>{a, nullptr}));

    // Four calls that must change nothing: the layer already current, a layer of another document,
    // null, and a listed layer while an edit tool is set. The listener count staying at 2 shows
    // that they were silent too.
    pic->set_current_layer(a);
    pic->set_current_layer(stranger);
    pic->set_current_layer(nullptr);
    pic->edit_tool_id = 2;
    pic->set_current_layer(b);
    pic->edit_tool_id = 0;
    EXPECT_EQ(pic->current_layer(), a);
    EXPECT_EQ(listener.current.size(), 2u);

    // One removal takes out both registrations.
    pic->remove_listener(&listener);
    EXPECT_EQ(pic->listener_count(), 0);
    pic->set_current_layer_c(b);
    EXPECT_EQ(pic->current_layer(), b);

    // With only the current layer shown, every tile is marked anew.
    pic->show_current_only = 1;
    // Read after the flag is set, so only the switch from b to a is measured. Neither layer has
    // pixels in tile (1, 1), so the mark does not depend on what a layer holds.
    const int before = pic->tile_change_count(1, 1);
    pic->set_current_layer(a);
    EXPECT_EQ(pic->tile_change_count(1, 1), before + 1);
    EXPECT_EQ(pic->tile_info(1, 1)->change_bits, 1);
}

TEST_F(PicDocumentTest, FindLayerByName_FirstExactMatchFromTheBottom)
{
    auto pic = make_pic(10, 10);
    Layer* a = add_layer(pic.get());
    Layer* b = add_layer(pic.get());
    Layer* c = add_layer(pic.get());
    a->name = "ink";
    b->name = "Ink";
    c->name = "ink";
    // Layers a and c share this name, and the one added first wins. Case matters, and a mere
    // prefix such as "in" finds nothing.
    EXPECT_EQ(pic->find_layer_by_name("ink"), a);
    EXPECT_EQ(pic->find_layer_by_name("Ink"), b);
    EXPECT_EQ(pic->find_layer_by_name("in"), nullptr);
}

TEST_F(PicDocumentTest, SecondaryLayer_StaleOnceItLeavesTheList)
{
    auto pic = make_pic(10, 10);
    Layer* a = add_layer(pic.get());
    recording_listener listener;
    pic->add_listener(&listener);
    pic->set_secondary_layer(a);
    EXPECT_EQ(pic->secondary_layer(), a);
    EXPECT_EQ(pic->secondary_layer_c(), a);
    ASSERT_EQ(listener.secondary.size(), 1u);
    EXPECT_EQ(listener.secondary[0], (std::pair<Layer*, Layer*>{a, nullptr}));
    // Taking a layer off the list does not delete it, so the test owns it from here and deletes it
    // below.
    pic->layers->take(a);
    // The getter answers by the list, while the raw field still holds the old pointer. Code that
    // reads the field directly has to make that check itself.
    EXPECT_EQ(pic->secondary_layer(), nullptr);
    EXPECT_EQ(pic->secondary, a);  // the stored pointer stays
    delete a;
    pic->set_secondary_layer(nullptr);
    // Clearing is reported as well, although the getter had been answering null already.
    EXPECT_EQ(listener.secondary.size(), 2u);
}

TEST_F(PicDocumentTest, SecondaryLayer_AlphaLoadedIntoThePaperOnce)
{
    auto pic = make_pic(100, 70);
    Layer* a = add_layer(pic.get());
    // Each pixel's alpha equals its column within the tile, so a loaded cell shows where it came
    // from: picture column 64 + 5 must read 5.
    fill_tile_with(&app.mgr, a->base_tile(1, 0), [](int x, int, unsigned char* p) {
        p[0] = p[1] = p[2] = 0;
        p[3] = static_cast<unsigned char>(x);
    });
    pic->set_secondary_layer(a);
    be_bitmap* cells = pic->paper_bitmap();
    EXPECT_EQ(cells->at(64 + 5, 3).reference, 5);
    EXPECT_EQ(cells->at(5, 3).reference, 0);
    EXPECT_EQ(pic->tile_info(1, 0)->reference_layer, a);
    // Tile (1, 1) has no pixels in the layer but is noted as loaded all the same.
    EXPECT_EQ(pic->tile_info(1, 1)->reference_layer, a);
    // Loaded again only when the layer's tile has changed since.
    cells->at(64 + 5, 3).reference = 77;
    pic->prepare_paper_rect_undo(0, 0, 100, 70);
    EXPECT_EQ(cells->at(64 + 5, 3).reference, 77);
    // Raising the count by hand makes the tile pass for changed without touching its pixels, so a
    // reload must bring back 5.
    ++a->tile_states->at(1, 0)->change_count;
    pic->prepare_paper_rect_undo(-500, 0, 10, 10);  // left of the canvas: column 0 only
    EXPECT_EQ(cells->at(64 + 5, 3).reference, 77);
    // This rectangle reaches column 1, where the raised count is noticed and the 77 is
    // overwritten.
    pic->prepare_paper_rect_undo(0, 0, 100, 70);
    EXPECT_EQ(cells->at(64 + 5, 3).reference, 5);
}

TEST_F(PicDocumentTest, BaseTypeSlots_TreatForeignLayersAsNull)
{
    auto pic = make_pic(10, 10);
    Layer* a = add_layer(pic.get());
    foreign_layer foreign;
    EXPECT_EQ(pic->layer_index_c(a), 0);
    // A foreign layer gets the same -1 as null, so callers cannot tell the two apart by the index.
    EXPECT_EQ(pic->layer_index_c(&foreign), -1);
    EXPECT_EQ(pic->layer_index_c(nullptr), -1);
    EXPECT_EQ(pic->layer_at_c(0), a);
    EXPECT_THROW(pic->layer_at_c(1), std::out_of_range);
    pic->set_secondary_layer_c(&foreign);
    // The field is read directly because the getter answers null for any unlisted layer and would
    // hide a stored foreign pointer.
    EXPECT_EQ(pic->secondary, nullptr);
    // Here a foreign layer is not quietly ignored as in the slots above; the call raises.
    EXPECT_THROW_REASON(pic->invalidate_layer(&foreign), "nop", "pic.invalidate_not_a_layer");
}

TEST_F(PicDocumentTest, InvalidateLayer_MarksWhereTheLayerShows)
{
    // 200 x 130 gives 4 x 3 tiles, so tile (2, 1) has neighbours on every side.
    auto pic = make_pic(200, 130);
    add_layer(pic.get());
    Layer* empty = add_layer(pic.get());
    Layer* painted = add_layer(pic.get());
    fill_tile_with(&app.mgr, painted->base_tile(2, 1), [](int, int, unsigned char* p) { p[3] = 9; });
    // A layer without pixels or a float shows nowhere, so no tile may be marked.
    pic->invalidate_layer(empty);
    for (int i = 0; i < pic->tile_records->count; ++i)
        EXPECT_EQ(pic->tile_records->records[i].change_count, 0);
    pic->invalidate_layer(painted);
    EXPECT_EQ(pic->tile_change_count(2, 1), 1);
    EXPECT_EQ(pic->tile_change_count(1, 1), 0);
    EXPECT_EQ(painted->tile_states->at(2, 1)->render_flag, 1);

    // A floating object on the empty layer at (-10, -10) whose only tile is
    // its (0, 0) covers picture tile (0, 0) alone.
    auto* floating = new FloatObject(pic.get());
    // The float sits on the layer without pixels, so any mark after this comes from the float. Its
    // tile spans -10 to 53 on both axes and stays short of 64, where the next column and row
    // begin.
    floating->layer = empty;
    floating->x = -10;
    floating->y = -10;
    ensure_tile(*floating->tiles, 0, 0);
    pic->float_object.reset(floating);
    pic->invalidate_layer(empty);
    EXPECT_EQ(pic->tile_change_count(0, 0), 1);
    EXPECT_EQ(pic->tile_change_count(1, 0), 0);
    EXPECT_EQ(pic->tile_change_count(0, 1), 0);
    // Committing the float needs an open edit to save what it covers.
    EXPECT_THROW_REASON(pic->commit_float(), "error", "float.drop_without_record");
}

TEST_F(PicDocumentTest, FolderChangeCountsFollowTheirMembers)
{
    auto pic = make_pic(64, 64);
    // The list runs from the bottom up: end marker, member, folder, clipped layer. Kinds and
    // clipping are set before rebuild_tree, so that the tree is built from the final values.
    Layer* end = add_layer(pic.get());
    end->kind = layer_kind_folder_end;
    Layer* inner = add_layer(pic.get());
    Layer* folder = add_layer(pic.get());
    folder->kind = layer_kind_open_folder;
    Layer* top = add_layer(pic.get());
    top->clipping = 1;
    pic->rebuild_tree();
    const int folder_before = folder->tile_states->at(0, 0)->change_count;
    pic->mark_tile_dirty(inner, 0, 0);
    // Only a rise is required, not an exact step: a count tells that something changed, not how
    // often.
    EXPECT_GT(folder->tile_states->at(0, 0)->change_count, folder_before);
    // A layer clipped to the folder raises the folder's count too.
    const int folder_mid = folder->tile_states->at(0, 0)->change_count;
    pic->mark_tile_dirty(top, 0, 0);
    EXPECT_GT(folder->tile_states->at(0, 0)->change_count, folder_mid);
    pic->delete_tree();
    EXPECT_EQ(pic->tree, nullptr);
    // Deleting the tree also clears the layers' pointers into it, which would otherwise dangle.
    EXPECT_EQ(inner->tree_node, nullptr);
}

TEST_F(PicDocumentTest, BlendKeyNames_RoundTripInBothLanguages)
{
    struct english_app : fake_app {
        unsigned char english = 0;
        unsigned char english_ui_flag() override { return english; }
    } names_app;
    // names_app lives on this stack frame, so the previous services must be put back before the
    // test returns.
    app_services* previous = install_services(&names_app);
    for (blend_key key : {blend_normal, blend_multiply, blend_add, blend_screen, blend_overlay, blend_pass}) {
        for (unsigned char english : {0, 1}) {
            // The name is made and read back under the same language setting.
            names_app.english = english;
            const AnsiString name = blend_key_name(key);
            EXPECT_FALSE(name.IsEmpty());
            EXPECT_EQ(blend_name_key(name), key) << name.c_str();
        }
    }
    names_app.english = 1;
    EXPECT_EQ(blend_key_name(blend_multiply), "multi");
    EXPECT_EQ(blend_key_name(blend_plugin), "?");
    EXPECT_EQ(blend_name_key("?"), blend_plugin);
    names_app.english = 0;
    EXPECT_EQ(blend_key_name(blend_screen), "スクリーン");
    // With English switched off the English name is still understood, so reading accepts both
    // languages while writing follows the setting.
    EXPECT_EQ(blend_name_key("screen"), blend_screen);
    EXPECT_EQ(blend_name_key("スクリーン"), blend_screen);
    // Matching is case-sensitive, and an unknown name falls back to normal instead of raising.
    EXPECT_EQ(blend_name_key("Screen"), blend_normal);
    // A key without a name gives an empty string, unlike blend_plugin with its "?".
    EXPECT_EQ(blend_key_name(make_blend_key("diff")), "");
    install_services(previous);
}

}  // namespace
}  // namespace paint
