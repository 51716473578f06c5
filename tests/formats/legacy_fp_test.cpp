// The legacy layered format, from fixtures of a small writer of its layout:
// native tiles, vector layers drawn again, masks from the channel data
// after the native blocks, and files damaged one fault at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "formats/legacy_fp.h"
#include "formats/psd_builder.h"
#include "formats/vector_formats_fixture.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

// One layer of a legacy file: its PSD record and its native block.
struct fp_layer {
    // Inside each initializer the name means the parameter, so the argument is moved into the
    // member it shadows. channel_data stays empty unless a test sets it, and fp_file then supplies
    // default bytes.
    fp_layer(psd_build::layer record, std::string native) : record(std::move(record)), native(std::move(native)) {}
    psd_build::layer record;
    std::string native;
    std::string channel_data;  // after the native blocks
};

// A native raster block for a grid of columns x rows tiles: tiles(column,
// row) gives the packed bytes of a present tile, or "" for an absent one.
template <class F>
std::string raster_block(int columns, int rows, F tiles)
{
    // The first byte tells the block kinds apart: 0 here, 1 in vector_block.
    std::string s(1, '\0');
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::string packed = tiles(c, r);
            // An empty string is the mark for an absent tile, so this writer cannot produce a
            // present tile of length zero.
            if (packed.empty()) {
                s += '\0';
                continue;
            }
            s += '\x01';
            // The packed length is big-endian, unlike the counts and doubles of a vector block,
            // which are little-endian.
            psd_build::u32(s, std::uint32_t(packed.size()));
            s += packed;
        }
    return s;
}

// Four planes of 4096 bytes, each one value, as PackBits runs.
std::string solid_tile(unsigned b, unsigned g, unsigned r, unsigned a, int bytes = 16384)
{
    std::string planes;
    const unsigned v[4] = {b, g, r, a};
    // The plane index is capped at 3, so a size above 16384 goes on repeating the alpha value
    // instead of reading past v. Sizes other than the default serve the short and overlong tiles
    // of DamagedFilesFail.
    for (int i = 0; i < bytes; ++i)
        planes += char(v[std::min(3, i / 4096)]);
    // The packets are all literal, 128 bytes at most with one length byte each: a full tile of
    // 16384 bytes packs into 16512.
    return psd_build::literal_packbits(planes);
}

void put_double_le(std::string& s, double v)
{
    // Copying the bits into an integer and shifting them out low byte first gives the same file on
    // a host of either byte order.
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        s += char(bits >> (8 * i));
}

std::string le32_bytes(std::int32_t v)
{
    std::string s;
    // Converting to unsigned first keeps the shifts well defined for negative values; -1 becomes
    // four 0xFF bytes.
    for (int i = 0; i < 4; ++i)
        s += char(std::uint32_t(v) >> (8 * i));
    return s;
}

// A native vector block: strokes of points (x, y, pressure).
std::string vector_block(const std::vector<std::vector<std::array<double, 3>>>& strokes)
{
    // The kind byte is at offset 0, the stroke count at 1 to 4, the first stroke's zero byte at 5
    // and its point count at 6 to 9. DamagedFilesFail patches by these offsets, so a change of
    // layout here must be carried over there.
    std::string s(1, '\x01');
    s += le32_bytes(std::int32_t(strokes.size()));
    for (const auto& stroke : strokes) {
        s += '\0';
        s += le32_bytes(std::int32_t(stroke.size()));
        for (const auto& p : stroke) {
            put_double_le(s, p[0]);
            put_double_le(s, p[1]);
            put_double_le(s, p[2]);
            // Each point takes four doubles, 32 bytes; the fourth is written as zero.
            put_double_le(s, 0);
        }
    }
    return s;
}

// A record whose channels carry only their compression word.
psd_build::layer plain_record(const char* name)
{
    psd_build::layer l;
    l.name = name;
    for (int id = -1; id <= 2; ++id) {
        l.channels.emplace_back(id);
        // The declared length of 2 must match what fp_file writes for a layer without
        // channel_data, one 16-bit word per channel. A test that adds channel bytes has to set the
        // length as well.
        l.channels.back().length_override = 2;
    }
    return l;
}

std::string compression_words(int n, unsigned word = 0)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        psd_build::u16(s, word);
    return s;
}

// The whole file: a PSD of width x height whose layer information is the
// legacy one.
std::string fp_file(int width, int height, const std::vector<fp_layer>& layers)
{
    psd_build::file f;
    f.width = width;
    f.height = height;
    f.layer_section = false;
    // A grey merged image would show up if pixels were taken from it; the test without layers
    // expects 0 instead.
    f.merged_fill = 0x80;
    const std::string psd = f.bytes();
    // The header is 26 bytes, followed by the 4-byte colour mode length and the 4-byte resource
    // length with its data. The layer section's size field therefore starts here.
    const std::size_t at = 26 + 4 + 4 + f.resources.size();
    std::string info;
    // An ordinary PSD holds the length of the layer information here. The legacy layout has 0,
    // with the layer count and records following all the same.
    psd_build::u32(info, 0);
    psd_build::u16(info, unsigned(layers.size()));
    for (const fp_layer& l : layers)
        info += l.record.record();
    // Data is grouped by kind, not by layer: all records, then all native blocks, then all channel
    // data, each in layer order.
    for (const fp_layer& l : layers)
        info += l.native;
    for (const fp_layer& l : layers)
        info += l.channel_data.empty() ? compression_words(int(l.record.channels.size())) : l.channel_data;
    std::string section;
    // Without layers the section is left empty with size 0, and the info built above is not
    // written.
    if (!layers.empty()) {
        section = info;
        psd_build::u32(section, 0);
    }
    std::string out = psd.substr(0, at);
    psd_build::u32(out, std::uint32_t(section.size()));
    // The 4 bytes skipped are the zero section size that psd already holds, replaced by the real
    // one.
    return out + section + psd.substr(at + 4);
}

class LegacyFpTest : public vector_formats_fixture::vector_formats_test {
protected:
    std::unique_ptr<Pic> load(const std::string& bytes)
    {
        const std::string path = dir.file("in.fp");
        platform::write_whole_file(path.c_str(), bytes);
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(load_legacy_fp(&app.mgr, &stream));
    }
};

TEST_F(LegacyFpTest, RasterTilesAndEmptyFiles)
{
    // Tile (1, 0) present, the rest absent.
    fp_layer l{plain_record("paint"), raster_block(2, 2, [](int c, int r) {
                   return c == 1 && r == 0 ? solid_tile(1, 2, 3, 200) : std::string();
               })};
    // Tiles are 64 pixels square, so 100 x 70 needs a 2 x 2 grid. Pixel (70, 10) falls in column
    // 1, row 0, the present tile; (10, 10) falls in an absent one and reads as 0.
    auto pic = load(fp_file(100, 70, {l}));
    ASSERT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(argb(pic->layer_at(0), 70, 10), 0xC8030201u);
    EXPECT_EQ(argb(pic->layer_at(0), 10, 10), 0u);

    // All tiles absent: one empty layer.
    fp_layer empty{plain_record("empty"), raster_block(2, 2, [](int, int) { return std::string(); })};
    pic = load(fp_file(100, 70, {empty}));
    ASSERT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(argb(pic->layer_at(0), 70, 10), 0u);

    // No layers: one layer, empty, since only masks are converted.
    pic = load(fp_file(100, 70, {}));
    ASSERT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(argb(pic->layer_at(0), 50, 50), 0u);

    // The loader is only built, not run, so it is given no stream.
    c_fp_loader loader(&app.mgr, nullptr);
    EXPECT_EQ(loader.form.caption(), "ToolForm");
}

TEST_F(LegacyFpTest, LoadsReportIntoAKeptProgressWindow)
{
    const auto tile = [](int c, int r) { return c == 0 && r == 0 ? solid_tile(1, 2, 3, 200) : std::string(); };
    const std::string path = dir.file("two.fp");
    platform::write_whole_file(path.c_str(), fp_file(100, 70, {fp_layer{plain_record("under"), raster_block(2, 2, tile)},
                                                               fp_layer{plain_record("over"), raster_block(2, 2, tile)}}));
    PsdForm progress;
    // The 9 is a leftover from earlier use that each load must replace with its own layer count,
    // 2. The second pass shows that the position starts again instead of reaching 4.
    progress.set_max(9);
    for (int load = 0; load < 2; ++load) {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        std::unique_ptr<Pic> pic(load_legacy_fp_with_progress(&app.mgr, &stream, progress));
        ASSERT_EQ(pic->layer_count(), 2);
        EXPECT_EQ(argb(pic->layer_at(1), 10, 10), 0xC8030201u);
        EXPECT_EQ(progress.label_text(), "over") << "load " << load;
        EXPECT_EQ(progress.position(), 2);
        EXPECT_EQ(progress.max(), 2);
    }
}

TEST_F(LegacyFpTest, VectorLayerIsDrawnAgainInBlack)
{
    fp_layer l{plain_record("lines"), vector_block({{{10, 20, 4096}, {60, 20, 4096}, {110, 20, 4096}},
                                          {{20, 50, 2048}, {20, 60, 2048}}})};
    // Drawing the strokes again must leave the user's brush and colour as they were; both are
    // compared at the end.
    c_brush* current = &brush();
    auto pic = load(fp_file(128, 80, {l}));
    ASSERT_EQ(pic->layer_count(), 1);
    Layer* layer = pic->layer_at(0);
    EXPECT_TRUE(layer->vector_flag);
    ASSERT_EQ(layer->strokes.size(), 2);
    const c_pen_points* first = layer->strokes.at(0);
    EXPECT_EQ(first->points.size(), 3);
    EXPECT_DOUBLE_EQ(first->points.at(2)->x, 110);
    EXPECT_DOUBLE_EQ(first->min_x, 10);
    EXPECT_DOUBLE_EQ(first->max_x, 110);
    EXPECT_FALSE(type->dabs.empty());
    const auto px = stroke_pixel(first, 60, 20);
    // Alpha is checked on its own because a fully transparent pixel could also have a colour sum
    // of 0.
    EXPECT_GT(px[3], 0);
    EXPECT_EQ(px[0] + px[1] + px[2], 0) << "legacy strokes are black";
    EXPECT_FALSE(pic->can_undo());
    EXPECT_EQ(brushes.current_brush(), current);
    const Rgb colour = colours.get_select_rgb();
    EXPECT_EQ(colour.r + (colour.g << 8) + (colour.b << 16), 10 + (20 << 8) + (30 << 16));
}

TEST_F(LegacyFpTest, MaskComesFromTheChannelDataAfterTheNativeBlocks)
{
    fp_layer l{plain_record("masked"), raster_block(1, 1, [](int, int) { return solid_tile(9, 9, 9, 255); })};
    // The mask spans rows 0 to 3 and columns 0 to 7, so its raw data is 8 x 4 = 32 bytes, plus 2
    // for the compression word. Pixel (7, 3) is its last one; (9, 3) lies outside and takes the
    // default colour 0.
    l.record.mask = psd_build::mask20(0, 0, 4, 8, 0);
    l.record.channels.emplace_back(-2);
    l.record.channels.back().length_override = 2 + 32;
    // The first four words belong to channels -1 to 2, which have no further data; the fifth opens
    // the mask channel.
    l.channel_data = compression_words(4) + compression_words(1) + std::string(32, '\x77');
    auto pic = load(fp_file(40, 30, {l}));
    Layer* layer = pic->layer_at(0);
    ASSERT_TRUE(layer->has_mask());
    EXPECT_EQ(mask_at(layer, 7, 3), 0x77);
    EXPECT_EQ(mask_at(layer, 9, 3), 0);
    EXPECT_EQ(argb(layer, 20, 20), 0xFF090909u);
}

TEST_F(LegacyFpTest, DamagedFilesFail)
{
    const auto raster = [](std::string tile) {
        return fp_layer{plain_record("r"), raster_block(1, 1, [tile](int, int) { return tile; })};
    };
    // An absent tile leaves the block as two bytes, kind and presence, so index 1 is the presence
    // byte.
    fp_layer presence = raster(std::string());
    presence.native[1] = 2;
    fp_layer compression = raster(std::string());
    // Only the fourth word is wrong, so the reader has to get past three valid channels first.
    compression.channel_data = compression_words(3) + compression_words(1, 2);
    fp_layer long_tile = raster(solid_tile(1, 1, 1, 1));
    // Bytes 2 to 5 hold the tile length, which becomes 0x7FFFFFF0, far more than the file
    // contains.
    long_tile.native.replace(2, 4, "\x7f\xff\xff\xf0");
    fp_layer many_strokes{plain_record("v"), "\x01" + le32_bytes(0x7FFFFFFF)};
    fp_layer negative_points{plain_record("v"), vector_block({{{1, 1, 1}}})};
    negative_points.native.replace(6, 4, le32_bytes(-1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A full tile is 16384 bytes: 16000 falls 384 short and 16500 runs 116 over. The value 1e300
    // is finite yet refused for the same reason as NaN, so a check for finite numbers alone would
    // not pass.
    struct damage_case {
        const char* what;
        fp_layer layer;
        const char* text;
        const char* reason;
    } const cases[] = {
        {"presence byte 2", presence, "error", "fp.tile_presence"},
        {"compression 2", compression, "nop", "fp.channel_compression"},
        {"a tile of 16000 bytes", raster(solid_tile(1, 1, 1, 1, 16000)), "error", "fp.tile_short"},
        {"a tile of 16500 bytes", raster(solid_tile(1, 1, 1, 1, 16500)), "error", "fp.tile_overrun"},
        {"a tile length past the end", long_tile, "error", "fp.tile_length"},
        {"a stroke count past the end", many_strokes, "error", "fp.stroke_count"},
        {"a negative point count", negative_points, "error", "fp.point_count"},
        {"a NaN coordinate", fp_layer{plain_record("v"), vector_block({{{nan, 1, 1}}})}, "error", "fp.point"},
        {"an infinite pressure", fp_layer{plain_record("v"), vector_block({{{1, 1, inf}}})}, "error", "fp.point"},
        {"a coordinate of 1e300", fp_layer{plain_record("v"), vector_block({{{1, 1e300, 1}}})}, "error", "fp.point"},
    };
    for (const damage_case& c : cases)
        EXPECT_THROW_REASON(load(fp_file(40, 30, {c.layer})), c.text, c.reason) << c.what;
    // Failed loads must not leave another brush selected either.
    EXPECT_EQ(brushes.current_brush(), &brush());
}

}  // namespace
}  // namespace paint
