// Marking and rebuilding the composite: the background colour, the
// show-only-the-current-layer switch, clipping at the canvas edge, the
// whole-picture pass and the cached partial composites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/dib.h"
#include "foundation/tasks/task_mgr.h"
#include "image/blend/blend_key.h"
#include "image/display/dib_cache.h"
#include "image/object/image_object.h"
#include "image/document/paper_fixture.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/system_info.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/debug_output.h"

namespace paint {
namespace {

using namespace paper_fixture;

class PicRecompositeTest : public paper_test {
protected:
    std::vector<int> change_counts()
    {
        std::vector<int> counts;
        for (int i = 0; i < pic->tile_records->count; ++i)
            counts.push_back(pic->tile_records->records[i].change_count);
        return counts;
    }
    // Recomposites every tile whose bits have bit 1, as the views do.
    void views_draw()
    {
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                pic->recomposite_tile(c, r, 1);
    }
};

TEST_F(PicRecompositeTest, BackgroundColour_RedInTheLowByte_ClippedAtTheCanvasEdge)
{
    make(100, 70);
    pic->paper()->set_all_states(paper_state_stored);
    const std::vector<int> before = change_counts();
    pic->set_background_color(0x000000FF);
    for (int i = 0; i < pic->tile_records->count; ++i) {
        EXPECT_EQ(pic->tile_records->records[i].change_bits, 1);  // waits for a view
        EXPECT_EQ(change_counts()[std::size_t(i)], before[std::size_t(i)] + 1);
        EXPECT_EQ(pic->paper()->states->records[i].state, paper_state_clean);
    }
    EXPECT_EQ(composite_at(99, 69), (std::array<int, 3>{255, 255, 255}));
    views_draw();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 69}, std::pair{64, 64}})
        EXPECT_EQ(composite_at(x, y), (std::array<int, 3>{255, 0, 0})) << x << "," << y;
    // The frame beside and below the canvas stays grey.
    EXPECT_EQ(composite_at(100, 10), (std::array<int, 3>{117, 117, 117}));
    EXPECT_EQ(composite_at(10, 70), (std::array<int, 3>{117, 117, 117}));
    EXPECT_EQ(composite_at(101, 71), (std::array<int, 3>{117, 117, 117}));
    EXPECT_EQ(pic->tile_info(1, 1)->change_bits, 0);
}

// Widths that end a tile row on every remainder of four pixels: each pixel
// up to the canvas edge gets its layer colour, the frame beside it stays.
TEST_F(PicRecompositeTest, CompositeCopy_EveryPixelUpToTheCanvasEdge)
{
    for (int width : {97, 98, 99, 100}) {
        SCOPED_TRACE(width);
        make(width, 3);
        for (int c = 0; c < pic->tile_columns; ++c)
            doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(c, 0), [&](int x, int, unsigned char* p) {
                p[0] = static_cast<unsigned char>(x + 64 * c);
                p[1] = static_cast<unsigned char>(200 - x);
                p[2] = static_cast<unsigned char>(7 * x);
                p[3] = 255;
            });
        pic->mark_tile_dirty(nullptr, 0, 0);
        pic->mark_tile_dirty(nullptr, 1, 0);
        pic->recomposite_dirty(1);
        for (int x = 0; x < width; ++x) {
            const int tx = x % 64;
            ASSERT_EQ(composite_at(x, 2), (std::array<int, 3>{(7 * tx) % 256, 200 - tx, x % 256})) << x;
        }
        EXPECT_EQ(composite_at(width, 1), (std::array<int, 3>{117, 117, 117}));
    }
}

TEST_F(PicRecompositeTest, ShowCurrentLayerOnly_EachCallCountsOnceAndShowsTheLayerAlone)
{
    make(128, 64);
    Layer* top = new Layer(pic.get());
    pic->layers->insert(1, top);
    pic->rebuild_tree();
    fill_layer_tile(layer, 0, 0, {0, 0, 255, 255});  // red, at the bottom
    fill_layer_tile(top, 0, 0, {255, 0, 0, 255});    // blue, on top at opacity 50
    top->opacity = 50;
    pic->rebuild_tree();
    views_draw();
    std::vector<int> counts = change_counts();
    for (bool flag : {true, true, false}) {
        pic->set_current_layer_only(flag);
        const std::vector<int> now = change_counts();
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(now[i], counts[i] + 1) << flag << " tile " << i;
        counts = now;
        if (flag) {
            views_draw();
            counts = change_counts();
            // Only the current (bottom) layer shows; then the top one, whose
            // opacity does not apply here.
            EXPECT_EQ(composite_at(3, 3), (std::array<int, 3>{255, 0, 0}));
        }
    }
    pic->set_current_layer_only(true);
    pic->set_current_layer(top);
    views_draw();
    EXPECT_EQ(composite_at(3, 3), (std::array<int, 3>{0, 0, 255}));
    pic->set_current_layer_only(false);
    views_draw();
    const std::array<int, 3> mixed = composite_at(3, 3);
    EXPECT_GT(mixed[0], 150);
    EXPECT_GT(mixed[2], 20);
}

TEST_F(PicRecompositeTest, ShowCurrentLayerOnly_CommitsAPaintedTileFirst)
{
    make(64, 64);
    pic->begin_layer_edit(this, 2);
    pic->paper_tile(0, 0);
    paint_cell(2, 2, {9, 9, 9, 255});
    pic->set_current_layer_only(true);
    EXPECT_EQ(layer_pixel_at(layer, 2, 2), (std::array<int, 4>{9, 9, 9, 255}));
    EXPECT_EQ(pic->paper()->state_at(0, 0)->state, paper_state_clean);
}

TEST_F(PicRecompositeTest, RecompositeTile_OnlyWhenTheBitsMatchTheMask)
{
    make(128, 64);
    pic->mark_tile_dirty(nullptr, 1, 0);
    const int count = pic->tile_change_count(1, 0);
    pic->recomposite_tile(1, 0, 2);
    EXPECT_EQ(pic->tile_change_count(1, 0), count);
    EXPECT_EQ(pic->tile_info(1, 0)->change_bits, 1);
    pic->recomposite_tile(5, 0, 1);  // outside: nothing
    pic->recomposite_tile(1, 0, 1);
    EXPECT_EQ(pic->tile_change_count(1, 0), count + 1);
    EXPECT_EQ(pic->tile_info(1, 0)->change_bits, 0);
}

TEST_F(PicRecompositeTest, RecompositeDirty_InBatchesGivesTheSamePixelsAsTileByTile)
{
    make(700, 150);  // 11 x 3 tiles: more than one batch
    Layer* top = new Layer(pic.get());
    pic->layers->insert(1, top);
    top->opacity = 100;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 11; ++c) {
            fill_layer_tile(layer, c, r, {c * 20, r * 60, 99, 255});
            if ((c + r) % 2)
                fill_layer_tile(top, c, r, {250, 10, c * 5, 180});
        }
    pic->rebuild_tree();
    auto snapshot = [&] {
        std::vector<std::array<int, 3>> pixels;
        for (int y = 0; y < 150; y += 7)
            for (int x = 0; x < 700; x += 7)
                pixels.push_back(composite_at(x, y));
        return pixels;
    };
    auto mark_all = [&] {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 11; ++c)
                pic->mark_tile_dirty(nullptr, c, r);
    };
    mark_all();
    pic->recomposite_dirty(1);
    const auto batched = snapshot();
    EXPECT_EQ(pic->tile_info(10, 2)->change_bits, 0);
    EXPECT_EQ(composite_at(0, 0), (std::array<int, 3>{99, 0, 0}));
    pic->recomposite_all();
    EXPECT_EQ(snapshot(), batched);
}

// Bottom to top: a normal layer, one at opacity 180, a folder at 200 holding
// two layers, a layer clipped to the folder, one at opacity 128 with a mask
// on every other tile; every layer
// but the bottom one and the folder in the given mode, every tile a pattern
// of varied alpha.
std::unique_ptr<Pic> layered_picture(TileMgr* mgr, int w, int h, blend_key mode)
{
    auto pic = std::make_unique<Pic>(mgr, w, h);
    int seed = 0;
    auto add = [&](int kind, int opacity) {
        Layer* l = pic->layers->new_layer_at(pic->layer_count());
        l->kind = kind;
        l->opacity = static_cast<std::uint8_t>(opacity);
        if (kind == layer_kind_folder_end)
            return l;
        l->blend_key = pic->layer_count() > 1 ? mode : blend_normal;
        if (kind != layer_kind_layer)
            return l;
        ++seed;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                doc_fixture::fill_tile_with(mgr, l->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    const unsigned v = unsigned((x + 64 * c) * 2654435761u + unsigned(y + 64 * r) * 40503u + unsigned(seed) * 977u);
                    p[0] = static_cast<unsigned char>(v >> 8);
                    p[1] = static_cast<unsigned char>(v >> 16);
                    p[2] = static_cast<unsigned char>(v >> 24);
                    p[3] = static_cast<unsigned char>((v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : v >> 3);
                });
        return l;
    };
    add(layer_kind_layer, 255);
    add(layer_kind_layer, 180);
    add(layer_kind_folder_end, 255);
    add(layer_kind_layer, 255);
    add(layer_kind_layer, 255);
    add(layer_kind_open_folder, 200);
    add(layer_kind_layer, 255)->clipping = 1;
    // The top layer has a mask over every other tile.
    Layer* top = add(layer_kind_layer, 128);
    top->mask = std::make_unique<LayerMask>(top);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            if ((c + r) % 2 == 0) {
                ensure_tile(*top->mask->tiles, c, r);
                for (int i = 0; i < tile_pixel_count; ++i)
                    top->mask->tiles->tile_at(c, r)->data[i] = static_cast<unsigned char>(i * 7 + c);
            }
    pic->rebuild_tree();
    return pic;
}

// The composite image and the three reduced copies, every byte, once a view
// has asked for every copy.
std::vector<unsigned char> display_bytes(Pic& pic)
{
    pic.update_reduced_copies(8, 0, 0, pic.tile_columns, pic.tile_rows);
    std::vector<unsigned char> bytes;
    auto add = [&](const c_dib24_base* dib) {
        for (int y = 0; y < dib_rows(dib); ++y)
            bytes.insert(bytes.end(), dib_row(dib, y), dib_row(dib, y) + 3 * dib->width);
    };
    add(pic.composite.get());
    for (const auto& cache : pic.reduced)
        add(cache->image.get());
    return bytes;
}

// Every blend mode, composited on one thread and on the pool (whole tiles
// per task, runs of several tiles per task with a shorter last run, and
// tiles cut in ranges when there are fewer tiles than processors). A document marked all over rebuilds every
// tile exactly once, and its composite and reduced copies are byte for byte
// those of a fresh document composited tile by tile on one thread.
TEST_F(PicRecompositeTest, RecompositeDirty_OnThePoolEqualsOneThreadForEveryBlendMode)
{
    struct shape {
        int width, height, processors;
    };
    for (const shape& s : {shape{600, 330, 3}, shape{1000, 650, 2}, shape{100, 70, 8}})
        for (blend_key mode : {blend_normal, blend_multiply, blend_add, blend_screen, blend_overlay}) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " on " << s.processors << " mode " << mode);
            platform::set_processor_count(1);
            delete_task_mgr();
            auto fresh = layered_picture(&app.mgr, s.width, s.height, mode);
            for (int r = 0; r < fresh->tile_rows; ++r)
                for (int c = 0; c < fresh->tile_columns; ++c)
                    fresh->recomposite_tile(c, r, 1);
            const std::vector<unsigned char> expected = display_bytes(*fresh);
            fresh->mark_all_for_rebuild();
            fresh->recomposite_dirty(1);  // batched, on this thread
            EXPECT_EQ(display_bytes(*fresh), expected);

            platform::set_processor_count(s.processors);
            delete_task_mgr();
            auto pooled = layered_picture(&app.mgr, s.width, s.height, mode);
            pooled->recomposite_dirty(1);
            EXPECT_EQ(display_bytes(*pooled), expected);
            pooled->mark_all_for_rebuild();
            const std::vector<unsigned char> stale = display_bytes(*pooled);
            std::vector<int> counts;
            for (int i = 0; i < pooled->tile_records->count; ++i)
                counts.push_back(pooled->tile_records->records[i].change_count);
            pooled->recomposite_dirty(1);
            for (int i = 0; i < pooled->tile_records->count; ++i) {
                EXPECT_EQ(pooled->tile_records->records[i].change_count, counts[std::size_t(i)] + 1) << "tile " << i;
                EXPECT_EQ(pooled->tile_records->records[i].change_bits, 0) << "tile " << i;
            }
            EXPECT_EQ(display_bytes(*pooled), expected);
            EXPECT_EQ(stale, expected);  // marking alone leaves the pixels

            // The whole-picture pass after opening a file, on the pool: the
            // same composite image, marks untouched.
            auto opened = layered_picture(&app.mgr, s.width, s.height, mode);
            const int count_before = opened->tile_records->records[0].change_count;
            opened->recomposite_all();
            const std::vector<unsigned char> composite = display_bytes(*opened);
            const std::size_t image_bytes = std::size_t(dib_rows(opened->composite.get())) * 3 * opened->composite->width;
            EXPECT_TRUE(std::equal(composite.begin(), composite.begin() + std::ptrdiff_t(image_bytes), expected.begin()));
            EXPECT_EQ(opened->tile_records->records[0].change_count, count_before);
        }
    platform::set_processor_count(0);
    delete_task_mgr();
}

// Over blue, green and red 2 a layer of 0 at alpha 128 gives 0 through the
// vector normal kernel and 1 through its scalar formula, which takes the
// last pixels of a run. A whole recomposite blends every tile whole, on one
// processor or many, so every pixel comes out 0 whatever the number of
// processors.
TEST_F(PicRecompositeTest, RecompositeDirty_TheSameBytesOnAnyNumberOfProcessors)
{
    for (int processors : {1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << "on " << processors);
        platform::set_processor_count(processors);
        delete_task_mgr();
        make(600, 130);
        Layer* top = new Layer(pic.get());
        pic->layers->insert(1, top);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                fill_layer_tile(layer, c, r, {2, 2, 2, 255});
                fill_layer_tile(top, c, r, {0, 0, 0, 128});
            }
        pic->rebuild_tree();
        pic->recomposite_dirty(1);
        for (int y = 0; y < 130; y += 3)
            for (int x = 0; x < 600; ++x)
                ASSERT_EQ(composite_at(x, y), (std::array<int, 3>{0, 0, 0})) << x << "," << y;
    }
    platform::set_processor_count(0);
    delete_task_mgr();
}

// A floating object on layer `on`: every tile of its grid but every third
// one patterned, the pattern's alpha 0, 128, 255 or anything between and
// its colour black on a quarter of the pixels, shown at (x, y).
FloatObject* patterned_float(Pic* pic, Layer* on, int x, int y, unsigned seed)
{
    auto* object = new FloatObject(pic);
    object->layer = on;
    object->x = x;
    object->y = y;
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            if ((c + 2 * r) % 3 == 2)
                continue;
            t_tile<64, 4>* tile = object->tiles->tile_at(c, r);
            doc_fixture::fill_tile_with(on->doc->tile_mgr, tile, [&](int px, int py, unsigned char* p) {
                const unsigned v = unsigned((px + 64 * c) * 2246822519u + unsigned(py + 64 * r) * 3266489917u + seed);
                const bool black = (v >> 7) % 4 == 0;
                p[0] = black ? 0 : static_cast<unsigned char>(v >> 8);
                p[1] = black ? 0 : static_cast<unsigned char>(v >> 16);
                p[2] = black ? 0 : static_cast<unsigned char>(v >> 24);
                const unsigned a = (v >> 3) % 4;
                p[3] = static_cast<unsigned char>(a == 0 ? 0 : a == 1 ? 128 : a == 2 ? 255 : v >> 11);
            });
        }
    return object;
}

// With floating objects (one over the masked top layer, one over a layer
// inside a folder), every route the composite takes gives the bytes of
// compositing tile by tile on one thread, on any number of processors: the
// views' tile by tile (a tile alone is blended in runs over the workers),
// the batched recomposite (whole tiles on the workers) and the preview's
// bands of rows. Over blue, green and red 2, a floating object of black at
// alpha 128 comes out 0 through the normal kernel's vector formula and 1
// through its scalar one, which a run cut short of a kernel step would give
// its last pixels.
TEST_F(PicRecompositeTest, FloatingObjects_EveryRouteGivesTheBytesOfOneThread)
{
    struct route {
        const char* name;
        void (*run)(Pic*);
    };
    const route routes[] = {
        {"tile by tile",
            [](Pic* p) {
                for (int r = 0; r < p->tile_rows; ++r)
                    for (int c = 0; c < p->tile_columns; ++c)
                        p->recomposite_tile(c, r, 1);
            }},
        {"batched", [](Pic* p) { p->recomposite_dirty(1); }},
        {"bands", [](Pic* p) {
             while (!p->recomposite_range(0, 0, p->tile_columns, p->tile_rows, 1, -1, 3)) {
             }
         }},
    };
    // The layered picture with its two floating objects, or two grey
    // layers, the top one empty under a black half-covering object.
    auto make_picture = [&](bool layered) {
        if (layered) {
            auto p = layered_picture(&app.mgr, 330, 200, blend_normal);
            p->float_object.reset(patterned_float(p.get(), p->layer_at(7), 37, -21, 5));
            p->float_object2 = patterned_float(p.get(), p->layer_at(3), -70, 13, 9);
            return p;
        }
        auto p = std::make_unique<Pic>(&app.mgr, 200, 130);
        Layer* grey = p->layers->new_layer_at(0);
        Layer* empty = p->layers->new_layer_at(1);
        auto* object = new FloatObject(p.get());
        object->layer = empty;
        for (int r = 0; r < p->tile_rows; ++r)
            for (int c = 0; c < p->tile_columns; ++c) {
                doc_fixture::fill_tile_with(&app.mgr, grey->base_tile(c, r), [](int, int, unsigned char* px) {
                    px[0] = px[1] = px[2] = 2;
                    px[3] = 255;
                });
                doc_fixture::fill_tile_with(&app.mgr, object->tiles->tile_at(c, r), [](int, int, unsigned char* px) {
                    px[0] = px[1] = px[2] = 0;
                    px[3] = 128;
                });
            }
        p->float_object.reset(object);
        p->rebuild_tree();
        return p;
    };
    // The second floating object belongs to whoever made it.
    auto end_second = [](Pic* p) {
        delete p->float_object2;
        p->float_object2 = nullptr;
    };
    for (bool layered : {false, true}) {
        platform::set_processor_count(1);
        delete_task_mgr();
        auto reference = make_picture(layered);
        routes[0].run(reference.get());
        const std::vector<unsigned char> expected = display_bytes(*reference);
        if (!layered) {
            // Every pixel black through the vector formula.
            int black = 0;
            for (int y = 0; y < 130; ++y)
                for (int x = 0; x < 200; ++x) {
                    std::uint8_t rgb[3];
                    reference->composite_color_at(x, y, rgb);
                    black += rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
                }
            EXPECT_EQ(black, 200 * 130);
        }
        end_second(reference.get());
        for (int processors : {1, 2, 3, 8, 9})
            for (const route& way : routes) {
                SCOPED_TRACE(testing::Message() << (layered ? "layered" : "grey") << ", " << way.name << " on "
                                                << processors);
                platform::set_processor_count(processors);
                delete_task_mgr();
                auto pic = make_picture(layered);
                way.run(pic.get());
                EXPECT_EQ(display_bytes(*pic), expected);
                end_second(pic.get());
            }
    }
    platform::set_processor_count(0);
    delete_task_mgr();
}

TEST_F(PicRecompositeTest, RecompositeAll_WritesEveryTileAndLeavesTheMarks)
{
    make(100, 70);
    fill_layer_tile(layer, 1, 1, {0, 255, 0, 255});
    pic->mark_tile_dirty(layer, 1, 1);
    const std::vector<int> counts = change_counts();
    std::vector<std::string> debug;
    platform::debug_sink previous = platform::set_debug_sink([&](const std::string& text) { debug.push_back(text); });
    const int ms = pic->recomposite_all();
    platform::set_debug_sink(previous);
    EXPECT_GE(ms, 0);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0].rfind("blend time:", 0), 0u);
    EXPECT_EQ(composite_at(99, 69), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(composite_at(0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(change_counts(), counts);
    EXPECT_EQ(pic->tile_info(1, 1)->change_bits, 1);
}

TEST_F(PicRecompositeTest, DropCompositeTile_KeepsItForALayerAboveTheCachedLevel)
{
    make(128, 64);
    Layer* top = new Layer(pic.get());
    pic->layers->insert(1, top);
    auto cache = [&](int c) {
        auto* tile = pic->cached_composite->tile_at(c, 0);
        app.mgr.alloc(tile);
        pic->tile_info(c, 0)->cached_layer = layer;  // stops at the bottom layer
        return tile;
    };
    auto* kept = cache(0);
    pic->drop_composite_tile(top, 0, 0);
    EXPECT_NE(kept->data, nullptr);
    EXPECT_EQ(pic->tile_info(0, 0)->cached_layer, layer);
    const int pooled = app.mgr.pooled(tile_type_full);
    pic->drop_composite_tile(layer, 0, 0);
    EXPECT_EQ(kept->data, nullptr);
    EXPECT_EQ(pic->tile_info(0, 0)->cached_layer, nullptr);
    EXPECT_EQ(app.mgr.pooled(tile_type_full), pooled + 1);

    cache(0);
    cache(1);
    pic->drop_all_composite_tiles();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(pic->cached_composite->tile_at(c, 0)->data, nullptr);
        EXPECT_EQ(pic->tile_info(c, 0)->cached_layer, nullptr);
    }
}

}  // namespace
}  // namespace paint
