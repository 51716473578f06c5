// Layer thumbnails: their size, what a tile draws to, the idle budget and
// the redraw of marked tiles only.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/dib.h"
#include "image/document/doc_fixture.h"
#include "image/document/pic_thumbnails.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/clock.h"

namespace paint {
namespace {

// Keeps one entry per notification, so the tests can see both which layer was redrawn and how
// often.
struct thumbnail_log : PicListener {
    thumbnail_log() : PicListener("thumbs") {}
    void on_layer_thumbnail(Layer* layer) override { layers.push_back(layer); }
    std::vector<Layer*> layers;
};

class PicThumbnails : public doc_fixture::doc_test {
protected:
    // Time stands still at 0 unless a test moves it, so a nonzero budget does not run out by
    // chance.
    PicThumbnails() { platform::set_clock([this] { return now; }); }
    // The clock function captures this fixture and must not outlive it.
    ~PicThumbnails() override { platform::set_clock(nullptr); }
    void update(Pic* doc, std::int32_t budget = 1000)
    {
        // Starts at 1, so a 0 afterwards can only come from the call, which reports unfinished
        // work that way.
        done = 1;
        update_layer_thumbnails(doc, budget, done, 2);
    }
    static std::vector<int> thumb_pixel(Layer* layer, int x, int y)
    {
        const BYTE* p = layer->thumbnail->pixel_ptr(x, y);
        return {p[0], p[1], p[2]};
    }
    std::uint32_t now = 0;
    std::uint8_t done = 1;
};

TEST_F(PicThumbnails, SizeFollowsTheShorterSide)
{
    struct {
        int w, h, scale, tw, th;
    } cases[] = {
        {64, 64, 32, 32, 32},
        {640, 1280, 9, 90, 180},
        {6400, 3200, 2, 200, 100},
        {81 * 64, 90 * 64, 1, 81, 90},
    };
    // The scale is the number of thumbnail pixels per tile side: 640 x 1280 is 10 x 20 tiles, and
    // at scale 9 that gives 90 x 180. The bitmap is made only on request, so the getter returns
    // null before that.
    for (const auto& c : cases) {
        auto doc = make_pic(c.w, c.h);
        Layer* layer = add_layer(doc.get());
        EXPECT_EQ(get_layer_thumbnail(layer), nullptr);
        layer->ensure_thumbnail_bitmap();
        EXPECT_EQ(layer->thumbnail_scale, c.scale) << c.w;
        ASSERT_NE(get_layer_thumbnail(layer), nullptr);
        EXPECT_EQ(layer->thumbnail->width, c.tw);
        EXPECT_EQ(layer->thumbnail->height, c.th);
    }
    EXPECT_EQ(get_layer_thumbnail(nullptr), nullptr);
}

TEST_F(PicThumbnails, TilesDrawOverWhite)
{
    auto doc = make_pic(256, 64);
    Layer* layer = add_layer(doc.get());
    struct {
        int column;
        unsigned char b, g, r, a;
        std::vector<int> want;
    } cases[] = {
        {1, 0, 0, 0, 255, {0, 0, 0}},          // opaque black
        {2, 0, 0, 0, 0, {255, 255, 255}},      // alpha 0 counts as white
        {3, 255, 255, 255, 255, {254, 254, 254}},  // opaque white rounds down
    };
    for (const auto& c : cases)
        doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(c.column, 0), [&](int, int, unsigned char* p) {
            p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        });
    update(doc.get());
    ASSERT_EQ(layer->thumbnail_scale, 32);
    EXPECT_EQ(thumb_pixel(layer, 5, 5), (std::vector<int>{255, 255, 255}));  // an empty tile
    // Each tile covers 32 thumbnail columns; x = 0 and x = 31 check its first and last, so a tile
    // drawn one pixel off would show.
    for (const auto& c : cases)
        for (int x : {0, 31})
            EXPECT_EQ(thumb_pixel(layer, c.column * 32 + x, 17), c.want) << c.column;
}

TEST_F(PicThumbnails, BudgetZeroDrawsNothingAndMarkingRedrawsOneTile)
{
    auto doc = make_pic(128, 128);
    Layer* layer = add_layer(doc.get());
    thumbnail_log log;
    doc->add_listener(&log);
    // With no budget not even the bitmap is created, no listener is told, and done reports that
    // work is left.
    update(doc.get(), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(get_layer_thumbnail(layer), nullptr);
    EXPECT_TRUE(log.layers.empty());

    update(doc.get());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log.layers, std::vector<Layer*>{layer});
    const int version = layer->thumbnail_version;
    update(doc.get());  // nothing out of date
    EXPECT_EQ(log.layers.size(), 1u);

    // A tile painted behind the thumbnail's back shows only once marked.
    for (auto [column, row] : {std::pair{0, 0}, {1, 1}})
        doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(column, row), [](int, int, unsigned char* p) {
            p[0] = p[1] = p[2] = 0, p[3] = 255;
        });
    // Only tile (1, 1) is marked. Thumbnail pixel (40, 40) falls in it and turns black, while (0,
    // 0) keeps its old white although its tile was painted as well.
    layer->set_tile_render_flag(1, 1, 1);
    update(doc.get());
    EXPECT_EQ(thumb_pixel(layer, 40, 40), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(thumb_pixel(layer, 0, 0), (std::vector<int>{255, 255, 255}));  // not marked, not redrawn
    EXPECT_EQ(layer->thumbnail_version, version + 1);
    EXPECT_EQ(log.layers.size(), 2u);
    // log is declared after doc and so destroyed first; it must be taken off the list before that.
    doc->remove_listener(&log);
}

TEST_F(PicThumbnails, ABudgetRunningOutStopsAfterTheRow)
{
    auto doc = make_pic(128, 192);
    Layer* layer = add_layer(doc.get());
    ensure_tile(*layer->image->base, 1, 2);  // a layer with pixels is drawn tile by tile
    // Each reading moves the clock on by 3, more than the budget of 2, so time is up at the first
    // check after the start.
    platform::set_clock([this] { return now += 3; });
    update(doc.get(), 2);
    EXPECT_EQ(done, 0);
    // The row that was begun is still finished, so (1, 0) has level 2 while the next row is
    // untouched. The layer's own level stays 0 until a later call has drawn the remaining rows.
    EXPECT_EQ(layer->tile_states->at(1, 0)->thumbnail_level, 2);
    EXPECT_EQ(layer->tile_states->at(0, 1)->thumbnail_level, 0);
    EXPECT_EQ(layer->thumbnail_level, 0);
    update(doc.get());
    EXPECT_EQ(layer->thumbnail_level, 2);
}

}  // namespace
}  // namespace paint
