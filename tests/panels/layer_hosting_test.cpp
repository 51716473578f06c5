// The layer and channel panels in the tool windows: the fixed layer window,
// a custom window of "layer channel" and the side panels' layer page, on
// the real application; their layout keys; and a clean exit with all of
// them open (the sanitised build checks the teardown).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_fixture.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "image/document/pic.h"
#include "panels/channel_list.h"
#include "panels/channel_panel_object.h"
#include "panels/layer_hosting.h"
#include "panels/layer_list.h"
#include "panels/layer_panel_object.h"
#include "panels/register_panels.h"
#include "ui/hosted_panels.h"
#include "ui/side_panels.h"
#include "ui/window_manager.h"
#include "ui/panel_control_ids.h"

namespace layer_hosting_test {

using paint::TToolForm;

// Every control of a kind below a control, depth first.
template <class Control>
void each_control(TControl* root, const std::function<void(Control*)>& visit)
{
    if (auto* c = dynamic_cast<Control*>(root))
        visit(c);
    if (auto* w = dynamic_cast<TWinControl*>(root))
        for (int i = 0; i < w->ControlCount(); ++i)
            each_control<Control>(w->Controls(i), visit);
}

class LayerHosting : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        paint::register_panels();
        start();
        pic = new paint::Pic(paint::get_tile_mgr(), 200, 150);
        for (const char* name : {"paper", "red", "blue"})
            pic->set_current_layer(pic->new_layer(pic->layer_count(), name));
        pic->new_alpha_channel();
        pic->new_alpha_channel();
        view = new app_test::fake_view(pic);
        app()->open_pictures.push_back(pic);
        app()->open_views.push_back(view);
        app()->set_active_view(view);
    }
    void TearDown() override
    {
        app_fixture::TearDown();
        paint::register_hosted_panel("layer", {});
        paint::register_hosted_panel("channel", {});
        for (int id : {ctrl::layer_list, ctrl::layer_controls1, ctrl::layer_controls2})
            paint::unregister_control_creator(id);
    }
    paint::c_tool_window_set* windows() { return paint::get_tool_window_set(); }
    // The visible rows of the layer lists below a control.
    static int shown_rows(TControl* root)
    {
        int rows = 0;
        each_control<TLayerCtrl>(root, [&](TLayerCtrl* row) { rows += row->layer && row->Visible(); });
        return rows;
    }

    paint::Pic* pic = nullptr;
    app_test::fake_view* view = nullptr;
};

TEST_F(LayerHosting, TheLayerWindowHostsANamelessPanelShowingTheActivePicture)
{
    windows()->open_layer_form();
    TToolForm* form = windows()->layer_window;
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->hosted().size(), 1u);
    TLayerCtrl1Object* object = paint::hosted_layer_object(form->hosted()[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->owner_name, "");
    EXPECT_EQ(object->thumbnail_size_key(), "layer_thumbnail_size");
    EXPECT_EQ(object->Panel->Parent(), form);
    // The opening hands it the active picture; its list shows the rows.
    EXPECT_EQ(object->picture, pic);
    // Its list attaches in the first idle pass once the window is there.
    form->Show();
    bool done = true;
    app()->idle(done);
    EXPECT_EQ(object->layer_list->picture, pic);
    EXPECT_EQ(shown_rows(form), 3);

    // Its idle update runs in the application's idle pass: without a
    // picture everything that needs one greys out.
    app()->set_active_view(nullptr);
    app()->idle(done);
    EXPECT_EQ(object->picture, nullptr);
    EXPECT_FALSE(object->MenuList1->Enabled());
    EXPECT_FALSE(object->SpeedButton1->Enabled());
}

TEST_F(LayerHosting, ACustomWindowHostsNamedLayerAndChannelPanels)
{
    windows()->replace_custom_window(1, "layer channel");
    TToolForm* form = windows()->custom_windows[1];
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->tab_count(), 2);
    TLayerCtrl1Object* layers = paint::hosted_layer_object(form->tab(0).hosted);
    TChannelCtrl1Object* channels = paint::hosted_channel_object(form->tab(1).hosted);
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(layers->owner_name, "custom1");
    EXPECT_EQ(layers->Panel->Parent(), form->tab(0).sheet);
    EXPECT_EQ(channels->Panel->Parent(), form->tab(1).sheet);
    // The channel panel shows the active picture's channels at once.
    int channel_rows = 0;
    for (TChannelCtrl* row : channels->channel_list->rows)
        channel_rows += row->Visible();
    EXPECT_EQ(channel_rows, 2);
    // The layer list attaches in its first idle pass at the latest.
    form->Show();
    bool done = true;
    app()->idle(done);
    EXPECT_EQ(shown_rows(form->tab(0).sheet), 3);
}

// A row's button loads its channel through the channel-to-selection
// command: refused like the command while the left button is held on the
// canvas, one undo step otherwise.
TEST_F(LayerHosting, AChannelRowLoadsTheSelectionThroughItsCommand)
{
    windows()->replace_custom_window(1, "layer channel");
    TChannelCtrl1Object* channels = paint::hosted_channel_object(windows()->custom_windows[1]->tab(1).hosted);
    ASSERT_NE(channels, nullptr);
    TChannelCtrl* row = nullptr;
    for (TChannelCtrl* r : channels->channel_list->rows)
        if (r->Visible() && !row)
            row = r;
    ASSERT_NE(row, nullptr);
    const auto records = pic->undo_list.size();
    view->left_held_ = true;
    row->button->Click();
    EXPECT_EQ(pic->undo_list.size(), records);
    view->left_held_ = false;
    row->button->Click();
    EXPECT_EQ(pic->undo_list.size(), records + 1);
}

TEST_F(LayerHosting, WindowLayoutsCarryEachPanelsThumbnailKey)
{
    windows()->open_layer_form();
    windows()->replace_custom_window(1, "layer");
    paint::c_config_file* layout = get_layout_config();
    layout->set_int("layer_thumbnail_size", 60);
    layout->set_int("custom1.layer_thumbnail_size", 30);

    paint::c_config_file saved;
    windows()->layer_window->save_layout(&saved);
    windows()->custom_windows[1]->save_layout(&saved);
    EXPECT_EQ(saved.get_int("layer_thumbnail_size", 0), 60);
    EXPECT_EQ(saved.get_int("custom1.layer_thumbnail_size", 0), 30);

    saved.set_int("custom1.layer_thumbnail_size", 80);
    windows()->custom_windows[1]->load_layout(&saved);
    EXPECT_EQ(layout->get_int("custom1.layer_thumbnail_size", 0), 80);
    TLayerCtrl1Object* layers = paint::hosted_layer_object(windows()->custom_windows[1]->tab(0).hosted);
    layers->layer_list->set_picture(pic);
    EXPECT_EQ(layers->layer_list->thumb_width, 80);
}

TEST_F(LayerHosting, ExitWithEveryKindOfLayerPanelOpenIsClean)
{
    windows()->open_layer_form();
    windows()->replace_custom_window(1, "layer channel");
    windows()->layer_window->Show();
    windows()->custom_windows[1]->Show();
    ASSERT_FALSE(paint::ui_mgr->windows.empty());
    paint::ui_mgr->windows[0]->Show();
    bool done = true;
    app()->idle(done);
    // Window 0's side panel shows the layer page too: three lists follow
    // the picture.
    int lists = 0;
    for (TToolForm* window : {windows()->layer_window, windows()->custom_windows[1]})
        each_control<TLayerCtrls>(window, [&](TLayerCtrls* list) { lists += list->picture == pic; });
    each_control<TLayerCtrls>(paint::ui_mgr->windows[0], [&](TLayerCtrls* list) { lists += list->picture == pic; });
    EXPECT_EQ(lists, 3);
    // Layer events on the way out reach only live panels.
    pic->new_layer(0, "late");
    stop();
    SUCCEED();
}

}  // namespace layer_hosting_test
