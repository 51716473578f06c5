// The alpha-channel list and panel: row order and parts, deleting and
// renaming channels, the row button, the panel's buttons and enabling, and
// following the active picture.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "foundation/command_ids.h"
#include "panels/channel_panel_object.h"
#include "image/document/pic.h"
#include "image/mask/alpha_channel.h"
#include "panels/channel_list.h"

namespace {

// Drives the alpha-channel panel against a real picture and checks that the two stay in step. A
// test makes the picture first and then the panel, which takes up the active picture in its
// constructor and listens to it from then on. Changes go both ways: channels added, deleted or
// undone in the picture show up in the rows, and clicks on the rows change the picture.
class ChannelPanel : public dialogs_test::dialog_fixture {
protected:
    // The panel is a listener of the picture, so it is deleted before the base takes the documents
    // down. A test that deletes it itself must set the pointer to null.
    void TearDown() override
    {
        delete object;
        object = nullptr;
        dialog_fixture::TearDown();
    }
    // A picture with channels c1, c2, c3 (in the picture's order).
    paint::Pic* picture_with_channels(int count = 3)
    {
        paint::Pic* pic = new_picture();
        for (int i = 1; i <= count; ++i)
            pic->new_alpha_channel()->name = AnsiString(("c" + std::to_string(i)).c_str());
        return pic;
    }
    // Joins the names from top to bottom with a space after each, for example "c2 c1 ". Hidden
    // rows are skipped because the list keeps them for reuse, and the names come from the
    // channels, not from the drawn titles.
    std::string row_names() const
    {
        std::string out;
        for (TChannelCtrl* row : object->channel_list->rows)
            if (row->Visible() && row->channel)
                out += std::string(row->channel->name.c_str()) + " ";
        return out;
    }
    TChannelCtrl1Object* object = nullptr;
};

TEST_F(ChannelPanel, ShowsTheActivePictureAtOnceLastChannelOnTop)
{
    paint::Pic* pic = picture_with_channels(2);
    object = new TChannelCtrl1Object();
    EXPECT_EQ(object->picture, pic);
    EXPECT_EQ(row_names(), "c2 c1 ");

    pic->new_alpha_channel()->name = "c3";
    EXPECT_EQ(row_names(), "c3 c2 c1 ");
    TChannelCtrl* top = object->channel_list->rows[0];
    EXPECT_EQ(top->Top(), 0);
    EXPECT_EQ(top->Height(), 20);
    EXPECT_EQ(top->button->Left(), 1);
    EXPECT_EQ(top->button->Top(), 1);
    EXPECT_EQ(top->button->Width(), 18);
    EXPECT_EQ(top->button->Height(), 18);
    EXPECT_EQ(top->title->Left(), 19);

    // Deleting c2 hides the third row and keeps it.
    TChannelCtrl* third = object->channel_list->rows[2];
    // Index 1 in the picture's order is c2. Afterwards c1 is shown by rows[1] and the row object
    // at index 2 has nothing to show.
    pic->delete_alpha_channel(pic->alpha_channels[1]);
    EXPECT_EQ(row_names(), "c3 c1 ");
    EXPECT_EQ(object->channel_list->rows.size(), 3);
    EXPECT_EQ(object->channel_list->rows[2], third);
    EXPECT_FALSE(third->Visible());
}

TEST_F(ChannelPanel, TitlesButtonsAndRename)
{
    paint::Pic* pic = picture_with_channels();
    object = new TChannelCtrl1Object();
    TChannelCtrl* bottom = object->channel_list->rows[2];
    ASSERT_EQ(std::string(bottom->channel->name.c_str()), "c1");
    bottom->title->on_left_down(3, 3, 0);
    EXPECT_EQ(pic->current_alpha, bottom->channel);

    // The row button's change must be undoable as exactly one step.
    const int records = pic->undo_list.size();
    bottom->button->Click();
    EXPECT_EQ(pic->undo_list.size(), records + 1);

    // The answer is registered before the double click, because that call runs the dialog and
    // returns after it has closed.
    answer("ChannelOptionForm", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("x");
        key(VK_RETURN);
    });
    bottom->title->on_left_double_click(3, 3, 0);
    EXPECT_EQ(row_names(), "c3 c2 x ");
    EXPECT_EQ(object->channel_list->picture, pic);
    // One undo takes back the rename alone; the row button's record lies below it.
    pic->undo();
    EXPECT_EQ(row_names(), "c3 c2 c1 ");
}

TEST_F(ChannelPanel, ButtonsRunTheirCommandsAndFollowTheirEnabledState)
{
    picture_with_channels(1);
    object = new TChannelCtrl1Object();
    object->idle_update(nullptr, nullptr);
    const struct {
        TSpeedButton* button;
        int command;
    } cases[] = {{object->SpeedButton1, cmd::channel_to_selection}, {object->SpeedButton2, cmd::selection_to_channel}, {object->SpeedButton3, cmd::new_channel},
        {object->SpeedButton4, cmd::delete_channel}, {object->SpeedButton5, cmd::add_channel_to_selection}, {object->SpeedButton6, cmd::add_selection_to_channel}};
    for (const auto& c : cases) {
        EXPECT_EQ(object->command_of(c.button), c.command);
        EXPECT_EQ(c.button->Enabled(), paint::is_cmd_enabled(c.command)) << c.command;
    }
    // A control without a command gives 0.
    EXPECT_EQ(object->command_of(object->Panel), 0);
}

TEST_F(ChannelPanel, ADestroyedPanelHearsNothing)
{
    paint::Pic* pic = picture_with_channels(1);
    object = new TChannelCtrl1Object();
    const int listeners = pic->listener_count();
    app()->set_active_view(app()->open_views.back());
    // Activating the same view again must not register the panel a second time, or the deletion
    // below would leave one registration behind.
    EXPECT_EQ(pic->listener_count(), listeners);
    delete object;
    object = nullptr;
    EXPECT_EQ(pic->listener_count(), listeners - 1);
    // Nothing is compared here: a panel still registered would be called after its deletion by the
    // view change or the new channel.
    app()->set_active_view(nullptr);
    pic->new_alpha_channel();
}

}  // namespace
