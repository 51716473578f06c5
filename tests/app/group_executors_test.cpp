// The executors of the file, edit, image and layer groups: dry layer, the
// new colour and vector layers, the listed-layer steps and the enabling
// rules that decide what the menus offer.
#include <gtest/gtest.h>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/group_executors.h"
#include "app_fixture.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/bitmap/bitmap.h"
#include "image/document/doc_fixture.h"
#include "image/object/clip_object.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "views/canvas_view.h"
#include "brush/color_mgr.h"
#include "image/blend/blend_key.h"
#include "image/mask/alpha_channel.h"
#include "image/layer/layer_ops.h"

namespace app_test {
namespace {

// The commands under test act on the picture's current layer, so the helper makes every layer it
// adds the current one. Tests that need the fixture's own bottom layer still reach it through
// layer.
class GroupExecutors : public picture_app_fixture {
protected:
    paint::Layer* add_layer(const char* name)
    {
        // The layer count is one past the last index, so the new layer lands on top of the stack.
        paint::Layer* added = picture->new_layer(picture->layer_count(), name);
        picture->set_current_layer(added);
        return added;
    }
};

TEST_F(GroupExecutors, DryLayer)
{
    // A lone layer has nothing to merge into, so a second one is added with multiply, opacity 80
    // and an automatic name. With two layers the count stays at 2: the top one merges down and a
    // fresh one takes over its name, blend key, opacity and clipping. The key column is not read
    // when on_bottom is true.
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
        // Deleting from the top leaves index 0 alone, so each case starts from the fixture's layer
        // whatever the case before it added.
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
        // Index 1 fits both situations: above the lone layer, or in the slot the merged layer gave
        // up.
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
    // The three components differ so that a swapped order would show: red 10 has to arrive in
    // draw_color[0] and blue 30 in draw_color[2].
    paint::get_color_mgr()->set_select_rgb(RGB(10, 20, 30));
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::change_layer_color));
    paint::exec_cmd(cmd::new_layer_1bit);
    paint::Layer* colour = picture->current_layer();
    // If the command added nothing, the current layer would still be the fixture's and the checks
    // below would read the wrong one, so the test stops here.
    ASSERT_NE(colour, layer);
    EXPECT_EQ(colour->color_type, paint::layer_color_1bit);
    EXPECT_EQ(colour->draw_color[0], 10);
    EXPECT_EQ(colour->draw_color[2], 30);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::change_layer_color));
    // The command takes the colour selected at the moment it runs, so the new colour is picked
    // first; green then goes from 20 to 2.
    paint::get_color_mgr()->set_select_rgb(RGB(1, 2, 3));
    paint::exec_cmd(cmd::change_layer_color);
    EXPECT_EQ(colour->draw_color[1], 2);

    EXPECT_FALSE(paint::is_cmd_enabled(cmd::save_vector_layer));
    paint::exec_cmd(cmd::new_vector_layer);
    paint::Layer* vector = picture->current_layer();
    EXPECT_EQ(vector->vector_flag, 1);
    EXPECT_EQ(vector->vector_mark, 1);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::save_vector_layer));
}

TEST_F(GroupExecutors, EnablingFollowsTheCurrentLayer)
{
    // The second layer gives clipping a layer below to refer to, and gives the steps further down
    // somewhere to go.
    add_layer("b");
    paint::Layer* top = picture->current_layer();
    const struct {
        std::uint8_t clipping;
        bool clip_enabled, release_enabled;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (const auto& c : cases) {
        // The field is written directly, with no command or notification, so the enabling rule has
        // to read the layer at each query rather than remember an earlier answer.
        top->clipping = c.clipping;
        EXPECT_EQ(paint::is_cmd_enabled(cmd::clip_to_layer_below), c.clip_enabled);
        EXPECT_EQ(paint::is_cmd_enabled(cmd::release_clipping), c.release_enabled);
    }
    // The steps stop at the ends of the list.
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::layer_above));
    paint::exec_cmd(cmd::layer_below);
    EXPECT_EQ(picture->current_layer(), layer);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::layer_below));
    paint::exec_cmd(cmd::layer_above);
    EXPECT_EQ(picture->current_layer(), top);
}

TEST_F(GroupExecutors, ClearUndoNeedsMoreThanOneRecordOrARedo)
{
    picture->clear_undo_history();
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::clear_undo));
    // One recorded change after a cleared history is enough to enable the command. Running it
    // leads back to the disabled state, with nothing left to undo.
    picture->layer_ops->set_layer_opacity(layer, 10);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::clear_undo));
    paint::exec_cmd(cmd::clear_undo);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::clear_undo));
    EXPECT_FALSE(picture->can_undo());
}

TEST_F(GroupExecutors, HandedChannelCountsOnlyWhileItIsTheActivePicturesChannel)
{
    // The handed pair is wrong in a different half each time: first the picture is not the active
    // one, then the picture is right but the channel belongs to another. Either mismatch disables
    // the command.
    paint::Pic other(paint::get_tile_mgr(), 8, 8);
    paint::AlphaChannel* foreign = other.new_alpha_channel();
    paint::hand_over_channel(&other, foreign);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::listed_channel_to_selection));
    paint::hand_over_channel(picture, foreign);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::listed_channel_to_selection));

    paint::AlphaChannel* own = picture->new_alpha_channel();
    paint::hand_over_channel(picture, own);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::listed_channel_to_selection));
    // The handed pair still names the channel after its deletion, so the rule must check that the
    // picture still has it instead of trusting the pointer.
    picture->delete_alpha_channel(own);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::listed_channel_to_selection));
    // Counted after the deletion, so that only the command could change the number. Executing a
    // disabled command must do nothing, not even add an undo record.
    const std::size_t records = picture->undo_list.size();
    paint::exec_cmd(cmd::listed_channel_to_selection);
    EXPECT_EQ(picture->undo_list.size(), records);
    // Clears the pair so that no pointer to this test's picture or its deleted channel stays
    // handed over.
    paint::hand_over_channel(nullptr, nullptr);
}

TEST_F(GroupExecutors, ListedStepsSkipEndMarkersAndClosedFolderMembers)
{
    // Bottom to top: the layer, a folder's end marker, its member, the
    // folder, the top layer.
    paint::Layer* folder = picture->new_folder(1);
    // Inserting at index 2 puts the member between the end marker at 1 and the folder, which moves
    // up to 3. The fixture's layer stays at 0 and the top layer follows at 4.
    paint::Layer* member = picture->new_layer(2, "member");
    paint::Layer* top = add_layer("top");
    ASSERT_EQ(picture->layer_index(folder), 3);
    picture->set_layer_kind(folder, paint::layer_kind_closed_folder);
    ASSERT_FALSE(member->listed);
    // Stepping down from the folder at 3 passes the unlisted member at 2 and the end marker at 1
    // and arrives at 0; stepping up from 0 takes the same jump back to 3.
    const struct {
        int id;
        paint::Layer* from;
        paint::Layer* to;  // null: the step is disabled
    } cases[] = {
        {cmd::layer_below, top, folder}, {cmd::layer_below, folder, layer}, {cmd::layer_below, layer, nullptr},
        {cmd::layer_above, layer, folder}, {cmd::layer_above, folder, top}, {cmd::layer_above, top, nullptr},
    };
    for (const auto& c : cases) {
        picture->set_current_layer(c.from);
        EXPECT_EQ(paint::is_cmd_enabled(c.id), c.to != nullptr) << std::hex << c.id << " " << c.from->name.c_str();
        paint::exec_cmd(c.id);
        // A disabled step is executed as well, and must leave the current layer where it was.
        EXPECT_EQ(picture->current_layer(), c.to ? c.to : c.from) << std::hex << c.id << " " << c.from->name.c_str();
    }
}

TEST_F(GroupExecutors, ChannelAndSelectionTakeTheLargerValue)
{
    paint::Pic* small = new paint::Pic(paint::get_tile_mgr(), 2, 2);
    small->set_current_layer(small->new_layer(0, "a"));
    app()->open_pictures.push_back(small);
    // The commands find their picture through the view, so this makes the small picture the one
    // they work on. It must be put back at the end, because the fixture's picture is the one the
    // view normally shows.
    view->picture_ = small;
    auto select = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        // The mask is larger than the 2 x 2 picture and starts at zero, so only the four pixels
        // written next can be selected. The arguments run along the top row, then the bottom row.
        paint::c_bitmap<unsigned char> mask(64, 64, paint::c_bitmap<unsigned char>::zeroed);
        mask.at(0, 0) = a, mask.at(1, 0) = b, mask.at(0, 1) = c, mask.at(1, 1) = d;
        small->set_selection(mask);
    };
    auto selected = [&] {
        const auto& sel = *small->selection_bitmap();
        return std::vector<int>{sel.at(0, 0), sel.at(1, 0), sel.at(0, 1), sel.at(1, 1)};
    };
    // The larger of each pair from (255, 0, 100, 0) and (0, 200, 50, 0). The third pixel tells the
    // rule from a sum, which would give 150, and the first from a plain replacement, which would
    // give 0.
    const std::vector<int> larger{255, 200, 100, 0};
    paint::exec_cmd(cmd::new_channel);
    ASSERT_NE(small->current_alpha, nullptr);
    select(255, 0, 100, 0);
    paint::exec_cmd(cmd::selection_to_channel);  // the channel holds the first values
    select(0, 200, 50, 0);
    paint::exec_cmd(cmd::add_channel_to_selection);
    EXPECT_EQ(selected(), larger);

    select(255, 0, 100, 0);
    paint::exec_cmd(cmd::selection_to_channel);
    select(0, 200, 50, 0);
    paint::exec_cmd(cmd::add_selection_to_channel);
    // Adding to the channel must leave the selection as it was, so the result can only be seen
    // after the channel is loaded back.
    EXPECT_EQ(selected(), (std::vector<int>{0, 200, 50, 0}));
    paint::exec_cmd(cmd::channel_to_selection);  // the channel back as the selection
    EXPECT_EQ(selected(), larger);
    view->picture_ = picture;
}

TEST_F(GroupExecutors, LayerMaskSwitchAndPathCommands)
{
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::paint_layer_mask));
    // The same command switches the flag both ways: the first run sets it to 1, the second returns
    // it to 0.
    paint::exec_cmd(cmd::paint_layer_mask);
    EXPECT_EQ(paint::services().layer_mask_edit_flag(), 1);
    paint::exec_cmd(cmd::paint_layer_mask);
    EXPECT_EQ(paint::services().layer_mask_edit_flag(), 0);
    for (int id : {cmd::delete_path, cmd::stroke_path, cmd::fill_path})
        EXPECT_FALSE(paint::is_cmd_enabled(id)) << std::hex << id;
    paint::exec_cmd(cmd::new_path);
    // The enabling of the three commands depends on a current path, so the test sets it itself;
    // the new path is the last in the list.
    picture->set_current_path(picture->paths.back());
    for (int id : {cmd::delete_path, cmd::stroke_path, cmd::fill_path})
        EXPECT_TRUE(paint::is_cmd_enabled(id)) << std::hex << id;
}

// The nudges move through the real canvas view, by one screen pixel.
class GroupExecutorsOnCanvas : public app_fixture {
protected:
    // The preset values are written before the command runs because it builds the picture from
    // them. A failed assertion here keeps the test body from running with null pointers.
    void SetUp() override
    {
        start();
        paint::preset_image_width = 128;
        paint::preset_image_height = 128;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        pic = paint::get_active_pic();
        ASSERT_NE(pic, nullptr);
        canvas_view = paint::active_canvas_view();
        ASSERT_NE(canvas_view, nullptr);
    }
    paint::Pic* pic = nullptr;
    paint::CanvasView* canvas_view = nullptr;
};

TEST_F(GroupExecutorsOnCanvas, NudgeStepIsOneScreenPixel)
{
    // The step is one screen pixel in picture pixels, whole and at least 1: 1 / 0.25 is 4, 1 / 0.3
    // is 3.33 and gives 3, and 1 / 2 is 0.5 but still gives 1.
    const struct {
        double zoom;
        int step;
    } cases[] = {{0.25, 4}, {0.3, 3}, {1, 1}, {2, 1}};
    pic->select_all();
    for (const auto& c : cases) {
        canvas_view->set_zoom(c.zoom);
        ASSERT_TRUE(paint::is_cmd_enabled(cmd::move_layer_right));
        paint::exec_cmd(cmd::move_layer_right);
        ASSERT_NE(pic->float_object, nullptr);
        // The start is read after a first nudge, because that nudge is what lifts the selection
        // into the float object. Right and down are then measured from here, and left and up must
        // return to it.
        const int x = pic->float_object->x, y = pic->float_object->y;
        paint::exec_cmd(cmd::move_layer_right);
        paint::exec_cmd(cmd::move_layer_down);
        EXPECT_EQ(pic->float_object->x, x + c.step) << c.zoom;
        EXPECT_EQ(pic->float_object->y, y + c.step) << c.zoom;
        paint::exec_cmd(cmd::move_layer_left);
        paint::exec_cmd(cmd::move_layer_up);
        EXPECT_EQ(pic->float_object->x, x) << c.zoom;
        EXPECT_EQ(pic->float_object->y, y) << c.zoom;
    }
}

TEST_F(GroupExecutorsOnCanvas, PathFillAndStrokeThroughTheMenuCommands)
{
    paint::get_color_mgr()->set_select_rgb(RGB(0, 0, 0));
    paint::exec_cmd(cmd::new_path);
    paint::Path* path = pic->paths.back();
    pic->set_current_path(path);
    auto square = std::make_unique<paint::SubPath>();
    for (paint::Pos2d p : {paint::Pos2d{20, 20}, paint::Pos2d{60, 20}, paint::Pos2d{60, 60}, paint::Pos2d{20, 60}})
        square->add_item(p, p, p, 1.0, 2.0);
    path->add_sub_path(std::move(square));
    // Splits a picture position into a tile and a place inside it, 64 pixels a side: (100, 100) is
    // pixel (36, 36) of tile (1, 1). The fourth byte is the alpha.
    auto alpha_at = [&](int x, int y) {
        unsigned char p[4];
        doc_fixture::tile_pixel(pic->current_layer()->base_tile(x / 64, y / 64), x % 64, y % 64, p);
        return int(p[3]);
    };
    // The stroke has to come first: both cases paint on the same layer, and a fill would already
    // have left 255 at (40, 40).
    const struct {
        int id;
        int inside_alpha;  // at (40, 40): filled, or left alone by a stroke
    } cases[] = {{cmd::stroke_path, 0}, {cmd::fill_path, 255}};
    for (const auto& c : cases) {
        const std::size_t records = pic->undo_list.size();
        paint::exec_cmd(c.id);
        EXPECT_GT(pic->undo_list.size(), records) << std::hex << c.id;
        EXPECT_GT(alpha_at(40, 20), 0) << std::hex << c.id;  // on the outline
        EXPECT_NEAR(alpha_at(40, 40), c.inside_alpha, 2) << std::hex << c.id;
        EXPECT_EQ(alpha_at(100, 100), 0) << std::hex << c.id;
    }
}

}  // namespace
}  // namespace app_test
