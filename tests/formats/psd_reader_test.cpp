// The PSD reader against files built byte by byte: the framing, the layer
// records, names and tags, masks, folders, channel decoding, and damaged
// files that must fail without leaving anything behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "formats/psd_builder.h"
#include "formats/formats_fixture.h"
#include "image/blend/blend_key.h"
#include "image/mask/alpha_channel.h"
#include "image/tiles/tile_memory.h"
#include "platform/core/reserved_memory.h"
#include "support/throw_reason.h"
#include "support/ui_harness.h"

namespace paint {
namespace {

using namespace psd_build;
using formats_fixture::formats_test;

// A w x h layer at (left, top) with four PackBits channels of one colour.
layer solid_layer(int left, int top, int w, int h, unsigned r, unsigned g, unsigned b, unsigned a,
    const std::string& name = "L")
{
    layer l;
    l.left = left;
    l.top = top;
    // right and bottom lie one past the last pixel.
    l.right = left + w;
    l.bottom = top + h;
    l.name = name;
    // Alpha comes first, so that the index is the channel id plus one: id -1 takes a, id 0 takes
    // r.
    const unsigned values[4] = {a, r, g, b};
    for (int id = -1; id <= 2; ++id)
        l.channels.push_back({id, plane(w, h, [&](int, int) { return values[id + 1]; })});
    return l;
}

class PsdReaderTest : public formats_test {};

// build changes a fresh default file, and check looks at the picture it loads as.
struct reader_case {
    const char* name;
    std::function<void(file&)> build;
    std::function<void(Pic*)> check;
};

// An ASSERT inside a check lambda leaves only that lambda, so the cases after it still run.
TEST_F(PsdReaderTest, EdgeCases)
{
    const reader_case cases[] = {
        {"no layer section: one opaque layer of the merged image",
            [](file& f) { f.merged = {plane(96, 80, [](int x, int) { return x; }), plane(96, 80, [](int, int) { return 7; }),
                              plane(96, 80, [](int, int y) { return y; })}; },
            [](Pic* p) {
                ASSERT_EQ(p->layer_count(), 1);
                // x = 90 is 0x5A in red, the constant 7 is green, and y = 70 is 0x46 in blue.
                EXPECT_EQ(formats_test::argb(p->layer_at(0), 90, 70), 0xFF5A0746u);
                EXPECT_EQ(p->alpha_channels.size(), 0);
                EXPECT_EQ(p->current_layer(), p->layer_at(0));
            }},
        {"layered RGB with four channels: one alpha channel named by 1006",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 10, 10, 1, 2, 3, 255)};
                // Three channels carry the colours, and the count of layers is positive, so the
                // fourth is an alpha channel.
                f.channels = 4;
                f.merged = {{}, {}, {}, plane(96, 80, [](int x, int) { return x == 70 ? 200 : 0; })};
                f.merged.resize(4);
                for (int i = 0; i < 3; ++i)
                    f.merged[std::size_t(i)] = plane(96, 80, [](int, int) { return 0; });
                // Resource 1006 holds names with a length byte in front: 2, then "ab".
                std::string names;
                u8(names, 2);
                names += "ab";
                f.resources = resource(1006, names);
            },
            [](Pic* p) {
                ASSERT_EQ(p->alpha_channels.size(), 1);
                EXPECT_EQ(p->alpha_channels.at(0)->name, "ab");
                // Tiles are 64 x 64, so tile (1, 1) begins at pixel (64, 64). The index below is
                // column 6 of row 3, which is pixel (70, 67), inside the column x = 70 that was
                // set to 200.
                t_tile_r<64, 1> r(p->alpha_channels.at(0)->tiles->tile_at(1, 1));
                ASSERT_NE(r.pixels, nullptr);
                EXPECT_EQ(r.pixels[(70 - 64) + 64 * 3], 200);
            }},
        {"negative count, four merged channels: no alpha channel",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 10, 10, 1, 2, 3, 128)};
                // With a negative count the fourth merged channel is the transparency of the
                // merged image, so it must not turn up as an alpha channel.
                f.negative_count = true;
                f.channels = 4;
            },
            [](Pic* p) {
                EXPECT_EQ(p->layer_count(), 1);
                EXPECT_EQ(p->alpha_channels.size(), 0);
            }},
        {"negative count, five merged channels: the fifth is the alpha channel, first name",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 10, 10, 1, 2, 3, 128)};
                f.negative_count = true;
                // The fourth channel is again the transparency. The only name, "x", belongs to the
                // fifth, so names are counted from the first real alpha channel.
                f.channels = 5;
                std::string names;
                u8(names, 1);
                names += "x";
                f.resources = resource(1006, names);
            },
            [](Pic* p) {
                ASSERT_EQ(p->alpha_channels.size(), 1);
                EXPECT_EQ(p->alpha_channels.at(0)->name, "x");
            }},
        {"greyscale without layers: grey into red, green and blue; second channel an alpha channel",
            [](file& f) {
                f.mode = 1;
                f.channels = 2;
                f.merged = {plane(96, 80, [](int x, int) { return x; }), plane(96, 80, [](int, int) { return 9; })};
            },
            [](Pic* p) {
                ASSERT_EQ(p->layer_count(), 1);
                // The grey value at x = 40 is 0x28, repeated in the three colours under full
                // alpha.
                EXPECT_EQ(formats_test::argb(p->layer_at(0), 40, 3), 0xFF282828u);
                EXPECT_EQ(p->alpha_channels.size(), 1);
            }},
        {"resource 1024 beyond the last layer selects layer 0",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 4, 4, 1, 2, 3, 255), solid_layer(0, 0, 4, 4, 1, 2, 3, 255)};
                std::string index;
                // The index is a 16-bit number; 7 lies past the two layers.
                u16(index, 7);
                f.resources = resource(1024, index);
            },
            [](Pic* p) { EXPECT_EQ(p->current_layer(), p->layer_at(0)); }},
        {"resource 1024 picks the current layer; an odd resource is padded",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 4, 4, 1, 2, 3, 255), solid_layer(0, 0, 4, 4, 1, 2, 3, 255)};
                std::string index;
                u16(index, 1);
                // "abc" has three bytes and one of padding. A reader that did not skip the padding
                // would miss resource 1024 and not select layer 1.
                f.resources = resource(4000, "abc") + resource(1024, index);
            },
            [](Pic* p) { EXPECT_EQ(p->current_layer(), p->layer_at(1)); }},
        {"folders: 12-byte pass-through, 16-byte pass-through with a sub-type, end markers",
            [](file& f) {
                // The list runs from the bottom up: two end markers, the member, then the inner
                // and the outer folder. A folder record thus comes after what it holds, and the
                // two ends must pair with the two folders.
                layer end1, end2, inner, outer, member = solid_layer(0, 0, 4, 4, 9, 9, 9, 255);
                end1.extra_blocks = lsct(3);
                end1.name = "</Layer group>";
                end2 = end1;
                // Section type 2 is a closed folder and 1 an open one; the true adds the sub-type
                // that makes the block 16 bytes.
                inner.extra_blocks = lsct(2, "pass", true);
                inner.key = "pass";
                outer.extra_blocks = lsct(1, "pass");
                outer.key = "pass";
                // The folder records have empty rectangles but still list four channels, with no
                // rows in them.
                for (layer* l : {&end1, &end2, &inner, &outer})
                    for (int id = -1; id <= 2; ++id)
                        l->channels.push_back({id, {}});
                f.layers = {end1, end2, member, inner, outer};
            },
            [](Pic* p) {
                ASSERT_EQ(p->layer_count(), 5);
                EXPECT_EQ(p->layer_at(0)->kind, layer_kind_folder_end);
                EXPECT_EQ(p->layer_at(0)->name, "</Layer group>");
                EXPECT_EQ(p->layer_at(3)->kind, layer_kind_closed_folder);
                EXPECT_EQ(p->layer_at(3)->pass_through, 1);
                EXPECT_EQ(p->layer_at(4)->kind, layer_kind_open_folder);
                EXPECT_EQ(p->layer_at(4)->pass_through, 1);
                EXPECT_EQ(p->layer_at(4)->blend_key, blend_pass);
                // The member between the markers must not take over pass-through from its folders.
                EXPECT_EQ(p->layer_at(2)->pass_through, 0);
            }},
        {"name tags: one-bit and eight-bit layers, a colour tag alone, a colour tag that is none",
            [](file& f) {
                // The size tag makes the layer one-bit or eight-bit and is cut from the name
                // together with the colour tag. A colour tag alone sets the draw colour but stays
                // in the name. The last two are not colours and stay as plain text.
                f.layers = {solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "ink[1bit][#255,0,0]"),
                    solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "tone[8bit][#0, 0, 255]"),
                    solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "note[#1,2,3]"),
                    solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "a[#]"),
                    solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "b[#1,,x]")};
            },
            [](Pic* p) {
                Layer* ink = p->layer_at(0);
                EXPECT_EQ(ink->name, "ink");
                EXPECT_EQ(ink->color_type, layer_color_1bit);
                EXPECT_EQ(ink->draw_color[0], 255);
                // A one-bit layer keeps its tiles as bits, although the file holds full channels.
                EXPECT_EQ(ink->base_tile(0, 0)->type, tile_type_bits);
                Layer* tone = p->layer_at(1);
                EXPECT_EQ(tone->name, "tone");
                EXPECT_EQ(tone->color_type, layer_color_8bit);
                EXPECT_EQ(tone->draw_color[2], 255);
                Layer* note = p->layer_at(2);
                // The name keeps its tag here, while the draw colour below is still taken from it.
                EXPECT_EQ(note->name, "note[#1,2,3]");
                EXPECT_EQ(note->color_type, layer_color_full);
                EXPECT_EQ(note->draw_color[1], 2);
                EXPECT_EQ(p->layer_at(3)->name, "a[#]");
                EXPECT_EQ(p->layer_at(4)->name, "b[#1,,x]");
            }},
        {"a 200-byte name, a Japanese name in luni over a Pascal name of question marks",
            [](file& f) {
                f.layers = {solid_layer(0, 0, 4, 4, 0, 0, 0, 255, std::string(200, 'n')),
                    solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "???1")};
                // The Unicode name wins over the Pascal name, whose question marks stand for
                // characters it could not hold.
                f.layers[1].extra_blocks = luni(u"線画1");
            },
            [](Pic* p) {
                EXPECT_EQ(p->layer_at(0)->name, AnsiString(std::string(200, 'n')));
                EXPECT_EQ(p->layer_at(1)->name, "線画1");
            }},
        {"a CP932 Pascal name",
            [](file& f) { f.layers = {solid_layer(0, 0, 4, 4, 0, 0, 0, 255, "\x90\xfc\x89\xe6")}; },
            [](Pic* p) { EXPECT_EQ(p->layer_at(0)->name, "線画"); }},
        {"a layer past the canvas keeps the part inside; flags, opacity, clipping, key",
            [](file& f) {
                // The first layer covers x from -10 to 19 and y from -5 to 14, so (19, 14) is its
                // last pixel and (20, 14) is clear. The second begins at (80, 70) and runs past
                // the right and lower edges of the canvas.
                f.layers = {solid_layer(-10, -5, 30, 20, 10, 20, 30, 255),
                    solid_layer(80, 70, 40, 40, 1, 2, 3, 200)};
                f.layers[1].opacity = 128;
                f.layers[1].clipping = 1;
                // Bit 0 protects the transparency and bit 1 hides the layer, hence visible 0 and
                // protect 1 below.
                f.layers[1].flags = 3;
                f.layers[1].key = "mul ";
            },
            [](Pic* p) {
                Layer* a = p->layer_at(0);
                EXPECT_EQ(formats_test::argb(a, 0, 0), 0xFF0A141Eu);
                EXPECT_EQ(formats_test::argb(a, 19, 14), 0xFF0A141Eu);
                EXPECT_EQ(formats_test::argb(a, 20, 14), 0u);
                Layer* b = p->layer_at(1);
                // Alpha 200 is 0xC8, and (95, 79) is the last pixel of the canvas.
                EXPECT_EQ(formats_test::argb(b, 95, 79), 0xC8010203u);
                EXPECT_EQ(formats_test::argb(b, 79, 79), 0u);
                EXPECT_EQ(b->opacity, 128);
                EXPECT_EQ(b->clipping, 1);
                EXPECT_EQ(b->visible, 0);
                EXPECT_EQ(b->protect, 1);
                EXPECT_EQ(b->blend_key, blend_multiply);
            }},
        {"a second red channel takes the first one's place, over rows spanning two tile rows",
            [](file& f) {
                f.layers = {solid_layer(3, 50, 90, 30, 10, 20, 30, 255)};
                // The list now holds id 0 twice. The later plane counts from the layer's own
                // corner, so its red is x - 3 + y - 50 in canvas coordinates.
                f.layers[0].channels.push_back({0, plane(90, 30, [](int x, int y) { return x + y; })});
            },
            [](Pic* p) {
                Layer* a = p->layer_at(0);
                EXPECT_EQ(formats_test::argb(a, 3, 50), 0xFF00141Eu);
                // Red is 89 + 29 = 118, 0x76; at (70, 64) it is 67 + 14 = 81, 0x51, just below the
                // tile border at y = 64. The first channel would have given 10 in both places.
                EXPECT_EQ(formats_test::argb(a, 92, 79), 0xFF76141Eu);
                EXPECT_EQ(formats_test::argb(a, 70, 64), 0xFF51141Eu);
                EXPECT_EQ(formats_test::argb(a, 2, 64), 0u);
            }},
        {"long, short, then longer PackBits channels, past a megabyte each: every layer keeps its own rows",
            [](file& f) {
                // Rows run far past the canvas: a channel's packed rows take
                // 14000 or 20000 bytes each.
                auto varied = [](int seed, int width) {
                    // Neighbouring pixels differ by 7, so PackBits finds no runs and the rows stay
                    // long: 80 rows of 14000 bytes are 1120000, past a megabyte. The seed and the
                    // channel id go into the value, so rows mixed up between layers or channels
                    // show.
                    layer l = solid_layer(0, 0, width, 80, 0, 0, 0, 0);
                    for (channel& c : l.channels)
                        c.rows = plane(width, 80, [&](int x, int y) {
                            return (x * 7 + y * 13 + seed * (c.id + 5)) & 255;
                        });
                    return l;
                };
                // The small layer stands between the two long ones, so bytes left over from a
                // longer channel would show in it, and the third needs more room than the first.
                f.layers = {varied(1, 14000), solid_layer(2, 3, 4, 2, 9, 8, 7, 255), varied(2, 20000)};
            },
            [](Pic* p) {
                const auto expected = [](int x, int y, int seed) {
                    auto v = [&](int id) { return unsigned((x * 7 + y * 13 + seed * (id + 5)) & 255); };
                    // Packs the values as argb does: id -1, the alpha, on top, then red, green and
                    // blue.
                    return v(-1) << 24 | v(0) << 16 | v(1) << 8 | v(2);
                };
                // The points are the corners of the canvas's top and diagonal, and the rows 63 and
                // 64 on either side of a tile border.
                for (const auto& [x, y] : {std::pair{0, 0}, {95, 0}, {50, 63}, {63, 64}, {95, 79}}) {
                    EXPECT_EQ(formats_test::argb(p->layer_at(0), x, y), expected(x, y, 1));
                    EXPECT_EQ(formats_test::argb(p->layer_at(2), x, y), expected(x, y, 2));
                }
                // The layer covers x from 2 to 5 and y from 3 to 4, so (5, 4) is its last pixel.
                EXPECT_EQ(formats_test::argb(p->layer_at(1), 5, 4), 0xFF090807u);
                EXPECT_EQ(formats_test::argb(p->layer_at(1), 6, 4), 0u);
            }},
        {"a tile clear throughout opens empty; one whose last pixel shows keeps every byte",
            [](file& f) {
                layer l = solid_layer(0, 0, 96, 64, 40, 50, 60, 0);
                // channels[0] is the alpha channel, as solid_layer puts id -1 first. Just the last
                // pixel of the second tile gets a value other than 0.
                l.channels[0].rows = plane(96, 64, [](int x, int y) { return x == 95 && y == 63 ? 9 : 0; });
                f.layers = {l};
            },
            [](Pic* p) {
                Layer* a = p->layer_at(0);
                // The first tile has alpha 0 throughout and is given no memory, so its colour
                // reads as 0. The second tile has one visible pixel, so the colour 0x28323C stays
                // under its clear pixels as well.
                EXPECT_EQ(a->base_tile(0, 0)->data, nullptr);
                EXPECT_EQ(formats_test::argb(a, 10, 10), 0u);
                EXPECT_EQ(formats_test::argb(a, 95, 63), 0x0928323Cu);
                EXPECT_EQ(formats_test::argb(a, 64, 0), 0x0028323Cu);
            }},
        {"an empty rectangle with four PackBits channels opens empty",
            [](file& f) {
                layer l;
                for (int id = -1; id <= 2; ++id)
                    l.channels.push_back({id, {}});
                f.layers = {l};
            },
            [](Pic* p) { EXPECT_EQ(p->layer_at(0)->base_tile(0, 0)->data, nullptr); }},
        {"only red, green and blue channels: opaque; raw channels",
            [](file& f) {
                layer l = solid_layer(0, 0, 8, 8, 5, 6, 7, 0);
                // Takes out id -1, the alpha channel of 0 that solid_layer made. Without it the
                // layer must read as opaque, not as clear.
                l.channels.erase(l.channels.begin());
                for (channel& c : l.channels)
                    c.compression = 0;
                f.layers = {l};
            },
            [](Pic* p) { EXPECT_EQ(formats_test::argb(p->layer_at(0), 7, 7), 0xFF050607u); }},
        {"PackBits rows ending in -128 no-ops",
            [](file& f) {
                layer l = solid_layer(0, 0, 3, 1, 0, 0, 0, 0);
                // The four channels get the same body, so alpha and the colours all read 0x11. The
                // no-op byte counts in the row's length but gives no pixel.
                for (channel& c : l.channels) {
                    std::string body;
                    u16(body, 3);  // one row of three bytes: a run of three 0x11, then 0x80
                    body += "\xFE\x11\x80";
                    c.packed_override = body;
                }
                f.layers = {l};
            },
            [](Pic* p) { EXPECT_EQ(formats_test::argb(p->layer_at(0), 2, 0), 0x11111111u); }},
        {"masks: default 0 hides outside, default 255 shows outside",
            [](file& f) {
                // b copies a before a gets its mask, so the two masks stay separate.
                layer a = solid_layer(0, 0, 96, 80, 1, 1, 1, 255), b = a;
                a.mask = mask20(10, 10, 20, 20, 0);
                // Channel -2 carries the mask's values for its 10 x 10 rectangle alone; outside it
                // the default colour from the mask block holds.
                a.channels.push_back({-2, plane(10, 10, [](int, int) { return 77; })});
                b.mask = mask20(70, 70, 80, 80, 255);
                b.channels.push_back({-2, plane(10, 10, [](int, int) { return 0; })});
                f.layers = {a, b};
            },
            [](Pic* p) {
                Layer* a = p->layer_at(0);
                ASSERT_TRUE(a->has_mask());
                EXPECT_EQ(formats_test::mask_at(a, 15, 15), 77);
                // Outside the rectangle the default 0 applies, even where the layer itself is
                // opaque.
                EXPECT_EQ(formats_test::mask_at(a, 90, 5), 0);
                Layer* b = p->layer_at(1);
                EXPECT_EQ(b->mask->default_color, 255);
                EXPECT_EQ(formats_test::mask_at(b, 75, 75), 0);
                EXPECT_EQ(formats_test::mask_at(b, 5, 5), 255);
                // This pixel lies in another tile than the one at (5, 5) and must show the default
                // too.
                EXPECT_EQ(formats_test::mask_at(b, 95, 79), 255);
            }},
    };
    for (const reader_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so no change carries over from the case before.
        file f;
        c.build(f);
        std::unique_ptr<Pic> pic;
        // Stops the whole test on a failed load, since the check would otherwise get a null
        // picture.
        ASSERT_NO_THROW(pic = load_bytes(f.bytes()));
        c.check(pic.get());
    }
}

// The reader has the memory of the tile buffers it takes faulted in before
// it fills them; buffers taken before by others and not written yet keep
// taking no memory.
TEST_F(PsdReaderTest, FaultsInOnlyTheTileMemoryItTakes)
{
    // New buffers, past those earlier tests gave back, over more than two
    // whole 2 MiB steps of the range.
    std::vector<unsigned char*> taken;
    // The result is dropped here. The loop then takes buffers one at a time until the same call
    // reports bytes, the sign that the last buffer taken came from new memory.
    take_new_tile_memory();
    do {
        taken.push_back(take_tile_block_buffer());
        if (!is_tile_block_buffer(taken.back()))
            GTEST_SKIP() << "no tile range on this system";
    } while (!take_new_tile_memory().bytes);
    // The buffer that ended the loop; the range looked at below starts from it.
    unsigned char* first = taken.back();
    for (int i = 0; i < 400; ++i)
        taken.push_back(take_tile_block_buffer());
    constexpr std::uintptr_t step = std::uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so the range holds nothing but whole
    // steps inside the buffers taken here. A start of 0x300000 becomes 0x400000, and an end of
    // 0x9F0000 becomes 0x800000.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(first) + step - 1) & ~(step - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(taken.back() + tile_block_buffer_bytes) & ~(step - 1);
    // Also keeps the unsigned to - from below from wrapping round.
    ASSERT_GT(to, from);

    file f;
    f.width = 200;
    f.height = 150;
    // Both layers span several tiles, so the load has to take buffers while those above are still
    // held and unwritten.
    f.layers = {solid_layer(0, 0, 200, 150, 9, 8, 7, 255), solid_layer(30, 20, 100, 100, 1, 2, 3, 128)};
    std::unique_ptr<Pic> pic;
    ASSERT_NO_THROW(pic = load_bytes(f.bytes()));
    EXPECT_EQ(formats_test::argb(pic->layer_at(0), 199, 149), 0xFF090807u);
    // The test has written nothing into this range, so an answer of 0 shows that the load did not
    // bring in the memory of buffers it had not taken.
    EXPECT_EQ(platform::keep_held_pages(reinterpret_cast<void*>(from), to - from, SIZE_MAX), 0u);
    // The vector holds plain pointers, so the buffers are given back by hand.
    for (unsigned char* b : taken)
        free_tile_buffer(b);
}

TEST_F(PsdReaderTest, DisabledMaskHidesNothingAndIsWrittenBack)
{
    // Two layers side by side, each with a mask of 0 over the whole canvas:
    // the left one's mask is on (the layer is hidden), the right one's is
    // switched off (flags bit 1) and the layer shows as it is.
    file f;
    // The canvas is 96 wide: on covers x from 0 to 47 and off covers 48 to 95.
    layer on = solid_layer(0, 0, 48, 80, 200, 0, 0, 255), off = solid_layer(48, 0, 48, 80, 0, 200, 0, 255);
    // The rectangle is given as top, left, bottom, right: 80 rows and 96 columns. The optional
    // last argument, 2 for the other layer, is the flags byte.
    on.mask = mask20(0, 0, 80, 96, 0);
    on.channels.push_back({-2, plane(96, 80, [](int, int) { return 0; })});
    off.mask = mask20(0, 0, 80, 96, 0, 2);
    off.channels.push_back({-2, plane(96, 80, [](int, int) { return 0; })});
    f.layers = {on, off};
    std::unique_ptr<Pic> pic = load_bytes(f.bytes());
    // The mask must still be there although it is switched off, and the lines below read through
    // its pointer.
    ASSERT_TRUE(pic->layer_at(1)->has_mask());
    EXPECT_EQ(pic->layer_at(0)->mask->disabled, 0);
    EXPECT_EQ(pic->layer_at(1)->mask->disabled, 1);
    pic->recomposite_all();
    std::uint8_t rgb[3];
    pic->composite_color_at(20, 40, rgb);
    // Checks only that the layer's red of 200 is gone, not what shows in its place.
    EXPECT_NE(rgb[0], 200) << "an enabled mask of 0 hides its layer";
    pic->composite_color_at(70, 40, rgb);
    // The right layer's own colour comes through exactly, so its mask of 0 had no effect.
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 200, 0}));

    const std::string written = save_bytes(pic.get());
    std::unique_ptr<Pic> back = load_bytes(written);
    EXPECT_EQ(back->layer_at(0)->mask->disabled, 0);
    EXPECT_EQ(back->layer_at(1)->mask->disabled, 1);
    // The values of the switched-off mask survive the save and load too, not just its flag.
    EXPECT_EQ(formats_test::mask_at(back->layer_at(1), 70, 40), 0);
}

// bytes makes the damaged file when its case runs; text and reason are the two parts of the
// failure that are compared.
struct failure_case {
    const char* name;
    std::function<std::string()> bytes;
    const char* text;
    const char* reason;
};

TEST_F(PsdReaderTest, DamagedAndRefusedFilesFail)
{
    // Turns one change into a function that builds a sound file of two layers, applies the change
    // and gives the bytes. The inner lambda copies f, because the parameter is gone when with
    // returns.
    auto with = [](std::function<void(file&)> f) {
        return [f] {
            file x;
            x.layers = {solid_layer(0, 0, 40, 30, 1, 2, 3, 255), solid_layer(0, 0, 40, 30, 1, 2, 3, 255)};
            f(x);
            return x.bytes();
        };
    };
    // The second pair of brackets calls the function at once, so base is the undamaged file that
    // the cases patch by hand.
    const std::string base = with([](file&) {})();
    // Offsets into the base file: the header is 26 bytes, then 4 + 4 for
    // the empty colour data and resources, then the section length, the
    // info length and the count.
    const std::size_t count_at = 26 + 4 + 4 + 4 + 4;
    // The layer count takes two bytes.
    const std::size_t first_record = count_at + 2;
    // Length of one record, so that a cut at first_record + record_size + 10 falls ten bytes into
    // the second.
    const std::size_t record_size = layer(solid_layer(0, 0, 40, 30, 1, 2, 3, 255)).record().size();
    // Numbers in the file are big-endian, so a patch of one byte at the front of a field makes it
    // huge: 0x7F at count_at - 8 is the high byte of the section length. The count 32767 is
    // written as 0x7F, 0xFF.
    const failure_case cases[] = {
        {"header cut after 20 bytes", [&] { return base.substr(0, 20); }, "load error", "stream.read_past_end"},
        {"cut inside the second layer record", [&] { return base.substr(0, first_record + record_size + 10); },
            "error", "psd.too_short_for_canvas"},
        {"a layer section longer than the file",
            [&] { std::string b = base; b[count_at - 8] = 0x7F; return b; }, "error", "psd.layer_section_past_end"},
        {"a 30000 x 30000 canvas in a few bytes",
            [] {
                file f;
                std::string b = f.bytes().substr(0, 200);
                // Height and width are the eight bytes from offset 14, and 0x7530 is 30000. The
                // length 8 is given because the text holds zero bytes, at which a plain literal
                // would end.
                b.replace(14, 8, std::string("\0\0\x75\x30\0\0\x75\x30", 8));
                return b;
            },
            "error", "psd.too_short_for_canvas"},
        {"signature 8BPX", [&] { std::string b = base; b[3] = 'X'; return b; }, "error", "psd.signature"},
        {"layer count 32767", [&] { std::string b = base; b[count_at] = 0x7F; b[count_at + 1] = char(0xFF); return b; },
            "error", "psd.layer_count"},
        {"channel length 0x7FFFFFF0",
            with([](file& f) { f.layers[0].channels[1].length_override = 0x7FFFFFF0; }), "error",
            "psd.channel_length_past_end"},
        {"first PackBits row count 32767",
            with([](file& f) {
                // Thirty row counts: the first claims 32767 bytes and the others 2 each. The 58
                // bytes after them are 29 rows of 2, so the counts add up to far more than the
                // channel holds.
                std::string body;
                u16(body, 32767);
                for (int i = 1; i < 30; ++i)
                    u16(body, 2);
                f.layers[0].channels[0].packed_override = body + std::string(58, '\x01');
            }),
            "error", "psd.channel_length_short"},
        {"rectangle of 25000 x 40000 over the data of 40 x 30",
            with([](file& f) {
                // With 40000 rows the two-byte row counts alone would take 80000 bytes, more than
                // the data of a 40 x 30 layer.
                f.layers[0].bottom = 40000;
                f.layers[0].right = 25000;
            }),
            "error", "psd.row_counts_past_end"},
        {"a PackBits row giving more than its width",
            with([](file& f) {
                // The packed lengths are true here, two bytes for each row. Only unpacking shows
                // the fault, when 97 bytes come out for a row of 40.
                std::string body;
                for (int i = 0; i < 30; ++i)
                    u16(body, 2);
                for (int i = 0; i < 30; ++i)
                    body += "\xA0\x01";  // a run of 97 bytes in a row of 40
                f.layers[0].channels[0].packed_override = body;
            }),
            "error", "psd.packbits_past_row"},
        {"a damaged row in a channel that a later one of its id replaces",
            with([](file& f) {
                // A sound red channel is added at the end, while channels[1], the first one of id
                // 0, gets the damaged rows. The load must fail although the later channel would
                // have replaced those pixels.
                f.layers[0].channels.push_back({0, plane(40, 30, [](int, int) { return 9; })});
                std::string body;
                for (int i = 0; i < 30; ++i)
                    u16(body, 2);
                for (int i = 0; i < 30; ++i)
                    body += "\xA0\x01";
                f.layers[0].channels[1].packed_override = body;
            }),
            "error", "psd.packbits_past_row"},
        {"a 36-byte mask block", with([](file& f) { f.layers[0].mask = mask20(0, 0, 1, 1, 0) + std::string(16, '\0'); }),
            "nop", "psd.mask_36"},
        {"a mask block of another size", with([](file& f) { f.layers[0].mask = std::string(12, '\0'); }), "error",
            "psd.mask_size"},
        {"channel compression 2", with([](file& f) { f.layers[0].channels[0].compression = 2; }), "nop",
            "psd.channel_compression"},
        {"bottom above top", with([](file& f) { f.layers[0].top = 50; f.layers[0].bottom = 10; }), "error",
            "psd.layer_rectangle"},
        {"16 bits per channel", with([](file& f) { f.depth = 16; }), "error", "psd.depth"},
        {"width 30001", with([](file& f) { f.width = 30001; }), "error", "psd.size"},
        {"width 0", with([](file& f) { f.width = 0; }), "error", "psd.size"},
        {"no channels", with([](file& f) { f.channels = 0; }), "error", "psd.channel_count"},
        {"merged image not PackBits",
            [&] {
                file f;
                std::string b = f.bytes();
                // The default file has no layers, so the merged image follows the 26-byte header
                // and three empty sections of 4 bytes each. Its compression word is at offset 38,
                // and the next line clears the low byte.
                const std::size_t at = 26 + 4 + 4 + 4;
                b[at + 1] = 0;  // compression 0
                return b;
            },
            "nop", "psd.merged_compression"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are made inside the checked expression, one load per case, and the loop goes
        // on after a mismatch.
        EXPECT_THROW_REASON(load_bytes(c.bytes()), c.text, c.reason);
    }
}

TEST_F(PsdReaderTest, UnsupportedModeShowsItsMessageAndOpensNothing)
{
    test::ui_harness ui;
    // Registered before the load, because the box comes up while the file is being read; IDOK is
    // the answer it gets.
    ui.screen().expect_message_box("対応していないモード", IDOK);
    file f;
    f.mode = 4;  // CMYK
    f.channels = 4;
    EXPECT_THROW_REASON(load_bytes(f.bytes()), "error", "psd.color_mode");
    // Shows that the expected message box did appear; the thrown error alone would not prove it.
    EXPECT_EQ(ui.screen().expectations_left(), 0u);
}

}  // namespace
}  // namespace paint
