// The PSD writer: its records byte for byte, and a round trip of a picture
// with every feature through the reader.
#include <gtest/gtest.h>

#include <functional>

#include "formats/formats_fixture.h"
#include "formats/psd_builder.h"
#include "formats/psd_parse.h"
#include "formats/psd_tasks.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/mask/alpha_channel.h"

namespace paint {
namespace {

using formats_fixture::formats_test;

// Tests build a picture in memory, save it with save_bytes, and then check the bytes in one of two
// ways. psd_parse reads them as raw records, so the layout can be compared byte for byte, or
// load_bytes brings them back as a Pic to hold against the one that was saved. The helpers here
// put pixels and alpha channels into the picture before the save. Layers are added bottom to top,
// so the n-th layer added is record n in the file and layer_at(n) in both pictures.
class PsdWriterTest : public formats_test {
public:
    // The case table's builders call these.
    using formats_test::add_layer;
    using formats_test::app;

    // Paints a rectangle of the layer's base grid in one colour.
    void paint_rect(Layer* layer, int x0, int y0, int x1, int y1, unsigned b, unsigned g, unsigned r, unsigned a)
    {
        // The right and bottom edges are exclusive, hence the minus one: a rectangle ending at 64
        // stays in tile 0, while one from 60 to 96 touches tiles 0 and 1.
        for (int ty = y0 / 64; ty <= (y1 - 1) / 64; ++ty)
            for (int tx = x0 / 64; tx <= (x1 - 1) / 64; ++tx) {
                auto* tile = layer->base_tile(tx, ty);
                // Taken before the fill writes to the tile. Outside the rectangle, a tile that had
                // no data is cleared to transparent, and a tile painted earlier keeps its pixels,
                // so several rectangles can share a tile.
                const bool fresh = !tile->data;
                doc_fixture::fill_tile_with(&app.mgr, tile, [&](int x, int y, unsigned char* p) {
                    const int px = tx * 64 + x, py = ty * 64 + y;
                    if (px >= x0 && px < x1 && py >= y0 && py < y1) {
                        // Pixels are stored blue, green, red, alpha, in the order of the
                        // parameters.
                        p[0] = std::uint8_t(b);
                        p[1] = std::uint8_t(g);
                        p[2] = std::uint8_t(r);
                        p[3] = std::uint8_t(a);
                    } else if (fresh) {
                        std::memset(p, 0, 4);
                    }
                });
            }
        layer->doc->invalidate_layer(layer);
    }
    // The picture's list holds the channel, and the returned pointer is only for reaching its
    // tiles; callers don't delete it. Tests allocate the tiles they want painted and leave the
    // others without data.
    AlphaChannel* add_alpha(Pic* pic, const char* name)
    {
        auto* channel = new AlphaChannel(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows, pic);
        channel->name = name;
        pic->alpha_channels.push_back(channel);
        return channel;
    }
};

// One row of the table: build fills a new picture of the given size, and check sees the parsed
// file after the save. These are std::function because one builder captures a local object.
struct writer_case {
    const char* name;
    int width, height;
    std::function<void(PsdWriterTest*, Pic*)> build;
    std::function<void(const psd_parse::file&)> check;
};

TEST_F(PsdWriterTest, EdgeCases)
{
    // A layer keeps a pointer to this object until its picture is saved in the loop below, so it
    // must be declared outside the builder that uses it.
    c_blend_func_data plugin;
    plugin.key = "Plug";
    const writer_case cases[] = {
        {"an empty layer: rectangle 0 and four channels of the compression word", 96, 80,
            [](PsdWriterTest* t, Pic* p) { t->add_layer(p); },
            [](const psd_parse::file& f) {
                const auto& r = f.records.at(0);
                // The OR of the four edges is 0 only when each of them is 0.
                EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
                ASSERT_EQ(r.channels.size(), 4u);
                for (int i = 0; i < 4; ++i) {
                    // Channel ids run -1, 0, 1, 2: transparency first, then red, green and blue. A
                    // length of 2 leaves room for the compression word and no rows.
                    EXPECT_EQ(r.channels[std::size_t(i)].first, i - 1);
                    EXPECT_EQ(r.channels[std::size_t(i)].second, 2u);
                }
            }},
        {"a full layer of a 100 x 100 canvas: tile-aligned rectangle to 128", 100, 100,
            [](PsdWriterTest* t, Pic* p) { t->paint_rect(t->add_layer(p), 0, 0, 100, 100, 1, 2, 3, 255); },
            [](const psd_parse::file& f) {
                const auto& r = f.records.at(0);
                // The rectangle grows to whole 64-pixel tiles: 100 needs two tiles each way, so
                // the edge is 2 * 64 = 128, past the canvas.
                EXPECT_EQ(r.bottom, 128);
                EXPECT_EQ(r.right, 128);
                EXPECT_EQ(r.top, 0);
                // Compression word, 128 row counts and rows of 128 bytes.
                EXPECT_EQ(f.channel_data.at(1).substr(0, 2), std::string("\0\1", 2));
            }},
        {"a hidden protected layer: flags 3; opacity and clipping", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                Layer* l = t->add_layer(p);
                l->visible = 0;
                l->protect = 1;
                l->opacity = 128;
                l->clipping = 1;
            },
            [](const psd_parse::file& f) {
                // Bit 0 is protected transparency and bit 1 is hidden, so 1 + 2 = 3.
                EXPECT_EQ(f.records.at(0).flags, 3u);
                EXPECT_EQ(f.records.at(0).opacity, 128u);
                EXPECT_EQ(f.records.at(0).clipping, 1u);
            }},
        {"a pass-through folder and its end marker", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                // The end marker goes in first because it lies below the folder's contents and the
                // folder's own record lies above them. That makes the marker record 0 and the
                // folder record 1.
                Layer* end = t->add_layer(p);
                end->kind = layer_kind_folder_end;
                end->name = "</Layer group>";
                Layer* folder = t->add_layer(p);
                folder->kind = layer_kind_open_folder;
                folder->pass_through = 1;
                folder->blend_key = blend_pass;
            },
            [](const psd_parse::file& f) {
                EXPECT_EQ(f.records.at(1).key, "pass");
                // Type 1 is an open folder, followed by the signature and the blend key: 4 + 4 + 4
                // = 12 bytes. The end marker is type 3 and has the four type bytes alone.
                EXPECT_EQ(f.records.at(1).lsct, std::string("\0\0\0\1" "8BIMpass", 12));
                EXPECT_EQ(f.records.at(0).lsct, std::string("\0\0\0\3", 4));
                EXPECT_EQ(f.records.at(0).name, "</Layer group>");
            }},
        {"bit tags: a one-bit red ink, a name already tagged, an eight-bit layer", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                Layer* ink = t->add_layer(p);
                ink->name = "ink";
                ink->color_type = layer_color_1bit;
                ink->draw_color[0] = 255;
                Layer* x = t->add_layer(p);
                // A name that already holds the bit tag is written as it stands: no second tag is
                // added, and no colour tag either.
                x->name = "x[1bit]";
                x->color_type = layer_color_1bit;
                Layer* tone = t->add_layer(p);
                tone->name = "tone";
                tone->color_type = layer_color_8bit;
                tone->draw_color[2] = 255;
            },
            [](const psd_parse::file& f) {
                EXPECT_EQ(f.records.at(0).name, "ink[1bit][#255,0,0]");
                EXPECT_EQ(f.records.at(1).name, "x[1bit]");
                EXPECT_EQ(f.records.at(2).name, "tone[8bit][#0,0,255]");
            }},
        {"blend keys: a plug-in's key, qass without a plug-in as norm", 96, 80,
            [&plugin](PsdWriterTest* t, Pic* p) {
                Layer* a = t->add_layer(p);
                a->blend_key = blend_plugin;
                a->blend_func = &plugin;
                Layer* b = t->add_layer(p);
                // No blend_func is set here, so there is no key to take from a plug-in and the
                // record falls back to normal.
                b->blend_key = blend_plugin;
                Layer* c = t->add_layer(p);
                c->blend_key = blend_screen;
            },
            [](const psd_parse::file& f) {
                EXPECT_EQ(f.records.at(0).key, "Plug");
                EXPECT_EQ(f.records.at(1).key, "norm");
                EXPECT_EQ(f.records.at(2).key, "scrn");
            }},
        {"two alpha channels a and bc: resource 1006 of 5 bytes padded, five channels", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                t->add_layer(p);
                t->add_alpha(p, "a");
                t->add_alpha(p, "bc");
            },
            [](const psd_parse::file& f) {
                // Three colour channels plus the two alpha channels.
                EXPECT_EQ(f.channels, 5u);
                // Each name is a length byte and its characters: 2 bytes for "a" and 3 for "bc".
                // The total of 5 is odd, so one padding byte follows that the size doesn't count.
                EXPECT_EQ(f.resources.at(1006), std::string("\1a\2bc"));
                EXPECT_EQ(f.resource_padding.at(1006), 1u);
            }},
        {"names of 3 and 4 bytes take 4 and 8; current layer 1; resolution", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                t->add_layer(p)->name = "abc";
                Layer* b = t->add_layer(p);
                b->name = "abcd";
                p->set_current_layer(b);
            },
            [](const psd_parse::file& f) {
                // The field holds the length byte and the name, rounded up to a multiple of 4: 1 +
                // 3 = 4 fits exactly, while 1 + 4 = 5 becomes 8.
                EXPECT_EQ(f.records.at(0).name_field, 4u);
                EXPECT_EQ(f.records.at(1).name_field, 8u);
                // The current layer's index as a big-endian 16-bit number.
                EXPECT_EQ(f.resources.at(1024), std::string("\0\1", 2));
                EXPECT_EQ(f.resources.at(1005).size(), 16u);
                // 0x0258 is 600, in 16.16 fixed point with a zero fraction.
                EXPECT_EQ(f.resources.at(1005).substr(0, 4), std::string("\x02\x58\0\0", 4));
            }},
        {"a 300-byte one-bit name is cut on a character boundary, its tags whole", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                Layer* l = t->add_layer(p);
                // The first character has no CP932 form: the name is written
                // as UTF-8, three bytes for each of the others.
                std::string name = "\xF0\x9F\x98\x80";
                for (int i = 0; i < 100; ++i)
                    name += "線";
                l->name = AnsiString(name);
                l->color_type = layer_color_1bit;
            },
            [](const psd_parse::file& f) {
                const std::string& n = f.records.at(0).name;
                EXPECT_LE(n.size(), 255u);
                // The tags take 14 bytes, which leaves 241 of the 255 for the name: the 4-byte
                // first character and at most (241 - 4) / 3 = 79 of the 100 that follow.
                const std::string tag = "[1bit][#0,0,0]";
                // Must hold before the subtractions below, which are unsigned and would wrap on a
                // shorter name.
                ASSERT_GE(n.size(), tag.size());
                EXPECT_EQ(n.substr(n.size() - tag.size()), tag);
                EXPECT_EQ(n.substr(0, 4), "\xF0\x9F\x98\x80");
                EXPECT_EQ((n.size() - tag.size() - 4) % 3, 0u);  // whole characters
            }},
        {"a mask with empty tiles is written with default colour 255", 96, 80,
            [](PsdWriterTest* t, Pic* p) {
                Layer* l = t->add_layer(p);
                t->paint_rect(l, 0, 0, 10, 10, 1, 1, 1, 255);
                l->mask = std::make_unique<LayerMask>(l);
                // Of the canvas's 2 x 2 tiles only the lower right one gets mask data, so the
                // saved rectangle should be that tile alone.
                t_tile<64, 1>* m = l->mask->tiles->tile_at(1, 1);
                t->app.sc_mgr.alloc(m);
                std::memset(m->data, 9, 64 * 64);
            },
            [](const psd_parse::file& f) {
                const auto& r = f.records.at(0);
                ASSERT_EQ(r.channels.size(), 5u);
                EXPECT_EQ(r.channels[4].first, -2);
                ASSERT_EQ(r.mask.size(), 20u);
                // Top, left, bottom, right: 0x40 is 64 and 0x80 is 128, the bounds of tile (1, 1).
                // The byte after them is the value for everything outside, where the mask has no
                // tiles.
                EXPECT_EQ(r.mask.substr(0, 16), std::string("\0\0\0\x40\0\0\0\x40\0\0\0\x80\0\0\0\x80", 16));
                EXPECT_EQ(static_cast<unsigned char>(r.mask[16]), 255);
            }},
    };
    for (const writer_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own picture, so nothing carries over. The tree is rebuilt after build
        // because builders set a layer's kind only once the layer has been added.
        auto pic = std::make_unique<Pic>(&app.mgr, c.width, c.height);
        c.build(this, pic.get());
        pic->rebuild_tree();
        c.check(psd_parse::parse(save_bytes(pic.get())));
    }
}

TEST_F(PsdWriterTest, UnicodeNameFollowsThePascalName)
{
    // The Pascal name stays in this program's byte form (CP932, or UTF-8
    // when a character has no CP932 form); the "luni" block after it holds
    // the whole name, tags included, and is what our reader takes back.
    std::string limit_name, limit_bytes;
    // Each character is 2 bytes in CP932, so 127 of them with the final "z" make 255 bytes, the
    // most a Pascal length byte can count.
    for (int i = 0; i < 127; ++i) {
        limit_name += "あ";
        limit_bytes += "\x82\xA0";
    }
    std::u16string limit_units(127, u'あ');
    // pascal holds the expected bytes of the short name and units the expected UTF-16 of the
    // "luni" block. A null name stands for the limit case, whose text is built at run time.
    const struct {
        const char* name;
        int color_type;
        std::string pascal;
        std::u16string units;
    } cases[] = {
        {"レイヤー1", 0, "\x83\x8C\x83\x43\x83\x84\x81\x5B" "1", u"レイヤー1"},
        {"線画 ペン", 0, "\x90\xFC\x89\xE6 \x83\x79\x83\x93", u"線画 ペン"},
        {"Layer 1", 0, "Layer 1", u"Layer 1"},
        {"", 0, "", u""},
        {nullptr, 0, limit_bytes + "z", limit_units + u"z"},
        {"ペン\xF0\x9F\x98\x80", 0, "ペン\xF0\x9F\x98\x80", u"ペン\U0001F600"},
        {"線画", layer_color_1bit, "\x90\xFC\x89\xE6[1bit][#0,0,0]", u"線画[1bit][#0,0,0]"},
    };
    auto pic = std::make_unique<Pic>(&app.mgr, 64, 64);
    // All names go into one picture, so case i is layer i and record i.
    for (const auto& c : cases) {
        Layer* layer = add_layer(pic.get());
        layer->name = AnsiString(c.name ? std::string(c.name) : limit_name + "z");
        layer->color_type = std::uint8_t(c.color_type);
    }
    pic->rebuild_tree();
    const std::string bytes = save_bytes(pic.get());
    const psd_parse::file f = psd_parse::parse(bytes);
    std::unique_ptr<Pic> back = load_bytes(bytes);
    ASSERT_EQ(back->layer_count(), int(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.records.at(i).name, cases[i].pascal);
        // The whole block is compared. The emoji takes two UTF-16 units, a surrogate pair, and the
        // tagged name keeps its tags here too.
        EXPECT_EQ(f.records.at(i).blocks, psd_build::luni(cases[i].units));
        // Compared with the source layer, not with the written text: the reader has to strip the
        // tags from the last name and turn them back into the colour type.
        EXPECT_EQ(back->layer_at(int(i))->name, pic->layer_at(int(i))->name);
        EXPECT_EQ(back->layer_at(int(i))->color_type, cases[i].color_type);
    }
    // Confirms that the limit case really sits at the limit and was not cut.
    EXPECT_EQ(f.records.at(4).name.size(), 255u);
}

TEST_F(PsdWriterTest, NullPictureWritesNothing)
{
    // The stream is a real open file, so a result of 0 comes from the missing picture and not from
    // the stream.
    c_write_stream stream(new TFileStream(dir.file("x.psd").c_str(), fmCreate));
    EXPECT_EQ(save_psd(nullptr, &stream), 0);
    EXPECT_EQ(save_psd_cpicture(nullptr, &stream), 0);
}

// The checks at the end find layers by index: 2 is the base, 5 the one-bit layer and 7 the masked
// one. Adding or moving a layer here means changing those numbers.
TEST_F(PsdWriterTest, RoundTripKeepsEverything)
{
    auto pic = std::make_unique<Pic>(&app.mgr, 96, 80);
    Pic* p = pic.get();
    // Bottom to top: a hidden protected layer, an end marker, a clipped
    // screen layer inside a pass-through folder, the base it clips to, the
    // folder, a one-bit layer with a long name, an eight-bit layer, a
    // masked layer.
    Layer* hidden = add_layer(p);
    hidden->name = "隠し";
    hidden->visible = 0;
    hidden->protect = 1;
    paint_rect(hidden, 0, 0, 96, 80, 10, 20, 30, 255);
    Layer* end = add_layer(p);
    end->kind = layer_kind_folder_end;
    end->name = "</Layer group>";
    Layer* base = add_layer(p);
    base->name = "base";
    // Crosses the tile edge at 64 in both directions, so the layer is put together from four
    // tiles.
    paint_rect(base, 5, 5, 70, 70, 0, 0, 200, 255);
    Layer* clipped = add_layer(p);
    clipped->name = "影";
    clipped->clipping = 1;
    clipped->blend_key = blend_screen;
    clipped->opacity = 128;
    paint_rect(clipped, 60, 60, 96, 80, 50, 60, 70, 128);
    Layer* folder = add_layer(p);
    folder->name = "フォルダ";
    folder->kind = layer_kind_open_folder;
    folder->pass_through = 1;
    folder->blend_key = blend_pass;
    Layer* ink = add_layer(p);
    ink->name = AnsiString(std::string(300, 'k'));
    ink->color_type = layer_color_1bit;
    ink->draw_color[0] = 255;
    // The grid's value packs the kind in the low byte and the draw colour above it, red in bits 8
    // to 15 and blue in bits 24 to 31. It has to agree with color_type and draw_color set on the
    // layer.
    ink->image->base->set_tile_kind_and_color(layer_color_1bit | 255u << 8);
    paint_rect(ink, 0, 0, 30, 3, 0, 0, 255, 255);
    Layer* tone = add_layer(p);
    tone->name = "tone";
    tone->color_type = layer_color_8bit;
    tone->draw_color[2] = 255;
    tone->image->base->set_tile_kind_and_color(layer_color_8bit | 255u << 24);
    paint_rect(tone, 64, 0, 96, 40, 255, 0, 0, 100);
    Layer* masked = add_layer(p);
    masked->name = "masked";
    paint_rect(masked, 0, 0, 96, 80, 1, 2, 3, 255);
    masked->mask = std::make_unique<LayerMask>(masked);
    // Tile (0, 1) covers columns 0 to 63 from row 64 down; the mask check below relies on that.
    t_tile<64, 1>* m = masked->mask->tiles->tile_at(0, 1);
    app.sc_mgr.alloc(m);
    std::memset(m->data, 40, 64 * 64);
    AlphaChannel* a1 = add_alpha(p, "アルファ1");
    app.sc_mgr.alloc(a1->tiles->tile_at(1, 0));
    std::memset(a1->tiles->tile_at(1, 0)->data, 99, 64 * 64);
    add_alpha(p, "second");
    p->rebuild_tree();
    p->set_current_layer(p->layer_at(2));

    const std::string bytes = save_bytes(p);
    // Read from the raw record, because the loaded picture holds only the restored name and can't
    // show where the short one was cut.
    const std::size_t f_ink_pascal_size = psd_parse::parse(bytes).records.at(5).name.size();
    std::unique_ptr<Pic> back = load_bytes(bytes);
    // Stops here on a mismatch, as the loop below indexes both pictures.
    ASSERT_EQ(back->layer_count(), p->layer_count());
    for (int i = 0; i < p->layer_count(); ++i) {
        Layer* a = p->layer_at(i);
        Layer* b = back->layer_at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(b->name, a->name);
        EXPECT_EQ(b->kind, a->kind);
        EXPECT_EQ(b->visible, a->visible);
        EXPECT_EQ(b->protect, a->protect);
        EXPECT_EQ(b->opacity, a->opacity);
        EXPECT_EQ(b->clipping, a->clipping);
        EXPECT_EQ(b->pass_through, a->pass_through);
        EXPECT_EQ(b->blend_key, a->blend_key);
        EXPECT_EQ(b->color_type, a->color_type);
        EXPECT_EQ(0, std::memcmp(b->draw_color, a->draw_color, 3));
        EXPECT_EQ(b->has_mask(), a->has_mask());
        // A step of 3 doesn't divide 64, so each tile is sampled at different offsets.
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 96; x += 3)
                ASSERT_EQ(argb(b, x, y), argb(a, x, y)) << x << "," << y;
    }
    Layer* ink_back = back->layer_at(5);
    EXPECT_EQ(ink_back->color_type, layer_color_1bit);
    // The Pascal name is cut short of 255 bytes; the Unicode name brings
    // the whole name back.
    EXPECT_EQ(f_ink_pascal_size, 255u);
    EXPECT_EQ(ink_back->name.str(), std::string(300, 'k'));
    Layer* masked_back = back->layer_at(7);
    // Steps of 7 reach rows 70 and 77 in the painted tile. All other points lie in tiles without
    // data, which must read as 255.
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 96; x += 7)
            EXPECT_EQ(mask_at(masked_back, x, y), y >= 64 && x < 64 ? 40 : 255) << x << "," << y;
    ASSERT_EQ(back->alpha_channels.size(), 2);
    EXPECT_EQ(back->alpha_channels.at(0)->name, "アルファ1");
    EXPECT_EQ(back->alpha_channels.at(1)->name, "second");
    t_tile_r<64, 1> alpha(back->alpha_channels.at(0)->tiles->tile_at(1, 0));
    ASSERT_NE(alpha.pixels, nullptr);
    EXPECT_EQ(alpha.pixels[5], 99);
    EXPECT_EQ(back->layer_index(back->current_layer()), 2);

}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

// The same picture is saved and reloaded on one thread and then on the pool, and the bytes must
// match. At 700 x 300 it has 11 x 5 tiles, with 60 pixels used in the last column and 44 rows in
// the last row.
TEST_F(PsdWriterTest, OneWorkerAndAllWriteAndReadTheSame)
{
    auto pic = std::make_unique<Pic>(&app.mgr, 700, 300);
    for (int i = 0; i < 3; ++i) {
        Layer* l = add_layer(pic.get());
        // The rectangles shrink and fade from layer to layer: alpha is 255, 195 and 135, and the
        // third covers (20, 10) to (640, 286).
        paint_rect(l, 10 * i, 5 * i, 700 - 30 * i, 300 - 7 * i, unsigned(40 * i), 90, unsigned(200 - i), unsigned(255 - 60 * i));
    }
    // Varied pixels over every tile, the canvas's last partial column of
    // tiles included: each byte must come back in its place.
    Layer* varied = add_layer(pic.get());
    for (int ty = 0; ty < pic->tile_rows; ++ty)
        for (int tx = 0; tx < pic->tile_columns; ++tx)
            doc_fixture::fill_tile_with(&app.mgr, varied->base_tile(tx, ty), [&](int x, int y, unsigned char* p) {
                // The value depends on the pixel's position in the picture, so tiles or rows that
                // trade places show up as differences. The unsigned products wrap by design.
                const std::uint32_t v = std::uint32_t(tx * 64 + x) * 2654435761u ^ std::uint32_t(ty * 64 + y) * 40503u;
                std::memcpy(p, &v, 4);
                // Keeps alpha at 1 or more, so no pixel is fully transparent.
                p[3] |= 1;
            });
    // A mask painted in some tiles only, and an alpha channel: their planes
    // are filled, coded and read back on the workers too.
    Layer* masked = pic->layer_at(1);
    masked->mask = std::make_unique<LayerMask>(masked);
    // Columns 2 to 8 of tile row 2. The bytes step by 7 modulo 256 from a start that differs per
    // column: tile 2 begins 2, 9, 16 and tile 3 begins 3, 10, 17.
    for (int c = 2; c < 9; ++c) {
        t_tile<64, 1>* m = masked->mask->tiles->tile_at(c, 2);
        app.sc_mgr.alloc(m);
        for (int i = 0; i < 64 * 64; ++i)
            m->data[i] = std::uint8_t(i * 7 + c);
    }
    AlphaChannel* alpha = add_alpha(pic.get(), "alpha");
    app.sc_mgr.alloc(alpha->tiles->tile_at(3, 1));
    std::memset(alpha->tiles->tile_at(3, 1)->data, 77, 64 * 64);
    pic->rebuild_tree();
    pic->recomposite_all();
    // The pool name is shared by the whole program, so it is put back before the second save. Keep
    // ASSERT checks out of this stretch: a failing one returns from the test and would leave the
    // name changed for later tests.
    const AnsiString pool = format_task_pool;
    format_task_pool = "update";  // never given a pool: one thread
    const std::string alone = save_bytes(pic.get());
    // A second generation, read and written again on one thread, so that the reader is compared as
    // well as the writer.
    const std::string alone_back = save_bytes(load_bytes(alone).get());
    format_task_pool = pool;
    const std::string shared = save_bytes(pic.get());
    EXPECT_EQ(alone, shared);
    EXPECT_EQ(save_bytes(load_bytes(shared).get()), alone_back);
    std::unique_ptr<Pic> back = load_bytes(shared);
    ASSERT_EQ(back->layer_count(), pic->layer_count());
    // Equal bytes would not reveal a mistake that both ways of running share, so each pixel is
    // also held against the source picture.
    for (int i = 0; i < pic->layer_count(); ++i)
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 700; ++x)
                ASSERT_EQ(argb(back->layer_at(i), x, y), argb(pic->layer_at(i), x, y)) << i << ": " << x << "," << y;
}

}  // namespace
}  // namespace paint
