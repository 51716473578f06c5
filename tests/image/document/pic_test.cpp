// The document's structure: grid and composite geometry, serial ids, the
// secondary layer, listeners and size checks.
#include <gtest/gtest.h>

#include "foundation/dib.h"
#include "image/display/dib_cache.h"
#include "image/document/doc_fixture.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

class PicTest : public doc_test {};

TEST_F(PicTest, OnePixelPicture_CompositeIsWhiteInAGreyFrame)
{
    auto pic = make_pic(1, 1);
    EXPECT_EQ(pic->tile_columns, 1);
    EXPECT_EQ(pic->tile_rows, 1);
    ASSERT_EQ(pic->composite->width, 4);
    ASSERT_EQ(dib_rows(pic->composite), 4);
    // The composite has three bytes per pixel, and 3 * x picks the first. The picture's only pixel
    // sits at (1, 1) inside the frame.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dib_row(pic->composite, y)[3 * x], x == 1 && y == 1 ? 255 : 117) << x << "," << y;
    std::uint8_t rgb[3];
    // Takes picture coordinates, so (0, 0) must read the composite's white pixel at (1, 1), not
    // the grey corner.
    pic->composite_color_at(0, 0, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(pic->background.data[100], 0xFF);
    EXPECT_EQ(pic->resolution_record[0] >> 16, 600);
    EXPECT_EQ(pic->tile_change_count(0, 0), 0);
    EXPECT_EQ(pic->tile_info(0, 0)->spare_one, 1);
}

TEST_F(PicTest, GridAndSelectionSizes)
{
    // A side of 64 fills one tile exactly, while 65 needs a second, so the selection window is 128
    // high.
    auto pic = make_pic(64, 65);
    EXPECT_EQ(pic->tile_columns, 1);
    EXPECT_EQ(pic->tile_rows, 2);
    EXPECT_EQ(pic->selection->width, 64);
    EXPECT_EQ(pic->selection->height, 128);
    EXPECT_EQ(pic->selection->bitmap->width, 64u + 15);
    EXPECT_FALSE(pic->tile_has_selection(0, 1));
    // Row 127 lies below the 65-pixel canvas; tile_has_selection counts it all the same because it
    // looks at the whole tile.
    pic->selection->at(0, 127) = 1;
    EXPECT_TRUE(pic->tile_has_selection(0, 1));
    EXPECT_THROW_REASON(Pic(&app.mgr, 0, 5), "error", "pic.side_out_of_range");
}

TEST_F(PicTest, SecondaryLayerForgottenWhenItLeavesTheList)
{
    auto pic = make_pic(10, 10);
    Layer* a = add_layer(pic.get());
    pic->secondary = a;
    EXPECT_EQ(pic->secondary_layer(), a);
    // take removes the layer without deleting it, which is why the test deletes it afterwards.
    pic->layers->take(a);
    EXPECT_EQ(pic->secondary_layer(), nullptr);
    delete a;
    EXPECT_EQ(pic->layer_count(), 0);
}

TEST_F(PicTest, ListenersAddAndRemove)
{
    auto pic = make_pic(10, 10);
    PicListener a("a"), b("b");
    pic->add_listener(&a);
    pic->add_listener(&b);
    // Adding the same listener twice gives two entries, and one remove call drops both, leaving
    // only b.
    pic->add_listener(&a);
    EXPECT_EQ(pic->listener_count(), 3);
    EXPECT_EQ(pic->listener_at(1), &b);
    pic->remove_listener(&a);
    EXPECT_EQ(pic->listener_count(), 1);
    EXPECT_THROW(pic->listener_at(1), std::out_of_range);
}

}  // namespace
}  // namespace paint
