// Moving a layer directly below or above another, and the null-safe
// accessors.
#include <gtest/gtest.h>

#include <vector>

#include "image/document/doc_fixture.h"
#include "image/document/layer_placement.h"

namespace paint {
namespace {

// Checks moving a layer directly below or above another, and the lookups that accept a null
// document. The fixture fills a document with four layers, keeps their pointers bottom to top, and
// reads the order back for comparison. A move that changes something adds one undo record, and one
// that has nothing to do adds none. A folder travels together with its end and the layers between.
class LayerPlacement : public doc_fixture::doc_test {
protected:
    LayerPlacement()
    {
        for (int i = 0; i < 4; ++i)
            layers.push_back(add_layer(doc.get()));
        doc->current = layers[0];
    }
    std::vector<Layer*> order() const
    {
        std::vector<Layer*> out;
        for (int i = 0; i < doc->layer_count(); ++i)
            out.push_back(doc->layer_at(i));
        return out;
    }
    std::unique_ptr<Pic> doc = make_pic(64, 64);
    std::vector<Layer*> layers;  // bottom to top
};

TEST_F(LayerPlacement, AccessorsAreNullSafe)
{
    EXPECT_EQ(pic_layer_count(nullptr), 0);
    EXPECT_EQ(pic_layer(nullptr, 0), nullptr);
    EXPECT_EQ(pic_layer_at(nullptr, 0), nullptr);
    EXPECT_EQ(pic_layer_count(doc.get()), 4);
    EXPECT_EQ(pic_layer(doc.get(), 2), layers[2]);
    EXPECT_EQ(pic_layer_at(doc.get(), 3), layers[3]);
}

TEST_F(LayerPlacement, MovesNextToTheTargetInOneStep)
{
    // Both calls are tried upwards and downwards. Taking layer 0 out from under layer 3 drops the
    // target from index 3 to 2, so the result is 1, 2, 0, 3.
    struct {
        bool below;
        int a, b;
        std::vector<int> want;  // indices into layers, bottom to top
    } cases[] = {
        {true, 0, 3, {1, 2, 0, 3}},
        {true, 3, 1, {0, 3, 1, 2}},
        {false, 0, 2, {1, 2, 0, 3}},
        {false, 3, 0, {0, 3, 1, 2}},
    };
    for (const auto& c : cases) {
        auto fresh = make_pic(64, 64);
        std::vector<Layer*> own;
        for (int i = 0; i < 4; ++i)
            own.push_back(add_layer(fresh.get()));
        fresh->current = own[0];
        // Taken after the layers are in, so that records left by the setup do not count.
        const int undo_size = fresh->undo_list.size();
        (c.below ? move_layer_below : move_layer_above)(own[c.a], own[c.b]);
        std::vector<Layer*> want;
        for (int i : c.want)
            want.push_back(own[i]);
        std::vector<Layer*> got;
        for (int i = 0; i < fresh->layer_count(); ++i)
            got.push_back(fresh->layer_at(i));
        EXPECT_EQ(got, want) << c.below << c.a << c.b;
        EXPECT_EQ(fresh->undo_list.size(), undo_size + 1);
    }
}

TEST_F(LayerPlacement, NothingToDo)
{
    const int undo_size = doc->undo_list.size();
    move_layer_below(layers[1], layers[2]);  // already directly below
    move_layer_above(layers[2], layers[1]);  // already directly above
    move_layer_below(layers[1], layers[1]);
    move_layer_above(nullptr, layers[1]);
    auto other = make_pic(64, 64);
    Layer* stranger = add_layer(other.get());
    move_layer_above(layers[0], stranger);  // two documents
    EXPECT_EQ(order(), layers);
    EXPECT_EQ(doc->undo_list.size(), undo_size);
    EXPECT_EQ(other->layer_count(), 1);
}

TEST_F(LayerPlacement, AFolderMovesAsOneBlock)
{
    // Bottom to top: 0, 1, [end, 2 inside, folder], 3.
    Layer* folder = doc->new_folder(2);
    Layer* end = doc->folder_end(folder);
    ASSERT_NE(end, nullptr);
    Layer* inside = new Layer(doc.get());
    // The folder lies above its end, so the index after the end is inside the folder.
    doc->layers->insert(doc->layer_index(end) + 1, inside);
    doc->rebuild_tree();
    const int undo_size = doc->undo_list.size();
    move_layer_below(folder, layers[0]);
    EXPECT_EQ(order(), (std::vector<Layer*>{end, inside, folder, layers[0], layers[1], layers[2], layers[3]}));
    EXPECT_EQ(doc->undo_list.size(), undo_size + 1);
    doc->undo();
    move_layer_above(folder, layers[3]);
    EXPECT_EQ(order().back(), folder);
    // The block has three entries: with seven layers the folder is at index 6 and its end at 4.
    EXPECT_EQ(order()[doc->layer_count() - 3], end);
}

}  // namespace
}  // namespace paint
