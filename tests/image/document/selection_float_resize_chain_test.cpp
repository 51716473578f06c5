// One user's chain through the selection, the float, the channels and the
// canvas: expand a selection, float it, move it by (70, 30), commit, save
// the selection to a channel, resize the canvas by (-70, 10, 20, -5). Each
// undo brings back the pixel, selection and channel hashes of the step
// before; each redo reproduces those of the step after.
#include <gtest/gtest.h>

#include <vector>

#include "doc_fixture.h"
#include "doc_hash.h"
#include "image/mask/alpha_channel.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"

namespace paint {
namespace {

using doc_fixture::fill_tile_with;

class SelectionFloatResizeChainTest : public doc_fixture::doc_test {};

TEST_F(SelectionFloatResizeChainTest, EachUndoAndRedoRestoresEveryHash)
{
    auto pic = make_pic(300, 200);
    Layer* back = add_layer(pic.get());
    Layer* layer = add_layer(pic.get());
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            fill_tile_with(&app.mgr, back->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                p[0] = static_cast<unsigned char>(x * 3 + c);
                p[1] = static_cast<unsigned char>(y * 5 + r);
                p[2] = 90;
                p[3] = 255;
            });
            if ((c + r) % 2 == 0)
                fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    p[0] = static_cast<unsigned char>(64 * c + x);
                    p[1] = static_cast<unsigned char>(64 * r + y);
                    p[2] = static_cast<unsigned char>(x ^ y);
                    p[3] = static_cast<unsigned char>(128 + (x + y) % 128);
                });
        }
    auto* channel = new AlphaChannel(pic->sc_tile_mgr, pic->tile_columns, pic->tile_rows, pic.get());
    pic->alpha_channels.push_back(channel);
    ensure_tile(*channel->tiles, 4, 3);
    for (int i = 0; i < 64 * 64; ++i)
        channel->tiles->tile_at(4, 3)->data[i] = static_cast<unsigned char>(i);
    pic->rebuild_tree();
    pic->set_current_layer(layer);
    // A soft-edged selection: a rectangle with a ramp on its left side.
    for (int y = 40; y < 120; ++y)
        for (int x = 30; x < 160; ++x)
            pic->selection_bitmap()->at(x, y) = static_cast<unsigned char>(x < 50 ? (x - 30) * 12 : 255);
    pic->selection_exists = 1;

    std::vector<doc_hash::state> states{doc_hash::snapshot(*pic)};
    auto step = [&](auto&& change) {
        change();
        states.push_back(doc_hash::snapshot(*pic));
        EXPECT_FALSE(states.back() == states[states.size() - 2]) << "step " << states.size() - 1;
    };
    step([&] { pic->expand_selection(5); });
    step([&] {
        pic->float_selection();
        pic->move_float(70, 30);
        pic->commit_float();
    });
    step([&] { pic->save_selection_to_channel(channel); });
    step([&] { ASSERT_TRUE(pic->resize_canvas(-70, 10, 20, -5)); });
    ASSERT_EQ(pic->width, 250);
    ASSERT_EQ(pic->height, 205);

    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ASSERT_NE(pic->undo(), 0) << "undo to state " << i;
        EXPECT_TRUE(doc_hash::snapshot(*pic) == states[i]) << "undo to state " << i;
    }
    EXPECT_EQ(pic->width, 300);
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_NE(pic->redo(), 0) << "redo to state " << i;
        EXPECT_TRUE(doc_hash::snapshot(*pic) == states[i]) << "redo to state " << i;
    }
    EXPECT_EQ(pic->width, 250);
    EXPECT_FALSE(pic->can_redo());
}

}  // namespace
}  // namespace paint
