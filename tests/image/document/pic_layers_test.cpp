// New layers and folders: automatic names, placement, events and their undo
// records; the folder and listed-layer lookups.
#include <gtest/gtest.h>

#include "image/layer/layer_ops_fixture.h"

namespace paint {
namespace {

using namespace layer_ops_fixture;

using PicLayersTest = layer_ops_test;

TEST_F(PicLayersTest, NewLayer_AutomaticNamesWithGaps)
{
    // Each case is a set of layer names already in the picture and the name the next automatic
    // layer must get; english picks between the two naming schemes.
    struct name_case {
        unsigned char english;
        std::vector<const char*> existing;
        const char* expected;
    };
    // The lowest free number wins: with 1 and 3 taken the answer is 2, not 4. In the last case
    // "layer1" counts as taken because it is found inside "layer12", while "layer2" is not, so 2
    // is chosen.
    const name_case cases[] = {
        {0, {"レイヤー1", "レイヤー2"}, "レイヤー3"},
        {0, {"レイヤー2"}, "レイヤー1"},
        {0, {"レイヤー1", "レイヤー3"}, "レイヤー2"},
        // "layer1" occurs inside "layer12".
        {1, {"layer12"}, "layer2"},
    };
    for (const name_case& c : cases) {
        app.english = c.english;
        auto pic = make(64, 64);
        for (const char* name : c.existing)
            add(pic.get(), name);
        // The empty name asks for an automatic one, and the layer count as index puts the layer
        // above all others.
        Layer* layer = pic->new_layer(pic->layer_count(), "");
        EXPECT_EQ(layer->name, c.expected) << c.expected;
    }
}

TEST_F(PicLayersTest, NewLayer_InsertsAnnouncesAndUndoes)
{
    auto pic = make(64, 64);
    Layer* a = add(pic.get(), "a");
    add(pic.get(), "b");
    log.events.clear();
    Layer* layer = pic->new_layer(1, "");
    // Layers are listed from index 0 upwards and the star marks the current one, so inserting at
    // index 1 leaves "a" current.
    EXPECT_EQ(describe(pic.get()), "a* layer1 b");
    EXPECT_EQ(log.events, std::vector<std::string>{"added layer1"});
    ASSERT_EQ(records(pic.get()), 1);
    auto* record = dynamic_cast<UndoNewLayer*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layer, layer);
    EXPECT_EQ(record->previous, a);
    // The tree takes the new layer at once.
    EXPECT_NE(layer->tree_node, nullptr);

    // Selecting the new layer first makes the undo remove the current layer, so it has to hand the
    // selection back to "a".
    pic->set_current_layer(layer);
    EXPECT_EQ(undo(pic.get()), undo_kind_new_layer);
    EXPECT_EQ(describe(pic.get()), "a* b");
    // Undoing the creation leaves a deletion record for redo, which brings the layer back and
    // makes it current again.
    EXPECT_EQ(redo(pic.get()), undo_kind_del_layer);
    EXPECT_EQ(describe(pic.get()), "a layer1* b");
    EXPECT_EQ(undo(pic.get()), undo_kind_new_layer);
    EXPECT_EQ(describe(pic.get()), "a* b");
}

TEST_F(PicLayersTest, NewNamedLayer_NoEventNoRecord)
{
    auto pic = make(64, 64);
    add(pic.get(), "a");
    log.events.clear();
    Layer* layer = pic->new_named_layer(0);
    EXPECT_EQ(layer->name, "layer1");
    EXPECT_EQ(describe(pic.get()), "layer1 a*");
    EXPECT_TRUE(log.events.empty());
    // A caller that wants this layer announced or undoable has to see to both itself.
    EXPECT_EQ(records(pic.get()), 0);
}

TEST_F(PicLayersTest, NewFolder_EndMarkerBelowAndOneUndoStep)
{
    auto pic = make(64, 64);
    add(pic.get(), "a");
    log.events.clear();
    // One call inserts two layers, the end marker at index 0 and the folder at 1, yet gives one
    // event and one record.
    Layer* folder = pic->new_folder(0);
    EXPECT_EQ(describe(pic.get()), "] group1[ a*");
    EXPECT_EQ(pic->layer_at(0)->name, "</Layer group>");
    EXPECT_EQ(pic->folder_end(folder), pic->layer_at(0));
    EXPECT_EQ(log.events, std::vector<std::string>{"added group1"});
    ASSERT_EQ(records(pic.get()), 1);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_new_layer2);

    EXPECT_EQ(undo(pic.get()), undo_kind_new_layer2);
    EXPECT_EQ(describe(pic.get()), "a*");
    EXPECT_EQ(redo(pic.get()), undo_kind_del_layer2);
    EXPECT_EQ(describe(pic.get()), "] group1[ a*");
    // The pointer from before the undo is used again, so redo must put back the same folder
    // object.
    EXPECT_EQ(pic->folder_end(folder), pic->layer_at(0));
}

TEST_F(PicLayersTest, FolderEndAndFirstListed)
{
    auto pic = make(64, 64);
    Layer* bottom = add(pic.get(), "bottom");
    Layer* outer_end = add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* inner_end = add(pic.get(), "</Layer group>", layer_kind_folder_end);
    add(pic.get(), "member");
    Layer* inner = add(pic.get(), "inner", layer_kind_closed_folder);
    Layer* outer = add(pic.get(), "outer", layer_kind_open_folder);
    pic->rebuild_tree();
    // Both markers share name and kind, so only nesting tells them apart: going down from outer,
    // inner's marker at index 2 must be passed over to reach index 1.
    EXPECT_EQ(pic->folder_end(outer), outer_end);
    EXPECT_EQ(pic->folder_end(inner), inner_end);
    EXPECT_EQ(pic->folder_end(bottom), nullptr);
    // The member sits in a closed folder; end markers are never listed.
    EXPECT_EQ(pic->first_listed_layer_from(-3), bottom);
    // Indexes 1 to 3 hold the two markers and the hidden member, so the search climbs to inner at
    // 4. Starts outside the list, -3 and 9, give the lowest and highest listed layers.
    EXPECT_EQ(pic->first_listed_layer_from(1), inner);
    EXPECT_EQ(pic->first_listed_layer_from(9), outer);
}

TEST_F(PicLayersTest, SetLayerKind_StoresAndAnnouncesOnly)
{
    auto pic = make(64, 64);
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    struct kind_log : PicListener {
        kind_log() : PicListener("kinds") {}
        int calls = 0;
        void on_layer_kind_changed(Layer*) override { ++calls; }
    } kinds;
    pic->add_listener(&kinds);
    pic->set_layer_kind(folder, layer_kind_closed_folder);
    EXPECT_TRUE(folder->is_closed_folder());
    EXPECT_EQ(kinds.calls, 1);
    EXPECT_EQ(records(pic.get()), 0);
    // kinds is declared after pic and so destroyed before it; without this the picture would keep
    // a dangling listener.
    pic->remove_listener(&kinds);
}

}  // namespace
}  // namespace paint
