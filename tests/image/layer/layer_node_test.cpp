// The composition tree against a plain compositor written from the blend
// formulas over flat arrays: pass-through and ordinary folders, clipping,
// masks, hidden layers, one worker and many, both ways of spreading the
// top-level blend over the pool; damaged lists; run sizes of the tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/settings/setting_values.h"
#include "foundation/tasks/task_mgr.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/blend/blend_reference.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer_node.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/cpu.h"
#include "platform/core/system_info.h"
#include "support/setting_guard.h"

namespace paint {
namespace {

using namespace doc_fixture;
using pixel = std::array<int, 4>;  // blue, green, red, alpha

// A layer's pixels as the test sees them: a function of the position, with
// one tile left without a buffer.
struct layer_pattern {
    int seed;
    int empty_column = -1, empty_row = -1;
    bool has_mask = false;
    int empty_mask_column = -1, empty_mask_row = -1;
};

unsigned hash3(unsigned a, unsigned b, unsigned c)
{
    unsigned h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

pixel pattern_pixel(const layer_pattern& s, int x, int y)
{
    if (x / 64 == s.empty_column && y / 64 == s.empty_row)
        return {0, 0, 0, 0};
    const unsigned h = hash3(unsigned(s.seed), unsigned(x), unsigned(y));
    // A quarter of the pixels transparent, a quarter opaque, the rest in
    // between.
    int alpha = int(h >> 24);
    if ((h & 3) == 0)
        alpha = 0;
    else if ((h & 3) == 1)
        alpha = 255;
    return {int(h & 0xFF), int((h >> 8) & 0xFF), int((h >> 16) & 0xFF), alpha};
}

int pattern_mask(const layer_pattern& s, int x, int y)
{
    if (!s.has_mask || (x / 64 == s.empty_mask_column && y / 64 == s.empty_mask_row))
        return 256;  // no mask value: nothing hidden
    return int(hash3(unsigned(s.seed) + 77, unsigned(x), unsigned(y)) & 0xFF);
}

// How compose_all composites the tiles: one compose_root each on tiles
// holding the background; every tile through one compose_root_tiles; the
// same with the background passed and the tiles holding other bytes; or
// through compose_root_tiles_apart, which passes the background.
enum class compose_way { tile_by_tile, all_at_once, over_background, apart };

class LayerNodeTest : public doc_test {
protected:
    ~LayerNodeTest() override
    {
        platform::set_processor_count(0);
        delete_task_mgr();
    }

    // Gives the layer the pattern's pixels and mask over the whole picture.
    void paint_layer(Pic* pic, Layer* layer, const layer_pattern& s)
    {
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                if (c == s.empty_column && r == s.empty_row)
                    continue;
                fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    const pixel v = pattern_pixel(s, c * 64 + x, r * 64 + y);
                    for (int k = 0; k < 4; ++k)
                        p[k] = static_cast<unsigned char>(v[k]);
                });
            }
        if (!s.has_mask)
            return;
        layer->mask = std::make_unique<LayerMask>(layer);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                if (c == s.empty_mask_column && r == s.empty_mask_row)
                    continue;
                ensure_tile(*layer->mask->tiles, c, r);
                t_tile_w<64, 1> w(layer->mask->tiles->tile_at(c, r));
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        w.pixels[y * 64 + x] = static_cast<unsigned char>(pattern_mask(s, c * 64 + x, r * 64 + y));
            }
    }

    Layer* add(Pic* pic, const char* name, int kind = layer_kind_layer)
    {
        Layer* layer = pic->layers->new_layer_at(pic->layer_count());
        layer->name = name;
        layer->kind = kind;
        return layer;
    }

    // Every tile composited over white; the picture's pixels, row by row.
    std::vector<pixel> compose_all(Pic* pic, compose_way way = compose_way::tile_by_tile)
    {
        const bool all_at_once = way != compose_way::tile_by_tile;
        pic->rebuild_tree();
        std::vector<pixel> out(std::size_t(pic->width) * std::size_t(pic->height));
        const int n = pic->tile_columns * pic->tile_rows;
        std::vector<std::unique_ptr<standalone_tile>> tiles;
        std::vector<t_tile<64, 4>*> tile_pointers;
        std::vector<int> columns, rows;
        for (int i = 0; i < n; ++i) {
            tiles.emplace_back(new standalone_tile);
            app.mgr.alloc(tiles.back().get());
            if (way == compose_way::tile_by_tile || way == compose_way::all_at_once)
                std::memcpy(tiles.back()->data, pic->background.data, tile_sizes<64, 4>::full);
            else
                std::memset(tiles.back()->data, 0xA5, tile_sizes<64, 4>::full);
            tile_pointers.push_back(tiles.back().get());
            columns.push_back(i % pic->tile_columns);
            rows.push_back(i / pic->tile_columns);
        }
        if (way == compose_way::all_at_once)
            pic->tree->compose_root_tiles(pic, tile_pointers.data(), columns.data(), rows.data(), n);
        if (way == compose_way::over_background)
            pic->tree->compose_root_tiles(
                pic, tile_pointers.data(), columns.data(), rows.data(), n, pic->background.data);
        if (way == compose_way::apart) {
            pic->tree->compose_root_tiles_apart(get_task_mgr("blend"), pic, columns.data(), rows.data(), n,
                pic->background.data, [&](const t_tile<64, 4>* work, int c, int r) {
                    std::memcpy(tiles[std::size_t(r * pic->tile_columns + c)]->data, work->data,
                        tile_sizes<64, 4>::full);
                });
        }
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                standalone_tile& tile = *tiles[std::size_t(r * pic->tile_columns + c)];
                if (!all_at_once)
                    pic->tree->compose_root(pic, &tile, c, r);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int px = c * 64 + x, py = r * 64 + y;
                        if (px >= pic->width || py >= pic->height)
                            continue;
                        const unsigned char* p = tile.data + (y * 64 + x) * 4;
                        out[std::size_t(py) * std::size_t(pic->width) + std::size_t(px)] = {p[0], p[1], p[2], p[3]};
                    }
                app.mgr.release(&tile);
            }
        return out;
    }

    test::setting_guard settings_{simd_level, LayerNode::split};
};

// ---- the plain compositor ----

int table(int alpha, int opacity) { return alpha * opacity / 255; }

// A composite kernel over one pixel's colour.
template <class F>
void composite(pixel& d, const pixel& s, int w, F f)
{
    for (int k = 0; k < 3; ++k)
        d[k] = f(d[k], s[k], w);
}

// The merge kernels' normal over one pixel; a and b after their tables.
void merge_normal(pixel& lower, const pixel& upper, int b)
{
    const int a = lower[3];
    if (b == 0)
        return;
    for (int k = 0; k < 3; ++k)
        lower[k] = ref::merge_normal(a, b, lower[k], upper[k]);
    lower[3] = ref::merge_alpha(a, b);
}

pixel masked(pixel p, int mask)
{
    if (mask <= 255)
        p[3] = (p[3] * mask) >> 8;
    return p;
}

struct scene {
    layer_pattern bg{1, 1, 0};
    layer_pattern mul{2, 0, 1, true, 2, 0};
    layer_pattern member{3, 2, 1};
    layer_pattern hidden_member{4};
    layer_pattern base{5, -1, -1, true, 0, 0};
    layer_pattern clipped_screen{6, 1, 1};
    layer_pattern hidden_top{7};
    int bg_opacity = 255;
};


pixel reference_pixel(const scene& s, int x, int y)
{
    pixel out{255, 255, 255, 255};
    const pixel bg = pattern_pixel(s.bg, x, y);
    composite(out, bg, table(bg[3], s.bg_opacity), ref::normal_scalar);
    const pixel mul = masked(pattern_pixel(s.mul, x, y), pattern_mask(s.mul, x, y));
    composite(out, mul, table(mul[3], 200), ref::multiply);
    const pixel member = pattern_pixel(s.member, x, y);
    composite(out, member, table(member[3], 128 * 180 / 255), ref::normal_scalar);
    // The folder: the base's clipping group (screen drawn into a copy of the
    // base, alpha kept), masked by the base's mask, merged into nothing.
    pixel group = pattern_pixel(s.base, x, y);
    const pixel screen = pattern_pixel(s.clipped_screen, x, y);
    composite(group, screen, table(screen[3], 150), ref::screen);
    group = masked(group, pattern_mask(s.base, x, y));
    pixel folder{0, 0, 0, 0};
    merge_normal(folder, group, group[3]);
    composite(out, folder, table(folder[3], 200), ref::normal_scalar);
    return out;
}

// Bottom to top: bg (normal); mul (multiply, opacity 200, masked); a
// pass-through folder at 128 holding a member at 180 and a hidden layer; an
// ordinary folder at 200 holding a masked base with a screen layer clipped
// to it at 150; a hidden layer on top.
class SceneTest : public LayerNodeTest {
protected:
    Pic* build(Pic* pic, const scene& s)
    {
        Layer* bg = add(pic, "bg");
        bg->opacity = static_cast<std::uint8_t>(s.bg_opacity);
        paint_layer(pic, bg, s.bg);
        Layer* mul = add(pic, "mul");
        mul->blend_key = blend_multiply;
        mul->opacity = 200;
        paint_layer(pic, mul, s.mul);
        add(pic, "</Layer group>", layer_kind_folder_end);
        Layer* member = add(pic, "member");
        member->opacity = 180;
        paint_layer(pic, member, s.member);
        Layer* hidden = add(pic, "hidden member");
        hidden->visible = 0;
        paint_layer(pic, hidden, s.hidden_member);
        Layer* pass = add(pic, "pass", layer_kind_open_folder);
        pass->blend_key = blend_pass;
        pass->pass_through = 1;
        pass->opacity = 128;
        add(pic, "</Layer group>", layer_kind_folder_end);
        Layer* base = add(pic, "base");
        paint_layer(pic, base, s.base);
        Layer* screen = add(pic, "screen");
        screen->blend_key = blend_screen;
        screen->clipping = 1;
        screen->opacity = 150;
        paint_layer(pic, screen, s.clipped_screen);
        Layer* folder = add(pic, "folder", layer_kind_closed_folder);
        folder->opacity = 200;
        Layer* top = add(pic, "hidden top");
        top->visible = 0;
        paint_layer(pic, top, s.hidden_top);
        return pic;
    }
};

struct run_case {
    int processors;  // 0: the machine's own count
    LayerNode::pool_split split;
    compose_way way = compose_way::tile_by_tile;
};

TEST_F(SceneTest, ComposeRoot_MatchesPlainCompositor_ForEveryWorkerCountAndSplit)
{
    simd_level = 0;  // the scalar normal kernel, which the plain compositor follows
    scene s;
    using way = compose_way;
    for (run_case rc : {run_case{1, LayerNode::pool_split::per_layer}, run_case{4, LayerNode::pool_split::per_layer},
             run_case{4, LayerNode::pool_split::batched}, run_case{0, LayerNode::pool_split::per_layer},
             run_case{0, LayerNode::pool_split::batched}, run_case{1, LayerNode::pool_split::batched, way::all_at_once},
             run_case{4, LayerNode::pool_split::batched, way::all_at_once},
             run_case{16, LayerNode::pool_split::batched, way::all_at_once},
             run_case{1, LayerNode::pool_split::batched, way::over_background},
             run_case{4, LayerNode::pool_split::batched, way::over_background},
             run_case{1, LayerNode::pool_split::batched, way::apart},
             run_case{4, LayerNode::pool_split::batched, way::apart}})
    for (int bg_opacity : {255, 90}) {
        s.bg_opacity = bg_opacity;
        platform::set_processor_count(rc.processors);
        delete_task_mgr();
        LayerNode::split = rc.split;
        auto pic = make_pic(150, 100);
        build(pic.get(), s);
        const std::vector<pixel> got = compose_all(pic.get(), rc.way);
        int mismatches = 0;
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x) {
                const pixel want = reference_pixel(s, x, y);
                const pixel have = got[std::size_t(y) * 150 + std::size_t(x)];
                if (have[0] != want[0] || have[1] != want[1] || have[2] != want[2])
                    if (mismatches++ < 5)
                        ADD_FAILURE() << "processors " << rc.processors << " way " << int(rc.way) << " bottom opacity "
                                      << bg_opacity << " pixel " << x << "," << y << ": " << have[0] << " " << have[1]
                                      << " " << have[2] << " want " << want[0] << " " << want[1] << " " << want[2];
            }
        EXPECT_EQ(mismatches, 0) << "processors " << rc.processors << " way " << int(rc.way);
    }
}

// A folder's members merge into its composite through their own opacity:
// at full opacity as they are, below it through their tables, the first
// one over nothing; on the scalar kernels and on the vector ones (on one
// thread every band is whole groups of four, so the top-level normal blend
// takes the vector formula at every pixel), the folder itself onto the page
// at full opacity and below it (its weights the alpha through the opacity).
TEST_F(LayerNodeTest, FolderMembersMergeThroughTheirOwnOpacity)
{
    platform::set_processor_count(1);
    delete_task_mgr();
    const layer_pattern lower_pattern{11}, upper_pattern{12};
    for (int simd : {0, 4})
        for (int lower_opacity : {255, 254, 90})
            for (int upper_opacity : {255, 200, 1, 0})
                for (blend_key mode : {blend_normal, blend_multiply})
                    for (int folder_opacity : {255, 200})
                        for (compose_way way : {compose_way::tile_by_tile, compose_way::apart}) {
                    simd_level = simd;
                    auto pic = make_pic(70, 66);
                    add(pic.get(), "</Layer group>", layer_kind_folder_end);
                    Layer* lower = add(pic.get(), "lower");
                    lower->opacity = static_cast<std::uint8_t>(lower_opacity);
                    paint_layer(pic.get(), lower, lower_pattern);
                    Layer* upper = add(pic.get(), "upper");
                    upper->blend_key = mode;
                    upper->opacity = static_cast<std::uint8_t>(upper_opacity);
                    paint_layer(pic.get(), upper, upper_pattern);
                    add(pic.get(), "folder", layer_kind_closed_folder)->opacity =
                        static_cast<std::uint8_t>(folder_opacity);
                    const std::vector<pixel> got = compose_all(pic.get(), way);
                    const bool vector = simd >= 4 && sse2_available();
                    for (int y = 0; y < pic->height; ++y)
                        for (int x = 0; x < pic->width; ++x) {
                            pixel folder{0, 0, 0, 0};
                            const pixel l = pattern_pixel(lower_pattern, x, y), u = pattern_pixel(upper_pattern, x, y);
                            if (const int a = table(l[3], lower_opacity))
                                folder = {l[0], l[1], l[2], a};
                            const int a = folder[3], b = table(u[3], upper_opacity);
                            if (b != 0) {
                                for (int k = 0; k < 3; ++k)
                                    folder[k] = mode == blend_multiply ? ref::merge_multiply(a, b, folder[k], u[k])
                                                                       : ref::merge_normal(a, b, folder[k], u[k]);
                                folder[3] = ref::merge_alpha(a, b);
                            }
                            pixel want{255, 255, 255, 255};
                            composite(want, folder, table(folder[3], folder_opacity),
                                vector ? ref::normal_vector : ref::normal_scalar);
                            const pixel have = got[std::size_t(y) * 70 + std::size_t(x)];
                            ASSERT_TRUE(have[0] == want[0] && have[1] == want[1] && have[2] == want[2])
                                << "simd " << simd << " opacities " << lower_opacity << "/" << upper_opacity
                                << "/" << folder_opacity << " mode " << mode << " way " << int(way) << " pixel " << x << "," << y;
                        }
                }
}

TEST_F(SceneTest, TreeBuild_SetsLevelsClippingAndEffectiveValues)
{
    auto pic = make_pic(70, 70);
    build(pic.get(), scene{});
    pic->rebuild_tree();
    Layer* member = pic->layers->find_by_name("member");
    Layer* hidden = pic->layers->find_by_name("hidden member");
    Layer* folder = pic->layers->find_by_name("folder");
    Layer* base = pic->layers->find_by_name("base");
    Layer* screen = pic->layers->find_by_name("screen");
    Layer* pass = pic->layers->find_by_name("pass");
    // Pass-through 128 x member 180; a member of an ordinary folder keeps
    // its own opacity and the folder composites at 200.
    EXPECT_EQ(member->effective_opacity, 128 * 180 / 255);
    EXPECT_EQ(screen->effective_opacity, 150);
    EXPECT_EQ(folder->effective_opacity, 200);
    EXPECT_EQ(hidden->effective_visible, 0);
    EXPECT_EQ(pass->tree_node, nullptr);
    EXPECT_EQ(member->tree_node->owner, pic->tree.get());
    EXPECT_EQ(screen->tree_node->owner, base->tree_node);
    EXPECT_EQ(base->tree_node->owner, folder->tree_node);
    EXPECT_EQ(pic->parent_node_layer(screen), base);
    EXPECT_EQ(pic->parent_node_layer(base), folder);
    EXPECT_EQ(pic->parent_node_layer(member), nullptr);
    // Top level bottom to top: bg, mul, member, hidden member, folder, top.
    ASSERT_EQ(pic->tree->bases.size(), 6);
    EXPECT_EQ(pic->tree->bases[4]->layer, folder);
    EXPECT_EQ(pic->tree->children.size(), 6);
    EXPECT_EQ(folder->tree_node->bases.size(), 1);
    EXPECT_EQ(base->tree_node->clipped.size(), 1);
    // Depths, parents and listing: the folder is closed.
    EXPECT_EQ(folder->depth, 0);
    EXPECT_EQ(base->depth, 1);
    EXPECT_EQ(base->parent_folder, folder);
    EXPECT_EQ(base->listed, 0);
    EXPECT_EQ(folder->listed, 1);
    EXPECT_EQ(member->listed, 1);
    EXPECT_EQ(pic->layer_at(pic->layer_index(pass) - 1)->listed, 1);  // member
    EXPECT_EQ(pic->layer_at(2)->listed, 0);  // an end marker
    EXPECT_EQ(pic->layer_at(2)->parent_folder, pass);
    EXPECT_EQ(pic->deepest_nesting, 1);
    EXPECT_TRUE(pic->layers->is_well_formed());
}

TEST_F(LayerNodeTest, PassThroughHalvesMember_OrdinaryFolderKeepsIt)
{
    for (bool pass_through : {true, false}) {
        auto pic = make_pic(10, 10);
        add(pic.get(), "</Layer group>", layer_kind_folder_end);
        Layer* layer = add(pic.get(), "layer");
        layer->opacity = 128;
        Layer* folder = add(pic.get(), "folder", layer_kind_open_folder);
        folder->opacity = 128;
        folder->pass_through = pass_through;
        folder->blend_key = pass_through ? blend_pass : blend_normal;
        pic->rebuild_tree();
        EXPECT_EQ(layer->effective_opacity, pass_through ? 64 : 128);
        EXPECT_EQ(layer->opacity_table[255], pass_through ? 64 : 128);
        EXPECT_EQ(folder->effective_opacity, 128);
    }
}

TEST_F(LayerNodeTest, TreeBuild_ClippingCases)
{
    auto pic = make_pic(10, 10);
    // Bottom to top: a clipped layer with nothing below it, a base, a
    // clipped pass-through folder with two members, a hidden pass-through
    // folder with one member.
    Layer* bottom = add(pic.get(), "bottom clipped");
    bottom->clipping = 1;
    Layer* base = add(pic.get(), "base");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* m1 = add(pic.get(), "m1");
    Layer* m2 = add(pic.get(), "m2");
    Layer* clipped_pass = add(pic.get(), "clipped pass", layer_kind_open_folder);
    clipped_pass->pass_through = 1;
    clipped_pass->blend_key = blend_pass;
    clipped_pass->clipping = 1;
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* m3 = add(pic.get(), "m3");
    Layer* hidden_pass = add(pic.get(), "hidden pass", layer_kind_open_folder);
    hidden_pass->pass_through = 1;
    hidden_pass->blend_key = blend_pass;
    hidden_pass->visible = 0;
    pic->rebuild_tree();
    // A clipped layer at the bottom of its level is a base.
    EXPECT_EQ(bottom->tree_node->owner, pic->tree.get());
    EXPECT_EQ(pic->tree->bases[0]->layer, bottom);
    // Members of a clipped pass-through folder clip to the layer below it.
    EXPECT_EQ(m1->clipped, 1);
    EXPECT_EQ(m1->tree_node->owner, base->tree_node);
    EXPECT_EQ(m2->tree_node->owner, base->tree_node);
    // Hiding a pass-through folder hides its members.
    EXPECT_EQ(m3->effective_visible, 0);
    EXPECT_EQ(pic->layers->clip_base_index(pic->layer_index(bottom)), 0);
    EXPECT_EQ(pic->layers->clip_base_index(pic->layer_index(clipped_pass)), pic->layer_index(m2));
}

// (The lower tile of the taller picture has no pixels: composited over the
// background passed in, it takes the background.)
TEST_F(LayerNodeTest, OneLayer_RootHasOneChildWhichIsItsOnlyBase)
{
    for (auto [w, h] : {std::pair{1, 1}, std::pair{64, 65}})
    for (compose_way way : {compose_way::tile_by_tile, compose_way::apart}) {
        auto pic = make_pic(w, h);
        Layer* layer = add(pic.get(), "only");
        layer_pattern s{9, 0, 1};
        paint_layer(pic.get(), layer, s);
        const std::vector<pixel> got = compose_all(pic.get(), way);
        ASSERT_EQ(pic->tree->children.size(), 1);
        ASSERT_EQ(pic->tree->bases.size(), 1);
        EXPECT_EQ(pic->tree->bases[0]->layer, layer);
        EXPECT_EQ(pic->tile_rows, h == 65 ? 2 : 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                pixel want{255, 255, 255, 255};
                const pixel p = pattern_pixel(s, x, y);
                composite(want, p, p[3], simd_level >= 4 ? ref::normal_vector : ref::normal_scalar);
                const pixel have = got[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                ASSERT_EQ(have[0], want[0]) << x << "," << y << " way " << int(way);
                ASSERT_EQ(have[2], want[2]) << x << "," << y << " way " << int(way);
            }
    }
}

TEST_F(LayerNodeTest, DamagedList_BuildsAndCompositesEveryLayer)
{
    simd_level = 0;
    // A folder that is never closed and end markers that close nothing:
    // the folder runs to the bottom of the list, the stray markers are
    // skipped, and every raster layer still composites.
    auto pic = make_pic(70, 20);
    Layer* a = add(pic.get(), "a");
    Layer* b = add(pic.get(), "b");
    Layer* open = add(pic.get(), "never closed", layer_kind_open_folder);
    Layer* c = add(pic.get(), "c");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* d = add(pic.get(), "d");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    const layer_pattern sa{11}, sb{12}, sc{13}, sd{14};
    paint_layer(pic.get(), a, sa);
    paint_layer(pic.get(), b, sb);
    paint_layer(pic.get(), c, sc);
    paint_layer(pic.get(), d, sd);
    EXPECT_FALSE(pic->layers->is_well_formed());
    const std::vector<pixel> got = compose_all(pic.get());
    EXPECT_EQ(a->tree_node->owner, open->tree_node);
    EXPECT_EQ(b->tree_node->owner, open->tree_node);
    EXPECT_EQ(open->tree_node->owner, pic->tree.get());
    EXPECT_EQ(c->tree_node->owner, pic->tree.get());
    EXPECT_EQ(d->tree_node->owner, pic->tree.get());
    EXPECT_EQ(a->depth, 1);
    EXPECT_EQ(d->depth, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 70; ++x) {
            pixel folder{0, 0, 0, 0};
            merge_normal(folder, pattern_pixel(sa, x, y), pattern_pixel(sa, x, y)[3]);
            merge_normal(folder, pattern_pixel(sb, x, y), pattern_pixel(sb, x, y)[3]);
            pixel want{255, 255, 255, 255};
            composite(want, folder, folder[3], ref::normal_scalar);
            for (const layer_pattern* top : {&sc, &sd}) {
                const pixel p = pattern_pixel(*top, x, y);
                composite(want, p, p[3], ref::normal_scalar);
            }
            const pixel have = got[std::size_t(y) * 70 + std::size_t(x)];
            ASSERT_EQ(have, (pixel{want[0], want[1], want[2], 255})) << x << "," << y;
        }

    // A list of nothing but end markers builds an empty root.
    auto markers = make_pic(10, 10);
    add(markers.get(), "</Layer group>", layer_kind_folder_end);
    add(markers.get(), "</Layer group>", layer_kind_folder_end);
    compose_all(markers.get());
    EXPECT_TRUE(markers->tree->children.empty());
}

TEST_F(LayerNodeTest, CompositionIsRedoneOnlyWhereSomethingChanged)
{
    simd_level = 0;
    auto pic = make_pic(64, 64);
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* inner = add(pic.get(), "inner");
    Layer* folder = add(pic.get(), "folder", layer_kind_open_folder);
    fill_tile_with(&app.mgr, inner->base_tile(0, 0), [](int, int, unsigned char* p) {
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    });
    compose_all(pic.get());
    ASSERT_TRUE(tile_has_data(folder->base_tile(0, 0)));
    EXPECT_EQ(folder->base_tile(0, 0)->data[0], 10);
    const LayerTileInfo* state = folder->tile_states->at(0, 0);
    EXPECT_EQ(state->composed_count, state->change_count);

    // Pixels changed behind the tree's back stay unseen until marked.
    inner->base_tile(0, 0)->data[0] = 99;
    LayerTileInfo before = *state;
    folder->tree_node->compose(pic.get(), 0, 0);
    EXPECT_EQ(folder->base_tile(0, 0)->data[0], 10);
    EXPECT_EQ(state->change_count, before.change_count);
    pic->mark_tile_dirty(inner, 0, 0);
    EXPECT_GT(state->change_count, before.change_count);
    folder->tree_node->compose(pic.get(), 0, 0);
    EXPECT_EQ(folder->base_tile(0, 0)->data[0], 99);
}

// A blend plug-in that records the length of every run it is given.
std::mutex run_lock;
std::vector<int> run_lengths;
void recording_blend(uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t count, int32_t)
{
    std::lock_guard<std::mutex> hold(run_lock);
    run_lengths.push_back(count);
}

// A tile alone is blended in one run per processor, each a share of the
// tile rounded up to whole steps of the widest kernel (16 pixels), so that
// no run but the tile's last ends inside a kernel step.
TEST_F(LayerNodeTest, ProcessorsSplitATileIntoRunsOfWholeKernelSteps)
{
    struct split_case {
        int processors;
        std::vector<int> runs;  // sorted
    };
    const split_case cases[] = {
        {4, {1024, 1024, 1024, 1024}},
        {3, {1344, 1376, 1376}},
        {9, {384, 464, 464, 464, 464, 464, 464, 464, 464}},
    };
    c_blend_func_data plugin;
    plugin.blend = recording_blend;
    for (const split_case& k : cases)
        for (auto split : {LayerNode::pool_split::per_layer, LayerNode::pool_split::batched}) {
            SCOPED_TRACE(testing::Message() << k.processors << " processors");
            platform::set_processor_count(k.processors);
            delete_task_mgr();
            LayerNode::split = split;
            auto pic = make_pic(64, 64);
            Layer* layer = add(pic.get(), "plug-in");
            layer->blend_key = blend_plugin;
            layer->blend_func = &plugin;
            paint_layer(pic.get(), layer, layer_pattern{3});
            run_lengths.clear();
            compose_all(pic.get());
            std::sort(run_lengths.begin(), run_lengths.end());
            EXPECT_EQ(run_lengths, k.runs);
        }
    platform::set_processor_count(1);
    delete_task_mgr();
    auto pic = make_pic(64, 64);
    Layer* layer = add(pic.get(), "plug-in");
    layer->blend_key = blend_plugin;
    layer->blend_func = &plugin;
    paint_layer(pic.get(), layer, layer_pattern{3});
    run_lengths.clear();
    compose_all(pic.get());
    EXPECT_EQ(run_lengths, (std::vector<int>{4096}));
}

}  // namespace
}  // namespace paint
