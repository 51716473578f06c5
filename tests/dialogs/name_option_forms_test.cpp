// The layer and channel rename dialogs: a null target, Enter and Escape,
// the rename with undo inside its command, and a layer title's double click.
#include <gtest/gtest.h>

#include "app/option_dialog_hooks.h"
#include "dialog_fixture.h"
#include "dialogs/name_option_forms.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/document/pic_listener.h"
#include "image/layer/layer.h"
#include "image/mask/alpha_channel.h"
#include "panels/layer_list.h"

namespace {

// The command open at each layer change and channel rename.
class rename_probe : public paint::PicListener {
public:
    // Registers itself for as long as it lives, so a probe has to be destroyed before its picture.
    // In the body, pic is the parameter, which has the same value as the member.
    explicit rename_probe(paint::Pic* pic) : PicListener("rename_probe"), pic(pic) { pic->add_listener(this); }
    ~rename_probe() override { pic->remove_listener(this); }
    // Reads the picture's command id at the moment of the notice, which is the only time it shows
    // whether the rename ran inside its command. Once the command closes the id is 0 again.
    void on_layer_changed(paint::Layer*, int) override { commands.push_back(pic->command_id); }
    void on_channel_renamed(paint::AlphaChannel*) override { commands.push_back(pic->command_id); }
    paint::Pic* pic;
    std::vector<int> commands;
};

class NameOptionForms : public dialogs_test::dialog_fixture {};

TEST_F(NameOptionForms, NullTargetsGiveCancelWithoutAForm)
{
    paint::c_layer_option_form layer_form;
    paint::c_channel_option_form channel_form;
    // No answer is queued for these calls, so a form that did open would have nothing to close it.
    // 2 is the result Escape gives and 1 the result of Enter.
    EXPECT_EQ(layer_form.show(nullptr), 2);
    EXPECT_EQ(channel_form.show(nullptr), 2);
    EXPECT_EQ(paint::get_layer_name(nullptr), "");
}

TEST_F(NameOptionForms, EnterRenamesTheLayerInOneUndoStepAndEscapeCancels)
{
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->layer_at(0);
    const AnsiString before = layer->name;
    rename_probe probe(pic);
    // The dialog is modal and its call returns only once it is closed, so the answer has to be
    // queued before the dialog is opened.
    answer("レイヤーオプション", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("x");
        key(VK_RETURN);
    });
    EXPECT_EQ(paint::layer_option_dialog(layer), 1);
    EXPECT_EQ(layer->name, "x");
    // Comparing the whole list proves two things: there was exactly one layer change, and the
    // rename command was open when it came.
    EXPECT_EQ(probe.commands, std::vector<int>{cmd::layer_rename});
    pic->undo();
    EXPECT_EQ(layer->name, before);

    answer("レイヤーオプション", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("y");
        key(VK_ESCAPE);
    });
    EXPECT_EQ(paint::layer_option_dialog(layer), 2);
    EXPECT_EQ(layer->name, before);

    // OK with the name unchanged still renames, inside the command.
    probe.commands.clear();
    answer("レイヤーオプション", [&](TForm*) { key(VK_RETURN); });
    EXPECT_EQ(paint::layer_option_dialog(layer), 1);
    // The list was emptied before this showing, so the single entry belongs to this OK and not to
    // the first rename or its undo.
    EXPECT_EQ(probe.commands, std::vector<int>{cmd::layer_rename});
}

TEST_F(NameOptionForms, ChannelRenameRunsInsideItsCommand)
{
    paint::Pic* pic = new_picture();
    paint::AlphaChannel* channel = pic->new_alpha_channel();
    const AnsiString before = channel->name;
    rename_probe probe(pic);
    answer("ChannelOptionForm", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("c9");
        key(VK_RETURN);
    });
    EXPECT_EQ(paint::channel_option_dialog(pic, channel), 1);
    EXPECT_EQ(channel->name, "c9");
    EXPECT_EQ(probe.commands, std::vector<int>{cmd::channel_rename});
    pic->undo();
    EXPECT_EQ(channel->name, before);

    // A channel that is not the picture's fails, and the bracket still
    // closes.
    paint::Pic* other = new_picture();
    paint::AlphaChannel* foreign = other->new_alpha_channel();
    answer("ChannelOptionForm", [&](TForm*) { key(VK_RETURN); });
    EXPECT_ANY_THROW(paint::channel_option_dialog(pic, foreign));
    // The id must be back to 0 even though the call threw. If it stayed set, later edits to this
    // picture would count as part of a channel rename.
    EXPECT_EQ(pic->command_id, 0);
}

class LayerTitleRename : public dialogs_test::dialog_fixture {};

TEST_F(LayerTitleRename, ADoubleClickRenamesTheLayerInOneUndoStep)
{
    paint::Pic* pic = new_picture();
    paint::Layer* layer = pic->layer_at(0);
    const AnsiString before = layer->name;
    auto* host = new TForm(&harness.app());
    host->SetBounds(0, 0, 300, 300);
    host->Show();
    auto* list = new TLayerCtrls(host);
    list->SetParent(host);
    list->SetBounds(0, 0, 250, 200);
    list->arrange();
    // The list gets its picture before row_of_layer is asked for the layer's row further down,
    // since the rows stand for that picture's layers.
    list->set_picture(pic);
    rename_probe probe(pic);
    answer("レイヤーオプション", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("x");
        key(VK_RETURN);
    });
    // Calls the title's handler directly in place of real mouse input. The handler opens the modal
    // dialog, so the answer is already queued.
    list->row_of_layer(layer)->title->on_left_double_click(5, 5, 0);
    EXPECT_EQ(layer->name, "x");
    EXPECT_EQ(probe.commands, std::vector<int>{cmd::layer_rename});
    pic->undo();
    EXPECT_EQ(layer->name, before);
    // The list was built with the host as its owner, so deleting the form takes the list with it.
    delete host;
}

}  // namespace
