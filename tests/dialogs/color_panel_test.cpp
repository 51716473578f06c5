// The colour panel in the fixed colour window and in a custom window: how
// it stacks its parts, the visibility keys, the menu, the swatch file
// dialogs and the option dialog.
#include <gtest/gtest.h>

#include <memory>

#include "app/tool_form.h"
#include "brush/color_mgr.h"
#include "dialog_fixture.h"
#include "dialogs/color_panel_object.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "panels/color_sliders.h"
#include "panels/hsv_picker.h"
#include "panels/swatch_file.h"
#include "panels/swatches.h"
#include "support/file_text.h"
#include "ui/hosted_panels.h"

namespace {

using dialogs_test::nth;

// Exercises the colour panel inside the tool windows that host it, with fixed swatch and picker
// sizes so that positions can be written as plain numbers. A test opens a window, finds the panel
// through its holder, and works it through menu items, whose handlers toggle parts, copy colours
// or open dialogs. The panel then stacks its visible parts again and, in the fixed window only,
// fits the window height to them. Sizes are global settings and visibility lives in config keys,
// so the fixture saves and restores the sizes and deletes the windows itself.
struct stack_box {
    int left, top, width, height;
    bool operator==(const stack_box&) const = default;
};
// GoogleTest prints a box through this operator when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const stack_box& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
stack_box stack_box_of(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

// Owns the windows a test opens and the saved copies of six global sizes. A test that deletes its
// windows early must also clear the vector, or TearDown would delete them twice.
class ColorPanel : public dialogs_test::dialog_fixture {
protected:
    // The sizes are set after the base SetUp because starting the application loads them from the
    // settings. The order of the values in saved is the order TearDown reads them back.
    void SetUp() override
    {
        dialog_fixture::SetUp();
        paint::reset_swatch_table();
        saved = {paint::swatch_columns, paint::swatch_rows, paint::swatch_cell_width, paint::swatch_cell_height,
                 paint::hsv_control_size, paint::hsv_picker_style};
        paint::swatch_columns = paint::swatch_rows = 16;
        paint::swatch_cell_width = paint::swatch_cell_height = 12;
        paint::hsv_control_size = 150;
        paint::hsv_picker_style = 1;
    }
    // The windows go first, while the application is still up, because a panel writes its
    // visibility keys to the main config when it is destroyed.
    void TearDown() override
    {
        for (paint::TToolForm* w : windows) delete w;
        paint::swatch_columns = saved[0];
        paint::swatch_rows = saved[1];
        paint::swatch_cell_width = saved[2];
        paint::swatch_cell_height = saved[3];
        paint::hsv_control_size = saved[4];
        paint::hsv_picker_style = saved[5];
        paint::reset_swatch_table();
        dialog_fixture::TearDown();
    }
    paint::TToolForm* color_window()
    {
        windows.push_back(paint::create_color_form());
        return windows.back();
    }
    paint::TToolForm* custom_window(const char* name)
    {
        windows.push_back(paint::create_custom_tool_form(name, "color"));
        return windows.back();
    }
    static TColorCtrl1Object* panel_of(paint::TToolForm* w)
    {
        return dynamic_cast<TColorCtrl1Object*>(find_object(w));
    }
    static TColorCtrl1Object* find_object(paint::TToolForm* w);
    // Opening the menu comes first since that refreshes the checks and the enabled states, as it
    // does for a user. A failed ASSERT leaves this helper, not the calling test.
    void menu(TColorCtrl1Object* p, TMenuItem* item)
    {
        p->on_menu_popup();
        ASSERT_NE(item->OnClick, nullptr);
        item->Click();
    }

    std::vector<paint::TToolForm*> windows;
    std::array<int, 6> saved{};
};

// The hosted object keeps its panel object; reach it through the root.
TColorCtrl1Object* ColorPanel::find_object(paint::TToolForm* w)
{
    std::vector<paint::i_hosted_panel*> hosted = w->hosted();
    // A tab without a hosted panel adds a null here, which the dynamic_cast below passes through
    // as null.
    for (int i = 0; i < w->tab_count(); ++i) hosted.push_back(w->tab(i).hosted);
    for (paint::i_hosted_panel* h : hosted)
        if (auto* holder = dynamic_cast<paint::color_panel_holder*>(h))
            return holder->object();
    return nullptr;
}

TEST_F(ColorPanel, FixedWindowStacksTheDefaultParts)
{
    paint::TToolForm* w = color_window();
    TColorCtrl1Object* p = panel_of(w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->ClientWidth(), 215);
    // The parts follow each other with gaps of 8: the picker ends at 4 + 150 = 154, so the RGB
    // part starts at 162, ends at 162 + 77 = 239, and the swatches start at 247.
    EXPECT_EQ(stack_box_of(p->FBColor1), (stack_box{156, 28, 40, 40}));
    EXPECT_EQ(stack_box_of(p->HSVControl1), (stack_box{4, 4, 150, 150}));
    EXPECT_FALSE(p->HSVSliders1->Visible());
    EXPECT_EQ(stack_box_of(p->RGBControl1), (stack_box{4, 162, 207, 77}));
    EXPECT_EQ(p->SwatchControl1->Top(), 247);
    EXPECT_EQ(p->Panel->Height(), 474);
    EXPECT_EQ(w->ClientHeight(), 474);
    EXPECT_EQ(p->PopupButton1->Left(), 215 - 17);

    // Showing the sliders at 162 pushes everything below down by 93: the RGB part from 162 to 255
    // and the window height from 474 to 567.
    menu(p, p->HsvSliderItem);
    EXPECT_EQ(p->HSVSliders1->Top(), 162);
    EXPECT_EQ(p->RGBControl1->Top(), 255);
    EXPECT_EQ(w->ClientHeight(), 567);
    // Each of the four parts is visible at this point, so one click apiece hides them all. The
    // foreground and background box moves to the top and the height is its 40 plus 4.
    for (TMenuItem* item : {p->HsvItem, p->HsvSliderItem, p->RgbItem, p->SwatchItem}) menu(p, item);
    EXPECT_EQ(stack_box_of(p->FBColor1), (stack_box{5, 0, 40, 40}));
    EXPECT_EQ(w->ClientHeight(), 44);
    p->on_menu_popup();
    EXPECT_FALSE(p->HsvItem->Checked);
    EXPECT_FALSE(p->SwatchItem->Checked);

    // A folded window keeps its height.
    w->folded = true;
    menu(p, p->RgbItem);
    EXPECT_EQ(w->ClientHeight(), 44);
    p->on_menu_popup();
    EXPECT_TRUE(p->RgbItem->Checked);
}

TEST_F(ColorPanel, CustomWindowKeepsItsSizeAndPrefixesItsKeys)
{
    paint::TToolForm* w = custom_window("custom1");
    TColorCtrl1Object* p = panel_of(w);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->resize_window);
    EXPECT_EQ(p->owner_window, w);
    EXPECT_EQ(p->layout_key("color_form.hsv_ctrl.visible"), "custom1.color_form.hsv_ctrl.visible");
    const int height = w->ClientHeight();
    menu(p, p->HsvSliderItem);
    EXPECT_EQ(w->ClientHeight(), height);

    // Written at destruction, read by the next panel of that window.
    delete w;
    // The window is already gone, so TearDown must not see it again.
    windows.clear();
    paint::c_config_file* main = get_main_config();
    // The default of -1 tells a missing key from a stored 0, which shows that the custom window
    // wrote its prefixed key and left the plain one alone.
    EXPECT_EQ(main->get_int("custom1.color_form.hsv_ctrl2.visible", -1), 1);
    EXPECT_EQ(main->get_int("color_form.hsv_ctrl2.visible", -1), -1);
    TColorCtrl1Object* again = panel_of(custom_window("custom1"));
    EXPECT_TRUE(again->HSVSliders1->Visible());
}

TEST_F(ColorPanel, LayoutFilesCarryTheVisibleParts)
{
    paint::TToolForm* w = color_window();
    TColorCtrl1Object* p = panel_of(w);
    paint::c_config_file file;
    menu(p, p->SwatchItem);
    p->save_layout(&file);
    EXPECT_EQ(file.get_int("color_form.swatch_ctrl.visible", -1), 0);
    EXPECT_EQ(file.get_int("color_form.hsv_ctrl.visible", -1), 1);
    paint::c_config_file other;
    // The file has no key for the picker, which stays visible. With the RGB part hidden the
    // swatches move up to 4 + 150 + 8 = 162.
    other.set_int("color_form.swatch_ctrl.visible", 1);
    other.set_int("color_form.rgb_ctrl.visible", 0);
    p->load_layout(&other);
    EXPECT_TRUE(p->SwatchControl1->Visible());
    EXPECT_FALSE(p->RGBControl1->Visible());
    EXPECT_EQ(p->SwatchControl1->Top(), 162);
}

TEST_F(ColorPanel, MenuCopiesTheForegroundColour)
{
    paint::TToolForm* w = color_window();
    TColorCtrl1Object* p = panel_of(w);
    // Index 0 selects the foreground colour, the source of the copies below.
    paint::get_color_mgr()->set_select_index(0);
    paint::get_color_mgr()->set_select_rgb(RGB(12, 34, 56));

    p->on_menu_popup();
    // No picture is open yet, so there is no background to change.
    EXPECT_FALSE(p->BackgroundColorItem->Enabled);
    EXPECT_FALSE(p->BackgroundWhiteItem->Enabled);
    struct setting_case {
        TMenuItem* item;
        int* setting;
    };
    for (const setting_case& c : {setting_case{p->SelectColorItem, paint::stored_color},
                                  setting_case{p->BrushCircleColorItem, paint::view_background1},
                                  setting_case{p->RulerColorItem, paint::view_background2}}) {
        SCOPED_TRACE(c.item->Caption.c_str());
        menu(p, c.item);
        EXPECT_EQ((std::array<int, 3>{c.setting[0], c.setting[1], c.setting[2]}), (std::array<int, 3>{12, 34, 56}));
    }

    paint::Pic* picture = new_picture(32, 32);
    p->on_menu_popup();
    EXPECT_TRUE(p->BackgroundColorItem->Enabled);
    menu(p, p->BackgroundColorItem);
    // The background is stored as blue, green, red, so index 2 is compared with the red value 12.
    EXPECT_EQ((std::array<int, 3>{picture->background.data[2], picture->background.data[1], picture->background.data[0]}),
              (std::array<int, 3>{12, 34, 56}));
    menu(p, p->BackgroundWhiteItem);
    EXPECT_EQ((std::array<int, 3>{picture->background.data[2], picture->background.data[1], picture->background.data[0]}),
              (std::array<int, 3>{255, 255, 255}));
}

TEST_F(ColorPanel, SwatchFilesThroughTheDialogs)
{
    TColorCtrl1Object* p = panel_of(color_window());
    paint::swatch_tab(0)[0].rgb = Rgb{1, 2, 3};
    const std::string saved_path = folder.path() + "/mine.act";
    std::vector<paint::file_dialog_request> requests;
    // One answer for each dialog in the order they open; the empty string stands for cancelling. A
    // fourth dialog would make at() throw.
    std::vector<std::string> answers = {saved_path, "", folder.path() + "/other.act"};
    paint::file_chooser = [&](paint::file_dialog_request& request) {
        // The request is copied before the answer is filled in, so requests holds what the panel
        // asked for.
        requests.push_back(request);
        const std::string answer = answers.at(requests.size() - 1);
        if (answer.empty())
            return false;
        request.file_name = answer.c_str();
        return true;
    };
    menu(p, p->SaveSwatchItem);
    const std::string bytes = test::read_file(saved_path);
    // A swatch file is 256 colours of three bytes, 256 * 3 = 768, with red first.
    ASSERT_EQ(bytes.size(), 768u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x01\x02\x03", 3));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].default_ext, "act");

    std::string other(768, char(0));
    other[0] = char(200);
    test::write_file(folder.path() + "/other.act", other);
    menu(p, p->LoadSwatchItem);  // cancelled
    // Cancelling leaves the table as it was, with the red of 1 set at the start.
    EXPECT_EQ(paint::swatch_tab(0)[0].rgb.r, 1);
    menu(p, p->LoadSwatchItem);
    EXPECT_EQ(paint::swatch_tab(0)[0].rgb.r, 200);
    EXPECT_EQ(requests.back().filter, "actﾌｧｲﾙ|*.act");
    EXPECT_FALSE(requests.back().save);
    EXPECT_EQ(get_main_config()->get_string("swatch_dialog.dir", ""), folder.path().c_str());
}

TEST_F(ColorPanel, OptionDialogResizesSwatchesAndPicker)
{
    TColorCtrl1Object* p = panel_of(color_window());
    // Button 1 cancels and button 0 accepts. After cancelling, the swatches keep 16 columns of 12
    // pixels plus one closing line, 16 * 12 + 1 = 193.
    answer("色ウィンドウ 設定", [&](TForm* f) { click(nth<TButton>(f, 1)); });
    menu(p, p->OptionItem);
    EXPECT_EQ(p->SwatchControl1->body->Width(), 193);

    answer("色ウィンドウ 設定", [&](TForm* f) {
        // The dialog's object is fetched inside the action, when the form is known to be on the
        // screen.
        TColorConfigObject* o = p->option_dialog->form_object;
        o->XCountSlider->set_value(8);
        o->YCountSlider->set_value(8);
        o->CellWidthSlider->set_value(16);
        o->CellHeightSlider->set_value(16);
        o->HsvSizeSlider->set_value(200);
        click(nth<TButton>(f, 0));
    });
    menu(p, p->OptionItem);
    // Accepted values apply at once: 8 * 16 + 1 = 129 in both directions.
    EXPECT_EQ(p->SwatchControl1->body->Width(), 129);
    EXPECT_EQ(p->SwatchControl1->body->Height(), 129);
    EXPECT_EQ(p->HSVControl1->Width(), 200);
    EXPECT_EQ(p->HSVControl1->Height(), 200);
    EXPECT_EQ(p->RGBControl1->Top(), 4 + 200 + 8);

    // Cells of 30 (the dialog allows up to 32) survive a restart.
    answer("色ウィンドウ 設定", [&](TForm* f) {
        p->option_dialog->form_object->CellWidthSlider->set_value(30);
        click(nth<TButton>(f, 0));
    });
    menu(p, p->OptionItem);
    EXPECT_EQ(p->SwatchControl1->body->cell_width, 30);
    // The panel p dies with its window here, so the last check opens a new window and takes the
    // panel from that.
    for (paint::TToolForm* w : windows) delete w;
    windows.clear();
    stop();
    // The global is reset by hand so that the 30 seen after start() can come from the saved
    // settings alone.
    paint::swatch_cell_width = 12;
    start();
    EXPECT_EQ(paint::swatch_cell_width, 30);
    EXPECT_EQ(panel_of(color_window())->SwatchControl1->body->cell_width, 30);
}

}  // namespace
