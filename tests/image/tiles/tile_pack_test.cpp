/*
 * Checks the packed forms of a 64 x 64 four-channel tile: run-length streams, one plane after
 * another, and a single colour with an alpha plane. A raw tile goes through pack_tile, which
 * either swaps its buffer for a shorter stream or marks it as not worth another try; the reader
 * and writer types then give the pixels back. Other tests call the plane encoder and decoder
 * directly, or build records by hand with damaged bytes, and expect a named error with the record
 * unchanged.
 */
#include "image/tiles/tile_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/tiles/tile_access.h"
#include "image/tiles/tile_mgr.h"
#include "image/tiles/tile_memory.h"
#include "platform/core/exception.h"
#include "image/tiles/tile_fixtures.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using tile_fixture::tile_bytes4;

// A raw tile holding the given pixels, its buffer from the manager.
struct raw_tile {
    TileMgr mgr;
    t_tile<64, 4> rec;
    explicit raw_tile(const std::vector<unsigned char>& pixels)
    {
        // The record needs its buffer before the copy, and the vector must hold at least 16384
        // bytes, since its size is not checked.
        mgr.alloc(&rec);
        std::memcpy(rec.data, pixels.data(), tile_bytes4);
    }
    // Works for either outcome of packing, as release frees a packed buffer and pools a raw one.
    ~raw_tile() { mgr.release(&rec); }
};

std::vector<unsigned char> read_back(const t_tile<64, 4>* rec)
{
    // The pixels are copied out while the reader is alive, so the result does not depend on its
    // lifetime.
    t_tile_r<64, 4> r(rec);
    return std::vector<unsigned char>(r.pixels, r.pixels + tile_bytes4);
}

// A plane of 4096 values from a pattern, as four-channel pixels with every
// channel equal to it.
std::vector<unsigned char> tile_of_planes(const std::vector<unsigned char> (&planes)[4])
{
    // The four planes may differ. Value i of plane c lands at byte 4 * i + c, so plane 0 is blue
    // and plane 3 alpha; value 2 of alpha goes to byte 11.
    std::vector<unsigned char> v(tile_bytes4);
    for (int i = 0; i < 4096; ++i)
        for (int c = 0; c < 4; ++c)
            v[4 * i + c] = planes[c][i];
    return v;
}

std::vector<unsigned char> alternating() 
{
    // No two neighbours are equal, so the encoder finds no run to shorten.
    std::vector<unsigned char> p(4096);
    for (int i = 0; i < 4096; ++i)
        p[i] = static_cast<unsigned char>(i & 1);
    return p;
}

// Alternating for the first n values, then flat.
std::vector<unsigned char> alternating_prefix(int n)
{
    // The filler 7 differs from both 0 and 1, so the flat part never extends the pattern. An n of
    // 0 gives a flat plane, 4096 the same plane as alternating().
    std::vector<unsigned char> p(4096, 7);
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(i & 1);
    return p;
}

TEST(TilePack, PackThenReadIsIdentityOnEveryKindOfTile)
{
    struct row {
        const char* name;
        std::vector<unsigned char> pixels;
        std::uint8_t kind;
    };
    const row rows[] = {
        {"solid", tile_fixture::solid(10, 20, 30, 255), tile_kind_plane_runs},
        {"transparent", tile_fixture::solid(0, 0, 0, 0), tile_kind_plane_runs},
        {"line art", tile_fixture::line_art(1), tile_kind_plane_runs},
        {"photo", tile_fixture::photo(2), tile_kind_raw_fixed},
        {"noise", tile_fixture::noise(tile_bytes4, 3), tile_kind_raw_fixed},
    };
    for (const row& r : rows) {
        raw_tile t(r.pixels);
        pack_tile(&t.rec);
        EXPECT_EQ(t.rec.kind, r.kind) << r.name;
        // Read before the writer below runs, because the writer replaces the packed form.
        EXPECT_EQ(read_back(&t.rec), r.pixels) << r.name;
        // Writing unpacks in place and shows the same pixels.
        {
            t_tile_w<64, 4> w(&t.rec);
            ASSERT_NE(w.pixels, nullptr);
            EXPECT_EQ(0, std::memcmp(w.pixels, r.pixels.data(), tile_bytes4)) << r.name;
        }
        // The tile stays unpacked after the writer is gone; it takes another pack_tile to shrink
        // it.
        EXPECT_NE(t.rec.kind, tile_kind_plane_runs) << r.name;
        EXPECT_EQ(t.rec.data_size, tile_bytes4) << r.name;
    }
}

TEST(TilePack, PlaneRunsRoundTripForOneChannelPlanes)
{
    const std::vector<unsigned char> planes[] = {
        tile_fixture::noise(4096, 9),
        std::vector<unsigned char>(4096, 255),
        alternating(),
        alternating_prefix(1000),
    };
    for (const auto& plane : planes) {
        std::vector<unsigned char> stream(rle_plane_size(plane.data(), 4096, 1));
        // The size pass and the encoder must agree to the byte, since the buffer has no room to
        // spare.
        ASSERT_EQ(rle_encode_plane(plane.data(), 4096, 1, stream.data()), static_cast<int>(stream.size()));
        std::vector<unsigned char> back(4096);
        // The decoder returns how many stream bytes it used, not how many values it wrote.
        EXPECT_EQ(rle_decode_plane(stream.data(), static_cast<int>(stream.size()), back.data(), 4096, 1),
            static_cast<int>(stream.size()));
        EXPECT_EQ(back, plane);
    }
}

TEST(TilePack, SolidTilePacksTo264Bytes)
{
    raw_tile t(tile_fixture::solid(1, 2, 3, 4));
    pack_tile(&t.rec);
    EXPECT_EQ(t.rec.kind, tile_kind_plane_runs);
    // 4096 values need 33 runs of at most 127, two bytes each (count, value): 66 bytes a plane,
    // 264 for four.
    EXPECT_EQ(t.rec.data_size, 4 * 2 * 33);
    // Each plane: 32 items of 127 and one of 32.
    EXPECT_EQ(t.rec.data[0], 127);
    EXPECT_EQ(t.rec.data[1], 1);
    // Byte 64 starts the 33rd run, 4096 - 32 * 127 = 32 values long. The second plane follows at
    // byte 66 with no header or gap between.
    EXPECT_EQ(t.rec.data[64], 32);
    EXPECT_EQ(t.rec.data[66], 127);
    EXPECT_EQ(t.rec.data[67], 2);
}

TEST(TilePack, AlternatingPlaneTakes4131BytesAndStaysRaw)
{
    const auto plane = alternating();
    // The first and last values are runs of 1, two bytes each. The 4094 between go into 32
    // literals of 127 and one of 30, each with a count byte: 4 + 4094 + 33 = 4131.
    EXPECT_EQ(rle_plane_size(plane.data(), 4096, 1), 4131);
    std::vector<unsigned char> stream(4131);
    rle_encode_plane(plane.data(), 4096, 1, stream.data());
    EXPECT_EQ(stream[0], 1); // run of 1
    // A negative count starts a literal: that many values follow as they are.
    EXPECT_EQ(static_cast<signed char>(stream[2]), -127);
    EXPECT_EQ(static_cast<signed char>(stream[4131 - 2 - 31]), -30);
    EXPECT_EQ(stream[4129], 1); // final run of 1
    EXPECT_EQ(stream[4130], 1);

    raw_tile t(tile_of_planes({plane, plane, plane, plane}));
    unsigned char* raw = t.rec.data;
    // Four such planes would take 16524 bytes, more than the raw 16384, so the tile keeps its
    // buffer and is only marked.
    pack_tile(&t.rec);
    EXPECT_EQ(t.rec.kind, tile_kind_raw_fixed);
    EXPECT_EQ(t.rec.data, raw);
    pack_tile(&t.rec); // never tried again
    EXPECT_EQ(t.rec.kind, tile_kind_raw_fixed);
}

TEST(TilePack, EqualPairEndingALiteralIsSplit)
{
    std::vector<unsigned char> plane(4096, 8);
    plane[0] = plane[1] = 5;
    plane[2] = 7;
    std::vector<unsigned char> stream(rle_plane_size(plane.data(), 4096, 1));
    rle_encode_plane(plane.data(), 4096, 1, stream.data());
    const std::vector<unsigned char> head(stream.begin(), stream.begin() + 7);
    // The literal takes 7 and the first 8, although that 8 begins a long run; the runs then cover
    // the other 4092 of the 4093 eights.
    const std::vector<unsigned char> expected = {2, 5, static_cast<unsigned char>(-2), 7, 8, 127, 8};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(stream.size(), 2u + 3u + 33u * 2u); // 4092 eights: 32 x 127 + 28
}

TEST(TilePack, LimitIs8191Bytes)
{
    // Blue alternates (4131), alpha is flat (66); green and red are chosen
    // so the four streams total exactly the target.
    const auto blue = alternating();
    const auto flat = std::vector<unsigned char>(4096, 3);
    std::map<int, int> prefix_of_size;
    for (int n = 0; n <= 4096; ++n) {
        const auto p = alternating_prefix(n);
        // emplace keeps the first prefix length found for a size; any length giving that size will
        // do.
        prefix_of_size.emplace(rle_plane_size(p.data(), 4096, 1), n);
    }
    for (int target : {8191, 8192}) {
        // Leaves 3994 or 3995 bytes for green and red together. The loop looks for two reachable
        // sizes with that sum.
        const int rest = target - 4131 - 66;
        int green = -1, red = -1;
        for (const auto& [size, n] : prefix_of_size) {
            auto other = prefix_of_size.find(rest - size);
            if (other != prefix_of_size.end()) {
                green = n;
                red = other->second;
                break;
            }
        }
        ASSERT_GE(green, 0) << target;
        raw_tile t(tile_of_planes({blue, alternating_prefix(green), alternating_prefix(red), flat}));
        pack_tile(&t.rec);
        // 8191 is one byte less than half of a raw tile; at 8192, exactly half, the tile stays
        // raw.
        if (target == 8191) {
            EXPECT_EQ(t.rec.kind, tile_kind_plane_runs);
            EXPECT_EQ(t.rec.data_size, 8191);
        } else {
            EXPECT_EQ(t.rec.kind, tile_kind_raw_fixed);
        }
    }
}

TEST(TilePack, PacksOnlyRawFullTiles)
{
    TileMgr mgr;
    t_tile<64, 4> alpha8;
    alpha8.type = tile_type_alpha;
    mgr.alloc(&alpha8);
    // Zeros would pack very well, so if the tile stays raw it is because of its type and not its
    // contents.
    std::memset(alpha8.data, 0, alpha8.data_size);
    pack_tile(&alpha8);
    EXPECT_EQ(alpha8.kind, tile_kind_raw);
    EXPECT_EQ(alpha8.data_size, 4096);
    mgr.release(&alpha8);

    t_tile<64, 4> empty;
    pack_tile(&empty);
    pack_tile(nullptr);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(TilePack, DecoderTakesZeroRunsAndLongLiterals)
{
    // A run of 0 writes nothing, but its value byte 99 is still consumed. 0x80 is -128, a literal
    // one value longer than the 127 the encoder is seen to use above.
    std::vector<unsigned char> stream = {0, 99, 0x80};
    for (int i = 0; i < 128; ++i)
        stream.push_back(static_cast<unsigned char>(i));
    // The remaining 3968 values take 31 runs of 127 and a last one of 31, so the plane is filled
    // exactly.
    for (int left = 4096 - 128; left > 0; left -= 127) {
        stream.push_back(static_cast<unsigned char>(std::min(127, left)));
        stream.push_back(200);
    }
    std::vector<unsigned char> plane(4096);
    EXPECT_EQ(rle_decode_plane(stream.data(), static_cast<int>(stream.size()), plane.data(), 4096, 1),
        static_cast<int>(stream.size()));
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(plane[127], 127);
    EXPECT_EQ(plane[128], 200);
    EXPECT_EQ(plane[4095], 200);
}

TEST(TilePack, ColourPlusAlphaFormIsRead)
{
    TileMgr mgr;
    t_tile<64, 4> t;
    // Three colour bytes shared by the whole tile, then one alpha byte for each of the 4096
    // pixels.
    t.data_size = 4099;
    t.data = new unsigned char[4099];
    t.kind = tile_kind_color_alpha;
    t.data[0] = 10, t.data[1] = 20, t.data[2] = 30;
    for (int i = 0; i < 4096; ++i)
        t.data[3 + i] = static_cast<unsigned char>(i);
    {
        t_tile_r<64, 4> r(&t);
        ASSERT_NE(r.pixels, nullptr);
        const unsigned char expected[4] = {10, 20, 30, 77};
        EXPECT_EQ(0, std::memcmp(r.pixels + 4 * 77, expected, 4));
    }
    unpack_tile_in_place(&t);
    EXPECT_EQ(t.kind, tile_kind_raw);
    EXPECT_EQ(t.data_size, 16384);
    // Alpha was stored as the low byte of the index, so pixel 300 has 44.
    EXPECT_EQ(t.data[4 * 300 + 3], 300 & 255);
    mgr.release(&t);
}

// Damaged packed buffers, as they could come back from a temporary file.
TEST(TilePack, CorruptPackedDataRaisesError)
{
    raw_tile solid(tile_fixture::solid(1, 2, 3, 4));
    pack_tile(&solid.rec);
    const std::vector<unsigned char> good(solid.rec.data, solid.rec.data + solid.rec.data_size);

    struct row {
        const char* name;
        std::vector<unsigned char> bytes;
        std::uint8_t kind;
        const char* reason;
    };
    std::vector<row> rows;
    // The lost byte is the value of the last run of the last plane.
    rows.push_back({"truncated", std::vector<unsigned char>(good.begin(), good.end() - 1), tile_kind_plane_runs,
        "tile_pack.run_value_missing"});
    auto trailing = good;
    // Four full planes must use up the whole buffer, so even a single zero after them is an error.
    trailing.push_back(0);
    rows.push_back({"trailing byte", trailing, tile_kind_plane_runs, "tile_pack.bytes_left_over"});
    // 32 runs fill 4064 values; the 33rd claims 127 where 32 are left.
    rows.push_back({"run past the plane", std::vector<unsigned char>(34 * 2, 127), tile_kind_plane_runs,
        "tile_pack.run_past_end"});
    // 32 runs of 127 leave 32 values of the plane; the literal claims 33.
    std::vector<unsigned char> long_literal(32 * 2, 127);
    long_literal.push_back(static_cast<unsigned char>(-33));
    // All 33 claimed values are present, so the end of the plane is what stops the decoder, not
    // the end of the data.
    long_literal.resize(long_literal.size() + 33, 9);
    rows.push_back({"literal past the plane", long_literal, tile_kind_plane_runs, "tile_pack.literal_past_end"});
    rows.push_back({"literal past the data", {static_cast<unsigned char>(-100), 1, 2}, tile_kind_plane_runs,
        "tile_pack.literal_cut_short"});
    rows.push_back({"run without value", {5}, tile_kind_plane_runs, "tile_pack.run_value_missing"});
    // A hundred runs of length 0 are each valid but write nothing, so the data ends before the
    // plane is filled.
    rows.push_back({"zero runs only", std::vector<unsigned char>(200, 0), tile_kind_plane_runs,
        "tile_pack.plane_cut_short"});
    rows.push_back({"empty", {}, tile_kind_plane_runs, "tile_pack.plane_cut_short"});
    rows.push_back({"short colour plus alpha", std::vector<unsigned char>(4098, 1), tile_kind_color_alpha,
        "tile_pack.color_alpha_short"});

    for (const row& r : rows) {
        t_tile<64, 4> t;
        t.data_size = static_cast<int>(r.bytes.size());
        t.data = new unsigned char[std::max<std::size_t>(1, r.bytes.size())];
        // data() of an empty vector may be null, so the copy is skipped.
        if (!r.bytes.empty())
            std::memcpy(t.data, r.bytes.data(), r.bytes.size());
        t.kind = r.kind;
        unsigned char* packed = t.data;

        // The extra parentheses keep the macro from splitting its argument at the comma in the
        // template list.
        EXPECT_THROW_REASON((t_tile_r<64, 4>(&t)), "error", r.reason) << r.name;
        EXPECT_THROW_REASON((t_tile_w<64, 4>(&t)), "error", r.reason) << r.name;
        // A failed unpack leaves the record as it was.
        EXPECT_EQ(t.data, packed) << r.name;
        EXPECT_EQ(t.kind, r.kind) << r.name;
        std::vector<unsigned char> dest(tile_bytes4);
        EXPECT_THROW_REASON(unpack_tile(&t, dest.data()), "error", r.reason) << r.name;
        // The buffer was made by hand and not by a manager, so it is freed directly.
        free_tile_buffer(t.data);
    }
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

// Random damage to a packed tile (bytes flipped, the buffer cut short):
// reading either gives a whole tile or raises "error", never touches memory
// outside the buffers (the sanitizer build watches).
TEST(TilePack, RandomlyDamagedStreamsNeverOverrun)
{
    raw_tile art(tile_fixture::line_art(5));
    pack_tile(&art.rec);
    ASSERT_EQ(art.rec.kind, tile_kind_plane_runs);
    const std::vector<unsigned char> good(art.rec.data, art.rec.data + art.rec.data_size);
    // The fixed seed repeats the same damage on each run, so a failing round can be found again.
    std::mt19937 rng(17);
    int rejected = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> bytes = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // A byte may be replaced by its own value, so some rounds can leave the stream intact.
        for (int k = 0; k < flips; ++k)
            bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
        // About one round in four also cuts the stream, to anything from no bytes to one less than
        // it had.
        if (rng() % 4 == 0)
            bytes.resize(rng() % bytes.size());
        t_tile<64, 4> t;
        t.kind = tile_kind_plane_runs;
        t.data_size = static_cast<int>(bytes.size());
        t.data = new unsigned char[bytes.size()]; // exact: any overrun shows
        if (!bytes.empty())
            std::memcpy(t.data, bytes.data(), bytes.size());
        // Both outcomes are accepted: a changed value byte still decodes to a whole tile, only
        // with other pixels, while a changed count usually upsets the plane lengths.
        try {
            t_tile_r<64, 4> r(&t);
            ASSERT_NE(r.pixels, nullptr);
        } catch (const Exception& e) {
            ASSERT_STREQ(e.what(), "error");
            // rfind from position 0 gives 0 only when the reason starts with the prefix.
            ASSERT_EQ(std::string(e.reason()).rfind("tile_pack.", 0), 0u) << e.reason();
            ++rejected;
        }
        free_tile_buffer(t.data);
    }
    // Makes sure the damage reached the error path at least once.
    EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace paint
