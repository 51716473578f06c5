// The layer list's queries: automatic names, lookups by name, hit tests and
// well-formedness.
#include <gtest/gtest.h>

#include "image/document/doc_fixture.h"
#include "image/layer/layer_list.h"
#include "image/layer/layer_node.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

struct english_app : fake_app {
    unsigned char english = 1;
    unsigned char english_ui_flag() override { return english; }
};

class LayerListTest : public ::testing::Test {
protected:
    LayerListTest() { previous_ = install_services(&app); }
    ~LayerListTest() override { install_services(previous_); }

    Layer* add(Pic* pic, const char* name, int kind = layer_kind_layer)
    {
        Layer* layer = pic->layers->new_layer_at(pic->layer_count());
        layer->name = name;
        layer->kind = kind;
        return layer;
    }
    // A black pixel of alpha a at (x, y) of the layer's base grid; the rest
    // of a new tile is transparent.
    void dot(Layer* layer, int x, int y, int a)
    {
        ensure_tile(*layer->image->base, x / 64, y / 64);
        t_tile_w<64, 4> w(layer->base_tile(x / 64, y / 64));
        unsigned char* p = w.pixels + ((y % 64) * 64 + x % 64) * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = static_cast<unsigned char>(a);
    }

    english_app app;

private:
    app_services* previous_;
};

TEST_F(LayerListTest, AutomaticNames)
{
    Pic pic(&app.mgr, 10, 10);
    EXPECT_EQ(pic.layers->next_layer_name(), "layer1");
    EXPECT_EQ(pic.layers->next_folder_name(), "group1");
    // "layer10" contains "layer1", so a new layer does not get 1; a folder
    // named "group10" does not block "group1".
    add(&pic, "layer10");
    add(&pic, "group10");
    EXPECT_EQ(pic.layers->next_layer_name(), "layer2");
    EXPECT_EQ(pic.layers->next_folder_name(), "group1");
    add(&pic, "group1");
    EXPECT_EQ(pic.layers->next_folder_name(), "group2");
    app.english = 0;
    EXPECT_EQ(pic.layers->next_layer_name(), "レイヤー1");
    EXPECT_EQ(pic.layers->next_folder_name(), "グループ1");
    // Every candidate taken: the empty text.
    Pic full(&app.mgr, 10, 10);
    add(&full, "レイヤー1 レイヤー2");
    EXPECT_EQ(full.layers->next_layer_name(), "");
}

TEST_F(LayerListTest, FindByNameFromTheBottom)
{
    Pic pic(&app.mgr, 10, 10);
    Layer* a = add(&pic, "sky");
    Layer* b = add(&pic, "sky line");
    EXPECT_EQ(pic.layers->find_by_name("sky"), a);
    EXPECT_EQ(pic.layers->find_by_name("sky line"), b);
    EXPECT_EQ(pic.layers->find_by_name("line"), nullptr);
    EXPECT_EQ(pic.layers->find_by_name_part("line"), b);
    EXPECT_EQ(pic.layers->find_by_name_part("sk"), a);
    Layer* inserted = pic.layers->new_layer_at(0);
    EXPECT_EQ(pic.layer_at(0), inserted);
    EXPECT_EQ(pic.layers->resize_all(10, 10), 3);
    EXPECT_THROW_REASON(pic.layers->resize_all(70, 10), "error", "layer.base_grid_size");
    EXPECT_THROW(pic.layers->new_layer_at(9), std::out_of_range);
    EXPECT_EQ(pic.layer_count(), 3);
}

TEST_F(LayerListTest, HitTests)
{
    Pic pic(&app.mgr, 100, 100);
    add(&pic, "</Layer group>", layer_kind_folder_end);
    Layer* member = add(&pic, "member");
    Layer* folder = add(&pic, "folder", layer_kind_open_folder);
    Layer* base = add(&pic, "base");
    Layer* clipped = add(&pic, "clipped");
    clipped->clipping = 1;
    dot(member, 5, 5, 200);
    dot(base, 70, 5, 255);
    dot(clipped, 70, 5, 255);
    dot(clipped, 80, 5, 255);  // outside its base: never hit
    pic.rebuild_tree();
    for (int r = 0; r < pic.tile_rows; ++r)
        for (int c = 0; c < pic.tile_columns; ++c)
            pic.tree->bases[0]->compose(&pic, c, r);

    // The folder's composite covers (5, 5); the visible-layer test skips
    // folders and finds the member.
    EXPECT_EQ(pic.layer_at_point(5, 5, 128), folder);
    EXPECT_EQ(pic.layer_at_point_visible(5, 5, 128), member);
    EXPECT_EQ(pic.layer_at_point(5, 5, 201), nullptr);
    EXPECT_EQ(pic.layer_at_point(70, 5, 1), clipped);
    EXPECT_EQ(pic.layer_at_point(80, 5, 1), nullptr);
    ptrvector<Layer> hits;
    pic.layers->layers_at_point(70, 5, 1, hits);
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0], clipped);
    EXPECT_EQ(hits[1], base);

    // A layer clipped to an invisible base is never returned.
    base->visible = 0;
    EXPECT_EQ(pic.layer_at_point(70, 5, 1), nullptr);
    EXPECT_EQ(pic.layer_at_point_visible(70, 5, 1), nullptr);
    base->visible = 1;
    // A hidden folder hides its member from the visible-layer test only.
    folder->visible = 0;
    EXPECT_EQ(pic.layer_at_point_visible(5, 5, 128), nullptr);
    EXPECT_EQ(pic.layer_at_point(5, 5, 128), member);
}

TEST_F(LayerListTest, WellFormedness)
{
    struct list_case {
        const char* kinds;  // bottom to top: l layer, f folder, e end marker
        bool well_formed;
    };
    for (const list_case& lc : {list_case{"", true}, list_case{"lel f", true}, list_case{"lfel", false}, list_case{"elfl", true},
             list_case{"eelff", true}, list_case{"le", false}, list_case{"lf", false}, list_case{"elfe", false}}) {
        Pic pic(&app.mgr, 10, 10);
        for (const char* k = lc.kinds; *k; ++k)
            if (*k != ' ')
                add(&pic, "x", *k == 'f' ? layer_kind_open_folder : *k == 'e' ? layer_kind_folder_end : 0);
        EXPECT_EQ(pic.layers->is_well_formed(), lc.well_formed) << lc.kinds;
        EXPECT_NO_THROW(pic.rebuild_tree()) << lc.kinds;
    }
}

}  // namespace
}  // namespace paint
