// A scripted run of layer, channel and selection commands on one document,
// checking the layer and channel lists and a hash of the composite and the
// selection after every step, then taking every step back and doing it
// again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "image/mask/alpha_channel.h"
#include "image/layer/layer_ops_fixture.h"

namespace paint {
namespace {

using namespace layer_ops_fixture;

using LayerSequenceTest = layer_ops_test;

TEST_F(LayerSequenceTest, ScriptedSteps_UndoAllAndRedoAll)
{
    // Room for every step in the history.
    test::setting_guard keep{undo_count};
    undo_count = 20;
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
    AlphaChannel* channel = nullptr;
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
        {"channel add", [&] { channel = pic->new_alpha_channel(); },
            "bg merged* ] ink group1[ ] ink group1 copy[ | アルファ1", false},
        {"channel rename", [&] { pic->rename_channel(channel, "keep"); },
            "bg merged* ] ink group1[ ] ink group1 copy[ | keep", false},
        {"channel delete", [&] { pic->delete_alpha_channel(channel); },
            "bg merged* ] ink group1[ ] ink group1 copy[", false},
        {"invert selection", [&] { pic->select_inverse(); }, "bg merged* ] ink group1[ ] ink group1 copy[", true},
        {"select from layer alpha", [&] { pic->select_from_layer_alpha(ink, false); },
            "bg merged* ] ink group1[ ] ink group1 copy[", true},
    };

    // Undo and redo may leave another layer current than the command did,
    // so the lists are compared without the current mark.
    auto list_of = [](Pic* doc) {
        std::string s = describe(doc);
        std::erase(s, '*');
        return s;
    };
    // The layers and, after a bar, the channels.
    auto state_of = [](Pic* doc) {
        std::string s = describe(doc);
        if (!doc->alpha_channels.empty())
            s += " |";
        for (AlphaChannel* c : doc->alpha_channels)
            s += std::string(" ") + c->name.c_str();
        return s;
    };
    // The composite and the selection mask; a selection step changes only
    // the second.
    auto hash_of = [&](Pic* doc) {
        std::uint64_t h = composite_hash(doc);
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x)
                h = (h ^ doc->selection->at(x, y)) * 1099511628211ull;
        return h ^ doc->selection_exists;
    };
    std::vector<std::uint64_t> hashes{hash_of(p)};
    std::vector<std::string> lists{list_of(p) + state_of(p).substr(describe(p).size())};
    for (const step& s : steps) {
        const int before = records(p);
        s.run();
        EXPECT_EQ(records(p), before + 1) << s.what;
        EXPECT_EQ(state_of(p), s.layers) << s.what;
        hashes.push_back(hash_of(p));
        lists.push_back(list_of(p) + state_of(p).substr(describe(p).size()));
        EXPECT_EQ(hashes.back() != hashes[hashes.size() - 2], s.changes_composite) << s.what;
    }
    // The merged layer shows what the half-transparent layer showed.
    EXPECT_EQ(hashes[5], hashes[6]);

    for (int i = static_cast<int>(std::size(steps)); i > 0; --i) {
        ASSERT_NE(undo(p), 0) << steps[i - 1].what;
        EXPECT_EQ(list_of(p) + state_of(p).substr(describe(p).size()), lists[std::size_t(i - 1)]) << "undo " << steps[i - 1].what;
        EXPECT_EQ(hash_of(p), hashes[std::size_t(i - 1)]) << "undo " << steps[i - 1].what;
    }
    EXPECT_EQ(undo(p), 0);
    for (std::size_t i = 1; i <= std::size(steps); ++i) {
        ASSERT_NE(redo(p), 0) << steps[i - 1].what;
        EXPECT_EQ(list_of(p) + state_of(p).substr(describe(p).size()), lists[i]) << "redo " << steps[i - 1].what;
        EXPECT_EQ(hash_of(p), hashes[i]) << "redo " << steps[i - 1].what;
    }
    EXPECT_EQ(redo(p), 0);
}

}  // namespace
}  // namespace paint
