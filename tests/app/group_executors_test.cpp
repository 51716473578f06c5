// The executors of the file, edit, image and layer groups: dry layer, the
// new colour and vector layers, the listed-layer steps and the enabling
// rules that decide what the menus offer.
#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "app/group_executors.h"
#include "app_fixture.h"
#include "brush/color_mgr.h"
#include "image/blend/blend_key.h"
#include "image/mask/alpha_channel.h"
#include "image/layer/layer_ops.h"

namespace app_test {
namespace {

class GroupExecutors : public picture_app_fixture {
protected:
    paint::Layer* add_layer(const char* name)
    {
        paint::Layer* added = picture->new_layer(picture->layer_count(), name);
        picture->set_current_layer(added);
        return added;
    }
};

TEST_F(GroupExecutors, DryLayer)
{
    const struct {
        bool on_bottom;  // the one layer, which cannot merge down
        std::int32_t key;
        int layers_after;
        std::int32_t key_after;
        int opacity_after;
        std::uint8_t clipping_after;
        const char* name_after;  // null: the automatic name
    } cases[] = {
        {true, paint::blend_normal, 2, paint::blend_multiply, 80, 0, nullptr},
        {false, paint::blend_multiply, 2, paint::blend_multiply, 100, 1, "a"},
        {false, paint::blend_normal, 2, paint::blend_normal, 100, 1, "a"},
    };
    for (const auto& c : cases) {
        while (picture->layer_count() > 1)
            picture->layer_ops->delete_layer(picture->layer_at(picture->layer_count() - 1));
        picture->set_current_layer(picture->layer_at(0));
        if (!c.on_bottom) {
            paint::Layer* top = add_layer("a");
            top->clipping = 1;
            top->opacity = 100;
            top->blend_key = c.key;
        }
        paint::dry_layer(picture);
        paint::Layer* fresh = picture->current_layer();
        EXPECT_EQ(picture->layer_count(), c.layers_after);
        EXPECT_EQ(picture->layer_index(fresh), 1);
        EXPECT_EQ(fresh->blend_key, c.key_after);
        EXPECT_EQ(fresh->opacity, c.opacity_after);
        EXPECT_EQ(fresh->clipping, c.clipping_after);
        if (c.name_after) {
            EXPECT_EQ(fresh->name, c.name_after);
        }
        EXPECT_EQ(fresh->file_opacity, -1);
    }
}

TEST_F(GroupExecutors, NewLayersOfColourAndVectorKinds)
{
    paint::get_color_mgr()->set_select_rgb(RGB(10, 20, 30));
    EXPECT_FALSE(paint::is_cmd_enabled(0x8516));
    paint::exec_cmd(0x8513);
    paint::Layer* colour = picture->current_layer();
    ASSERT_NE(colour, layer);
    EXPECT_EQ(colour->color_type, paint::layer_color_1bit);
    EXPECT_EQ(colour->draw_color[0], 10);
    EXPECT_EQ(colour->draw_color[2], 30);
    EXPECT_TRUE(paint::is_cmd_enabled(0x8516));
    paint::get_color_mgr()->set_select_rgb(RGB(1, 2, 3));
    paint::exec_cmd(0x8516);
    EXPECT_EQ(colour->draw_color[1], 2);

    EXPECT_FALSE(paint::is_cmd_enabled(0x8541));
    paint::exec_cmd(0x8507);
    paint::Layer* vector = picture->current_layer();
    EXPECT_EQ(vector->vector_flag, 1);
    EXPECT_EQ(vector->vector_mark, 1);
    EXPECT_TRUE(paint::is_cmd_enabled(0x8541));
}

TEST_F(GroupExecutors, EnablingFollowsTheCurrentLayer)
{
    add_layer("b");
    paint::Layer* top = picture->current_layer();
    const struct {
        std::uint8_t clipping;
        bool clip_enabled, release_enabled;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (const auto& c : cases) {
        top->clipping = c.clipping;
        EXPECT_EQ(paint::is_cmd_enabled(0x8520), c.clip_enabled);
        EXPECT_EQ(paint::is_cmd_enabled(0x8521), c.release_enabled);
    }
    // The steps stop at the ends of the list.
    EXPECT_FALSE(paint::is_cmd_enabled(0x8551));
    paint::exec_cmd(0x8550);
    EXPECT_EQ(picture->current_layer(), layer);
    EXPECT_FALSE(paint::is_cmd_enabled(0x8550));
    paint::exec_cmd(0x8551);
    EXPECT_EQ(picture->current_layer(), top);
}

TEST_F(GroupExecutors, ClearUndoNeedsMoreThanOneRecordOrARedo)
{
    picture->clear_undo_history();
    EXPECT_FALSE(paint::is_cmd_enabled(0x8303));
    picture->layer_ops->set_layer_opacity(layer, 10);
    EXPECT_TRUE(paint::is_cmd_enabled(0x8303));
    paint::exec_cmd(0x8303);
    EXPECT_FALSE(paint::is_cmd_enabled(0x8303));
    EXPECT_FALSE(picture->can_undo());
}

TEST_F(GroupExecutors, HandedChannelCountsOnlyWhileItIsTheActivePicturesChannel)
{
    paint::Pic other(paint::get_tile_mgr(), 8, 8);
    paint::AlphaChannel* foreign = other.new_alpha_channel();
    paint::hand_over_channel(&other, foreign);
    EXPECT_FALSE(paint::is_cmd_enabled(0x8619));
    paint::hand_over_channel(picture, foreign);
    EXPECT_FALSE(paint::is_cmd_enabled(0x8619));

    paint::AlphaChannel* own = picture->new_alpha_channel();
    paint::hand_over_channel(picture, own);
    EXPECT_TRUE(paint::is_cmd_enabled(0x8619));
    picture->delete_alpha_channel(own);
    EXPECT_FALSE(paint::is_cmd_enabled(0x8619));
    const std::size_t records = picture->undo_list.size();
    paint::exec_cmd(0x8619);
    EXPECT_EQ(picture->undo_list.size(), records);
    paint::hand_over_channel(nullptr, nullptr);
}

}  // namespace
}  // namespace app_test
