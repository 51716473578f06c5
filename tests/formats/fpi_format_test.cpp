// The single-image format: what the writer writes, a saved picture read
// back as its composite with its alpha channels, the header's items, PSD
// structures after the header, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/formats_fixture.h"
#include "formats/fpi_format.h"
#include "formats/psd_builder.h"
#include "image/mask/alpha_channel.h"
#include "image/tiles/tile_access.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

// The items of an fpi file, byte by byte.
struct fpi_bytes {
    // A new builder already holds the magic, so a piece meant to follow another must drop its
    // first 4 bytes.
    std::string s = "FPI0";
    // Name lengths take one byte, so a name can have at most 255 bytes. Nothing checks that a
    // block is closed, which lets tests leave one open.
    fpi_bytes& open(const std::string& name)
    {
        s += '{';
        s += char(name.size());
        s += name;
        return *this;
    }
    fpi_bytes& close()
    {
        s += '}';
        return *this;
    }
    // The value follows the name with its highest byte first, as fpi_item() reads it.
    fpi_bytes& item(const std::string& name, std::int32_t v)
    {
        s += 'i';
        s += char(name.size());
        s += name;
        psd_build::u32(s, std::uint32_t(v));
        return *this;
    }
    // Unlike an integer, the value carries its own length byte, so it too is limited to 255 bytes.
    fpi_bytes& text(const std::string& name, const std::string& v)
    {
        s += 's';
        s += char(name.size());
        s += name;
        s += char(v.size());
        s += v;
        return *this;
    }
    // The usual header of a w x h RGB file with channels channels.
    fpi_bytes& header(int w, int h, int channels = 3)
    {
        // The block stays open so that a test can add items before close(). Adding an item again,
        // such as a second depth, relies on the reader letting the later value win.
        return open("fpi_header").item("num_channel", channels).item("height", h).item("width", w).item("depth", 8)
            .item("mode", 3);
    }
};

// The PSD structures that follow the image resources: the layer and mask
// section and the image data.
std::string psd_after_resources(const psd_build::file& f) { return f.bytes().substr(26 + 4 + 4 + f.resources.size()); }

// The value of the first integer item of that name.
std::int32_t fpi_item(const std::string& s, const std::string& name)
{
    // With the type letter and the length in the tag, a string item or a longer name ending the
    // same way does not match.
    const std::string tag = std::string("i") + char(name.size()) + name;
    const std::size_t at = s.find(tag);
    EXPECT_NE(at, std::string::npos) << name;
    // EXPECT_NE does not leave the function, so this return prevents reading from an offset of
    // npos.
    if (at == std::string::npos)
        return -99999;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at + tag.size());
    // Widened to unsigned before shifting, so a top byte of 0x80 or more does not overflow a
    // signed int.
    return std::int32_t(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
}

class FpiTest : public formats_fixture::formats_test {
protected:
    // Errors raised by load_fpi reach the caller, as the tests of damaged files need.
    std::unique_ptr<Pic> load(const std::string& bytes)
    {
        const std::string path = dir.file("in.fpi");
        platform::write_whole_file(path.c_str(), bytes);
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(load_fpi(&app.mgr, &stream));
    }
    std::string save(Pic* pic)
    {
        const std::string path = dir.file("out.fpi");
        {
            // The stream must be gone before the file is read back, hence the inner block.
            c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
            EXPECT_EQ(save_fpi(pic, &stream), 1);
            stream.flush();
        }
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }
    // Fills only tile (0, 0) with the value; the remaining tiles get no data, and alpha_at() reads
    // those as 0.
    AlphaChannel* add_alpha(Pic* pic, std::uint8_t value)
    {
        auto* channel = new AlphaChannel(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows, pic);
        pic->alpha_channels.push_back(channel);
        t_tile<64, 1>* tile = channel->tiles->tile_at(0, 0);
        // The tile needs storage before the writer below can hand out its pixels.
        pic->sc_tile_mgr->alloc(tile);
        t_tile_w<64, 1> w(tile);
        std::memset(w.pixels, value, 64 * 64);
        return channel;
    }
    // A tile without data counts as 0 here, whereas mask_at() in the fixture gives 255 for one.
    static int alpha_at(AlphaChannel* channel, int x, int y)
    {
        t_tile_r<64, 1> r(channel->tiles->tile_at(x / 64, y / 64));
        return r.pixels ? r.pixels[(y % 64) * 64 + x % 64] : 0;
    }
};

TEST_F(FpiTest, SavedPictureReopensAsItsComposite)
{
    auto pic = make_pic(90, 70);
    for (int i = 0; i < 3; ++i) {
        Layer* layer = add_layer(pic.get());
        layer->name = i == 1 ? "線画" : "layer";
        // Layers 0 and 2 overlap in tile (0, 0) while layer 1 lies alone in tile (1, 0), so the
        // composite has both blended and single areas, and the bottom tiles stay unpainted.
        doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(i % 2, 0), [&](int x, int y, unsigned char* p) {
            // The casts wrap around on purpose of the pattern: x = 63 in layer 2 gives 189 + 100 =
            // 289, stored as 33.
            p[0] = std::uint8_t(x * 3 + i * 50);
            p[1] = std::uint8_t(y * 2);
            p[2] = std::uint8_t(i * 80);
            p[3] = std::uint8_t((x + y) * 2 + i * 20);
        });
    }
    pic->rebuild_tree();
    pic->set_current_layer(pic->layer_at(1));
    add_alpha(pic.get(), 200);
    add_alpha(pic.get(), 7);
    // The number 350 sits in the upper 16 bits; the lower 16 are zero.
    pic->resolution_record[0] = 350 << 16;
    pic->resolution_record[3] = 350 << 16;
    const std::string bytes = save(pic.get());
    // The literal is split because the f of fpi_header is a hex digit and would otherwise be read
    // as part of \x0a. That byte is the name length, 10.
    EXPECT_EQ(bytes.substr(0, 16), std::string("FPI0{\x0a" "fpi_header"));
    // Three colour channels plus the two alpha channels added above.
    EXPECT_EQ(fpi_item(bytes, "num_channel"), 5);
    EXPECT_EQ(fpi_item(bytes, "layer_count"), 3);
    EXPECT_EQ(fpi_item(bytes, "active_layer_index"), 1);
    EXPECT_NE(bytes.find(std::string("s\x04name\x04\x90\xfc\x89\xe6")), std::string::npos) << "CP932 name";

    auto back = load(bytes);
    // The file records three layers, but it is read back as one flat picture.
    ASSERT_EQ(back->layer_count(), 1);
    ASSERT_EQ(back->alpha_channels.size(), 2u);
    EXPECT_EQ(back->resolution_record[0], 350 << 16);
    EXPECT_EQ(back->resolution_record[3], 350 << 16);
    for (int y = 0; y < 70; y += 3)
        for (int x = 0; x < 90; x += 3) {
            std::uint8_t rgb[3];
            pic->composite_color_at(x, y, rgb);
            // Packed the same way as argb(), with red in rgb[0]. Alpha is expected to be 255 even
            // where no layer was painted.
            const std::uint32_t want = 0xFF000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            ASSERT_EQ(argb(back->layer_at(0), x, y), want) << x << "," << y;
        }
    EXPECT_EQ(alpha_at(back->alpha_channels.at(0), 10, 10), 200);
    // The last pixel of the filled tile; the check after it falls in the next tile, which was
    // never filled.
    EXPECT_EQ(alpha_at(back->alpha_channels.at(1), 63, 63), 7);
    EXPECT_EQ(alpha_at(back->alpha_channels.at(1), 80, 10), 0);
}

TEST_F(FpiTest, LongNamesAreCutOnACharacter)
{
    auto pic = make_pic(8, 8);
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "あ";  // two bytes each in CP932
    // The name now has 401 bytes in CP932, far more than one length byte can state.
    name += "x";
    add_layer(pic.get())->name = name.c_str();
    pic->rebuild_tree();
    const std::string bytes = save(pic.get());
    const std::size_t at = bytes.find(std::string("s\x04name"));
    ASSERT_NE(at, std::string::npos);
    // The length byte follows the type letter, the name length and the four letters of the name,
    // at offset 6. A cut at 255 would split a character, so 254 is the longest that fits.
    EXPECT_EQ(std::uint8_t(bytes[at + 6]), 254) << "127 characters of two bytes";
    // Bytes 252 and 253 of the value are its last two and must form a whole character.
    EXPECT_EQ(bytes.substr(at + 7 + 252, 2), "\x82\xa0");
}

TEST_F(FpiTest, HeaderItemsAndPsdStructures)
{
    psd_build::file psd;
    psd.width = 20;
    psd.height = 10;
    psd.merged_fill = 0x40;
    // An extra integer item is ignored; no resources block: PSD follows.
    auto pic = load(fpi_bytes().header(20, 10).item("dpi", 72).close().s + psd_after_resources(psd));
    ASSERT_EQ(pic->layer_count(), 1);
    // The last pixel of the 20 x 10 canvas; a fill of 0x40 becomes opaque grey.
    EXPECT_EQ(argb(pic->layer_at(0), 19, 9), 0xFF404040u);

    // A PSD layer section after the resources is read as PSD.
    psd_build::file layered = psd;
    psd_build::layer l;
    l.bottom = 10;
    l.right = 20;
    // Channel -1 is alpha and 0 to 2 are red, green and blue. The fill 0x11 * (id + 2) gives 0x11,
    // 0x22, 0x33 and 0x44, hence the expected 0x11223344. Each channel has 10 rows of 20 bytes.
    for (int id = -1; id <= 2; ++id)
        l.channels.emplace_back(id, std::vector<std::string>(10, std::string(20, char(0x11 * (id + 2)))));
    layered.layers = {l, l};
    // substr(4) removes the magic, which belongs only at the start of the file.
    const std::string resources = fpi_bytes().open("fpi_resources").item("active_layer_index", 1).close().s.substr(4);
    pic = load(fpi_bytes().header(20, 10).close().s + resources + psd_after_resources(layered));
    ASSERT_EQ(pic->layer_count(), 2);
    // The index comes from the resources block but has to select among layers read from the PSD
    // section after it.
    EXPECT_EQ(pic->current_layer(), pic->layer_at(1));
    EXPECT_EQ(argb(pic->layer_at(0), 5, 5), 0x11223344u);
}

TEST_F(FpiTest, DamagedFilesFail)
{
    psd_build::file psd;
    psd.width = 20;
    psd.height = 10;
    // Valid image data ends the files below, so a failure points to the blocks in front of it.
    const std::string image = psd_after_resources(psd);
    struct damage_case {
        const char* what;
        std::string bytes;
        const char* text;
        const char* reason;
    } const cases[] = {
        {"a bad magic", "FPI1" + fpi_bytes().header(20, 10).close().s.substr(4) + image, "error", "fpi.magic"},
        {"no header block", fpi_bytes().open("fpi_resources").close().s + image, "load error", "fpi.no_header"},
        {"a string item in the header", fpi_bytes().header(20, 10).text("dpi", "72").close().s + image, "error",
            "fpi.item_not_integer"},
        {"a second block not the resources",
            fpi_bytes().header(20, 10).close().open("fpi_other").close().s + image, "load error", "fpi.no_resources"},
        {"a third block not the layers",
            fpi_bytes().header(20, 10).close().open("fpi_resources").close().open("x").close().s + image,
            "load error", "fpi.unknown_block"},
        {"an unknown item in the layers block",
            fpi_bytes().header(20, 10).close().open("fpi_resources").close().open("fpi_layers").s + "x" + image,
            "error", "fpi.item_type"},
        {"width 0", fpi_bytes().header(0, 10).close().s + image, "error", "fpi.header_values"},
        {"height 30001", fpi_bytes().header(20, 30001).close().s + image, "error", "fpi.header_values"},
        {"depth 16", fpi_bytes().header(20, 10).item("depth", 16).close().s + image, "error", "fpi.header_values"},
        {"57 channels", fpi_bytes().header(20, 10, 57).close().s + image, "error", "fpi.header_values"},
        {"a canvas the file cannot hold", fpi_bytes().header(30000, 30000).close().s + image, "error",
            "fpi.too_short_for_canvas"},
    };
    for (const damage_case& c : cases)
        EXPECT_THROW_REASON(load(c.bytes), c.text, c.reason) << c.what;
    const std::string good = fpi_bytes().header(20, 10).close().s + image;
    // Shows that the same parts load when undamaged; otherwise the cuts below would prove nothing.
    ASSERT_NO_THROW(load(good));
    // The cuts fall inside the magic, one byte into the value of num_channel (bytes 29 to 32), and
    // near the end of the image data.
    for (std::size_t cut : {std::size_t(3), std::size_t(30), good.size() - 5}) {
        try {
            load(good.substr(0, cut));
            ADD_FAILURE() << "a file cut at " << cut << " was read";
        } catch (const Exception& e) {
            // Both messages are allowed, since the failing check depends on where the bytes end.
            EXPECT_TRUE(std::string(e.what()) == "error" || std::string(e.what()) == "load error") << e.what();
        }
    }
}

}  // namespace
}  // namespace paint
