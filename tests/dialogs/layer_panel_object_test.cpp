// The layer panel object: its layout at each width, the blend list and its
// menu, the opacity slider, the popup's enabled items, following pictures,
// and the thumbnail size carried by saved layouts.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "foundation/command_ids.h"
#include "panels/layer_panel_object.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer_ops.h"
#include "panels/layer_list.h"

namespace {

// Holds a control's bounds as one value, so a single EXPECT_EQ checks all four numbers at once.
// The == and << below are what gtest needs to compare two boxes and to print both when they
// differ.
struct panel_box {
    int left, top, width, height;
};

panel_box box_of(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
bool operator==(const panel_box& a, const panel_box& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
std::ostream& operator<<(std::ostream& out, const panel_box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// The panel is built by make() inside each test rather than in SetUp, so a test can first change
// what the constructor reads, as the blend list test does with the plug-in list.
class LayerPanelObject : public app_test::picture_app_fixture {
protected:
    void TearDown() override
    {
        // The panel holds the fixture's picture, so it goes before the base class tears the
        // application down. A test that has already deleted the panel leaves null here, and
        // deleting null does nothing.
        delete object;
        object = nullptr;
        picture_app_fixture::TearDown();
    }
    // Overwrites the pointer without freeing an earlier panel. A test that calls it twice must
    // delete the first panel itself, or TearDown will free only the last one.
    TLayerCtrl1Object* make(const char* owner = "")
    {
        object = new TLayerCtrl1Object(owner);
        object->set_picture(picture);
        return object;
    }
    std::vector<std::string> blend_captions()
    {
        std::vector<std::string> out;
        for (TMenuItem* item : object->MenuList1->items)
            out.push_back(item->Caption.c_str());
        return out;
    }
    // Finds an item by its exact caption and gives null when there is none. The callers use the
    // result unchecked, so a renamed mode stops the test with a crash rather than a failed check.
    TMenuItem* blend_item(const char* caption)
    {
        for (TMenuItem* item : object->MenuList1->items)
            if (item->Caption == caption)
                return item;
        return nullptr;
    }
    TLayerCtrl1Object* object = nullptr;
};

TEST_F(LayerPanelObject, LayoutFollowsTheWidth)
{
    struct layout_case {
        int width;
        panel_box blend, slider, lock, group;
        int top;
    };
    // The widths sit on both sides of the two layout breaks. At 170 the blend list and slider
    // share a row; at 169 each has its own, with widths of 169 - 28 = 141 and 169 - 23 = 146. At
    // 147 the two check boxes still share a row; at 146 they stack and the controls' height grows
    // from 55 to 72, one more row of 17.
    const layout_case cases[] = {
        {170, {4, 2, 72, 17}, {78, 2, 72, 17}, {6, 19, 79, 17}, {85, 19, 85, 17}, 34},
        {169, {6, 4, 141, 17}, {3, 21, 146, 17}, {6, 38, 73, 17}, {80, 38, 69, 17}, 55},
        {147, {6, 4, 119, 17}, {3, 21, 124, 17}, {6, 38, 73, 17}, {80, 38, 69, 17}, 55},
        {146, {6, 4, 118, 17}, {3, 21, 123, 17}, {6, 38, 146, 17}, {6, 55, 146, 17}, 72},
    };
    make();
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.width);
        object->Panel->SetBounds(0, 0, c.width, 457);
        // The layout is run by hand after the resize, so the expected boxes do not depend on
        // whether SetBounds starts one itself.
        object->layout_controls();
        EXPECT_EQ(box_of(object->MenuList1), c.blend);
        EXPECT_EQ(box_of(object->Slider1), c.slider);
        EXPECT_EQ(box_of(object->CheckBox1), c.lock);
        EXPECT_EQ(box_of(object->CheckBox2), c.group);
        EXPECT_EQ(object->SubPanel1->Height(), c.top);
        EXPECT_EQ(object->PopupButton1->Left(), c.width - 17);
        EXPECT_EQ(object->PopupButton1->Top(), 0);
    }
    // Delete, new layer and new folder from the right at 170.
    object->Panel->SetBounds(0, 0, 170, 457);
    // The loop ended at a width of 146, so the panel was set back to 170 and has to be laid out
    // again before the button positions are read.
    object->layout_controls();
    EXPECT_EQ(object->SpeedButton2->Left(), 144);
    EXPECT_EQ(object->SpeedButton1->Left(), 118);
    EXPECT_EQ(object->SpeedButton3->Left(), 87);
}

TEST_F(LayerPanelObject, BlendListItemsAndChoices)
{
    // A plug-in named like a built-in mode is not listed again.
    paint::c_blend_func_data same, other;
    same.name = "通常";
    other.name = "ぼかし";
    // Both plug-ins are registered before make(), because the captions are checked without any
    // later rebuild of the list. They are locals, so they leave the global list right after
    // construction and no pointer to them outlives the test.
    app()->blend_funcs.push_back(&same);
    app()->blend_funcs.push_back(&other);
    make();
    app()->blend_funcs.remove(&same);
    app()->blend_funcs.remove(&other);
    EXPECT_EQ(blend_captions(), (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン", "加算", "ぼかし"}));

    // The pass item shows on folders only.
    object->MenuList1->menu->OnPopup(nullptr);
    // The item's visibility is worked out when the menu opens. The popup handler is therefore
    // called again once the folder is current; changing the layer alone is not what the test
    // relies on.
    EXPECT_FALSE(object->pass_item->Visible);
    paint::Layer* folder = picture->new_folder(1);
    picture->set_current_layer(folder);
    object->MenuList1->menu->OnPopup(nullptr);
    EXPECT_TRUE(object->pass_item->Visible);

    // Choosing it on a folder stores 'pass' in one record; the mode the
    // layer already has records nothing.
    const int records = picture->undo_list.size();
    object->pass_item->OnClick(object->pass_item);
    EXPECT_EQ(folder->blend_key, paint::blend_pass);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    EXPECT_TRUE(object->pass_item->Checked);
    EXPECT_FALSE(blend_item("通常")->Checked);
    // The folder already has the pass key, so this second choice must leave the undo list at
    // records + 1. A handler that recorded every click would give records + 2.
    object->pass_item->OnClick(object->pass_item);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    EXPECT_EQ(std::string(object->MenuList1->text.c_str()), "通過");

    picture->set_current_layer(layer);
    // The current layer is the plain one again, so the choice must land there and not on the
    // folder edited above.
    blend_item("乗算")->OnClick(blend_item("乗算"));
    EXPECT_EQ(layer->blend_key, paint::blend_multiply);
}

TEST_F(LayerPanelObject, OpacityAndFlagsEditTheCurrentLayerOnly)
{
    make();
    // The fraction shows how the value is converted: 127.9 is cut to 127, where rounding would
    // give 128. Setting the value and then calling the handler stands in for a user's move.
    object->Slider1->value = 127.9;
    object->Slider1->on_change(object->Slider1);
    EXPECT_EQ(layer->opacity, 127);

    object->CheckBox2->set_checked(true);
    object->CheckBox2->on_change(object->CheckBox2);
    EXPECT_EQ(layer->clipping, 1);

    // A change to another layer leaves the panel as it was.
    paint::Layer* other = picture->new_layer(1, "other");
    picture->set_current_layer(layer);
    // Writes 10 to the layer that is not current, so a panel that reacted to every layer change
    // would now show 10. The same edit on the current layer must move the slider to 200.
    paint::get_layer_ops(picture)->set_layer_opacity(other, 10);
    EXPECT_EQ(object->Slider1->value, 127);
    paint::get_layer_ops(picture)->set_layer_opacity(layer, 200);
    EXPECT_EQ(object->Slider1->value, 200);

    // No current layer: the lock box does nothing.
    paint::Pic empty(paint::get_tile_mgr(), 32, 32);
    // The picture is a local of this test while the panel lives until TearDown. The
    // set_picture(nullptr) at the end detaches the panel before the picture is destroyed.
    object->set_picture(&empty);
    ASSERT_EQ(empty.current_layer(), nullptr);
    const int records = empty.undo_list.size();
    object->CheckBox1->set_checked(true);
    // Both handlers run with no layer to edit. The unchanged undo count shows that they return
    // early, without leaving an empty record behind.
    object->CheckBox1->on_change(object->CheckBox1);
    object->CheckBox2->on_change(object->CheckBox2);
    EXPECT_EQ(empty.undo_list.size(), records);
    object->set_picture(nullptr);
}

TEST_F(LayerPanelObject, PopupItemsAndIdleEnabling)
{
    make();
    object->set_picture(nullptr);
    // The popup handler sets the menu items and idle_update sets the controls on the panel, so
    // each has to be run before its own group is checked. The option item stays enabled even
    // without a picture.
    object->popup_menu->OnPopup(nullptr);
    EXPECT_FALSE(object->new_layer_item->Enabled);
    EXPECT_FALSE(object->duplicate_layer_item->Enabled);
    EXPECT_FALSE(object->delete_layer_item->Enabled);
    EXPECT_FALSE(object->merge_down_item->Enabled);
    EXPECT_TRUE(object->option_item->Enabled);
    object->idle_update(nullptr, nullptr);
    EXPECT_FALSE(object->Slider1->Enabled());
    EXPECT_FALSE(object->PopupButton1->Enabled());

    object->set_picture(picture);
    object->popup_menu->OnPopup(nullptr);
    EXPECT_TRUE(object->new_layer_item->Enabled);
    EXPECT_TRUE(object->duplicate_layer_item->Enabled);
    paint::c_layer_ops* ops = paint::get_layer_ops(picture);
    // Delete and merge are compared with what the layer operations answer, not with a fixed value,
    // so the check holds however many layers the fixture's picture has.
    EXPECT_EQ(object->delete_layer_item->Enabled, ops->can_delete_layer(layer));
    EXPECT_EQ(object->merge_down_item->Enabled, ops->can_merge_down(layer));
    object->idle_update(nullptr, nullptr);
    EXPECT_TRUE(object->Slider1->Enabled());
    EXPECT_EQ(object->SpeedButton2->Enabled(), paint::is_cmd_enabled(cmd::delete_layer));
}

TEST_F(LayerPanelObject, LayoutFilesCarryTheThumbnailSizeKey)
{
    // An empty owner uses the bare key, while "custom1" puts its name and a dot in front. Each
    // panel owner thus keeps its own thumbnail size in the same layout file.
    for (const char* owner : {"", "custom1"}) {
        SCOPED_TRACE(owner);
        make(owner);
        const AnsiString key = *owner ? AnsiString(owner) + ".layer_thumbnail_size" : "layer_thumbnail_size";
        EXPECT_EQ(object->thumbnail_size_key(), key);
        // The value makes a round trip. 55 goes from the live layout settings into the saved file,
        // then the file is changed to 70 and loaded, which must update both the live settings and
        // the layer list on show.
        get_layout_config()->set_value(key, "55");
        paint::c_config_file saved;
        object->save_layout(&saved);
        EXPECT_EQ(saved.get_int(key, 0), 55);
        saved.set_value(key, "70");
        object->load_layout(&saved);
        EXPECT_EQ(get_layout_config()->get_int(key, 0), 70);
        EXPECT_EQ(object->layer_list->thumbnail_size(), 70);
        // make() overwrites the pointer, so each round frees its own panel. The null keeps
        // TearDown from deleting the last one a second time.
        delete object;
        object = nullptr;
    }
}

TEST_F(LayerPanelObject, FollowsTheActivePictureWithoutReRegistering)
{
    make();
    app()->set_active_view(view);
    // The count is taken with the panel already following the view. Going to a second view of the
    // same picture and back must leave it equal; a listener added twice or dropped would change
    // it.
    const int listeners = picture->listener_count();
    auto* second_view = new app_test::fake_view(picture);
    app()->open_views.push_back(second_view);
    app()->set_active_view(second_view);
    app()->set_active_view(view);
    EXPECT_EQ(picture->listener_count(), listeners);
    EXPECT_EQ(object->picture, picture);
    app()->set_active_view(nullptr);
    EXPECT_EQ(object->picture, nullptr);
    EXPECT_EQ(picture->listener_count(), listeners - 2);  // the panel's and its list's
}

}  // namespace
