// APD documents: a round trip of layers and their properties, the header
// fields, the opacity scale, names, blend indices, the thumbnail, and files
// damaged one fault at a time.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "formats/apd_format.h"
#include "formats/formats_fixture.h"
#include "image/blend/blend_key.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

// An APD file as bytes, field by field.
struct apd_bytes {
    std::string s;
    // Wider values are built from this one, so the low byte comes first whatever the byte order of
    // the host.
    void u8(int v) { s += char(v & 0xFF); }
    void u16(int v) { u8(v), u8(v >> 8); }
    // The comma operator fixes the order of the two halves: 0x12345678 is stored as 78 56 34 12.
    void u32(std::uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    // Appends the bytes alone, with no length and no terminator, so callers pad or terminate fixed
    // fields themselves.
    void text(const std::string& t) { s += t; }
};

// One layer of a fixture file.
struct apd_fixture_layer {
    std::string name = "layer";
    int blend = 0, opacity = 128, flags = 1;
    std::uint32_t pixel = 0;  // every pixel, bytes blue green red alpha in order
    int extra_pixels = 0;     // bytes beyond the image (negative: fewer)
};

// The default canvas is larger than one 64-pixel tile on both sides, so its image crosses tile
// borders. The size 10 covers the five 16-bit header fields, and 35 covers the 32 name bytes plus
// blend, opacity and flags.
struct apd_fixture {
    int width = 70, height = 66, header_size = 10, layer_header_size = 35, current = 0, word = 0;
    std::vector<apd_fixture_layer> layers{apd_fixture_layer{}};
    // The callback has to supply whatever should follow the header, because bytes() returns right
    // after it and writes neither the layer header size nor the layers.
    std::function<void(apd_bytes&)> damage_after_header;  // replaces the thumbnail when set

    std::string bytes() const
    {
        apd_bytes b;
        b.text("AZPDATA");
        b.u8(0);
        // The stated size leaves out the magic and this field itself. A value below 10 changes
        // only the number, since the five fields are written regardless.
        b.u32(std::uint32_t(header_size));
        b.u16(width), b.u16(height), b.u16(int(layers.size())), b.u16(word), b.u16(current);
        // Filler for a header longer than 10 bytes; it is nonzero so that a reader that does not
        // skip it picks up a wrong thumbnail size.
        for (int i = 10; i < header_size; ++i)
            b.u8(0xEE);
        if (damage_after_header) {
            damage_after_header(b);
            return b.s;
        }
        // A thumbnail of 2 by 1 pixels: its length field is 2 * 1 * 4 = 8, followed by two pixels
        // of four bytes.
        b.u16(2), b.u16(1), b.u32(8), b.u32(0xFFFFFFFF), b.u32(0xFFFFFFFF);
        b.u32(std::uint32_t(layer_header_size));
        for (const apd_fixture_layer& l : layers) {
            std::string name = l.name;
            // The name field is exactly 32 bytes: shorter names are filled with zeros, longer ones
            // are cut.
            name.resize(32, '\0');
            b.text(name);
            b.u8(l.blend), b.u8(l.opacity), b.u8(l.flags);
            for (int i = 35; i < layer_header_size; ++i)
                b.u8(0);
            std::string raw;
            // Computed as signed 64-bit so that a negative extra_pixels subtracts before the
            // conversion to size_t: 70 * 66 * 4 - 4 gives 18476.
            const std::size_t n = std::size_t(std::int64_t(width) * height * 4 + l.extra_pixels);
            // Byte i % 4 of the pixel value is taken, lowest first, so 0x80102030 repeats as 30 20
            // 10 80.
            for (std::size_t i = 0; i < n; ++i)
                raw += char(l.pixel >> (8 * (i % 4)));
            // compressBound gives the worst-case packed size, so compress2 has room for data that
            // does not shrink.
            std::string packed(compressBound(uLong(raw.size())), '\0');
            // Passed in as the capacity of the buffer and set by compress2 to the length really
            // used.
            uLongf size = uLongf(packed.size());
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), Z_DEFAULT_COMPRESSION);
            // The stored length is that of the packed data, not of the pixels; substr drops the
            // unused end of the buffer.
            b.u32(std::uint32_t(size));
            b.text(packed.substr(0, size));
        }
        return b.s;
    }
};

// Goes from the highest byte down to the lowest. The cast to uint8_t keeps a char above 0x7F from
// being sign-extended over the other bytes. The string must reach at least to at + 3.
std::uint32_t le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(s[at + std::size_t(i)]);
    return v;
}
int le16(const std::string& s, std::size_t at) { return std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8; }

// Where the layers of a written file start: after the header and the
// thumbnail.
std::size_t apd_layers_at(const std::string& s) { return 30 + le32(s, 26); }

class ApdTest : public formats_fixture::formats_test {
protected:
    // Goes through a real file, as the reader takes a stream. What load_apd raises passes through
    // to the caller, which the tests of damaged files depend on.
    std::unique_ptr<Pic> load(const std::string& bytes)
    {
        const std::string path = dir.file("in.apd");
        platform::write_whole_file(path.c_str(), bytes);
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(load_apd(&app.mgr, &stream));
    }
    std::string save(Pic* pic)
    {
        // A different name from the one load() uses, so a saved file and a loaded one never
        // overwrite each other.
        const std::string path = dir.file("out.apd");
        {
            // The inner block destroys the stream before the file is read back.
            c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
            EXPECT_EQ(save_apd(pic, &stream), 1);
            stream.flush();
        }
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }
    // Fills whole tiles, including the part of edge tiles outside the canvas. The pattern uses
    // canvas coordinates, so a tile put in the wrong place shows up, and the seed makes layers
    // differ. One pixel in five gets alpha 0 but keeps its colour bytes, which the round trip must
    // preserve too.
    void paint(Layer* layer, std::uint32_t seed)
    {
        for (int ty = 0; ty < layer->doc->tile_rows; ++ty)
            for (int tx = 0; tx < layer->doc->tile_columns; ++tx)
                doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(tx, ty), [&](int x, int y, unsigned char* p) {
                    const std::uint32_t v = seed * 2654435761u ^ std::uint32_t((tx * 64 + x) * 7 + (ty * 64 + y) * 131);
                    std::memcpy(p, &v, 4);
                    if ((x + y) % 5 == 0)
                        p[3] = 0;
                });
    }
};

TEST_F(ApdTest, RoundTripKeepsPixelsAndProperties)
{
    auto pic = make_pic(100, 70);
    const char* names[] = {"下書き", "hidden", "protected"};
    const blend_key keys[] = {blend_multiply, blend_add, blend_screen};
    for (int i = 0; i < 3; ++i) {
        Layer* layer = add_layer(pic.get());
        layer->name = names[i];
        layer->blend_key = keys[i];
        paint(layer, std::uint32_t(i + 1));
    }
    pic->layer_at(1)->visible = 0;
    pic->layer_at(2)->protect = 1;
    pic->layer_at(0)->opacity = 255;
    pic->layer_at(1)->opacity = 51;
    // The two bytes differ, so swapping them would be noticed.
    pic->apd_header_word = 0x1234;
    pic->rebuild_tree();
    pic->set_current_layer(pic->layer_at(2));
    const std::string bytes = save(pic.get());
    // The explicit length 8 keeps the closing zero byte in the comparison.
    ASSERT_EQ(bytes.substr(0, 8), std::string("AZPDATA\0", 8));
    EXPECT_EQ(le32(bytes, 8), 10u);
    EXPECT_EQ(le16(bytes, 12), 100);
    EXPECT_EQ(le16(bytes, 14), 70);
    EXPECT_EQ(le16(bytes, 16), 3);
    EXPECT_EQ(le16(bytes, 18), 0x1234);
    EXPECT_EQ(le16(bytes, 20), 2);
    // This offset points at the layer header size. The first layer starts 4 bytes later, with its
    // blend index at byte 32 and its opacity at byte 33.
    const std::size_t layers = apd_layers_at(bytes);
    EXPECT_EQ(le32(bytes, layers), 35u);
    EXPECT_EQ(std::uint8_t(bytes[layers + 4 + 33]), 128) << "opacity 255 is written as 128";
    EXPECT_EQ(std::uint8_t(bytes[layers + 4 + 32]), 1) << "'mul ' is index 1";

    auto back = load(bytes);
    ASSERT_EQ(back->layer_count(), 3);
    EXPECT_EQ(back->apd_header_word, 0x1234);
    // The stored index 2 must resolve to a layer of the new document, not merely to an equal
    // number.
    EXPECT_EQ(back->current_layer(), back->layer_at(2));
    for (int i = 0; i < 3; ++i) {
        Layer* a = pic->layer_at(i);
        Layer* b = back->layer_at(i);
        EXPECT_EQ(b->name, a->name);
        EXPECT_EQ(b->blend_key, a->blend_key);
        EXPECT_EQ(b->visible, a->visible);
        EXPECT_EQ(b->protect, a->protect);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(argb(b, x, y), argb(a, x, y)) << i << " at " << x << "," << y;
    }
    // Kept out of the loop because the 0..128 scale loses precision: 51 * 128 / 255 is stored as
    // 25, and 25 * 255 / 128 reads back as 49.
    EXPECT_EQ(back->layer_at(1)->opacity, 25 * 255 / 128);
}

TEST_F(ApdTest, OpacityScale)
{
    // Reading scales by 255 / 128 and drops the fraction: 64 gives 127.5 and so 127, 100 gives
    // 199. A stored 200 would give 398 and is held at 255.
    struct opacity_case {
        int stored, read;
    } const cases[] = {{128, 255}, {64, 127}, {100, 199}, {0, 0}, {200, 255}};
    for (const opacity_case& c : cases) {
        apd_fixture f;
        f.layers[0].opacity = c.stored;
        auto pic = load(f.bytes());
        EXPECT_EQ(pic->layer_at(0)->opacity, c.read) << c.stored;
        // Saved again unchanged, the file's own value goes back.
        const std::string again = save(pic.get());
        // Converting 127 back by truncation would give 63, so this catches an opacity that drifts
        // by one with each load and save. A stored 200 lies above the scale and goes back as 128.
        EXPECT_EQ(std::uint8_t(again[apd_layers_at(again) + 4 + 33]), std::min(c.stored, 128)) << c.stored;
    }
}

TEST_F(ApdTest, NamesAndBlendIndices)
{
    apd_fixture f;
    f.layers = {apd_fixture_layer{}, apd_fixture_layer{}};
    f.layers[0].blend = 14;
    f.layers[1].blend = 20;
    auto pic = load(f.bytes());
    EXPECT_EQ(pic->layer_at(0)->blend_key, make_blend_key("diff"));
    EXPECT_EQ(pic->layer_at(1)->blend_key, blend_normal) << "an index past the table reads as 'norm'";

    // Only 31 bytes fit, because the last byte of the field stays zero.
    pic->layer_at(0)->name = std::string(40, 'n');
    // The 31 usable bytes would end in the middle of the sixteenth character, so the whole
    // character has to go.
    pic->layer_at(1)->name = "あいうえおかきくけこさしすせそた";  // 32 bytes in CP932
    const std::string bytes = save(pic.get());
    const std::size_t first = apd_layers_at(bytes) + 4;
    // The second layer follows the 35-byte header of the first, its 4-byte length and its packed
    // image, so its position depends on how well the first one compressed.
    const std::size_t second = first + 35 + 4 + le32(bytes, first + 35);
    EXPECT_EQ(bytes.substr(first, 32), std::string(31, 'n') + '\0');
    // Reading and writing are not mirror images here: index 14 was read as 'diff', yet it does not
    // go back as 14.
    EXPECT_EQ(bytes[first + 32], 0) << "'diff' is written as index 0";
    // Cut on a character: fifteen characters, 30 bytes.
    EXPECT_EQ(bytes[second + 29] != 0 && bytes[second + 30] == 0 && bytes[second + 31] == 0, true);
    auto back = load(bytes);
    EXPECT_EQ(back->layer_at(1)->name, AnsiString("あいうえおかきくけこさしすせそ"));
}

TEST_F(ApdTest, ThumbnailIsHalvedWhileBothSidesAreAbove180)
{
    // 800 x 600 goes to 400 x 300 and then 200 x 150, where the height ends the halving. 360 x
    // 2000 stops after one step because a width of 180 is not above 180, and 181 halves to 90 with
    // the fraction dropped.
    struct size_case {
        int w, h, tw, th;
    } const cases[] = {{800, 600, 200, 150}, {360, 2000, 180, 1000}, {180, 4000, 180, 4000}, {181, 181, 90, 90}};
    for (const size_case& c : cases) {
        int w = 0, h = 0;
        apd_thumbnail_size(c.w, c.h, w, h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
    }
    // One halving, to 200 x 100; the height then stops it.
    auto pic = make_pic(400, 200);
    add_layer(pic.get());
    const std::string bytes = save(pic.get());
    EXPECT_EQ(le16(bytes, 22), 200);
    EXPECT_EQ(le16(bytes, 24), 100);
    EXPECT_EQ(le32(bytes, 26), 200u * 100u * 4u);
    EXPECT_EQ(std::uint8_t(bytes[30 + 3]), 255) << "the fourth byte of a thumbnail pixel";
}

TEST_F(ApdTest, FoldersAreWrittenAsOrdinaryLayers)
{
    auto pic = make_pic(64, 64);
    // Added from the bottom up: the folder's end, its content, then the folder itself. The three
    // come back as plain layers, so the count survives and the nesting does not.
    add_layer(pic.get())->kind = layer_kind_folder_end;
    add_layer(pic.get());
    add_layer(pic.get())->kind = layer_kind_open_folder;
    pic->rebuild_tree();
    auto back = load(save(pic.get()));
    ASSERT_EQ(back->layer_count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->layer_at(i)->kind, layer_kind_layer);
}

TEST_F(ApdTest, LongerHeadersAreSkipped)
{
    apd_fixture f;
    // Two extra bytes in both headers. A reader that ignored the stated sizes would take 0xEEEE as
    // the thumbnail width and the two zero bytes as part of the image length.
    f.header_size = 12;
    f.layer_header_size = 37;
    f.layers[0].pixel = 0x80102030;
    auto pic = load(f.bytes());
    // The last pixel of the 70 x 66 canvas, in tile (1, 1), so a shift anywhere earlier would
    // reach it.
    EXPECT_EQ(argb(pic->layer_at(0), 69, 65), 0x80102030u);
    EXPECT_EQ(pic->layer_at(0)->opacity, 255);
}

TEST_F(ApdTest, DamagedFilesFail)
{
    // Each case changes one thing in a valid fixture, and must fail with both the message and the
    // reason given, so that it is caught by the intended check and not by a later one.
    struct damage_case {
        const char* what;
        std::function<void(apd_fixture&)> damage;
        const char* text;
        const char* reason;
    } const cases[] = {
        {"width 0", [](apd_fixture& f) { f.width = 0; }, "error", "apd.size"},
        {"height 30001", [](apd_fixture& f) { f.height = 30001; }, "error", "apd.size"},
        {"header size 9", [](apd_fixture& f) { f.header_size = 9; }, "error", "apd.header_size"},
        {"layer header size 34", [](apd_fixture& f) { f.layer_header_size = 34; }, "error", "apd.layer_header_size"},
        {"no layers", [](apd_fixture& f) { f.layers.clear(); }, "error", "apd.too_short_for_layers"},
        {"a layer count the file cannot hold",
            [](apd_fixture& f) {
                // 30000 is still an accepted side, so the failure has to come from comparing the
                // layers with the file, which ends after the header.
                f.width = f.height = 30000;
                f.damage_after_header = [](apd_bytes&) {};
            },
            "error", "apd.too_short_for_layers"},
        {"a thumbnail past the end",
            [](apd_fixture& f) {
                f.damage_after_header = [](apd_bytes& b) { b.u16(1), b.u16(1), b.u32(0x7FFFFFF0), b.text(std::string(100, '\0')); };
            },
            "error", "apd.thumbnail_size"},
        {"an image length past the end",
            [](apd_fixture& f) {
                f.damage_after_header = [](apd_bytes& b) {
                    // An empty thumbnail and a zeroed layer header lead up to the bad length.
                    // Taken as a signed number, 0xFFFFFFF0 would be -16 and pass a plain upper
                    // limit.
                    b.u16(0), b.u16(0), b.u32(0), b.u32(35), b.text(std::string(35, '\0')), b.u32(0xFFFFFFF0);
                    b.text(std::string(4000, 'x'));
                };
            },
            "error", "apd.image_length"},
        {"an image one pixel short", [](apd_fixture& f) { f.layers[0].extra_pixels = -4; }, "error", "apd.image_short"},
        {"an image one pixel long", [](apd_fixture& f) { f.layers[0].extra_pixels = 4; }, "error", "apd.image_long"},
        {"a stream that is not zlib",
            [](apd_fixture& f) {
                f.damage_after_header = [](apd_bytes& b) {
                    // The length matches the bytes present, so only their content is wrong: 0x78
                    // may start a zlib stream, but 0x7878 is not a multiple of 31, as its header
                    // check demands.
                    b.u16(0), b.u16(0), b.u32(0), b.u32(35), b.text(std::string(35, '\0')), b.u32(4000);
                    b.text(std::string(4000, 'x'));
                };
            },
            "error", "apd.image_damaged"},
    };
    for (const damage_case& c : cases) {
        apd_fixture f;
        c.damage(f);
        EXPECT_THROW_REASON(load(f.bytes()), c.text, c.reason) << c.what;
    }
    apd_fixture bad_magic;
    std::string bytes = bad_magic.bytes();
    bytes[2] = 'X';
    EXPECT_THROW_REASON(load(bytes), "error", "apd.magic");
    bytes = apd_fixture{}.bytes();
    // The cuts fall inside the magic, just before the current layer index, and inside the last
    // packed image.
    for (std::size_t cut : {std::size_t(5), std::size_t(20), bytes.size() - 10}) {
        try {
            load(bytes.substr(0, cut));
            ADD_FAILURE() << "a file cut at " << cut << " was read";
        } catch (const Exception& e) {
            // Where the data runs out decides which of the two messages is raised, so either is
            // accepted.
            EXPECT_TRUE(std::string(e.what()) == "error" || std::string(e.what()) == "load error") << e.what();
        }
    }
}

}  // namespace
}  // namespace paint
