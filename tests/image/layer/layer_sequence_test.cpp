// A scripted run of layer commands on one document, checking the layer list
// and the composite after every step, then taking every step back and
// doing it again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/layer/layer_ops_fixture.h"

namespace paint {
namespace {

using namespace layer_ops_fixture;

using LayerSequenceTest = layer_ops_test;

TEST_F(LayerSequenceTest, ScriptedSteps_UndoAllAndRedoAll)
{
    auto pic = make(100, 70);
    Pic* p = pic.get();
    Layer* bg = add(p, "bg");
    Layer* ink = add(p, "ink");
    Layer* top = add(p, "top");
    paint(bg, 0, 0, 100, 70, 0xFF808080);
    paint(ink, 5, 5, 30, 30, 0x800000FF);
    paint(top, 50, 20, 40, 40, 0xFF00FF00);
    pic->rebuild_tree();
    c_layer_ops* ops = get_layer_ops(p);

    struct step {
        const char* what;
        std::function<void()> run;
        const char* layers;
        bool changes_composite;
    };
    Layer* folder = nullptr;
    Layer* layer1 = nullptr;
    const step steps[] = {
        {"new layer", [&] { layer1 = pic->new_layer(pic->layer_index(pic->current) + 1, ""); },
            "bg* layer1 ink top", false},
        {"new folder", [&] { folder = pic->new_folder(pic->layer_count()); }, "bg* layer1 ink top ] group1[", false},
        {"move into the folder", [&] { ops->move_layer(ink, pic->layer_index(folder) - 1); },
            "bg* layer1 top ] ink group1[", false},
        {"visible-only duplicate", [&] { ops->duplicate_folder(folder, true); },
            "bg* layer1 top ] ink group1[ ] ink group1 copy[", true},
        {"opacity 128", [&] { ops->set_layer_opacity(top, 128); },
            "bg* layer1 top ] ink group1[ ] ink group1 copy[", true},
        {"merge down", [&] { ASSERT_TRUE(ops->merge_down(top)); },
            "bg layer1* ] ink group1[ ] ink group1 copy[", false},
        {"flip", [&] { flip_layer_horizontal(p, layer1); },
            "bg layer1* ] ink group1[ ] ink group1 copy[", true},
        {"rename", [&] { ops->set_layer_name(layer1, "merged"); },
            "bg merged* ] ink group1[ ] ink group1 copy[", false},
    };

    // Undo and redo may leave another layer current than the command did,
    // so the lists are compared without the current mark.
    auto list_of = [](Pic* doc) {
        std::string s = describe(doc);
        std::erase(s, '*');
        return s;
    };
    std::vector<std::uint64_t> hashes{composite_hash(p)};
    std::vector<std::string> lists{list_of(p)};
    for (const step& s : steps) {
        const int before = records(p);
        s.run();
        EXPECT_EQ(records(p), before + 1) << s.what;
        EXPECT_EQ(describe(p), s.layers) << s.what;
        hashes.push_back(composite_hash(p));
        lists.push_back(list_of(p));
        EXPECT_EQ(hashes.back() != hashes[hashes.size() - 2], s.changes_composite) << s.what;
    }
    // The merged layer shows what the half-transparent layer showed.
    EXPECT_EQ(hashes[5], hashes[6]);

    for (int i = static_cast<int>(std::size(steps)); i > 0; --i) {
        ASSERT_NE(undo(p), 0) << steps[i - 1].what;
        EXPECT_EQ(list_of(p), lists[std::size_t(i - 1)]) << "undo " << steps[i - 1].what;
        EXPECT_EQ(composite_hash(p), hashes[std::size_t(i - 1)]) << "undo " << steps[i - 1].what;
    }
    EXPECT_EQ(undo(p), 0);
    for (std::size_t i = 1; i <= std::size(steps); ++i) {
        ASSERT_NE(redo(p), 0) << steps[i - 1].what;
        EXPECT_EQ(list_of(p), lists[i]) << "redo " << steps[i - 1].what;
        EXPECT_EQ(composite_hash(p), hashes[i]) << "redo " << steps[i - 1].what;
    }
    EXPECT_EQ(redo(p), 0);
}

}  // namespace
}  // namespace paint
