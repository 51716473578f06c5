/*
 * Exercises prepare_dab, which combines a tip, an opacity, and an optional selection and texture
 * into one 16-bit coverage value per tip pixel. Opacity 256 is full weight and tip values reach
 * 255, so an unmasked full pixel comes out as 256 * 255 = 65280. The tests build a small tip and a
 * picture description, prepare one dab and read coverage, texture_effect or texture_limit back
 * from the stamp. One stamp may be prepared repeatedly, and each call's results replace those read
 * before. scale_tip_row, the opacity product for a single row, is also tested directly.
 */
#include "brush/stamp/brush_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "brush/brush.h"
#include "foundation/tool_kinds.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

void fill_tip(BrushBitmap& tip, std::uint16_t v)
{
    for (int y = 0; y < tip.size; ++y)
        for (int x = 0; x < tip.size; ++x)
            tip.at(x, y) = v;
}

stamp_picture picture_of(int w, int h)
{
    stamp_picture picture;
    picture.width = w;
    picture.height = h;
    picture.edit_tool_id = tool_brush;
    return picture;
}

// A selection mask the way the paper keeps it: a margin of 1 left and
// above, 14 right and below, every byte value.
struct selection_fixture {
    // The 15 extra columns and rows are the margins 1 + 14. For a 64 x 64 picture the stride is 79
    // and the buffer holds 79 * 79 bytes.
    selection_fixture(int w, int h, std::uint8_t value) : stride(w + 15), bytes(static_cast<std::size_t>(stride) * (h + 15), value)
    {
        // The origin addresses pixel (0, 0), one row and one column into the buffer, so column -1
        // and row -1 remain readable. It points into this fixture's own bytes, which must outlive
        // the view.
        view.origin = bytes.data() + stride + 1;
        view.stride = stride;
        view.left = -1;
        view.top = -1;
        // The right and bottom bounds are exclusive: for a width of 64, column 77 is the last one
        // held and 78 is outside.
        view.right = w + 14;
        view.bottom = h + 14;
    }
    // Must stay declared before bytes, because members are initialised in declaration order and
    // the buffer size is computed from the stride.
    int stride;
    std::vector<std::uint8_t> bytes;
    selection_view view;
};

TEST(BrushData, PlainCoverageIsOpacityTimesTip)
{
    c_brush_data stamp(20);
    BrushBitmap tip(3);
    tip.at(0, 0) = 255;
    tip.at(1, 1) = 10;
    c_brush brush;
    // Rows above the picture count as well without selection or texture.
    stamp.prepare_dab(&tip, picture_of(10, 10), -1, -2, 256, brush, false);
    EXPECT_EQ(stamp.dab_size(), 3);
    EXPECT_EQ(stamp.coverage.at(0, 0), 65280);
    EXPECT_EQ(stamp.coverage.at(1, 1), 2560);
    EXPECT_EQ(stamp.coverage.at(2, 2), 0);
    EXPECT_EQ(stamp.texture_effect, -1);
}

// Rows of odd lengths in tip buffers of exactly their size, against the
// plain product's low 16 bits; the values after the row's end stay as they
// were.
TEST(BrushData, TipRowsScaleLikeTheProduct)
{
    std::uint32_t seed = 7;
    constexpr std::uint16_t untouched = 0xABCD;
    // The counts lie below, at and just above multiples of 8, so both whole groups and leftovers
    // are covered.
    for (int count : {1, 7, 8, 9, 15, 16, 17, 23, 63})
        for (std::uint32_t opacity : {0u, 1u, 200u, 255u, 256u}) {
            std::vector<std::uint16_t> tip(static_cast<std::size_t>(count));
            // Eight spare values follow the row, so that a write past count shows up as a changed
            // marker.
            std::vector<std::uint16_t> out(tip.size() + 8, untouched);
            // The tip values use all 16 bits, so many products exceed 65535, and the expected
            // value keeps only their low 16 bits.
            for (std::uint16_t& v : tip)
                v = static_cast<std::uint16_t>((seed = seed * 1103515245u + 12345u) >> 16);
            tip[0] = 255;
            scale_tip_row(out.data(), tip.data(), count, opacity);
            for (int j = 0; j < count; ++j)
                ASSERT_EQ(out[std::size_t(j)], static_cast<std::uint16_t>(opacity * tip[std::size_t(j)]))
                    << count << " " << opacity << " " << j;
            for (std::size_t j = tip.size(); j < out.size(); ++j)
                ASSERT_EQ(out[j], untouched) << count << " " << opacity << " " << j;
        }
}

// At opacity 256 the cut lies at 64, and a tip value must exceed it: 65 becomes the full 65280,
// while 64 drops to 0.
TEST(BrushData, AntialiasOffCutsAtAQuarterOfTheOpacity)
{
    c_brush_data stamp(20);
    BrushBitmap tip(2);
    tip.at(0, 0) = 65;
    tip.at(1, 0) = 64;
    tip.at(0, 1) = 255;
    tip.at(1, 1) = 1;
    c_brush brush;
    brush.set_antialias(false, false);
    stamp.prepare_dab(&tip, picture_of(10, 10), 0, 0, 256, brush, false);
    EXPECT_EQ(stamp.coverage.at(0, 0), 65280);
    EXPECT_EQ(stamp.coverage.at(1, 0), 0);
    EXPECT_EQ(stamp.coverage.at(0, 1), 65280);
    EXPECT_EQ(stamp.coverage.at(1, 1), 0);
}

TEST(BrushData, SelectionScalesAndReadsZeroBeyondItsMargins)
{
    selection_fixture selection(64, 64, 255);
    selection.bytes[static_cast<std::size_t>(selection.stride + 1 + 3)] = 128;  // pixel (3, 0)
    stamp_picture picture = picture_of(64, 64);
    picture.selection = selection.view;
    c_brush_data stamp(40);
    BrushBitmap tip(30);
    fill_tip(tip, 255);
    c_brush brush;

    stamp.prepare_dab(&tip, picture, 0, 0, 256, brush, true);
    // 255 * 255 = 65025 for a fully selected pixel, and 255 * 128 = 32640 for the half-selected
    // one.
    EXPECT_EQ(stamp.coverage.at(0, 0), (255u * 255 * 256) >> 8);
    EXPECT_EQ(stamp.coverage.at(3, 0), (255u * 128 * 256) >> 8);

    // Columns 60 .. 77 lie inside the 14-pixel margin (which the paper keeps
    // at 0; here 255 to show where it is read), columns 78 and on beyond it.
    stamp.prepare_dab(&tip, picture, 60, 40, 256, brush, true);
    EXPECT_EQ(stamp.coverage.at(17, 0), 65025);
    EXPECT_EQ(stamp.coverage.at(18, 0), 0);
    EXPECT_EQ(stamp.coverage.at(29, 0), 0);
    // Rows below the picture are never drawn; they hold no coverage.
    EXPECT_EQ(stamp.coverage.at(0, 24), 0);
}

TEST(BrushData, TextureRepeatsSeamlessly)
{
    // 4 x 4 (masks) and 3 x 3 (remainders), walked across a dab that starts
    // left of and above the picture.
    for (int size : {4, 3}) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(size * size));
        for (int i = 0; i < size * size; ++i)
            texels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(40 * i + 15);
        texture_plane_view plane{texels.data(), size, size, size};
        c_brush brush;
        brush.slots[bp_texture_strength].u = 256;
        brush.slots[bp_texture_effect].i = 0;
        c_brush_data stamp(20);
        BrushBitmap tip(12);
        fill_tip(tip, 255);
        stamp.prepare_dab(&tip, picture_of(30, 30), -5, 2, 256, brush, false, plane);
        for (int j = 0; j < 12; ++j) {
            int px = -5 + j;
            // The remainder of a negative number is negative in C++, hence the second step: for
            // column -5 and size 4, -1 + 4 gives texel column 3.
            int tx = ((px % size) + size) % size;
            int ty = 2 % size;
            std::uint32_t tex = texels[static_cast<std::size_t>(ty * size + tx)];
            std::uint32_t ct = 256 * 255;
            // The two sizes round differently. For texel 15 the first form gives 65280 * 15 / 256
            // = 3825, the second 65280 - 61200 = 4080.
            std::uint32_t expected = size == 4 ? (ct * tex) >> 8 : ct - (((255 - tex) * ct * 256) >> 16);
            EXPECT_EQ(stamp.coverage.at(j, 0), expected) << "size " << size << " column " << px;
        }
    }
}

TEST(BrushData, TextureLimitOnlyForEffectOneWhilePainting)
{
    std::vector<std::uint8_t> texels = {0, 255, 100, 200};
    texture_plane_view plane{texels.data(), 2, 2, 2};
    c_brush brush;
    brush.slots[bp_texture_strength].u = 128;
    brush.slots[bp_texture_effect].i = 1;
    c_brush_data stamp(10);
    BrushBitmap tip(2);
    fill_tip(tip, 255);

    stamp.prepare_dab(&tip, picture_of(10, 10), 0, 0, 256, brush, false, plane);
    EXPECT_EQ(stamp.texture_effect, 1);
    // The limit falls by strength times the texel's distance from 255: texel 0 gives 65535 - 32640
    // = 32895, texel 255 leaves 65535, and texel 100 gives 45695.
    EXPECT_EQ(stamp.texture_limit.at(0, 0), 65535 - 128 * 255);
    EXPECT_EQ(stamp.texture_limit.at(1, 0), 65535);
    EXPECT_EQ(stamp.texture_limit.at(0, 1), 65535 - 128 * 155);

    stamp_picture selecting = picture_of(10, 10);
    // The brush still asks for effect 1; the picture's tool alone turns the texture off here.
    selecting.edit_tool_id = tool_selection_brush;
    stamp.prepare_dab(&tip, selecting, 0, 0, 256, brush, false, plane);
    EXPECT_EQ(stamp.texture_effect, -1);

    brush.slots[bp_texture_strength].u = 0;  // no strength: no texture
    stamp.prepare_dab(&tip, picture_of(10, 10), 0, 0, 256, brush, false, plane);
    EXPECT_EQ(stamp.texture_effect, -1);
}

TEST(BrushData, TipLargerThanTheBuffersIsRefused)
{
    // The constructor's size bounds the tip, so a tip of 5 on buffers for 4 must be refused with
    // an exception.
    c_brush_data stamp(4);
    BrushBitmap tip(5);
    c_brush brush;
    EXPECT_THROW_REASON(stamp.prepare_dab(&tip, picture_of(10, 10), 0, 0, 256, brush, false), "error", "brush_data.tip_too_large");
}

}  // namespace
}  // namespace paint
