// Layers: defaults, pixel queries, attached and floating objects with tile
// marking, display tiles, used bounds, masks, size checks, idle packing and
// the stroke picker.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/dib.h"
#include "foundation/settings/setting_values.h"
#include "support/setting_guard.h"
#include "image/document/doc_fixture.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Tiles are 64 by 64 pixels, so a picture side is rounded up to full tiles and pixel x lies in
// column x / 64. Many tests read the picture's change count of a tile: it starts at 0 and goes up
// by one with each marking, which shows both missed and repeated marks.
class LayerTest : public doc_test {};

// Takes the colour as red, green, blue, but writes it in the tile's byte order of blue, green,
// red, alpha.
void paint_solid(t_tile_mgr<64, 4>* mgr, t_tile<64, 4>* tile, unsigned char r, unsigned char g, unsigned char b,
    unsigned char a)
{
    fill_tile_with(mgr, tile, [=](int, int, unsigned char* p) { p[0] = b, p[1] = g, p[2] = r, p[3] = a; });
}

TEST_F(LayerTest, NewLayer_Defaults)
{
    // 130 by 70 pixels need 3 columns and 2 rows of tiles, which gives the six tile states checked
    // below.
    auto pic = make_pic(130, 70);
    Layer* a = add_layer(pic.get());
    Layer* b = add_layer(pic.get());
    EXPECT_EQ(a->visible, 1);
    EXPECT_EQ(a->listed, 1);
    EXPECT_EQ(a->opacity, 255);
    // The key is four letters packed with the first in the lowest byte, which gives 0x6D726F6E.
    EXPECT_EQ(a->blend_key, 'n' | 'o' << 8 | 'r' << 16 | 'm' << 24);
    EXPECT_EQ(a->kind, 0);
    EXPECT_EQ(a->file_opacity, -1);
    EXPECT_EQ(a->thumbnail_version, -1);
    EXPECT_EQ(a->script_handle, -1);
    EXPECT_EQ(a->image->base->columns, 3);
    EXPECT_EQ(a->image->display->rows, 2);
    EXPECT_EQ(a->tile_states->count, 6);
    // Nothing is made until something is written; then every record starts
    // as new.
    EXPECT_FALSE(a->image->base->made());
    EXPECT_FALSE(a->tile_states->made());
    for (int i = 0; i < 6; ++i) {
        const LayerTileInfo& s = *a->tile_states->at(i % 3, i / 3);
        // A new record has a change count of 1 and a composed count of 0, so the two differ from
        // the start.
        EXPECT_EQ(s.change_count, 1);
        EXPECT_EQ(s.composed_count, 0);
        EXPECT_EQ(s.render_flag, 0);
        EXPECT_EQ(s.thumbnail_level, 0);
    }
    EXPECT_EQ(a->opacity_table[255], 255);
    // Serial numbers are handed out by the picture in order of creation, starting at 0, and
    // next_layer_serial is the one the next layer will get.
    EXPECT_EQ(a->serial_id, 0);
    EXPECT_EQ(b->serial_id, 1);
    EXPECT_EQ(pic->next_layer_serial, 2);
    EXPECT_FALSE(a->has_mask());
    EXPECT_THROW_REASON(Layer(nullptr), "error", "layer.no_document");
}

TEST_F(LayerTest, Kinds)
{
    auto pic = make_pic(10, 10);
    Layer* l = add_layer(pic.get());
    struct kind_case {
        int kind;
        bool open, folder, end, closed;
    };
    // The table fixes the meaning of the kind numbers: 0 is a plain layer, 1 an open folder, 2 a
    // closed folder and 3 an end marker. An end marker does not count as a folder, although it
    // belongs to one.
    const kind_case cases[] = {
        {0, false, false, false, false},
        {1, true, true, false, false},
        {2, false, true, false, true},
        {3, false, false, true, false},
    };
    for (const auto& c : cases) {
        l->kind = c.kind;
        EXPECT_EQ(l->is_open_folder(), c.open) << c.kind;
        EXPECT_EQ(l->is_folder(), c.folder) << c.kind;
        EXPECT_EQ(call_layer_is_folder(l), c.folder) << c.kind;
        EXPECT_EQ(l->is_folder_end(), c.end) << c.kind;
        EXPECT_EQ(l->is_closed_folder(), c.closed) << c.kind;
    }
    // The free functions accept a null layer and answer false.
    EXPECT_FALSE(call_layer_is_folder(nullptr));
    EXPECT_FALSE(is_layer_1bit(nullptr));
    l->color_type = layer_color_8bit;
    EXPECT_TRUE(is_layer_8bit(l));
    EXPECT_FALSE(is_layer_1bit(l));
}

TEST_F(LayerTest, PixelAt_OutsideEmptyAndPainted)
{
    auto pic = make_pic(100, 70);
    Layer* l = add_layer(pic.get());
    // Two kinds of empty have to be told apart. Outside the picture, or without a layer, the
    // result is zero throughout; inside the picture, a tile without a buffer reads as white with
    // alpha 0.
    const layer_pixel none{0, 0, 0, 0};
    const layer_pixel clear{255, 255, 255, 0};
    EXPECT_EQ(l->pixel_at(-1, 0), none);
    EXPECT_EQ(l->pixel_at(100, 0), none);
    EXPECT_EQ(l->pixel_at(0, 70), none);
    EXPECT_EQ(l->pixel_at(99, 0), clear);  // no buffer
    EXPECT_EQ(get_layer_pixel(nullptr, 5, 5), none);

    // x = 70 falls in tile column 1, which covers 64 to 127.
    paint_solid(&app.mgr, l->base_tile(1, 0), 10, 20, 30, 40);
    EXPECT_EQ(l->pixel_at(70, 5), (layer_pixel{10, 20, 30, 40}));
    EXPECT_EQ(get_layer_pixel(l, 70, 5), (layer_pixel{10, 20, 30, 40}));
    // A display tile with a buffer wins over the base tile.
    paint_solid(&app.mgr, l->image->display->tile_at(1, 0), 1, 2, 3, 4);
    EXPECT_EQ(l->pixel_at(70, 5), (layer_pixel{1, 2, 3, 4}));
    EXPECT_EQ(l->display_tile(1, 0), l->image->display->tile_at(1, 0));
    // 100 pixels need two tile columns, so column 2 does not exist and the lookup gives null
    // instead of failing.
    EXPECT_EQ(l->base_tile(2, 0), nullptr);
}

TEST_F(LayerTest, AttachedObjects_MarkTheTilesTheyCover)
{
    auto pic = make_pic(256, 256);
    Layer* l = add_layer(pic.get());
    auto* obj = new c_vec_object(pic.get());
    paint_solid(&app.mgr, obj->tiles->tile_at(0, 0), 255, 0, 0, 255);
    // The object's one painted tile now covers 10 to 73 in both directions. It crosses the border
    // at 64, so four picture tiles are touched: columns 0 and 1 in rows 0 and 1.
    obj->x = obj->y = 10;
    l->attach_object(obj);
    EXPECT_EQ(l->image->selected, obj);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool covered = c <= 1 && r <= 1;
            EXPECT_EQ(pic->tile_change_count(c, r), covered ? 1 : 0) << c << "," << r;
            EXPECT_EQ(pic->tile_info(c, r)->change_bits, covered ? 1 : 0);
            EXPECT_EQ(l->tile_states->at(c, r)->render_flag, covered ? 1 : 0);
            EXPECT_EQ(l->image->has_content_at(c, r), covered);
        }

    // The display tile composes the object (under) and the base (over).
    paint_solid(&app.mgr, l->base_tile(0, 0), 0, 0, 255, 255);
    // This replaces the solid fill above: the left half of the base tile is opaque blue and the
    // right half transparent. Together with the object's offset of 10, one tile then has places
    // with base alone, object alone and neither.
    fill_tile_with(&app.mgr, l->base_tile(0, 0), [](int x, int, unsigned char* p) {
        p[0] = 255, p[1] = p[2] = 0, p[3] = x < 32 ? 255 : 0;
    });
    auto* t = l->render_tile(0, 0);
    EXPECT_EQ(t, l->image->display->tile_at(0, 0));
    EXPECT_EQ(l->pixel_at(5, 20), (layer_pixel{0, 0, 255, 255}));    // base only
    EXPECT_EQ(l->pixel_at(40, 20), (layer_pixel{255, 0, 0, 255}));   // object only
    // x = 40 is in the transparent half of the base, and y = 5 is above the object, which starts
    // at 10.
    EXPECT_EQ(l->pixel_at(40, 5).alpha, 0);                          // neither
    // Where no object reaches, rendering hands back the base tile itself and needs no composed
    // copy.
    EXPECT_EQ(l->render_tile(3, 3), l->base_tile(3, 3));

    // Detached: marked again, the display buffer goes at the next render.
    EXPECT_EQ(l->detach_object(obj), pic.get());
    // Detaching marks the same tiles a second time, because what was under the object has to be
    // drawn again.
    EXPECT_EQ(pic->tile_change_count(1, 1), 2);
    EXPECT_EQ(l->render_tile(1, 1), l->base_tile(1, 1));
    EXPECT_EQ(l->image->display->tile_at(1, 1)->data, nullptr);
    EXPECT_EQ(l->image->selected, obj);  // left as it was
    // The detached object no longer belongs to the layer, so the test has to free it.
    delete obj;
}

// Attaching and detaching mark exactly the picture tiles the object covers,
// one of its four corner pixels on an object tile with a buffer (the
// reference: covers_tile over every picture tile), for objects on the tile
// grid and off it, partly or wholly outside the picture, on pictures whose
// sides are not whole tiles.
TEST_F(LayerTest, AttachAndDetach_MarkEveryCoveredTileAndNoOther)
{
    struct Case {
        const char* name;
        int width, height, x, y;
        bool painted;  // some object tiles have buffers; else the grid is never made
    };
    // 257 by 191 pixels give 5 by 3 tiles, with a last column one pixel wide. In a picture 200
    // wide, an object at x = 192 reaches just the last column, which has 8 pixels inside the
    // picture.
    const Case cases[] = {
        {"at the origin", 320, 200, 0, 0, true},
        {"on the grid, right and down", 257, 191, 64, 128, true},
        {"on the grid, left and up", 257, 191, -128, -64, true},
        {"on the grid, past the right edge", 200, 200, 192, 0, true},
        {"on the grid, wholly outside", 200, 200, -256, 0, true},
        {"off the grid", 320, 200, 10, 10, true},
        {"off the grid, left and up", 257, 191, -70, -5, true},
        {"nothing painted", 320, 200, 0, 0, false},
    };
    // A generator with a fixed seed paints the same tiles in each run, so a failure can be
    // repeated.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto pic = make_pic(k.width, k.height);
        Layer* l = add_layer(pic.get());
        auto* obj = new c_vec_object(pic.get());
        if (k.painted)
            for (int r = 0; r < obj->tiles->rows; ++r)
                for (int c = 0; c < obj->tiles->columns; ++c)
                    if (next() % 3 == 0 || (r == 0 && c == 0))
                        paint_solid(&app.mgr, obj->tiles->tile_at(c, r), 0, 0, 255, 255);
        obj->x = k.x;
        obj->y = k.y;
        // The expected tiles are worked out before attaching and stored row by row, so that
        // nothing the attach does can influence them.
        std::vector<int> covered;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                covered.push_back(obj->covers_tile(c, r) ? 1 : 0);
        l->attach_object(obj);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                const int want = covered[std::size_t(r * pic->tile_columns + c)];
                EXPECT_EQ(pic->tile_change_count(c, r), want) << c << "," << r;
                EXPECT_EQ(l->tile_states->at(c, r)->render_flag, want) << c << "," << r;
            }
        l->detach_object(obj);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                EXPECT_EQ(pic->tile_change_count(c, r), 2 * covered[std::size_t(r * pic->tile_columns + c)])
                    << c << "," << r;
        delete obj;
    }
}

TEST_F(LayerTest, SelectObjectAt_TopmostWithAlphaOrUnchanged)
{
    auto pic = make_pic(128, 128);
    Layer* l = add_layer(pic.get());
    auto* low = new c_vec_object(pic.get());
    auto* high = new c_vec_object(pic.get());
    paint_solid(&app.mgr, low->tiles->tile_at(0, 0), 1, 1, 1, 255);
    // Just the first ten columns of the upper object are opaque. Moved to x = 20, it can be hit
    // from 20 to 29 and is transparent from 30 to 83.
    fill_tile_with(&app.mgr, high->tiles->tile_at(0, 0), [](int x, int, unsigned char* p) { p[3] = x < 10 ? 255 : 0; });
    high->x = 20;
    l->attach_object(low);
    l->attach_object(high);
    l->image->select_object_at(25, 5);
    EXPECT_EQ(l->image->selected, high);
    // x = 40 is column 20 of the upper object, where alpha is 0, so the search goes on to the
    // lower one.
    l->image->select_object_at(40, 5);
    EXPECT_EQ(l->image->selected, low);
    // Nothing lies at this point, and the earlier selection stays instead of being cleared.
    l->image->select_object_at(100, 100);
    EXPECT_EQ(l->image->selected, low);
    l->image->select_object_at(15, 5);  // left of high: low
    EXPECT_EQ(l->image->selected, low);

    // Exchanging swaps offsets and grids and marks both places.
    l->exchange_objects(low, high);
    EXPECT_EQ(low->x, 20);
    EXPECT_EQ(high->x, 0);
}

TEST_F(LayerTest, FloatObject_DrawnOverAndItsTilesMarked)
{
    auto pic = make_pic(128, 64);
    Layer* l = add_layer(pic.get());
    FloatObject f(pic.get());
    paint_solid(&app.mgr, f.tiles->tile_at(0, 0), 9, 9, 9, 255);
    // At x = 64 the floating object fills tile column 1 exactly, so column 0 must stay unmarked.
    f.x = 64;
    l->set_float_object(&f);
    EXPECT_EQ(pic->tile_change_count(0, 0), 0);
    EXPECT_EQ(pic->tile_change_count(1, 0), 1);
    EXPECT_FALSE(l->image->has_content_at(1, 0));  // the floating object does not count
    EXPECT_EQ(l->render_tile(1, 0), l->image->display->tile_at(1, 0));
    EXPECT_EQ(l->pixel_at(70, 3), (layer_pixel{9, 9, 9, 255}));
    // Unsetting also ends the layer's use of the object, which is a local variable of this test.
    l->set_float_object(nullptr);  // its old place is marked again
    EXPECT_EQ(pic->tile_change_count(1, 0), 2);
}

TEST_F(LayerTest, NewVecObject_TakesTheBasePixels)
{
    auto pic = make_pic(64, 64);
    Layer* l = add_layer(pic.get());
    paint_solid(&app.mgr, l->base_tile(0, 0), 5, 6, 7, 255);
    // The raw pointer is kept to show that the grid itself changes hands. The new object takes
    // over the old base without copying pixels, and the layer goes on with an empty one.
    Tiles* old_base = l->image->base.get();
    c_vec_object* v = l->new_vec_object();
    EXPECT_EQ(v->tiles.get(), old_base);
    EXPECT_EQ(l->base_tile(0, 0)->data, nullptr);
    EXPECT_EQ(l->image->objects.size(), 1);
    EXPECT_EQ(l->image->selected, v);
    EXPECT_EQ(pic->tile_change_count(0, 0), 1);
    l->render_tile(0, 0);
    // The picture looks the same as before: the base is empty now, but the rendered display tile
    // shows the pixels through the object.
    EXPECT_EQ(l->pixel_at(1, 1), (layer_pixel{5, 6, 7, 255}));
}

TEST_F(LayerTest, UsedBounds_UnionOfBothGrids)
{
    auto pic = make_pic(64 * 5, 64 * 4);
    Layer* l = add_layer(pic.get());
    // An empty layer reports -1 for its bounds.
    EXPECT_EQ(l->image->used_top(), -1);
    EXPECT_EQ(l->image->used_right(), -1);
    paint_solid(&app.mgr, l->base_tile(1, 2), 1, 1, 1, 255);
    // Bounds are counted in tiles, and right and bottom are one past the last used tile. Tile (1,
    // 2) alone gives left 1, top 2, right 2, bottom 3.
    EXPECT_EQ(l->image->used_left(), 1);
    EXPECT_EQ(l->image->used_top(), 2);
    EXPECT_EQ(l->image->used_right(), 2);
    EXPECT_EQ(l->image->used_bottom(), 3);
    // An object further right: the display grid reaches further.
    auto* obj = new c_vec_object(pic.get());
    paint_solid(&app.mgr, obj->tiles->tile_at(3, 0), 1, 1, 1, 255);
    l->attach_object(obj);
    // The object adds tile (3, 0), so right grows to 4 and top drops to 0, while left and bottom
    // still come from the base tile.
    EXPECT_EQ(l->image->used_right(), 4);
    EXPECT_EQ(l->image->used_top(), 0);
    EXPECT_EQ(l->image->used_left(), 1);
    EXPECT_EQ(l->image->used_bottom(), 3);
}

TEST_F(LayerTest, MarkTileDirty_NullLayerMarksEveryLayer)
{
    auto pic = make_pic(128, 64);
    Layer* a = add_layer(pic.get());
    Layer* b = add_layer(pic.get());
    Layer* empty = add_layer(pic.get());
    // The three layers differ in what they hold: b gets a base tile, a gets tile states through
    // the write below, and the third has neither.
    ensure_tile(*b->image->base, 0, 0);
    // Nonzero levels are set so that the reset to 0 can be seen.
    a->thumbnail_level = b->thumbnail_level = empty->thumbnail_level = 3;
    a->tile_states->at(1, 0)->thumbnail_level = 5;
    pic->mark_tile_dirty(nullptr, 1, 0);
    EXPECT_EQ(a->tile_states->at(1, 0)->render_flag, 1);
    EXPECT_EQ(b->tile_states->at(1, 0)->render_flag, 1);
    // A layer that holds nothing has nothing to draw again: its thumbnail
    // is redrawn, its tile states stay unmade.
    EXPECT_EQ(empty->thumbnail_level, 0);
    EXPECT_FALSE(empty->tile_states->made());
    EXPECT_EQ(a->tile_states->at(1, 0)->thumbnail_level, 0);
    EXPECT_EQ(a->thumbnail_level, 0);
    EXPECT_EQ(a->tile_states->at(0, 0)->render_flag, 0);
    pic->mark_tile_dirty(a, 0, 0);
    EXPECT_EQ(a->tile_states->at(0, 0)->render_flag, 1);
    EXPECT_EQ(b->tile_states->at(0, 0)->render_flag, 0);
    pic->mark_tile_dirty(a, 7, 7);  // outside: nothing
    // Three layers were marked in one call, but the picture counts that as one change of the tile.
    EXPECT_EQ(pic->tile_change_count(1, 0), 1);
}

TEST_F(LayerTest, MaskAndSizeChecks)
{
    auto pic = make_pic(100, 100);
    Layer* l = add_layer(pic.get());
    EXPECT_THROW_REASON(LayerMask(nullptr), "error", "layer_mask.no_layer");
    l->mask = std::make_unique<LayerMask>(l);
    EXPECT_TRUE(l->has_mask());
    EXPECT_EQ(l->mask->tiles->columns, 2);
    EXPECT_EQ(l->mask->tiles->mgr, &app.sc_mgr);

    EXPECT_EQ(l->resize(100, 100), 2);
    // The display grid is replaced before the base grid is checked, so the exception does not put
    // it back: it already has the 4 columns that 200 pixels need.
    EXPECT_THROW_REASON(l->resize(200, 100), "error", "layer.base_grid_size");  // base grid has the old size
    EXPECT_EQ(l->image->display->columns, 4);       // the display grid was replaced
    EXPECT_NO_THROW(pic->check_sizes(100, 100));
    // The picture is still 100 wide, so checking it against 101 fails on the width.
    EXPECT_THROW_REASON(pic->check_sizes(101, 100), "error", "pic.sizes_width");
}

TEST_F(LayerTest, CompressIdle_FollowsBothSettings)
{
    auto pic = make_pic(128, 64);
    Layer* current = add_layer(pic.get());
    Layer* other = add_layer(pic.get());
    pic->current = current;
    for (Layer* l : {current, other})
        for (int c = 0; c < 2; ++c)
            paint_solid(&app.mgr, l->base_tile(c, 0), 1, 2, 3, 255);
    test::setting_guard keep{compress_active_layer, compress_other_layers};
    // The argument is a deadline in milliseconds on the system clock, here 100 seconds ahead, so
    // time does not stop the packing.
    const std::uint32_t later = timeGetTime() + 100000;

    compress_other_layers = false;
    compress_active_layer = true;
    // This layer is not the current one, so the setting for other layers decides. With that off
    // the call leaves before counting, and full_bytes stays 0.
    other->compress_idle(later);
    EXPECT_EQ(other->base_tile(0, 0)->kind, tile_kind_raw);
    EXPECT_EQ(other->full_bytes, 0);

    compress_other_layers = true;
    compress_active_layer = false;
    current->compress_idle(later);
    EXPECT_EQ(current->base_tile(0, 0)->kind, tile_kind_raw);
    other->compress_idle(later);
    EXPECT_EQ(other->base_tile(0, 0)->kind, tile_kind_plane_runs);
    // A full tile takes 64 * 64 * 4 = 16384 bytes, and the layer has two.
    EXPECT_EQ(other->full_bytes, 2 * 16384);
    EXPECT_EQ(other->stored_bytes, 2 * 16384);  // counted before packing
    // The first pass packed the tiles but had counted them at full size. A second pass is needed
    // before stored_bytes shows the packed size.
    other->compress_idle(later);
    EXPECT_EQ(other->stored_bytes, 2 * 264);

    compress_active_layer = true;
    // With the deadline already past, the layer stays unpacked even though its setting is on.
    current->compress_idle(timeGetTime() - 1);  // deadline passed: nothing packed
    EXPECT_EQ(current->base_tile(0, 0)->kind, tile_kind_raw);
    current->compress_idle(later);
    EXPECT_EQ(current->base_tile(1, 0)->kind, tile_kind_plane_runs);
    // Packed tiles can still be read pixel by pixel, with no separate step to unpack them.
    EXPECT_EQ(current->pixel_at(70, 1), (layer_pixel{1, 2, 3, 255}));
}

TEST_F(LayerTest, NearestStroke_EarlierWinsTies)
{
    auto pic = make_pic(64, 64);
    Layer* l = add_layer(pic.get());
    EXPECT_EQ(Layer::nearest_stroke(l, 0, 0), nullptr);
    EXPECT_EQ(Layer::nearest_stroke(nullptr, 0, 0), nullptr);
    auto* a = new c_pen_points;
    auto* b = new c_pen_points;
    a->add_point(10, 0, 0, 0);
    b->add_point(-10, 0, 0, 0);
    // The list may contain a null entry, and the search has to step over it. It is taken out again
    // at the end of the test.
    l->strokes.push_back(nullptr);
    l->strokes.push_back(a);
    l->strokes.push_back(b);
    // Both strokes are 10 away from the origin, and the one earlier in the list wins. From x = -8
    // the distances are 18 and 2, so the later one is found.
    EXPECT_EQ(Layer::nearest_stroke(l, 0, 0), a);
    EXPECT_EQ(Layer::nearest_stroke(l, -8, 0), b);
    EXPECT_TRUE(CLayer::has_stroke(l, b));
    EXPECT_FALSE(CLayer::has_stroke(nullptr, b));
    l->strokes.remove(nullptr);
}

TEST_F(LayerTest, DrawDibIntoLayer_OnlyIntoLayers)
{
    auto pic = make_pic(64, 64);
    Layer* l = add_layer(pic.get());
    c_dib24 dib;
    ASSERT_TRUE(dib.create(2, 2));
    dib.fill(1, 2, 3);
    draw_dib24_into_layer(&app.mgr, l, 0, 0, 2, 2, 5, 5, &dib);
    // The 2 by 2 image is drawn at (5, 5) and covers 5 and 6 in both directions. Its pixels have
    // no alpha of their own and arrive opaque, and x = 7 is just outside.
    EXPECT_EQ(l->pixel_at(6, 6), (layer_pixel{1, 2, 3, 255}));
    EXPECT_EQ(l->pixel_at(7, 6).alpha, 0);
    // Without a layer the call must simply return.
    draw_dib24_into_layer(&app.mgr, nullptr, 0, 0, 2, 2, 5, 5, &dib);
}

}  // namespace
}  // namespace paint
