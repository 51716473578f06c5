// Copy, cut and paste through the clipboard: the program's own copy, the
// DIB it puts on the clipboard, DIBs of other programs and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/clipboard.h"
#include "foundation/dib.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/object/clip_object.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "image/transfer/dib_transfer.h"
#include "platform/user/clipboard.h"

namespace app_test {
namespace {

using paint::layer_pixel;

// 130 x 70 pixels, so a copy can straddle tiles.
constexpr int pic_width = 130, pic_height = 70;

// Pixels of the fixture's first layer, as text from (62, 3): R opaque red,
// h red at alpha 128, '.' transparent.
const char* const painted[] = {
    "R.h",
    ".R.",
};

void put_pixel(paint::TileMgr* mgr, paint::Layer* layer, int x, int y, layer_pixel p)
{
    auto* tile = layer->base_tile(x / 64, y / 64);
    const bool fresh = !tile->data;
    if (fresh)
        mgr->alloc(tile);
    paint::t_tile_w<64, 4> w(tile);
    if (fresh)
        std::memset(w.pixels, 0, 64 * 64 * 4);   // buffers come back recycled
    unsigned char* d = w.pixels + ((y % 64) * 64 + x % 64) * 4;
    d[0] = p.blue;
    d[1] = p.green;
    d[2] = p.red;
    d[3] = p.alpha;
}

layer_pixel pixel_of(paint::CLayer* layer, int x, int y) { return paint::get_layer_pixel(layer, x, y); }

std::string text_of(layer_pixel p)
{
    return "rgba(" + std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue) + "," +
           std::to_string(p.alpha) + ")";
}

// The clipboard's DIB block as bytes (empty without one).
std::vector<unsigned char> clipboard_dib()
{
    std::vector<unsigned char> bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB))) {
        auto* data = static_cast<unsigned char*>(GlobalLock(block));
        bytes.assign(data, data + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

std::uint32_t u32_at(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// A DIB block of another program: header fields as given, then `extra`
// bytes of 0xEE (masks or colour table), then the pixels of a 2 x 2 image
// in the order the height's sign says, then `trim` bytes fewer.
struct dib_spec {
    std::uint32_t header = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
    std::size_t extra = 0;
    std::size_t trim = 0;
};

// The 2 x 2 image: pixel (x, y from the top).
layer_pixel source_pixel(int x, int y) { return {200, std::uint8_t(100 + y), std::uint8_t(10 * x + 1), 50}; }
std::uint8_t source_grey(int x, int y) { return std::uint8_t(40 + 20 * x + 100 * y); }

std::vector<unsigned char> make_dib(const dib_spec& s)
{
    std::vector<unsigned char> b(40, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    put32(0, s.header);
    put32(4, std::uint32_t(s.width));
    put32(8, std::uint32_t(s.height));
    b[12] = 1;
    b[14] = std::uint8_t(s.bits);
    put32(16, s.compression);
    put32(32, s.colours_used);
    b.insert(b.end(), s.extra, 0xEE);
    const int bytes = s.bits / 8 > 0 ? s.bits / 8 : 1;
    const std::size_t stride = (std::size_t(2 * s.bits) + 31) / 32 * 4;
    for (int r = 0; r < 2; ++r) {
        const int y = s.height < 0 ? r : 1 - r;
        std::vector<unsigned char> row(stride, 0);
        for (int x = 0; x < 2; ++x) {
            layer_pixel p = source_pixel(x, y);
            const unsigned char bgra[4] = {p.blue, p.green, p.red, p.alpha};
            if (s.bits == 8)
                row[std::size_t(x)] = source_grey(x, y);
            else if (s.bits >= 24)
                std::memcpy(&row[std::size_t(x * bytes)], bgra, std::size_t(bytes));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    b.resize(b.size() - s.trim);
    return b;
}

class ClipboardTest : public app_fixture {
protected:
    void SetUp() override
    {
        start();
        pic = std::make_unique<paint::Pic>(paint::get_tile_mgr(), pic_width, pic_height);
        layer = pic->new_layer(0, "L");
        pic->set_current_layer(layer);
        for (int r = 0; r < int(std::size(painted)); ++r)
            for (int c = 0; painted[r][c]; ++c) {
                const char k = painted[r][c];
                if (k != '.')
                    put_pixel(pic->tile_mgr, layer, 62 + c, 3 + r, {255, 0, 0, std::uint8_t(k == 'R' ? 255 : 128)});
            }
        pic->select_all();
    }
    void TearDown() override
    {
        // The clip object points at the picture: it goes first.
        paint::release_clip_object(*app());
        pic.reset();
        app_fixture::TearDown();
    }

    std::unique_ptr<paint::Pic> pic;
    paint::Layer* layer = nullptr;
};

TEST_F(ClipboardTest, OwnCopy_PastesClipObjectWithEitherFlag)
{
    using copy_fn = void (*)(paint::c_app0&, paint::CPicture*);
    const copy_fn copies[] = {paint::copy_to_clipboard, paint::copy_to_clipboard_with_alpha};
    for (copy_fn copy : copies)
        for (bool with_alpha : {false, true}) {
            SCOPED_TRACE(with_alpha ? "paste with alpha" : "paste");
            copy(*app(), pic.get());
            ASSERT_NE(app()->clip_object, nullptr);
            EXPECT_EQ(GetClipboardOwner(), paint::clipboard_owner_window());
            const int count = pic->layer_count();
            paint::CLayer* pasted = paint::paste_clipboard(*app(), pic.get(), with_alpha);
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(pic->layer_count(), count + 1);
            EXPECT_EQ(pic->current_layer(), pasted);
            EXPECT_EQ(pic->layer_index(pic->current_layer()), pic->layer_index(layer) + 1);
            // Full pixels and alpha, never composited: alpha x selection / 256.
            EXPECT_EQ(text_of(pixel_of(pasted, 62, 3)), "rgba(255,0,0,254)");
            EXPECT_EQ(text_of(pixel_of(pasted, 64, 3)), "rgba(255,0,0,127)");
            EXPECT_EQ(pixel_of(pasted, 63, 3).alpha, 0);
            pic->set_current_layer(layer);
        }
}

TEST_F(ClipboardTest, Copy_WritesDibOfOpaqueBoundsBottomUp)
{
    struct dib_case {
        bool with_alpha;
        int bits;
        std::size_t stride;
        // Rows top-down of the 3 x 2 box, blue green red (alpha) per pixel.
        std::vector<int> top, bottom;
    };
    const dib_case cases[] = {
        // Over white: a fully selected opaque red is alpha 254, so one part
        // in 255 of white shows in blue and green.
        {false, 24, 12, {1, 1, 255, 255, 255, 255, 128, 128, 255}, {255, 255, 255, 1, 1, 255, 255, 255, 255}},
        {true, 32, 12, {0, 0, 255, 254, 0, 0, 0, 0, 0, 0, 255, 127}, {0, 0, 0, 0, 0, 0, 255, 254, 0, 0, 0, 0}},
    };
    for (const dib_case& c : cases) {
        SCOPED_TRACE(c.bits);
        if (c.with_alpha)
            paint::copy_to_clipboard_with_alpha(*app(), pic.get());
        else
            paint::copy_to_clipboard(*app(), pic.get());
        const std::vector<unsigned char> dib = clipboard_dib();
        ASSERT_EQ(dib.size(), 40 + 2 * c.stride);
        EXPECT_EQ(u32_at(dib, 0), 40u);
        EXPECT_EQ(u32_at(dib, 4), 3u);
        EXPECT_EQ(u32_at(dib, 8), 2u);
        EXPECT_EQ(dib[12], 1);
        EXPECT_EQ(dib[14], c.bits);
        EXPECT_EQ(u32_at(dib, 16), 0u);
        // Bottom-up: the picture's lower row comes first.
        const std::vector<int> first(dib.begin() + 40, dib.begin() + 40 + long(c.bottom.size()));
        const std::vector<int> second(dib.begin() + 40 + long(c.stride),
            dib.begin() + 40 + long(c.stride + c.top.size()));
        EXPECT_EQ(first, c.bottom);
        EXPECT_EQ(second, c.top);
    }
}

TEST_F(ClipboardTest, Copy_OfALargeLayerDoesNotDependOnWhatItsBlockHeldBefore)
{
    // 701 x 600: more than a megabyte, rows with padding. Partly transparent
    // pixels over white and a transparent corner.
    auto big = std::make_unique<paint::Pic>(paint::get_tile_mgr(), 701, 600);
    paint::Layer* l = big->new_layer(0, "L");
    big->set_current_layer(l);
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 701; x += 5)
            if (x > 40 || y > 40)
                put_pixel(big->tile_mgr, l, x, y, {std::uint8_t(x), std::uint8_t(y), 7, std::uint8_t(40 + x % 200)});
    put_pixel(big->tile_mgr, l, 700, 599, {1, 2, 3, 255});
    big->select_all();
    for (bool with_alpha : {false, true}) {
        SCOPED_TRACE(with_alpha ? "32-bit" : "24-bit");
        auto copy = [&] {
            if (with_alpha)
                paint::copy_to_clipboard_with_alpha(*app(), big.get());
            else
                paint::copy_to_clipboard(*app(), big.get());
            return clipboard_dib();
        };
        const std::vector<unsigned char> first = copy();
        ASSERT_GT(first.size(), std::size_t(1) << 20);
        // A freed block of the same size, every byte 0xEE, is what the next
        // large block may be made from.
        for (int round = 0; round < 2; ++round) {
            HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, first.size());
            std::memset(GlobalLock(junk), 0xEE, first.size());
            GlobalUnlock(junk);
            GlobalFree(junk);
            EXPECT_EQ(copy(), first);
        }
    }
    paint::release_clip_object(*app());
}

TEST_F(ClipboardTest, Copy_MatchesTheClipBlittedWhole)
{
    // Random pixels in boxes that start and end inside tiles, the box of the
    // first inside one tile row: the DIB, laid out in bands of tile rows,
    // against the clip blitted into it in one piece. Widths with and
    // without row padding; pictures of more than one band per run.
    struct box_case {
        int width, height, left, top, right, bottom;  // picture; opaque box, ends exclusive
    };
    const box_case boxes[] = {
        {130, 70, 70, 5, 121, 60},
        {701, 600, 37, 70, 650, 591},
        {512, 1100, 0, 0, 512, 1100},
        {3000, 900, 63, 65, 2999, 899},
    };
    std::mt19937 random(1218);
    for (const box_case& b : boxes) {
        auto big = std::make_unique<paint::Pic>(paint::get_tile_mgr(), b.width, b.height);
        paint::Layer* l = big->new_layer(0, "L");
        big->set_current_layer(l);
        for (int r = 0; r < big->tile_rows; ++r)
            for (int c = 0; c < big->tile_columns; ++c) {
                auto* tile = l->base_tile(c, r);
                big->tile_mgr->alloc(tile);
                paint::t_tile_w<64, 4> w(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        unsigned char* p = w.pixels + (y * 64 + x) * 4;
                        const int px = c * 64 + x, py = r * 64 + y;
                        const bool inside = px >= b.left && px < b.right && py >= b.top && py < b.bottom;
                        const std::uint32_t v = random();
                        p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16);
                        // The box's corners opaque, so that it is the box.
                        const bool corner = (px == b.left || px == b.right - 1) && (py == b.top || py == b.bottom - 1);
                        p[3] = !inside ? 0 : corner ? 255 : std::uint8_t(v >> 24);
                    }
            }
        big->select_all();
        for (bool with_alpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << b.width << " x " << b.height << (with_alpha ? ", 32-bit" : ", 24-bit"));
            if (with_alpha)
                paint::copy_to_clipboard_with_alpha(*app(), big.get());
            else
                paint::copy_to_clipboard(*app(), big.get());
            const std::vector<unsigned char> dib = clipboard_dib();
            ASSERT_NE(app()->clip_object, nullptr);
            const int w = b.right - b.left, h = b.bottom - b.top;
            const int bits = with_alpha ? 32 : 24;
            const std::size_t stride = with_alpha ? std::size_t(w) * 4 : (std::size_t(w) * 3 + 3) / 4 * 4;
            ASSERT_EQ(dib.size(), 40 + stride * std::size_t(h));
            EXPECT_EQ(u32_at(dib, 4), std::uint32_t(w));
            EXPECT_EQ(u32_at(dib, 8), std::uint32_t(h));
            std::vector<unsigned char> whole(stride * std::size_t(h), 0);
            BITMAPINFOHEADER header;
            header.biWidth = w;
            header.biHeight = h;
            header.biBitCount = WORD(bits);
            if (with_alpha) {
                c_dib32b_base d;
                d.attach(&header, whole.data());
                paint::blit_tiles(&d, 0, 0, w, h, app()->clip_object->tiles.get(), b.left, b.top);
            } else {
                c_dib24_base d;
                d.attach(&header, whole.data());
                paint::blit_tiles(&d, 0, 0, w, h, app()->clip_object->tiles.get(), b.left, b.top);
            }
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(dib.data() + 40 + std::size_t(y) * stride, whole.data() + std::size_t(y) * stride,
                                      stride),
                          0)
                    << "DIB row " << y;
        }
        paint::release_clip_object(*app());
    }
}

TEST_F(ClipboardTest, Copy_NothingOpaqueEmptiesClipboardAndKeepsClipObject)
{
    paint::copy_to_clipboard(*app(), pic.get());
    ASSERT_TRUE(paint::clipboard_has_image());
    pic->deselect();
    for (int x = 0; x < pic_width; ++x)
        pic->selection->at(x, 60) = 255;   // a row without a painted pixel
    pic->selection_exists = 1;
    paint::copy_to_clipboard(*app(), pic.get());
    EXPECT_NE(app()->clip_object, nullptr);
    EXPECT_FALSE(paint::clipboard_has_image());
    EXPECT_TRUE(clipboard_dib().empty());
    EXPECT_EQ(GetClipboardOwner(), paint::clipboard_owner_window());
    paint::CLayer* pasted = paint::paste_clipboard(*app(), pic.get(), false);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pixel_of(pasted, 62, 3).alpha, 0);
}

TEST_F(ClipboardTest, Cut_CopiesThenClearsTheSelectedPixels)
{
    paint::cut_to_clipboard(*app(), pic.get());
    EXPECT_EQ(pixel_of(layer, 62, 3).alpha, 0);
    const std::vector<unsigned char> dib = clipboard_dib();
    ASSERT_EQ(dib.size(), 40u + 2 * 12);
    EXPECT_EQ(dib[14], 24);
    paint::CLayer* pasted = paint::paste_clipboard(*app(), pic.get(), true);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(text_of(pixel_of(pasted, 63, 4)), "rgba(255,0,0,254)");
}

TEST_F(ClipboardTest, Copy_FailureOrBusyClipboardLeavesItClosed)
{
    using copy_fn = void (*)(paint::c_app0&, paint::CPicture*);
    const copy_fn copies[] = {paint::copy_to_clipboard, paint::copy_to_clipboard_with_alpha, paint::cut_to_clipboard};
    // Without a current layer the picture cannot copy: the exception leaves
    // the copy, and the clipboard must not stay open behind it.
    pic->current = nullptr;
    for (copy_fn copy : copies) {
        EXPECT_ANY_THROW(copy(*app(), pic.get()));
        ASSERT_TRUE(OpenClipboard(nullptr)) << "left open";
        CloseClipboard();
    }
    pic->current = layer;
    paint::copy_to_clipboard(*app(), pic.get());
    ASSERT_NE(app()->clip_object, nullptr);
    // Someone else holds the clipboard open: copies drop the old clip object
    // and do nothing else; paste gives nothing.
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, make_dib({}));
    paint::copy_to_clipboard(*app(), pic.get());
    ASSERT_TRUE(OpenClipboard(nullptr));
    for (copy_fn copy : copies) {
        copy(*app(), pic.get());
        EXPECT_EQ(app()->clip_object, nullptr);
    }
    const int count = pic->layer_count();
    EXPECT_EQ(paint::paste_clipboard(*app(), pic.get(), false), nullptr);
    EXPECT_EQ(pic->layer_count(), count);
    CloseClipboard();
    EXPECT_EQ(paint::paste_clipboard(*app(), nullptr, false), nullptr);
}

TEST_F(ClipboardTest, OtherProgram_TakesOverAndItsDibPastes)
{
    paint::copy_to_clipboard(*app(), pic.get());
    ASSERT_NE(app()->clip_object, nullptr);
    // The root form hears of the new owner and lets the copy go.
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, make_dib({}));
    EXPECT_EQ(app()->clip_object, nullptr);
    // Even with a copy of its own, a program that no longer owns the
    // clipboard reads the other program's DIB.
    app()->clip_object = pic->copy_selection();
    paint::CLayer* pasted = paint::paste_clipboard(*app(), pic.get(), false);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pixel_of(pasted, 0, 0), (layer_pixel{200, 100, 1, 255}));
    EXPECT_EQ(pixel_of(pasted, 62, 3).alpha, 0);
    // The root form's window answers the message itself.
    SendMessageA(paint::clipboard_owner_window(), WM_DESTROYCLIPBOARD, 0, 0);
    EXPECT_EQ(app()->clip_object, nullptr);
}

TEST_F(ClipboardTest, ForeignDib_PastesByDepthAndLayout)
{
    struct foreign_case {
        const char* name;
        dib_spec spec;
        bool with_alpha;
        bool made_current;
        // Pixel (x, y) of the new layer for each pixel of the 2 x 2 image.
        layer_pixel (*expected)(int x, int y);
    };
    auto opaque = [](int x, int y) {
        layer_pixel p = source_pixel(x, y);
        p.alpha = 255;
        return p;
    };
    auto with_alpha = [](int x, int y) { return source_pixel(x, y); };
    auto grey = [](int x, int y) {
        const std::uint8_t v = source_grey(x, y);
        return layer_pixel{v, v, v, 255};
    };
    auto empty = [](int, int) { return layer_pixel{}; };
    const foreign_case cases[] = {
        {"24 bits bottom-up", {}, false, true, opaque},
        {"24 bits top-down", {.height = -2}, false, true, opaque},
        {"32 bits keeping alpha", {.bits = 32}, true, true, with_alpha},
        {"32 bits without alpha", {.bits = 32}, false, true, opaque},
        {"32 bits, masks after the header", {.bits = 32, .compression = 3, .extra = 12}, true, true, with_alpha},
        {"8 bits, two colours", {.bits = 8, .colours_used = 2, .extra = 8}, false, true, grey},
        {"8 bits, 256 colours", {.bits = 8, .extra = 1024}, false, true, grey},
        {"8 bits top-down", {.height = -2, .bits = 8, .colours_used = 1, .extra = 4}, false, true, grey},
        {"16 bits", {.bits = 16}, false, false, empty},
    };
    for (const foreign_case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, make_dib(c.spec));
        pic->set_current_layer(layer);
        const int count = pic->layer_count();
        paint::CLayer* pasted = paint::paste_clipboard(*app(), pic.get(), c.with_alpha);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pic->layer_count(), count + 1);
        EXPECT_EQ(pic->layer_index_c(pasted), pic->layer_index(layer) + 1);
        EXPECT_EQ(pic->current_layer() == pasted, c.made_current);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const layer_pixel want = c.expected(x, y);
                if (want.alpha == 0)   // a transparent pixel's colour does not count
                    EXPECT_EQ(pixel_of(pasted, x, y).alpha, 0) << x << "," << y;
                else
                    EXPECT_EQ(text_of(pixel_of(pasted, x, y)), text_of(want)) << x << "," << y;
            }
        EXPECT_EQ(pixel_of(pasted, 2, 0).alpha, 0);
    }
}

TEST_F(ClipboardTest, ImageSize_WidthAndRowsOfUsableDibs)
{
    struct size_case {
        dib_spec spec;
        int width, height;
    };
    // Only the header is read: a 100 x -50 header needs its pixels present.
    dib_spec top_down{.width = 100, .height = -50};
    std::vector<unsigned char> big = make_dib(top_down);
    big.resize(40 + 50 * 300, 0);
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, big);
    EXPECT_TRUE(paint::clipboard_has_image());
    paint::clip_image_size size = paint::get_clipboard_image_size();
    EXPECT_EQ(size.width, 100);
    EXPECT_EQ(size.height, 50);

    const size_case cases[] = {
        {{.bits = 8, .extra = 1024}, 2, 2},
        {{.bits = 32, .compression = 3, .extra = 12}, 2, 2},
        {{.bits = 16}, 0, 0},
        {{.compression = 1}, 0, 0},
    };
    for (const size_case& c : cases) {
        test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, make_dib(c.spec));
        size = paint::get_clipboard_image_size();
        EXPECT_EQ(size.width, c.width) << c.spec.bits;
        EXPECT_EQ(size.height, c.height) << c.spec.bits;
    }
    platform::reset_clipboard();
    EXPECT_FALSE(paint::clipboard_has_image());
    EXPECT_EQ(paint::get_clipboard_image_size().width, 0);
}

TEST_F(ClipboardTest, DamagedDib_PastesNothingAndHasNoSize)
{
    struct damaged_case {
        const char* name;
        dib_spec spec;
    };
    const damaged_case cases[] = {
        {"header shorter than 40", {.header = 39}},
        {"header past the block", {.header = 0xFFFFFFF0u}},
        {"width 0", {.width = 0}},
        {"width 30001", {.width = 30001}},
        {"height 40000", {.height = 40000}},
        {"height -40000", {.height = -40000}},
        {"height of the lowest integer", {.height = INT32_MIN}},
        {"colour table past the end", {.bits = 8, .colours_used = 1000, .extra = 8}},
        {"colour count that wraps 32 bits", {.bits = 8, .colours_used = 0x40000000u}},
        {"masks past the end", {.bits = 32, .compression = 3, .extra = 0}},
        {"block shorter than its pixels", {.trim = 1}},
        {"block of a header only", {.trim = 16}},
        {"run-length compressed", {.bits = 8, .compression = 1, .extra = 1024}},
    };
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, make_dib(c.spec));
        const int count = pic->layer_count();
        EXPECT_EQ(paint::paste_clipboard(*app(), pic.get(), true), nullptr);
        EXPECT_EQ(pic->layer_count(), count);
        EXPECT_EQ(pic->current_layer(), layer);
        const paint::clip_image_size size = paint::get_clipboard_image_size();
        EXPECT_EQ(size.width, 0);
        EXPECT_EQ(size.height, 0);
    }
    // A block too short for its header at all.
    test::ui_harness::set_clipboard_from_elsewhere(CF_DIB, std::vector<unsigned char>(20, 40));
    EXPECT_EQ(paint::paste_clipboard(*app(), pic.get(), false), nullptr);
}

}  // namespace
}  // namespace app_test
