// The layer option row and button row: their layout, the blend items and
// choices, the opacity slider, the check boxes, the popup's items, the
// command buttons and their icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "foundation/command_ids.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer_ops.h"
#include "panels/layer_rows.h"
#include "platform/core/ui_colors.h"

namespace {

// A copy of a control's bounds, so that one EXPECT_EQ checks all four numbers; the defaulted
// comparison goes member by member.
struct row_box {
    int left, top, width, height;
    bool operator==(const row_box&) const = default;
};
// Lets a failed EXPECT_EQ print the boxes as numbers. It sits in the same namespace as row_box,
// where gtest finds it by the argument's type.
std::ostream& operator<<(std::ostream& out, const row_box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
row_box row_box_of(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

class LayerRows : public app_test::picture_app_fixture {
protected:
    // The captions in list order. Items are not filtered by Visible, so a hidden one is listed
    // too.
    std::vector<std::string> captions(sgui::TMenuList* list)
    {
        std::vector<std::string> out;
        for (TMenuItem* item : list->items)
            out.push_back(item->Caption.c_str());
        return out;
    }
    // The first item with this caption, or null when there is none; the caller below uses the
    // result without a check, so the caption must exist.
    TMenuItem* item_of(sgui::TMenuList* list, const char* caption)
    {
        for (TMenuItem* item : list->items)
            if (item->Caption == caption)
                return item;
        return nullptr;
    }
};

TEST_F(LayerRows, FitWidthPlacesBothRows)
{
    TLayerPanel1 options(nullptr);
    options.fit_width(180);
    // At width 180 the list ends at 2 + 156 = 158, the popup button takes 160 to 176, and the
    // slider below ends at 178.
    EXPECT_EQ(row_box_of(options.blend_list), (row_box{2, 3, 156, 18}));
    EXPECT_EQ(row_box_of(options.popup_button), (row_box{160, 4, 16, 16}));
    EXPECT_EQ(row_box_of(options.opacity_slider), (row_box{2, 23, 176, 20}));
    // The two check boxes share a row and overlap by two pixels: this one ends at 4 + 88 = 92, the
    // other starts at 90.
    EXPECT_EQ(row_box_of(options.protect_box), (row_box{4, 45, 88, 18}));
    EXPECT_EQ(row_box_of(options.group_box), (row_box{90, 45, 88, 18}));
    EXPECT_EQ(options.Height(), 65);

    TLayerPanel2 buttons(nullptr);
    buttons.fit_width(180);
    // The folder button stands apart: it ends at 128, ten pixels before the next one, while the
    // other two are only two pixels apart (156 to 158).
    EXPECT_EQ(row_box_of(buttons.new_folder_button), (row_box{110, 2, 18, 18}));
    EXPECT_EQ(row_box_of(buttons.new_layer_button), (row_box{138, 2, 18, 18}));
    EXPECT_EQ(row_box_of(buttons.delete_button), (row_box{158, 2, 18, 18}));
    EXPECT_EQ(buttons.Height(), 22);
}

TEST_F(LayerRows, BlendListItemsTextAndChoice)
{
    paint::c_blend_func_data twin, soft;
    // The same name as a built-in mode, to show that a registered function does not add a second
    // item of that caption.
    twin.name = "乗算";
    soft.name = "ソフト";
    app()->blend_funcs.push_back(&twin);
    app()->blend_funcs.push_back(&soft);
    // The list takes its items while the panel is built, so the functions must be registered
    // before this line. They are locals, and are taken out of the application's list again right
    // after it; the items stay.
    TLayerPanel1 options(nullptr);
    app()->blend_funcs.remove(&twin);
    app()->blend_funcs.remove(&soft);
    TLayerBlendModeList* list = options.blend_list;
    EXPECT_EQ(captions(list), (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン", "加算", "ソフト"}));

    list->before_popup();
    // The current layer is a plain one here; the pass item shows only once a folder is current,
    // and before_popup is what updates it.
    EXPECT_FALSE(list->pass_item->Visible);
    paint::Layer* folder = picture->new_folder(1);
    picture->set_current_layer(folder);
    list->before_popup();
    EXPECT_TRUE(list->pass_item->Visible);
    // The layer is changed directly, not through the list, so the list's text follows only at the
    // next on_idle.
    folder->pass_through = 1;
    list->on_idle();
    EXPECT_EQ(std::string(list->text.c_str()), "通過");
    folder->blend_func = &soft;
    folder->pass_through = 0;
    list->on_idle();
    EXPECT_EQ(std::string(list->text.c_str()), "ソフト");
    // The folder belongs to the picture, while soft dies with this test; the pointer must not be
    // left behind.
    folder->blend_func = nullptr;

    picture->set_current_layer(layer);
    // Counted after the folder was made, so that only the record of the blend change is measured.
    const int records = picture->undo_list.size();
    TMenuItem* multiply = item_of(list, "乗算");
    multiply->Click();
    // Pending work must run before the layer and the undo list are checked.
    harness.run_pending();
    EXPECT_EQ(layer->blend_key, paint::blend_multiply);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    // Choosing one item must also uncheck the others, so every item is looked at, not just the
    // chosen one.
    for (TMenuItem* item : list->items)
        EXPECT_EQ(item->Checked, item == multiply) << item->Caption.c_str();
}

TEST_F(LayerRows, OpacityAndCheckBoxesFollowAndEditTheCurrentLayer)
{
    TLayerPanel1 options(nullptr);
    options.opacity_slider->on_idle();
    // rfind with start 0 is a prefix test: it gives 0 when the text begins with 100, and npos
    // otherwise, so whatever follows the number is left open.
    EXPECT_EQ(std::string(options.opacity_slider->value_text(options.opacity_slider->value).c_str()).rfind("100", 0), 0u);
    // The fraction is cut off, not rounded: 127.9 is stored as 127, where rounding would give 128.
    options.opacity_slider->value = 127.9;
    options.opacity_slider->on_changed();
    EXPECT_EQ(layer->opacity, 127);

    options.group_box->on_left_down(1, 1, 0);
    EXPECT_EQ(layer->clipping, 1);
    options.protect_box->on_left_down(1, 1, 0);
    EXPECT_EQ(layer->protect, 1);
    // Changed behind the box's back: on_idle must take the state from the layer instead of keeping
    // the one the click left.
    layer->protect = 0;
    options.protect_box->on_idle();
    EXPECT_FALSE(options.protect_box->is_checked());

    // A picture with no current layer: the lock box does nothing.
    paint::Pic* empty = new paint::Pic(paint::get_tile_mgr(), 16, 16);
    auto* empty_view = new app_test::fake_view(empty);
    app()->open_pictures.push_back(empty);
    app()->open_views.push_back(empty_view);
    app()->set_active_view(empty_view);
    ASSERT_EQ(empty->current_layer(), nullptr);
    // There is no layer to check afterwards; the two clicks pass by returning without touching
    // one.
    options.protect_box->on_left_down(1, 1, 0);
    options.group_box->on_left_down(1, 1, 0);

    // No picture: everything greys and the menu offers neither new nor
    // duplicate.
    app()->set_active_view(nullptr);
    // Each control sets its own Enabled state in on_idle, so all five need the call before the
    // loop looks at them.
    options.blend_list->on_idle();
    options.opacity_slider->on_idle();
    options.protect_box->on_idle();
    options.group_box->on_idle();
    options.popup_button->on_idle();
    for (TControl* c : std::initializer_list<TControl*>{options.blend_list, options.opacity_slider,
             options.protect_box, options.group_box, options.popup_button})
        EXPECT_FALSE(c->Enabled());
    // The menu's items are updated when it pops up, not at idle, so this call has to come before
    // their flags are read.
    options.popup_button->on_menu_popup();
    EXPECT_FALSE(options.popup_button->items[0]->Enabled);
    EXPECT_FALSE(options.popup_button->items[2]->Enabled);
    EXPECT_FALSE(options.popup_button->items[5]->Enabled);

    app()->set_active_view(view);
    // The flags still hold the state without a picture until the menu pops up again.
    options.popup_button->on_menu_popup();
    paint::c_layer_ops* ops = paint::get_layer_ops(picture);
    EXPECT_TRUE(options.popup_button->items[0]->Enabled);
    // Compared with the layer operations' own answer instead of a fixed value, so the menu and the
    // operation cannot drift apart.
    EXPECT_EQ(options.popup_button->items[5]->Enabled, ops->can_delete_layer(layer));
    EXPECT_EQ(options.popup_button->items[6]->Enabled, ops->can_merge_down(layer));
    // The folder items follow the layer menu's rule: grey on a plain layer.
    ASSERT_FALSE(paint::is_cmd_enabled(cmd::duplicate_folder));
    EXPECT_FALSE(options.popup_button->items[3]->Enabled);
    EXPECT_FALSE(options.popup_button->items[4]->Enabled);
}

TEST_F(LayerRows, CommandButtonsRunOnAReleaseInside)
{
    TCommandButton button(nullptr);
    button.command_id = cmd::new_layer;  // new layer
    const int layers = picture->layer_count();
    button.on_left_down(3, 3, 0);
    // The pointer leaves the button while held (x goes from 3 to 30), so the release there runs
    // nothing; the second press is released inside and adds one layer.
    button.on_left_drag(30, 3, 0);
    button.on_left_up(30, 3, 0);
    EXPECT_EQ(picture->layer_count(), layers);
    button.on_left_down(3, 3, 0);
    button.on_left_up(3, 3, 0);
    EXPECT_EQ(picture->layer_count(), layers + 1);

    button.on_idle();
    EXPECT_EQ(button.Enabled(), paint::is_cmd_enabled(cmd::new_layer));
    // Taking the view away may change whether the command is enabled; the button must ask again at
    // idle, so the expected value is also asked anew.
    app()->set_active_view(nullptr);
    button.on_idle();
    EXPECT_EQ(button.Enabled(), paint::is_cmd_enabled(cmd::new_layer));
}

TEST_F(LayerRows, IconKeyColourBecomesTheFaceAndDisabledGreys)
{
    c_dib24 icon;
    ASSERT_TRUE(icon.create(2, 1));
    BYTE* key = icon.pixel_ptr(0, 0);
    // First and last byte are equal, so the key colour reads the same in either channel order.
    key[0] = 255, key[1] = 0, key[2] = 255;  // magenta
    BYTE* ink = icon.pixel_ptr(1, 0);
    ink[0] = ink[1] = ink[2] = 0;
    const COLORREF face = RGB(240, 240, 240);
    auto enabled = make_icon_image(&icon, face);
    auto disabled = make_disabled_icon_image(&icon, face);
    struct pixel_case {
        const c_dib24* image;
        int x;
        int value;
    };
    // The key pixel becomes the face colour in both images. The black pixel stays 0 when enabled
    // and lands halfway to the face when disabled: (0 + 240) / 2 = 120. As the face is a grey, one
    // value serves for all three channels.
    const pixel_case cases[] = {{enabled.get(), 0, 240}, {enabled.get(), 1, 0}, {disabled.get(), 0, 240},
        {disabled.get(), 1, 120}};
    for (const pixel_case& c : cases) {
        const BYTE* p = c.image->pixel_ptr(c.x, 0);
        EXPECT_EQ(p[0], c.value);
        EXPECT_EQ(p[1], c.value);
        EXPECT_EQ(p[2], c.value);
    }
    // A missing icon gives a null image, not an empty one.
    EXPECT_EQ(make_icon_image(nullptr, face), nullptr);
}

}  // namespace
