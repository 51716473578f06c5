// The magic wand and the bucket through the engine, on pictures drawn from
// text grids: gap closing on line art, what the wand writes into the
// selection, the coverage the bucket hands its kernel, Alt, refusals and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/params/brush_param_table.h"
#include "brush/sources/tip_sources.h"
#include "foundation/app_globals.h"
#include "foundation/busy_window.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/bitmap/bitmap.h"
#include "image/document/paper_fixture.h"
#include "image/fill/fill_fixture.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/paper/paper.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/clock.h"
#include "platform/core/reserved_memory.h"
#include "support/program_folder_scope.h"
#include "support/setting_guard.h"

namespace paint {
namespace {

using namespace fill_fixture;

// Every coverage value a kernel was handed, with its picture position.
struct covered {
    int x, y, coverage;
};
std::vector<covered> wand_bucket_spans;

void recording_kernel(dab_span_context& span)
{
    for (int i = 0; i < span.count; ++i)
        wand_bucket_spans.push_back({span.x + i, span.y, span.coverage[i]});
}

class WandBucket : public ::testing::Test {
protected:
    WandBucket()
        : keep(wand_use_all_layers, wand_antialias, wand_use_size, wand_contiguous, wand_use_selection, wand_expand,
               wand_tolerance, wand_size, wand_target, close_gaps, close_gap_size, bucket_use_all_layers,
               bucket_antialias, bucket_contiguous, bucket_use_size, bucket_use_selection, bucket_expand,
               bucket_tolerance, bucket_size, bucket_target, bucket_opacity)
    {
        previous = install_services(&app);
        brushes.init();
        colours.set_select_rgb(RGB(255, 0, 0));
        for (unsigned char& k : key_state)
            k = 0;
        wand_bucket_spans.clear();
    }
    ~WandBucket() override
    {
        for (unsigned char& k : key_state)
            k = 0;
        doc.reset();
        install_services(previous);
    }

    Pic* picture(int w, int h, const pixel_fn& f)
    {
        doc = std::make_unique<fill_doc>(app, w, h, f);
        return doc->pic.get();
    }
    void click(short tool, int x, int y)
    {
        Pic* pic = doc->pic.get();
        engine.begin_paint(pic, nullptr, tool);
        if (tool == tool_magic_wand)
            engine.magic_wand_at(x, y);
        else
            engine.bucket_fill_at(x, y);
        engine.end_paint();
    }
    // Layer pixels as text: 'r' red, 'k' black, 'w' white, '?' else.
    std::vector<std::string> layer_rows()
    {
        std::vector<std::string> out;
        Pic* pic = doc->pic.get();
        for (int y = 0; y < pic->height; ++y) {
            std::string row;
            for (int x = 0; x < pic->width; ++x) {
                const layer_pixel p = doc->layer->pixel_at(x, y);
                row += p.red == 255 && p.green == 0 && p.blue == 0 ? 'r'
                       : p.red == 0 && p.green == 0 && p.blue == 0 ? 'k'
                       : p.red == 255 && p.green == 255 && p.blue == 255 ? 'w'
                                                                      : '?';
            }
            out.push_back(row);
        }
        return out;
    }
    std::vector<int> selection_values()
    {
        Pic* pic = doc->pic.get();
        std::vector<int> out;
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x)
                out.push_back(pic->selection_bitmap()->at(x, y));
        return out;
    }
    void select_everything(unsigned char v)
    {
        Pic* pic = doc->pic.get();
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x)
                pic->selection_bitmap()->at(x, y) = v;
        pic->selection_exists = 1;
    }
    void finishing_off()
    {
        wand_antialias = bucket_antialias = false;
        wand_expand = bucket_expand = 0;
        close_gaps = false;
        wand_use_selection = bucket_use_selection = false;
        wand_target = bucket_target = 0;
        wand_use_all_layers = bucket_use_all_layers = true;
        wand_contiguous = bucket_contiguous = true;
        wand_use_size = bucket_use_size = false;
        wand_tolerance = bucket_tolerance = 32;
        bucket_opacity = 256;
    }

    test::setting_guard keep;
    test::program_folder_scope folder;
    fill_app app;
    app_services* previous = nullptr;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    std::unique_ptr<fill_doc> doc;
};

bool inside_square(int x, int y) { return x >= 9 && x <= 38 && y >= 9 && y <= 38; }
bool on_outline(int x, int y) { return gapped_square(x, y) == black; }

TEST_F(WandBucket, GapClosingKeepsTheFillInsideTheOutline)
{
    struct gap_case {
        const char* what;
        short tool;
        bool close, shift;
        bool want_inside_only;
    };
    const gap_case cases[] = {
        {"plain bucket", tool_bucket, false, false, false},
        {"bucket, close gaps 3", tool_bucket, true, false, true},
        {"bucket, Shift", tool_bucket, false, true, true},
        {"wand, Shift, finishing off", tool_magic_wand, false, true, true},
    };
    for (const gap_case& c : cases) {
        picture(48, 48, gapped_square);
        finishing_off();
        wand_tolerance = bucket_tolerance = 32;
        close_gaps = c.close;
        close_gap_size = 3;
        key_state[key_state_shift] = c.shift ? 1 : 0;
        click(c.tool, 20, 20);
        key_state[key_state_shift] = 0;
        const std::vector<std::string> rows = layer_rows();
        const std::vector<int> selection = selection_values();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool want = c.want_inside_only ? inside_square(x, y) : !on_outline(x, y);
                if (c.tool == tool_bucket)
                    ASSERT_EQ(rows[y][x], want ? 'r' : on_outline(x, y) ? 'k' : 'w') << c.what << " " << x << "," << y;
                else
                    ASSERT_EQ(selection[std::size_t(y * 48 + x)], want ? 255 : 0) << c.what << " " << x << "," << y;
            }
    }
}

TEST_F(WandBucket, WandWritesTheFoundAreaOrItsGrownMask)
{
    // A 6 x 6 white square inside black, in a 16 x 16 picture.
    auto square = [](int x, int y) { return x >= 5 && x < 11 && y >= 5 && y < 11 ? white : black; };
    struct wand_case {
        bool antialias, alt;
    };
    for (wand_case c : {wand_case{false, false}, wand_case{false, true}, wand_case{true, false}, wand_case{true, true}}) {
        picture(16, 16, square);
        finishing_off();
        wand_antialias = c.antialias;
        select_everything(c.alt ? 255 : 7);
        key_state[key_state_alt] = c.alt ? 1 : 0;
        click(tool_magic_wand, 7, 7);
        key_state[key_state_alt] = 0;
        const std::vector<int> s = selection_values();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int v = s[std::size_t(y * 16 + x)];
                const bool in = x >= 5 && x < 11 && y >= 5 && y < 11;
                const bool rim = !in && x >= 4 && x < 12 && y >= 4 && y < 12;
                const int before = c.alt ? 255 : 7;
                if (in) {
                    ASSERT_EQ(v, c.alt ? 0 : 255) << x << "," << y;
                } else if (rim && c.antialias) {
                    // The grown rim: partly added (or removed).
                    if (c.alt)
                        ASSERT_TRUE(v > 0 && v <= 255) << x << "," << y;
                    else
                        ASSERT_TRUE(v >= 7 && v < 255) << x << "," << y;
                } else {
                    ASSERT_EQ(v, before) << "untouched " << x << "," << y << " aa " << c.antialias;
                }
            }
        if (c.antialias) {
            // Some rim pixel really changed.
            EXPECT_NE(s[std::size_t(4 * 16 + 7)], c.alt ? 255 : 7);
        }
    }
}

TEST_F(WandBucket, OutsideThePictureOrWithoutPaperNothingChanges)
{
    Pic* pic = picture(16, 16, [](int, int) { return white; });
    finishing_off();
    const std::vector<std::string> layer_before = layer_rows();
    const std::vector<int> selection_before = selection_values();
    for (auto [x, y] : {std::pair{-1, 3}, std::pair{16, 3}, std::pair{3, -1}, std::pair{3, 16}}) {
        click(tool_magic_wand, x, y);
        click(tool_bucket, x, y);
    }
    EXPECT_EQ(layer_rows(), layer_before);
    EXPECT_EQ(selection_values(), selection_before);
    // No picture in the engine (no paint running): nothing at all.
    engine.magic_wand_at(3, 3);
    engine.bucket_fill_at(3, 3);
    EXPECT_EQ(selection_values(), selection_before);
    EXPECT_TRUE(app.status_texts.empty());
    (void)pic;
}

TEST_F(WandBucket, BucketCoverageFollowsOpacityAndSelection)
{
    // Two white areas split by a black column at 64: the click fills only
    // the left tile.
    Pic* pic = picture(192, 8, [](int x, int) { return x == 64 ? black : white; });
    finishing_off();
    bucket_opacity = 128;
    engine.fill_kernel_hook = recording_kernel;
    click(tool_bucket, 3, 3);
    ASSERT_FALSE(wand_bucket_spans.empty());
    for (const covered& c : wand_bucket_spans) {
        ASSERT_LT(c.x, 64);
        ASSERT_EQ(c.coverage, 32640) << c.x << "," << c.y;
    }
    // The tiles whose mask is empty were never prepared: the record saved
    // only the first.
    auto* record = dynamic_cast<UndoPaintData*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->saved_flags->get(0, 0), 1);
    EXPECT_EQ(record->saved_flags->get(1, 0), 0);
    EXPECT_EQ(record->saved_flags->get(2, 0), 0);

    wand_bucket_spans.clear();
    select_everything(128);
    click(tool_bucket, 3, 3);
    ASSERT_FALSE(wand_bucket_spans.empty());
    for (const covered& c : wand_bucket_spans)
        ASSERT_EQ(c.coverage, 16320) << c.x << "," << c.y;
}

TEST_F(WandBucket, AltErasesAtFullStrength)
{
    picture(16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? white : black; });
    finishing_off();
    bucket_opacity = 10;
    key_state[key_state_alt] = 1;
    click(tool_bucket, 6, 6);
    key_state[key_state_alt] = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(doc->layer->pixel_at(x, y).alpha, in ? 0 : 255) << x << "," << y;
        }
}

TEST_F(WandBucket, OneUndoRestoresPixelsAndSelection)
{
    Pic* pic = picture(40, 40, [](int x, int y) { return (x / 8 + y / 8) % 2 ? white : black; });
    finishing_off();
    // Antialiased bucket and wand, so that partial values are written too.
    bucket_antialias = wand_antialias = true;
    const std::vector<std::string> layer_before = layer_rows();
    select_everything(40);
    const std::vector<int> selection_before = selection_values();
    click(tool_bucket, 10, 2);
    ASSERT_NE(layer_rows(), layer_before);
    pic->undo();
    EXPECT_EQ(layer_rows(), layer_before);
    click(tool_magic_wand, 10, 2);
    ASSERT_NE(selection_values(), selection_before);
    pic->undo();
    EXPECT_EQ(selection_values(), selection_before);
}

TEST_F(WandBucket, BrushTexturePatternThinsTheMaskOrColoursTheFill)
{
    // The main settings file holds the pattern choice.
    struct registry_scope {
        registry_scope()
        {
            settings_registry = new c_config;
            settings_registry->load();
        }
        ~registry_scope()
        {
            delete settings_registry;
            settings_registry = nullptr;
        }
    } registry;
    set_numbered_string(setting::bucket_pattern, "ﾌﾞﾗｼﾃｸｽﾁｬ");
    const std::uint8_t texels[] = {1, 128, 255};  // 3 x 1, tiled from (0, 0)
    c_texture_bitmap texture;
    texture.plane = texture_plane_view{texels, 3, 1, 3};
    texture.inverted_plane = texture.plane;
    c_brush& brush = *brushes.current_brush();
    brush.texture = &texture;
    brush.slots[bp_texture_plane].i = 1;
    brush.slots[bp_texture_strength].u = 256;

    // Any effect but 2: mask 255 becomes 1, 128, 255 by the texture byte.
    brush.slots[bp_texture_effect].i = 0;
    picture(12, 4, [](int, int) { return white; });
    finishing_off();
    engine.fill_kernel_hook = recording_kernel;
    click(tool_bucket, 5, 2);
    engine.fill_kernel_hook = nullptr;
    ASSERT_EQ(wand_bucket_spans.size(), 48u);
    for (const covered& c : wand_bucket_spans)
        ASSERT_EQ(c.coverage, texels[c.x % 3] * 256) << c.x << "," << c.y;

    // Effect 2 colours through the texture, and Alt does not erase.
    brush.slots[bp_texture_effect].i = texture_effect_colour;
    colours.set_back_rgb(RGB(0, 0, 255));
    picture(12, 4, [](int, int) { return white; });
    key_state[key_state_alt] = 1;
    click(tool_bucket, 5, 2);
    key_state[key_state_alt] = 0;
    for (int x = 0; x < 12; ++x) {
        const layer_pixel p = doc->layer->pixel_at(x, 1);
        ASSERT_EQ(p.alpha, 255) << x;
        ASSERT_FALSE(p.red == 255 && p.green == 255 && p.blue == 255) << x;
    }
    brush.texture = nullptr;
}

// A bucket over many tiles loads and paints them on the workers and stores
// them back there at the commit: in one run, or, while the windows are kept
// answering, in parts that each stop when their time is up (here a clock
// that moves a whole answer interval at every reading, so every part stops
// after its first few tiles). Against the same fill with every tile on this
// thread (a hook that is the kernel itself keeps the fill there), the paper
// must hold the same cells before the commit, and the layer the cells'
// bytes after it, for the plain kernel, a blend and the kernel that draws
// nothing, antialiased over noise, transparent holes, empty tiles and tiles
// the fill does not reach. Painted past the paper where a tile allows, the
// layer must get the same bytes and the next edit find the same cells.
TEST_F(WandBucket, ManyTilesOnTheWorkersGiveTheBytesOfOneThread)
{
    std::mt19937 rng(62);
    std::vector<bgra> pixels(std::size_t(576 * 448));
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 576; ++x) {
            const int v = 200 + int(rng() % 40);
            bgra p{v, v - int(rng() % 20), v, 255};
            if ((x - 300) * (x - 300) + (y - 250) * (y - 250) < 40 * 40)
                p[3] = int(rng() % 3) * 100;  // a hole, partly transparent
            if (x == 450 || (y > 400 && x > 450))
                p = black;                     // a wall and an area behind it
            if (x >= 128 && x < 256 && y >= 384)
                p = {0, 0, 0, 0};              // tiles without data
            pixels[std::size_t(y * 576 + x)] = p;
        }
    finishing_off();
    bucket_antialias = true;
    bucket_opacity = 200;
    Pic* pic = nullptr;
    be_bitmap* cells = nullptr;
    auto cell_bytes = [&] {
        std::vector<unsigned char> out;
        for (int y = 0; y < cells->height; ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(cells->row(y));
            out.insert(out.end(), row, row + std::size_t(cells->width) * sizeof(paper_cell));
        }
        return out;
    };
    auto layer_bytes = [&] {
        std::vector<unsigned char> out(std::size_t(pic->width) * std::size_t(pic->height) * 4);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                t_tile_r<64, 4> t(doc->layer->base_tile(c, r));
                for (int y = 0; y < 64 && r * 64 + y < pic->height; ++y)
                    for (int x = 0; x < 64 && c * 64 + x < pic->width; ++x)
                        for (int k = 0; k < 4; ++k)
                            out[(std::size_t(r * 64 + y) * std::size_t(pic->width) + std::size_t(c * 64 + x)) * 4
                                + std::size_t(k)] = t.pixels ? t.pixels[(y * 64 + x) * 4 + k] : 0;
            }
        return out;
    };
    // The kernel that draws nothing must give the layer back unchanged: the
    // cells were loaded from its pixels wherever their buffers went.
    // The paper holds transparent pixels as transparent white.
    auto transparent_as_white = [](std::vector<unsigned char> bytes) {
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            if (bytes[i + 3] == 0)
                bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        return bytes;
    };
    // The whole picture goes to the workers; a corner of it, with tiles cut
    // by the right and bottom edges, is too few tiles for them and is loaded
    // and painted row by row on this thread.
    const int sizes[][2] = {{576, 448}, {200, 150}};
    for (const auto& size : sizes)
    for (const dab_kernel_id kernel : {dab_kernel_id::dab_normal, dab_kernel_id::dab_multiply, dab_kernel_id::dab_none}) {
        brushes.current_brush()->kernel = kernel;
        // Through the paper: 0 the workers in one run, 1 in parts, 2 this
        // thread alone; past the paper where a tile allows: 3 in one run, 4
        // in parts.
        std::vector<unsigned char> painted[5], stored[5], next_edit[5];
        for (int route = 0; route < 5; ++route) {
            const bool one_thread = route == 2;
            std::unique_ptr<c_busy_window> busy;
            static std::atomic<std::uint32_t> ticks;
            if (route == 1 || route == 4) {
                busy = std::make_unique<c_busy_window>();
                platform::set_clock([] { return ticks += answer_interval_ms; });
            }
            pic = picture(size[0], size[1], [&](int x, int y) { return pixels[std::size_t(y * 576 + x)]; });
            cells = pic->paper_bitmap();
            pic->paint_past_paper = route >= 3;
            const std::vector<unsigned char> before = layer_bytes();
            engine.fill_kernel_hook = one_thread ? dab_kernel_function(kernel) : nullptr;
            engine.begin_paint(pic, nullptr, tool_bucket);
            engine.bucket_fill_at(10, 10);
            painted[route] = cell_bytes();
            // What the commit must write: each dirty tile's cells as pixels.
            std::vector<unsigned char> expected = layer_bytes();
            for (int y = 0; y < pic->height; ++y)
                for (int c = 0; c < pic->tile_columns; ++c) {
                    if (pic->paper()->state_at(c, y / 64)->state != paper_state_dirty)
                        continue;
                    const int n = std::min(64, pic->width - c * 64);
                    paper_rows::store_plain(
                        cells->row(y) + c * 64,
                        expected.data() + (std::size_t(y) * std::size_t(pic->width) + std::size_t(c * 64)) * 4, n);
                }
            engine.end_paint();
            busy.reset();
            platform::set_clock({});
            stored[route] = layer_bytes();
            next_edit[route] = paper_fixture::next_edit_cells(*pic, *doc->layer);
            EXPECT_EQ(stored[route], expected) << "kernel " << int(kernel) << ", route " << route;
            if (kernel == dab_kernel_id::dab_none)
                EXPECT_EQ(transparent_as_white(stored[route]), transparent_as_white(before));
            else
                EXPECT_NE(stored[route], before);
            pic->undo();
            EXPECT_EQ(layer_bytes(), before);
        }
        engine.fill_kernel_hook = nullptr;
        for (int route : {0, 1}) {
            EXPECT_EQ(painted[route], painted[2]) << "kernel " << int(kernel) << ", width " << size[0] << ", route " << route;
            EXPECT_EQ(stored[route], stored[2]) << "kernel " << int(kernel) << ", width " << size[0] << ", route " << route;
        }
        for (int route : {3, 4}) {
            EXPECT_EQ(stored[route], stored[2]) << "kernel " << int(kernel) << ", width " << size[0] << ", route " << route;
            EXPECT_EQ(next_edit[route], next_edit[2])
                << "kernel " << int(kernel) << ", width " << size[0] << ", route " << route;
        }
    }
}

// A fill past the paper takes, for a row of a tile whose coverage and pixels
// are the row above's, or those of the row above that, that row's result
// instead of painting it again (a filled shape's inside, a grating). Against
// the same fills with every row painted on this thread (a hook that is the
// kernel itself keeps the fill there), the layer must get the same bytes and
// the next edit find the same cells: a mask and a selection each in bands of
// rows of their own, with one odd value each, over empty tiles, tiles whose
// rows repeat in other bands (but for one pixel) and noise; and the same
// with the first mask, the selection and the pixels a grating whose rows
// repeat two apart, each with one odd value; two fills in one edit, the
// second over the tiles the first left in the layer, which it writes in
// place.
TEST_F(WandBucket, RowsLikeARowAboveGiveTheBytesOfEveryRowPainted)
{
    constexpr int w = 576, h = 448;
    for (const bool grating : {false, true}) {
        std::mt19937 rng(71);
        std::vector<bgra> pixels(std::size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bgra p{0, 0, 0, 0};  // tiles without data on the left
                if (x >= 128 && x < 320 && grating)
                    p = x % 2 && y % 2 ? bgra{40, 40, 40, 255} : bgra{250, 250, x == 200 && y == 100 ? 251 : 250, 255};
                else if (x >= 128 && x < 320)
                    p = {x % 256, (y / 6) * 9 % 256, 100, x == 200 && y == 100 ? 254 : 255};
                else if (x >= 320)
                    p = {int(rng() % 256), int(rng() % 256), int(rng() % 256), int(rng() % 256)};
                pixels[std::size_t(y * w + x)] = p;
            }
        // The masks: nothing above row 20, then bands of five rows covered
        // whole and not at all, with one odd value at a tile's last column
        // (the rows of a tile stay plain pixels through a fill at full
        // strength), or a grating's half cover on every other pixel of every
        // other row but for a stretch of one row covered whole as the row
        // above; and bands of seven of partial cover.
        // The first fill stops within tiles (at rows 97 and 297, inside
        // bands). The selection whole to row 200, then in bands of three
        // rows, or every third pixel of every other row, with one odd value.
        c_bitmap<unsigned char> masks[2] = {{w, h}, {w, h}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool odd = x == 127 && y == 177;
                masks[0].at(x, y) = y < 20 ? 0
                    : grating          ? (x % 2 && y % 2 && !(y == 177 && x < 192) ? 127 : 255)
                                       : ((y / 5) % 2 == 0 || odd ? 0 : 255);
                masks[1].at(x, y) = static_cast<unsigned char>(y < 20 ? 0 : 100 + (y / 7) % 11);
            }
        auto select = [&](Pic* pic) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool open = y < 200 || (grating ? y % 2 == 0 || x % 3 != 0 : (y / 3) % 2 == 0);
                    pic->selection_bitmap()->at(x, y) = open ? 255 : x == 100 && y == 250 ? 9 : 0;
                }
            pic->selection_exists = 1;
        };
        auto layer_bytes = [&](Pic* pic) {
            std::vector<unsigned char> out;
            for (int r = 0; r < pic->tile_rows; ++r)
                for (int c = 0; c < pic->tile_columns; ++c) {
                    t_tile_r<64, 4> t(doc->layer->base_tile(c, r));
                    if (t.pixels)
                        out.insert(out.end(), t.pixels, t.pixels + 64 * 64 * 4);
                    else
                        out.insert(out.end(), std::size_t(64 * 64 * 4), 0);
                }
            return out;
        };
        for (const dab_kernel_id kernel : {dab_kernel_id::dab_normal, dab_kernel_id::dab_multiply})
            for (const bool selected : {false, true}) {
                // 0 every row painted on this thread, 1 past the paper.
                std::vector<unsigned char> before, stored[2], next_edit[2];
                for (int route = 0; route < 2; ++route) {
                    Pic* pic = picture(w, h, [&](int x, int y) { return pixels[std::size_t(y * w + x)]; });
                    if (selected)
                        select(pic);
                    pic->paint_past_paper = 1;
                    engine.fill_kernel_hook = route == 0 ? dab_kernel_function(kernel) : nullptr;
                    before = layer_bytes(pic);
                    engine.begin_paint(pic, nullptr, tool_bucket);
                    engine.fill_bitmap_with_kernel(masks[0], 0, 97, w, 297, 256, dab_kernel_function(kernel));
                    engine.fill_bitmap_with_kernel(masks[1], 0, 0, w, h, 180, dab_kernel_function(kernel));
                    engine.end_paint();
                    stored[route] = layer_bytes(pic);
                    next_edit[route] = paper_fixture::next_edit_cells(*pic, *doc->layer);
                    EXPECT_NE(stored[route], before);
                }
                engine.fill_kernel_hook = nullptr;
                const auto what = [&] {
                    return "kernel " + std::to_string(int(kernel)) + ", selected " + std::to_string(selected) +
                        ", grating " + std::to_string(grating);
                };
                EXPECT_EQ(stored[1], stored[0]) << what();
                EXPECT_EQ(next_edit[1], next_edit[0]) << what();
            }
    }
}

// Which rows of a fill repeat a row above is found tile column by tile
// column: on an even picture, a mask (or selection) covered whole but for
// single pixels — at a tile's first and last columns, at the fill's first
// and last columns and rows, at the first rows of bands of 64 rows from the
// fill's top, and in rows that repeat the row two above but not the one
// above — must give the bytes of every row painted on this thread.
TEST_F(WandBucket, RowsLikeARowAboveAreFoundTileColumnByTileColumn)
{
    constexpr int w = 576, h = 448, left = 37, top = 13, right = 500, bottom = 430;
    const int dots[][2] = {{128, 40}, {191, 60}, {left, 77}, {right - 1, 78}, {300, top + 128}, {255, top},
                           {256, bottom - 1}, {320, 200}, {320, 202}, {383, 204}, {384, 206}};
    for (const bool in_selection : {false, true}) {
        c_bitmap<unsigned char> mask(w, h);
        mask.fill_box(0, 0, w, h, 255);
        std::vector<unsigned char> stored[2];
        for (int route = 0; route < 2; ++route) {
            Pic* pic = picture(w, h, [](int, int) { return bgra{200, 210, 220, 255}; });
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pic->selection_bitmap()->at(x, y) = 255;
            pic->selection_exists = in_selection;
            for (const auto& d : dots)
                (in_selection ? pic->selection_bitmap()->at(d[0], d[1]) : mask.at(d[0], d[1])) = 90;
            pic->paint_past_paper = 1;
            const dab_kernel kernel = dab_kernel_function(dab_kernel_id::dab_normal);
            engine.fill_kernel_hook = route == 0 ? kernel : nullptr;
            engine.begin_paint(pic, nullptr, tool_bucket);
            engine.fill_bitmap_with_kernel(mask, left, top, right, bottom, 256, kernel);
            engine.end_paint();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const layer_pixel p = doc->layer->pixel_at(x, y);
                    stored[route].insert(stored[route].end(), {p.red, p.green, p.blue, p.alpha});
                }
        }
        engine.fill_kernel_hook = nullptr;
        ASSERT_EQ(stored[1].size(), stored[0].size());
        for (std::size_t i = 0; i < stored[0].size(); i += 4)
            ASSERT_EQ(std::memcmp(&stored[1][i], &stored[0][i], 4), 0)
                << "selection " << in_selection << ", x " << i / 4 % w << ", y " << i / 4 / w;
    }
}

// Only the antialias and expand steps write a fill's spare bitmap: on a
// large picture it takes memory for the result's rows when a step runs, and
// none at all otherwise (nor when it goes back to the kept set, which clears
// only what was written). The click borrows three bitmaps of the picture's
// size (the mask, the spare and one the search keeps for other fills), all
// from the kept set without memory, so what they hold after the click is
// what the click took: the mask whole, and the spare whole with antialias.
TEST_F(WandBucket, TheSpareTakesMemoryOnlyForTheStepsThatWriteIt)
{
    constexpr int w = 4096, h = 2048;  // 8 MiB a bitmap
    const std::size_t bytes = std::size_t(w) * std::size_t(h), page = platform::page_bytes();
    constexpr int borrowed = 3;
    for (const bool antialias : {false, true}) {
        {
            std::unique_ptr<fill_bitmap_lease> kept[borrowed];
            for (auto& k : kept) {
                k = std::make_unique<fill_bitmap_lease>(w, h);
                platform::keep_held_pages((*k)->data, bytes, 0);
                k->written(0, 0, 0, 0);
            }
        }
        picture(w, h, [](int, int) { return bgra{0, 0, 0, 0}; });
        finishing_off();
        bucket_antialias = antialias;
        click(tool_bucket, 1000, 1000);
        EXPECT_EQ(doc->layer->pixel_at(w - 1, h - 1).red, 255);
        std::unique_ptr<fill_bitmap_lease> kept[borrowed];
        int whole = 0, none = 0;
        for (auto& k : kept) {
            k = std::make_unique<fill_bitmap_lease>(w, h);
            const std::size_t held = platform::keep_held_pages((*k)->data, bytes, SIZE_MAX);
            whole += held >= bytes - page;
            none += held == 0;
            k->written(0, 0, 0, 0);
        }
        EXPECT_EQ(whole, antialias ? 2 : 1) << "antialias " << antialias;
        EXPECT_EQ(none, borrowed - whole) << "antialias " << antialias;
    }
}

}  // namespace
}  // namespace paint
