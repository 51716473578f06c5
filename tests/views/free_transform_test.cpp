// The free-transform dialog on a 256 x 256 picture whose layer is
// transparent but for an opaque white 40 x 40 block at (100, 100); the
// preview view at zoom 1 and angle 0. Drags are made on the control's
// handlers, the idle steps and the apply called as the application does.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dib.h"
#include "image/blend/composite_kernels.h"
#include "image/display/dib_cache.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/dib_transfer.h"
#include "image/undo/undo_records.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/messages.h"
#include "views/modal_form.h"
#include "views/transform_source.h"
#include "views/view_fixture.h"

namespace paint {
namespace {

using namespace view_fixture;

constexpr double ft_pi = 3.141592653589793;

// 16.16 fixed point as the preview has always taken it: truncated, limited
// to +-4e18, NaN as 0.
std::int64_t reference_fixed(double v)
{
    const double f = v * 65536.0;
    if (!(f == f))
        return 0;
    return std::int64_t(std::clamp(f, -4.0e18, 4.0e18));
}

// One floating tile computed pixel by pixel, the way the preview did before
// its kernels: the faster kernels must give exactly these bytes.
std::vector<unsigned char> reference_tile(const c_transform_src& src, Pos2d s, double step, double turn)
{
    std::vector<unsigned char> pixels(64 * 64 * 4);
    const std::int64_t start_x = reference_fixed(s.x + 0.5), start_y = reference_fixed(s.y + 0.5);
    const std::int64_t step_xx = reference_fixed(step * std::cos(turn)), step_xy = reference_fixed(step * std::sin(turn));
    const std::int64_t step_yx = reference_fixed(step * std::cos(turn + 1.5707963267948966));
    const std::int64_t step_yy = reference_fixed(step * std::sin(turn + 1.5707963267948966));
    const std::uint64_t limit_x = std::uint64_t(std::max(0, src.pic->width - 1)) << 16;
    const std::uint64_t limit_y = std::uint64_t(std::max(0, src.pic->height - 1)) << 16;
    std::int64_t row_x = start_x, row_y = start_y;
    for (int j = 0; j < 64; ++j, row_x += step_yx, row_y += step_yy) {
        std::int64_t x = row_x, y = row_y;
        unsigned char* out = pixels.data() + j * 64 * 4;
        for (int i = 0; i < 64; ++i, x += step_xx, y += step_xy, out += 4) {
            if (std::uint64_t(x) >= limit_x || std::uint64_t(y) >= limit_y) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const unsigned fx = unsigned(x >> 8) & 255, fy = unsigned(y >> 8) & 255;
            const int ix = int(x >> 16), iy = int(y >> 16);
            const unsigned char* c00 = src.bitmap->cell(ix, iy);
            const unsigned char* c01 = src.bitmap->cell(ix, iy + 1);
            const unsigned w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy);
            const unsigned w01 = (255 - fx) * fy, w11 = fx * fy;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<unsigned char>((w00 * c00[k] + w10 * c00[k + 4] + w01 * c01[k] + w11 * c01[k + 4]) >> 16);
        }
    }
    return pixels;
}

// The lifted rows copied to fresh memory in the layouts the kernels may
// meet: one evenly spaced block at a distance that is no multiple of 16,
// that block upside down (each row lower in memory than the one before),
// every row at its own uneven distance, the block with its middle row
// moved past the end, and every row ending where an unreadable page
// begins, so a kernel that reads past a row's end stops the test. Each
// layout keeps the row above the first.
struct row_layout {
    const char* name;
    std::vector<unsigned char> memory;
    std::shared_ptr<void> guarded;  // the mapping of the guarded layout
    std::vector<const unsigned char*> table;
    tf_rows rows() const { return table.data() + 1; }
};

row_layout guarded_rows(const tf_bitmap& bitmap)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), bytes = std::size_t(bitmap.width) * 4;
    const std::size_t span = (bytes + page - 1) / page * page + page;  // a row's pages and its guard
    const std::size_t size = span * std::size_t(bitmap.height);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    row_layout layout;
    layout.name = "guarded";
    layout.guarded = std::shared_ptr<void>(map, [size](void* p) { munmap(p, size); });
    auto* base = static_cast<unsigned char*>(map);
    for (int r = 0; r < bitmap.height; ++r) {
        unsigned char* guard = base + span * std::size_t(r + 1) - page;
        std::copy_n(bitmap.row(r - 1), bytes, guard - bytes);
        layout.table.push_back(guard - bytes);
        mprotect(guard, page, PROT_NONE);
    }
    return layout;
}

std::vector<row_layout> row_layouts(const tf_bitmap& bitmap)
{
    const std::size_t bytes = std::size_t(bitmap.width) * 4, stride = bytes + 12;
    const int count = bitmap.height;
    // The starts of the rows, from the row above the first, for each layout.
    std::vector<std::pair<const char*, std::vector<std::size_t>>> starts(4);
    starts[0].first = "block";
    starts[1].first = "upside down";
    starts[2].first = "uneven";
    starts[3].first = "one row moved";
    std::size_t uneven = 0;
    for (int r = 0; r < count; ++r) {
        starts[0].second.push_back(r * stride);
        starts[1].second.push_back(std::size_t(count - 1 - r) * stride);
        starts[2].second.push_back(uneven);
        uneven += bytes + std::size_t(r % 3) * 8;
        starts[3].second.push_back(r == count / 2 ? count * stride : r * stride);
    }
    std::vector<row_layout> layouts;
    for (const auto& [name, at] : starts) {
        row_layout& layout = layouts.emplace_back();
        layout.name = name;
        layout.memory.resize(*std::max_element(at.begin(), at.end()) + bytes);
        for (int r = 0; r < count; ++r) {
            std::copy_n(bitmap.row(r - 1), bytes, layout.memory.begin() + std::ptrdiff_t(at[std::size_t(r)]));
            layout.table.push_back(layout.memory.data() + at[std::size_t(r)]);
        }
    }
    layouts.push_back(guarded_rows(bitmap));
    return layouts;
}

using named_tile_kernel = std::pair<const char*, tf_tile_kernel>;

// The vector kernels this processor runs.
std::vector<named_tile_kernel> wider_tile_kernels()
{
    std::vector<named_tile_kernel> kernels;
    if (avx2_available())
        kernels.emplace_back("avx2", transform_tile_avx2);
    if (avx512_transform_available())
        kernels.emplace_back("avx512", transform_tile_avx512);
    return kernels;
}

// Every kernel writes the expected tile from the bitmap's own rows and from
// each layout of them; `where` names the case when one does not.
void expect_kernels_give(const std::vector<named_tile_kernel>& kernels, const std::vector<row_layout>& layouts,
    const tf_bitmap& bitmap, const tf_walk& walk, const std::vector<unsigned char>& expected, const std::string& where)
{
    std::vector<unsigned char> got(64 * 64 * 4);
    for (const auto& [name, kernel] : kernels) {
        std::fill(got.begin(), got.end(), 77);
        kernel(got.data(), walk, bitmap.rows());
        ASSERT_EQ(got, expected) << name << " " << where;
        for (const row_layout& layout : layouts) {
            std::fill(got.begin(), got.end(), 77);
            kernel(got.data(), walk, layout.rows());
            ASSERT_EQ(got, expected) << name << " over " << layout.name << " rows " << where;
        }
    }
}

// Straight-alpha pixels of a layer, row by row.
using layer_bytes = std::vector<unsigned char>;

class FreeTransform : public ::testing::Test {
protected:
    FreeTransform()
    {
        previous_ = install_services(&app);
        pic = std::make_unique<Pic>(&app.mgr, 256, 256);
        layer = add_layer(0);
        clear_layer(layer);
        paint_block(layer, 100, 100, 40, 40, 255);
        pic->set_current_layer(layer);
    }
    ~FreeTransform() override
    {
        platform::clear_key_states();
        form.reset();
        pic.reset();
        install_services(previous_);
    }

    Layer* add_layer(int index, int kind = layer_kind_layer)
    {
        auto* l = new Layer(pic.get());
        l->kind = kind;
        pic->layers->insert(index, l);
        pic->rebuild_tree();
        return l;
    }
    // Every tile of the layer gets a transparent buffer.
    void clear_layer(Layer* l)
    {
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile<64, 4>* tile = l->base_tile(c, r);
                if (!tile->data)
                    app.mgr.alloc(tile);
                t_tile_w<64, 4> px(tile);
                std::fill(px.pixels, px.pixels + 64 * 64 * 4, 0);
            }
    }
    // The block is white of alpha a.
    void paint_block(Layer* l, int x0, int y0, int w, int h, int a)
    {
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile<64, 4>* tile = l->base_tile(c, r);
                t_tile_w<64, 4> px(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int gx = c * 64 + x, gy = r * 64 + y;
                        const bool in = gx >= x0 && gx < x0 + w && gy >= y0 && gy < y0 + h;
                        unsigned char* p = px.pixels + (y * 64 + x) * 4;
                        if (in)
                            p[0] = p[1] = p[2] = 255, p[3] = static_cast<unsigned char>(a);
                    }
            }
    }
    static layer_bytes bytes(Layer* l)
    {
        layer_bytes out;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const layer_pixel p = l->pixel_at(x, y);
                out.insert(out.end(), {p.blue, p.green, p.red, p.alpha});
            }
        return out;
    }
    static int alpha(Layer* l, int x, int y) { return l->pixel_at(x, y).alpha; }

    // The dialog as the command opens it, at zoom 1 on the picture centre.
    void open_dialog()
    {
        form = std::make_unique<TModalForm>(&ui.app(), pic.get());
        form->SetBounds(0, 0, 500, 360);
        form->Show();
        ui.run_pending();
        form->ctrl->view->set_view(128, 128, 1, 0);
        form->begin_transform();
    }
    TModalCtrl& ctrl() { return *form->ctrl; }
    // A drag on the control in view pixels, with Ctrl or Alt held from the press.
    void drag(int x0, int y0, int x1, int y1, int vk = 0)
    {
        if (vk)
            platform::set_key_state(vk, true);
        ctrl().on_left_down(x0, y0, 0);
        ctrl().on_left_drag(x1, y1, 0);
        ctrl().on_left_up(x1, y1, 0);
        if (vk)
            platform::set_key_state(vk, false);
    }
    bool idle()
    {
        bool done = true;
        form->idle_step(&done);
        return done;
    }
    // Every byte the picture shows: the composite and its reduced copies,
    // once a view has asked for every copy.
    std::vector<unsigned char> display() const
    {
        pic->update_reduced_copies(8, 0, 0, pic->tile_columns, pic->tile_rows);
        std::vector<unsigned char> bytes;
        auto add = [&](const c_dib24_base* dib) {
            for (int y = 0; y < dib_rows(dib); ++y)
                bytes.insert(bytes.end(), dib_row(dib, y), dib_row(dib, y) + 3 * dib->width);
        };
        add(pic->composite.get());
        for (const auto& cache : pic->reduced)
            add(cache->image.get());
        return bytes;
    }
    // The block's width along row y: pixels of alpha 128 or more.
    int block_width(int y)
    {
        int n = 0;
        for (int x = 0; x < 256; ++x)
            n += alpha(layer, x, y) >= 128;
        return n;
    }

    // A picture of one layer of random bytes.
    std::unique_ptr<Pic> noise_picture(int width, int height, std::mt19937& rng)
    {
        auto noise = std::make_unique<Pic>(&app.mgr, width, height);
        auto* l = new Layer(noise.get());
        noise->layers->insert(0, l);
        noise->rebuild_tree();
        noise->set_current_layer(l);
        for (int r = 0; r < noise->tile_rows; ++r)
            for (int c = 0; c < noise->tile_columns; ++c) {
                t_tile<64, 4>* tile = l->base_tile(c, r);
                app.mgr.alloc(tile);
                t_tile_w<64, 4> px(tile);
                for (int i = 0; i < 64 * 64 * 4; ++i)
                    px.pixels[i] = static_cast<unsigned char>(rng());
            }
        return noise;
    }

    view_app app;
    test::ui_harness ui;
    std::unique_ptr<Pic> pic;
    Layer* layer = nullptr;
    std::unique_ptr<TModalForm> form;

private:
    app_services* previous_;
};

TEST_F(FreeTransform, DragsSetScaleAngleAndOffsetKeepingThePressPoint)
{
    open_dialog();
    ASSERT_EQ(ctrl().view->zoom, 1.0);
    const Pos2d press = ctrl().view->view_to_pic(150, 120);
    const Pos2d before = ctrl().src_of(press);

    drag(150, 120, 150, 130, VK_CONTROL);
    double grown = 1.0;
    for (int i = 0; i < 10; ++i)
        grown *= 1.0101010101010102;
    EXPECT_EQ(ctrl().scale, grown);
    const Pos2d after_grow = ctrl().src_of(press);
    EXPECT_NEAR(after_grow.x, before.x, 1e-9);
    EXPECT_NEAR(after_grow.y, before.y, 1e-9);

    drag(150, 120, 150, 110, VK_CONTROL);
    double shrunk = grown;
    for (int i = 0; i < 10; ++i)
        shrunk *= 0.99;
    EXPECT_EQ(ctrl().scale, shrunk);

    drag(150, 120, 150, 300, VK_MENU);
    EXPECT_DOUBLE_EQ(ctrl().angle, ft_pi / 2);
    const Pos2d after_turn = ctrl().src_of(press);
    EXPECT_NEAR(after_turn.x, before.x, 1e-9);
    EXPECT_NEAR(after_turn.y, before.y, 1e-9);

    // A plain drag at scale 1 and angle 0 moves the source by the opposite.
    ctrl().scale = 1.0;
    ctrl().angle = 0.0;
    const double tx = ctrl().tx, ty = ctrl().ty;
    drag(150, 120, 170, 130);
    EXPECT_NEAR(ctrl().tx, tx - 20, 1e-9);
    EXPECT_NEAR(ctrl().ty, ty - 10, 1e-9);
}

TEST_F(FreeTransform, LiftingTakesTheLayerOrTheSelectedShare)
{
    // Without a selection: every data tile goes, alpha 0 stays behind.
    {
        c_transform_src src(pic.get(), layer);
        EXPECT_EQ(alpha(layer, 120, 120), 0);
        EXPECT_EQ(src.bitmap->cell(120, 120)[3], 255);
        EXPECT_EQ(src.bitmap->cell(99, 120)[3], 0);
        EXPECT_EQ(src.flags[1 * 4 + 1], 1);  // tile (1, 1) holds the block
        EXPECT_EQ(src.flags[0], 0);
        std::unique_ptr<UndoPaintData> record(src.undo);
        EXPECT_EQ(record->layer, layer);
    }
    paint_block(layer, 100, 100, 40, 40, 255);

    // With a selection: m = 255, 128 and 0 over the block's columns.
    c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
    mask.fill(0);
    mask.fill_rect(100, 100, 10, 40, 255);
    mask.fill_rect(110, 100, 10, 40, 128);
    // A pixel of alpha 1 selected with 255 lifts nothing visible.
    paint_block(layer, 200, 10, 1, 1, 1);
    mask.fill_rect(200, 10, 1, 1, 255);
    pic->set_selection(mask);
    c_transform_src src(pic.get(), layer);
    std::unique_ptr<UndoPaintData> record(src.undo);
    struct share {
        int x;
        int lifted, kept;
    };
    for (const share& s : {share{105, 254, 0}, share{115, 127, 126}, share{125, 0, 255}}) {
        SCOPED_TRACE(s.x);
        EXPECT_EQ(src.bitmap->cell(s.x, 120)[3], s.lifted);
        EXPECT_EQ(alpha(layer, s.x, 120), s.kept);
    }
    // The flag says whether some a x m reached 256.
    EXPECT_EQ(src.flags[1 * 4 + 1], 1);
    EXPECT_EQ(src.flags[0 * 4 + 3], 0);
    EXPECT_EQ(alpha(layer, 200, 10), 0);
}

// The lift copies tiles over the workers into rows that are zeroed over
// the workers too: on a picture of 21 x 4 tiles with random pixels, every
// cell (the borders and the tiles not lifted included), what the layer
// keeps and each tile's flag must be those of the per-pixel formula,
// without a selection and under one that grades across a few tiles. Each
// case lifts the whole layer first and checks a second lift, whose rows
// may be made from the memory the first one filled and freed.
TEST_F(FreeTransform, LiftingOverTheWorkersGivesThePerPixelCells)
{
    pic = std::make_unique<Pic>(&app.mgr, 1300, 200);
    layer = add_layer(0);
    clear_layer(layer);
    pic->set_current_layer(layer);
    const int columns = pic->tile_columns, rows = pic->tile_rows;
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "whole layer");
        c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
        mask.fill(0);
        for (int y = 40; y < 170; ++y)
            for (int x = 300; x < 700; ++x)
                mask.row(y)[x] = static_cast<unsigned char>((x * 7 + y * 3) % 256);
        std::vector<std::vector<unsigned char>> before;
        // The first lift takes the whole layer, filling every cell.
        for (int pass = 0; pass < 2; ++pass) {
            if (selected && pass == 1)
                pic->set_selection(mask);
            std::mt19937 rng(selected ? 91 : 90);
            before.clear();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    t_tile_w<64, 4> px(layer->base_tile(c, r));
                    for (int i = 0; i < 64 * 64 * 4; ++i)
                        px.pixels[i] = static_cast<unsigned char>(rng() % 3 == 0 ? 0 : rng());
                    before.emplace_back(px.pixels, px.pixels + 64 * 64 * 4);
                }
            c_transform_src src(pic.get(), layer);
            delete src.undo;
            src.undo = nullptr;
            if (pass == 0)
                continue;
            for (int y = -1; y < src.bitmap->height - 1; ++y)
                for (int x = -1; x < src.bitmap->width - 1; ++x) {
                    const int c = x / 64, r = y / 64;
                    const bool inside = x >= 0 && y >= 0 && c < columns && r < rows;
                    const bool lifted = inside && (!selected || pic->tile_has_selection(c, r));
                    unsigned char expected[4] = {0, 0, 0, 0};
                    if (lifted) {
                        const unsigned char* p =
                            before[std::size_t(r * columns + c)].data() + ((y % 64) * 64 + x % 64) * 4;
                        const unsigned m = selected ? pic->selection_bitmap()->row(y)[x] : 255;
                        std::copy_n(p, 3, expected);
                        expected[3] = !selected ? p[3] : m == 0 ? 0 : static_cast<unsigned char>((p[3] * m) >> 8);
                        const int kept = !selected ? 0 : m == 0 ? p[3] : int(((255 - m) * p[3]) >> 8);
                        t_tile_r<64, 4> now(layer->base_tile(c, r));
                        ASSERT_EQ(now.pixels[((y % 64) * 64 + x % 64) * 4 + 3], kept) << x << "," << y;
                    }
                    ASSERT_TRUE(std::equal(expected, expected + 4, src.bitmap->cell(x, y))) << x << "," << y;
                }
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    bool flag = false;
                    if (!selected || pic->tile_has_selection(c, r))
                        for (int i = 0; i < 64 * 64; ++i) {
                            const unsigned a = before[std::size_t(r * columns + c)][std::size_t(i) * 4 + 3];
                            const unsigned m = selected ? pic->selection_bitmap()->row(r * 64 + i / 64)[c * 64 + i % 64] : 255;
                            flag |= selected ? m != 0 && a * m >= 256 : a != 0;
                        }
                    EXPECT_EQ(src.flags[std::size_t(r * columns + c)], flag) << c << "," << r;
                }
        }
    }
}

TEST_F(FreeTransform, PreviewRebuildsOnlyAfterAChangeAndRendersOnlyNearContent)
{
    open_dialog();
    EXPECT_TRUE(idle());
    EXPECT_EQ(form->source->builds, 1);
    EXPECT_EQ(ctrl().preview_done, 1);
    idle();
    idle();
    EXPECT_EQ(form->source->builds, 1);
    drag(150, 120, 160, 120);
    EXPECT_TRUE(idle());
    EXPECT_EQ(form->source->builds, 2);
    EXPECT_EQ(ctrl().preview_done, 1);
    // Only floating tiles whose footprint overlaps the block's tiles.
    ASSERT_NE(pic->float_object2, nullptr);
    int with_buffer = 0;
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            const bool has = pic->float_object2->tiles->tile_at(c, r)->data != nullptr;
            with_buffer += has;
            EXPECT_EQ(has, form->source->overlaps_content(c, r)) << c << "," << r;
        }
    EXPECT_EQ(with_buffer, form->source->tiles_rendered);
    EXPECT_LT(with_buffer, 16);
    // The preview shows the moved block.
    pic->recomposite_dirty(1);
    ctrl().view->invalidate();
    const Pos2d v = ctrl().view->pic_to_view(115, 120);
    EXPECT_EQ(buffer_at(ctrl().view->render_buffer, int(v.x), int(v.y)), (rgb{253, 253, 253}));
}

// The rebuild hands rows of tiles to the workers; every floating tile must
// hold the bytes the tile-by-tile render on one thread gives, for random
// pixels at plain, scaled and turned parameters.
TEST_F(FreeTransform, RebuildGivesTheBytesOfTheOneThreadRender)
{
    // The fixture's picture, and a wide one (rows of 21 tiles).
    for (const auto& [width, height] : {std::pair{256, 256}, std::pair{1300, 200}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        if (pic->width != width) {
            pic = std::make_unique<Pic>(&app.mgr, width, height);
            layer = add_layer(0);
            clear_layer(layer);
            pic->set_current_layer(layer);
        }
        std::mt19937 rng(62);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile_w<64, 4> px(layer->base_tile(c, r));
                for (int i = 0; i < 64 * 64 * 4; ++i)
                    px.pixels[i] = static_cast<unsigned char>(rng());
            }
        c_transform_src source(pic.get(), layer);
        delete source.undo;
        source.undo = nullptr;
        struct params {
            double tx, ty, scale, degrees;
        };
        FloatObject* object = nullptr;
        for (params p : {params{128, 128, 1, 0}, params{100.25, 140.5, 0.7, 30}, params{128, 128, 1.9, -75},
                 params{300, 20, 1, 180}}) {
            object = source.build_float(p.tx, p.ty, p.scale, p.degrees * ft_pi / 180, object);
            int rendered = 0;
            std::vector<unsigned char> expected(64 * 64 * 4);
            for (int i = 0; i < pic->tile_rows; ++i)
                for (int j = 0; j < pic->tile_columns; ++j) {
                    const t_tile<64, 4>* tile = object->tiles->tile_at(j, i);
                    ASSERT_EQ(tile->data != nullptr, source.overlaps_content(j, i)) << j << "," << i;
                    if (!tile->data)
                        continue;
                    ++rendered;
                    source.render_tile(expected.data(), source.src_of(Pos2d(j * 64, i * 64)), 1.0 / source.scale,
                        source.angle);
                    t_tile_r<64, 4> px(tile);
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), px.pixels))
                        << j << "," << i << " at " << p.degrees;
                    const std::vector<unsigned char> literal = reference_tile(
                        source, source.src_of(Pos2d(j * 64, i * 64)), 1.0 / source.scale, source.angle);
                    ASSERT_EQ(literal, expected) << j << "," << i << " at " << p.degrees;
                }
            EXPECT_EQ(rendered, source.tiles_rendered);
            EXPECT_GT(rendered, 0);
        }
        delete object;
    }
}

// The preview renders the floating tiles a part at a time (the dialog
// between idle steps): at every set of parameters the object must end with
// the bytes of one whole build, however many parts it took, and a new
// build must drop the rows an unfinished one left.
TEST_F(FreeTransform, BuildInPartsGivesTheBytesOfOneWholeBuild)
{
    std::mt19937 rng(71);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile_w<64, 4> px(layer->base_tile(c, r));
            for (int i = 0; i < 64 * 64 * 4; ++i)
                px.pixels[i] = static_cast<unsigned char>(rng());
        }
    c_transform_src source(pic.get(), layer);
    delete source.undo;
    source.undo = nullptr;
    auto object_bytes = [&](const FloatObject* object) {
        std::vector<unsigned char> out;
        for (int i = 0; i < pic->tile_rows; ++i)
            for (int j = 0; j < pic->tile_columns; ++j) {
                t_tile_r<64, 4> px(object->tiles->tile_at(j, i));
                out.push_back(px.pixels != nullptr);
                if (px.pixels)
                    out.insert(out.end(), px.pixels, px.pixels + 64 * 64 * 4);
            }
        return out;
    };
    struct params {
        double tx, ty, scale, degrees;
    };
    FloatObject* whole = nullptr;
    FloatObject* parts = nullptr;
    source.tiles_per_part = 3;
    for (params p : {params{128, 128, 1, 0}, params{100.25, 140.5, 0.7, 30}, params{128, 128, 1.9, -75}}) {
        whole = source.build_float(p.tx, p.ty, p.scale, p.degrees * ft_pi / 180, whole);
        const std::vector<unsigned char> expected = object_bytes(whole);
        const int whole_rendered = source.tiles_rendered;
        // An unfinished build at other parameters first.
        parts = source.begin_build(p.tx + 9, p.ty - 4, p.scale, 0.3, parts);
        EXPECT_FALSE(source.render_some(-1));
        parts = source.begin_build(p.tx, p.ty, p.scale, p.degrees * ft_pi / 180, parts);
        int calls = 1;
        while (!source.render_some(-1))
            ++calls;
        EXPECT_FALSE(source.build_pending());
        EXPECT_GT(calls, 2) << p.degrees;
        EXPECT_EQ(object_bytes(parts), expected) << p.degrees;
        // Parts of a millisecond, which may stop while the tiles are made.
        parts = source.begin_build(p.tx - 7, p.ty + 3, p.scale, -0.2, parts);
        source.render_some(1);
        parts = source.begin_build(p.tx, p.ty, p.scale, p.degrees * ft_pi / 180, parts);
        while (!source.render_some(1)) {
        }
        EXPECT_EQ(object_bytes(parts), expected) << p.degrees;
        EXPECT_EQ(source.tiles_rendered, whole_rendered) << p.degrees;
    }
    delete whole;
    delete parts;
}

// The preview composites the tiles it shows in bands of rows over the
// workers, stopping between bands: with a floating object over a layer
// below, the composite and its reduced copies must end as the document's
// own recomposite of every changed tile leaves them (over a composite
// scribbled on first, so a tile left out shows), each tile's change count
// one up, whether in one call or a band a call, and as the views' tile by
// tile recomposite leaves them.
TEST_F(FreeTransform, PreviewCompositesInBandsTheBytesOfTheWholeRecomposite)
{
    std::mt19937 rng(72);
    Layer* below = add_layer(0);
    clear_layer(below);
    for (Layer* l : {below, layer})
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile_w<64, 4> px(l->base_tile(c, r));
                for (int i = 0; i < 64 * 64 * 4; ++i)
                    px.pixels[i] = static_cast<unsigned char>(rng() | (i % 4 == 3 && l == below ? 255 : 0));
            }
    pic->set_current_layer(layer);
    open_dialog();
    for (int i = 0; i < 100 && !idle(); ++i) {
    }
    drag(150, 120, 163, 131, VK_MENU);
    for (int i = 0; i < 100 && !idle(); ++i) {
    }
    ASSERT_EQ(ctrl().preview_done, 1);
    auto counts = [&] {
        std::vector<int> out;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                out.push_back(pic->tile_change_count(c, r));
        return out;
    };
    auto scribble = [&] {
        for (int y = 0; y < dib_rows(pic->composite.get()); ++y)
            std::memset(dib_row(pic->composite.get(), y), 0x5A, 3 * std::size_t(pic->composite->width));
        pic->invalidate_layer(layer);
        pic->invalidate_layer(below);
    };
    scribble();
    std::vector<int> expected_counts = counts();
    for (int& n : expected_counts)
        ++n;
    pic->recomposite_dirty(1);
    const std::vector<unsigned char> expected = display();
    EXPECT_EQ(counts(), expected_counts);
    for (int band_a_call = 0; band_a_call < 2; ++band_a_call) {
        scribble();
        expected_counts = counts();
        for (int& n : expected_counts)
            ++n;
        int calls = 1;
        while (!pic->recomposite_range(0, 0, pic->tile_columns, pic->tile_rows, 1, band_a_call ? -1 : 0, 4))
            ++calls;
        EXPECT_EQ(calls, band_a_call ? pic->tile_rows : 1);
        EXPECT_EQ(display(), expected) << band_a_call;
        EXPECT_EQ(counts(), expected_counts) << band_a_call;
    }
    scribble();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c)
            pic->recomposite_tile(c, r, 1);
    EXPECT_EQ(display(), expected);
}

// After the first build only the object moves: a step marks the tiles its
// object covered or covers, not the rest of a layer lifted under a small
// selection (content on every tile), and the preview must end as a whole
// recomposite of the picture leaves it, for a move and a turn.
TEST_F(FreeTransform, AStepRecompositesOnlyTheTilesTheObjectLeftOrReached)
{
    pic = std::make_unique<Pic>(&app.mgr, 512, 512);
    layer = add_layer(0);
    clear_layer(layer);
    pic->set_current_layer(layer);
    std::mt19937 rng(73);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            t_tile_w<64, 4> px(layer->base_tile(c, r));
            for (int i = 0; i < 64 * 64 * 4; ++i)
                px.pixels[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : rng());
        }
    c_bitmap<unsigned char> mask(pic->selection_bitmap()->width, pic->selection_bitmap()->height);
    mask.fill(0);
    mask.fill_rect(70, 70, 40, 40, 255);
    pic->set_selection(mask);
    open_dialog();
    ctrl().view->set_view(256, 256, 0.5, 0);  // every tile in the preview
    for (int i = 0; i < 100 && !idle(); ++i) {
    }
    ASSERT_EQ(ctrl().preview_done, 1);
    auto covered = [&] {
        std::vector<int> out;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                out.push_back(pic->float_object2->covers_tile(c, r));
        return out;
    };
    struct step {
        const char* name;
        int x1, y1, vk;
    };
    for (step s : {step{"move", 200, 140, 0}, step{"turn", 130, 190, VK_MENU}}) {
        SCOPED_TRACE(s.name);
        std::vector<int> expected = covered();
        std::vector<int> before;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                before.push_back(pic->tile_change_count(c, r));
        drag(130, 90, s.x1, s.y1, s.vk);
        for (int i = 0; i < 100 && !idle(); ++i) {
        }
        ASSERT_EQ(ctrl().preview_done, 1);
        const std::vector<int> now = covered();
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] |= now[i];
        std::vector<int> marked;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                marked.push_back(pic->tile_change_count(c, r) != before[std::size_t(r * pic->tile_columns + c)]);
        EXPECT_EQ(marked, expected);
        EXPECT_LT(std::count(marked.begin(), marked.end(), 1), pic->tile_columns * pic->tile_rows / 4);
        const std::vector<unsigned char> shown = display();
        pic->invalidate_layer(layer);
        pic->recomposite_dirty(1);
        EXPECT_EQ(shown, display());
    }
}

// Every kernel against the pixel-by-pixel reference on pictures of odd
// sizes whose tiles are random, transparent but coloured, all 0 or never
// painted, over random moves, scales, turns and flips, with walks that
// cross the picture's edges; and with parameters that hit the straight
// copy rows (whole-pixel steps) and the unturned scaled rows.
TEST_F(FreeTransform, KernelsGiveTheBytesOfThePerPixelComputation)
{
    std::mt19937 rng(6212);
    std::vector<named_tile_kernel> kernels = wider_tile_kernels();
    kernels.insert(kernels.begin(), {"scalar", transform_tile_scalar});
    struct picture {
        int width, height;
    };
    // 30000 across, the widest picture: positions up to 2^31.
    for (picture size :
        {picture{131, 77}, picture{256, 256}, picture{65, 190}, picture{1, 1}, picture{2, 3}, picture{30000, 3},
            picture{192, 40}}) {
        auto odd = std::make_unique<Pic>(&app.mgr, size.width, size.height);
        auto* l = new Layer(odd.get());
        odd->layers->insert(0, l);
        odd->rebuild_tree();
        for (int r = 0; r < odd->tile_rows; ++r)
            for (int c = 0; c < odd->tile_columns; ++c) {
                const unsigned kind = rng() % 5;  // 0: never painted
                if (kind == 0)
                    continue;
                t_tile<64, 4>* tile = l->base_tile(c, r);
                app.mgr.alloc(tile);
                t_tile_w<64, 4> px(tile);
                for (int i = 0; i < 64 * 64 * 4; ++i)
                    px.pixels[i] = kind == 1 ? 0 : kind == 2 && i % 4 == 3 ? 0 : static_cast<unsigned char>(rng());
            }
        c_transform_src src(odd.get(), l);
        delete src.undo;
        src.undo = nullptr;
        const std::vector<row_layout> layouts = row_layouts(*src.bitmap);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int round = 0; round < 300; ++round) {
            const int shape = round % 4;
            // Starts a little outside the picture to well inside it (on the
            // wide picture every other one near its right edge).
            const double left = size.width > 1000 && round % 2 ? size.width - 290 : -70;
            Pos2d s(left + unit(rng) * (size.width + 10 - left), unit(rng) * (size.height + 80) - 70);
            double step = std::exp2(unit(rng) * 6 - 3), turn = (unit(rng) * 2 - 1) * ft_pi;
            if (shape == 0) {  // whole-pixel steps, whole or split positions
                step = 1, turn = 0;
                if (round % 8 == 0)
                    s = Pos2d(std::floor(s.x) - 0.5, std::floor(s.y) - 0.5);
            } else if (shape == 1) {  // scaled, not turned, maybe flipped
                turn = round % 8 == 1 ? ft_pi : 0;
                // Some rows run out at the right edge, whose last reads
                // meet the end of the row.
                if (round % 8 == 5)
                    s.x = size.width - 2 - (round % 40) * step;
            } else if (round % 16 == 3) {
                step = (round / 16) % 2 ? 1.0 / 65536 : 65536.0;
            }
            if (round % 5 == 4)
                step = -step;  // a mirrored walk
            const std::vector<unsigned char> expected = reference_tile(src, s, step, turn);
            std::ostringstream where;
            where << size.width << "x" << size.height << " round " << round << " at " << s.x << "," << s.y << " step "
                  << step << " turn " << turn;
            ASSERT_NO_FATAL_FAILURE(
                expect_kernels_give(kernels, layouts, *src.bitmap, src.walk_of(s, step, turn), expected, where.str()));
            std::vector<unsigned char> got(64 * 64 * 4, 77);
            src.render_tile(got.data(), s, step, turn);
            ASSERT_EQ(got, expected) << "render_tile " << size.width << "x" << size.height << " round " << round;
        }
    }
}

// Turned tiles that step at most a pixel each way go in blocks over two or
// four of their rows where those lie over fewer source rows (the steeper
// turns); the angles cover each block shape of both wider kernels, mirrored
// walks and the rows a block leaves at either side where the tile's edge
// cuts its rows unevenly, over every row layout (the guarded one stops a
// read past a row's end).
TEST_F(FreeTransform, TurnedBlocksGiveTheBytesOfThePerPixelComputation)
{
    const std::vector<named_tile_kernel> kernels = wider_tile_kernels();
    if (kernels.empty())
        GTEST_SKIP() << "no wider kernel on this processor";
    std::mt19937 rng(9041);
    const std::unique_ptr<Pic> odd = noise_picture(131, 150, rng);
    c_transform_src src(odd.get(), odd->current_layer());
    delete src.undo;
    src.undo = nullptr;
    const std::vector<row_layout> layouts = row_layouts(*src.bitmap);
    std::uniform_real_distribution<double> unit(0, 1);
    const double degrees[] = {30, 45, 60, 90, 120, 150, 200, 250, 300, 330, -30, -75, 5, 20, 89.9, 0.5};
    const double steps[] = {1, 0.75, 0.5, 1.0 / 1.3, -1, -0.6};
    for (double deg : degrees)
        for (double step : steps)
            for (int round = 0; round < 6; ++round) {
                // Well inside, then across each edge of the picture.
                const Pos2d s = round == 0 ? Pos2d(40 + unit(rng) * 20, 40 + unit(rng) * 20)
                                           : Pos2d(unit(rng) * 200 - 40, unit(rng) * 220 - 40);
                const double turn = deg * ft_pi / 180;
                const std::vector<unsigned char> expected = reference_tile(src, s, step, turn);
                std::ostringstream where;
                where << "at " << s.x << "," << s.y << " step " << step << " degrees " << deg;
                ASSERT_NO_FATAL_FAILURE(expect_kernels_give(
                    kernels, layouts, *src.bitmap, src.walk_of(s, step, turn), expected, where.str()));
            }
}

// Walks the dialog does not make but the kernels take: whole-pixel steps
// along rows whose rows step down by other than one whole row (stretched,
// mirrored or sheared down the tile), which read the rows straight, against
// the scalar kernel over every row layout, across each edge of the picture.
TEST_F(FreeTransform, WholePixelRowsOfAnyRowStepGiveTheScalarBytes)
{
    const std::vector<named_tile_kernel> kernels = wider_tile_kernels();
    if (kernels.empty())
        GTEST_SKIP() << "no wider kernel on this processor";
    std::mt19937 rng(5150);
    const std::unique_ptr<Pic> odd = noise_picture(131, 150, rng);
    c_transform_src src(odd.get(), odd->current_layer());
    delete src.undo;
    src.undo = nullptr;
    const std::vector<row_layout> layouts = row_layouts(*src.bitmap);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::int64_t row_steps[] = {2 * 65536, -65536, 3 * 32768, 65536 + 77, 40000};
    for (int round = 0; round < 100; ++round) {
        const Pos2d s(unit(rng) * 200 - 40, unit(rng) * 220 - 40);
        tf_walk walk = src.walk_of(s, 1, 0);
        walk.ysy = row_steps[round % 5];
        walk.ysx = round % 3 == 0 ? 0 : std::int64_t(rng() % 65536) - 32768;
        std::vector<unsigned char> expected(64 * 64 * 4);
        transform_tile_scalar(expected.data(), walk, src.bitmap->rows());
        std::ostringstream where;
        where << "at " << s.x << "," << s.y << " row step " << walk.ysx << "," << walk.ysy;
        ASSERT_NO_FATAL_FAILURE(expect_kernels_give(kernels, layouts, *src.bitmap, walk, expected, where.str()));
    }
}

// The run of a row's pixels inside the limits, solved for its ends, against
// the walk over every pixel it replaced: random positions and steps around
// the limits (whole pixels, fractions, zero and mirrored steps, positions
// on a limit exactly), and the extremes the clamped scale allows.
TEST(FreeTransformRows, RowSpanIsTheRunOfPixelsInsideTheLimits)
{
    const auto walked = [](std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::uint64_t lx,
                            std::uint64_t ly, int n) {
        auto inside = [&](int i) { return std::uint64_t(x + sx * i) < lx && std::uint64_t(y + sy * i) < ly; };
        int first = 0;
        while (first < n && !inside(first))
            ++first;
        if (first == n)
            return tf_span{};
        int end = n;
        while (!inside(end - 1))
            --end;
        return tf_span{first, end};
    };
    std::mt19937_64 rng(5150);
    const std::int64_t unit = 65536;
    const std::int64_t steps[] = {0, unit, -unit, unit / 3, -unit / 7, 3 * unit + 5, -(std::int64_t(1) << 32),
        std::int64_t(1) << 32, 1, -1};
    for (int round = 0; round < 20000; ++round) {
        const std::uint64_t lx = std::uint64_t(rng() % 300) * unit, ly = std::uint64_t(rng() % 300) * unit;
        const auto position = [&](std::uint64_t limit) {
            switch (rng() % 4) {
            case 0: return std::int64_t(limit);  // on the limit
            case 1: return std::int64_t(0);
            case 2: return std::int64_t(limit) - 1;
            default: return std::int64_t(rng() % (2 * (limit + 100 * unit))) - std::int64_t(100 * unit);
            }
        };
        const std::int64_t x = position(lx), y = position(ly);
        const std::int64_t sx = round % 3 ? std::int64_t(rng() % (8 * unit)) - 4 * unit : steps[rng() % 10];
        const std::int64_t sy = round % 5 ? std::int64_t(rng() % (8 * unit)) - 4 * unit : steps[rng() % 10];
        const int n = round % 7 ? 64 : int(rng() % 65);
        const tf_span want = walked(x, y, sx, sy, lx, ly, n), got = tf_row_span(x, y, sx, sy, lx, ly, n);
        ASSERT_TRUE(got.first == want.first && got.end == want.end)
            << "x " << x << " y " << y << " sx " << sx << " sy " << sy << " limits " << lx << " " << ly << " n " << n
            << ": " << got.first << ".." << got.end << " against " << want.first << ".." << want.end;
    }
}

// The search for evenly spaced rows on row tables of made-up addresses
// (never read): only the rows asked about count, and a range whose offsets
// would not fit 31 bits is refused.
TEST(FreeTransformRows, EvenRowsAreFoundOnlyWhereEveryDistanceIsTheSame)
{
    constexpr std::uintptr_t base = std::uintptr_t(1) << 40;
    constexpr std::int64_t lane_limit = std::int64_t(1) << 31;
    struct table_case {
        const char* name;
        std::int64_t stride;  // between rows of the table
        int odd_row;          // a row 4 bytes off its place, or -1
        int rows;             // in the table
        std::int64_t first, last;
        std::size_t bytes;
        bool even;
    };
    const table_case cases[] = {
        {"forward", 16016, -1, 100, 3, 90, 16008, true},
        {"backward", -16016, -1, 100, 0, 99, 16008, true},
        {"the first row off", 16016, 3, 100, 3, 90, 16008, false},
        {"the second row off", 16016, 4, 100, 3, 90, 16008, false},
        {"the last row off", 16016, 90, 100, 3, 90, 16008, false},
        {"a middle row off", 16016, 50, 100, 3, 90, 16008, false},
        {"a row off outside the range", 16016, 91, 100, 3, 90, 16008, true},
        {"a row off above the range", 16016, 2, 100, 3, 90, 16008, true},
        {"one row", 16016, -1, 100, 5, 5, 16008, false},
        {"no rows", 16016, -1, 100, 6, 5, 16008, false},
        {"offsets up to the limit", 1 << 20, -1, 3000, 0, 2047, (1 << 20) - 1, true},
        {"offsets one past the limit", 1 << 20, -1, 3000, 0, 2047, 1 << 20, false},
        {"backward up to the limit", -(1 << 20), -1, 3000, 0, 2047, (1 << 20) - 1, true},
        {"backward one past the limit", -(1 << 20), -1, 3000, 0, 2047, 1 << 20, false},
        {"a stride of 2^31", lane_limit, -1, 3, 0, 2, 16, false},
        {"rows of 2^31 bytes", 16, -1, 3, 0, 2, std::size_t(lane_limit), false},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const unsigned char*> table;
        for (int r = 0; r < c.rows; ++r) {
            const std::uintptr_t at = base + std::uintptr_t(c.stride * r) + (r == c.odd_row ? 4 : 0);
            table.push_back(reinterpret_cast<const unsigned char*>(at));
        }
        const tf_even_rows found = tf_find_even_rows(table.data(), c.first, c.last, c.bytes);
        EXPECT_EQ(found.even, c.even);
        if (!c.even || !found.even)
            continue;
        EXPECT_EQ(found.stride, c.stride);
        EXPECT_EQ(found.first, table[std::size_t(c.first)]);
        EXPECT_EQ(found.first_row, c.first);
    }
}

TEST_F(FreeTransform, ApplyWithoutADragSamplesHalfwayAndUndoRestores)
{
    const layer_bytes original = bytes(layer);
    open_dialog();
    idle();
    const int records = pic->undo_list.size();
    form->apply_transform();
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->float_object2, nullptr);
    // The weights at fx = fy = 128 sum to 65025 / 65536.
    for (int y = 101; y < 139; y += 3)
        for (int x = 101; x < 139; x += 3) {
            const layer_pixel p = layer->pixel_at(x, y);
            ASSERT_EQ((std::vector<int>{p.red, p.green, p.blue, p.alpha}), (std::vector<int>{253, 253, 253, 253}))
                << x << "," << y;
        }
    const layer_bytes applied = bytes(layer);
    pic->undo();
    EXPECT_EQ(bytes(layer), original);
    pic->redo();
    EXPECT_EQ(bytes(layer), applied);
}

TEST_F(FreeTransform, PlainDragMovesTheResultAndCtrlDragScalesIt)
{
    open_dialog();
    form->apply_transform();
    const layer_bytes still = bytes(layer);
    pic->undo();

    open_dialog();
    drag(150, 120, 170, 130);
    idle();
    form->apply_transform();
    const layer_bytes moved_layer = bytes(layer);
    for (int y = 90; y < 160; ++y)
        for (int x = 90; x < 170; ++x) {
            const std::size_t moved = (std::size_t(y + 10) * 256 + (x + 20)) * 4, at = (std::size_t(y) * 256 + x) * 4;
            ASSERT_EQ(moved_layer[moved + 3], still[at + 3]) << x << "," << y;
        }
    pic->undo();

    open_dialog();
    const Pos2d centre = ctrl().view->pic_to_view(120, 120);
    drag(int(centre.x), int(centre.y), int(centre.x), int(centre.y) + 70, VK_CONTROL);
    idle();
    form->apply_transform();
    EXPECT_NEAR(block_width(120), 40 * std::pow(1.0101010101010102, 70), 2.0);
}

TEST_F(FreeTransform, AFolderMovesEveryLayerInsideAsOneStep)
{
    // Bottom to top: the block layer, outer end, inner end, deep, inner
    // folder, direct, outer folder.
    Layer* outer_end = add_layer(1, layer_kind_folder_end);
    Layer* inner_end = add_layer(2, layer_kind_folder_end);
    Layer* deep = add_layer(3);
    Layer* inner = add_layer(4, layer_kind_open_folder);
    Layer* direct = add_layer(5);
    Layer* outer = add_layer(6, layer_kind_open_folder);
    clear_layer(deep);
    clear_layer(direct);
    paint_block(deep, 20, 20, 10, 10, 255);
    paint_block(direct, 200, 200, 10, 10, 255);
    pic->rebuild_tree();
    pic->set_current_layer(outer);
    const layer_bytes deep0 = bytes(deep), direct0 = bytes(direct), block0 = bytes(layer);
    const layer_bytes ends0 = bytes(outer_end), inner0 = bytes(inner);

    open_dialog();
    drag(150, 120, 170, 130);
    idle();
    const int records = pic->undo_list.size();
    form->apply_transform();
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_set);
    EXPECT_GE(alpha(deep, 45, 35), 250);
    EXPECT_EQ(alpha(deep, 22, 22), 0);
    EXPECT_GE(alpha(direct, 225, 215), 250);
    EXPECT_EQ(bytes(layer), block0);  // outside the folder
    EXPECT_EQ(bytes(outer_end), ends0);
    EXPECT_EQ(bytes(inner), inner0);
    pic->undo();
    EXPECT_EQ(bytes(deep), deep0);
    EXPECT_EQ(bytes(direct), direct0);
    (void)inner_end;
}

TEST_F(FreeTransform, ClosedBeforeAnyIdlePassStillPutsThePixelsBack)
{
    open_dialog();
    form->apply_transform();  // no idle step ran
    EXPECT_EQ(alpha(layer, 120, 120), 253);
    EXPECT_EQ(pic->float_object2, nullptr);

    // A drag step after the last idle pass is not lost either.
    pic->undo();
    open_dialog();
    idle();
    drag(150, 120, 170, 130);
    form->apply_transform();
    EXPECT_EQ(alpha(layer, 125, 115), 253);
    EXPECT_EQ(alpha(layer, 105, 105), 0);
}

TEST_F(FreeTransform, ExtremeScalesStayInRangeAndSampleNothingOutside)
{
    open_dialog();
    drag(120, 120, 120, -1380, VK_CONTROL);  // 1500 pixels up
    EXPECT_GE(ctrl().scale, min_transform_scale);
    idle();
    form->apply_transform();
    // The block shrank to (almost) nothing: no pixel of it is left.
    int left = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            left += alpha(layer, x, y) >= 128;
    EXPECT_LE(left, 1);

    pic->undo();
    open_dialog();
    drag(120, 120, 120, 1620, VK_CONTROL);  // 1500 pixels down
    EXPECT_LE(ctrl().scale, max_transform_scale);
    idle();
    form->apply_transform();
}

}  // namespace
}  // namespace paint
