// The ruler, page, click-key and text panel objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/notebook.h"
#include "brush/types/letter_brush_settings.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/small_panel_objects.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic_listener.h"
#include "tools/perspective_grid.h"
#include "tools/tool_data.h"
#include "ui/hosted_panels.h"

namespace {

using dialogs_test::nth;

// Builds the small panel objects directly, works their controls, and checks the globals they
// write: the main configuration, the tool data's key bindings, the ruler variables and the letter
// brush settings. Menu choices go through small_item, which matches a caption exactly and returns
// null if there is none; the tests click its result, so their captions must be the lists' own.
// Most tests run on the dialog fixture, while the page panel needs an application started in
// notebook mode. Because the state is global, a test sets what it depends on before it builds a
// panel.
TMenuItem* small_item(sgui::TMenuList* list, const char* caption)
{
    for (TMenuItem* item : list->items)
        if (item->Caption == caption)
            return item;
    return nullptr;
}

class SmallPanelObjects : public dialogs_test::dialog_fixture {};

TEST_F(SmallPanelObjects, ClickKeysLendAndAreKept)
{
    TKeyCtrlObject keys;
    struct key_row {
        sgui::TMenuList* list;
        const char* key;
        int value;
        std::size_t binding_row;  // counted from 1
        const char* caption;
    };
    // Each row checks one binding in three places: the list's value, the temporary tool in the
    // tool data and the stored key. Row 14 is bindings.at(13), as binding_row counts from 1.
    const key_row rows[] = {
        {keys.MenuList1, "ctrl_click1", 35, 14, "ﾚｲﾔｰ選択"},
        {keys.MenuList3, "alt_click1", 11, 17, "スポイト"},
        {keys.MenuList4, "alt_space_click1", 10, 6, "回転"},
        {keys.MenuList5, "muhenkan_click1", 9, 26, "ズーム"},
    };
    for (const key_row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.list->value, r.value);
        EXPECT_EQ(std::string(r.list->text.c_str()), r.caption);
        EXPECT_EQ(paint::tool_data->bindings.at(r.binding_row - 1)->temp_tool, r.value);
        // The default of -1 tells a missing key from a stored 0, which is the value for no tool.
        EXPECT_EQ(config_get_int(get_main_config(), r.key, -1), r.value);
    }
    EXPECT_FALSE(keys.MenuList2->Visible());
    EXPECT_FALSE(keys.Label2->Visible());
    EXPECT_EQ(keys.Panel->BevelOuter(), bvNone);

    small_item(keys.MenuList1, "なし")->Click();
    EXPECT_EQ(config_get_int(get_main_config(), "ctrl_click1", -1), 0);
    paint::tool_data->set_tool(paint::tool_hand);
    // 17 is the Windows code of the Ctrl key. With the binding at 0 the hand must stay the current
    // tool; key_up then releases the key for the steps that follow.
    paint::tool_data->key_down(17, 4);
    EXPECT_EQ(paint::get_current_tool(), paint::tool_hand) << "a Ctrl-click lends nothing";
    paint::tool_data->key_up(17);

    // Without the binding the key is still written.
    paint::c_key_data* row = paint::tool_data->find_binding("alt", 0, 0);
    // The row leaves the list before it is freed, so the list never holds a dangling pointer.
    paint::tool_data->bindings.remove(row);
    delete row;
    small_item(keys.MenuList3, "回転")->Click();
    EXPECT_EQ(config_get_int(get_main_config(), "alt_click1", -1), 10);
}

class message_log : public paint::PicListener {
public:
    message_log() : PicListener("message_log") {}
    // Keeps the texts in order, so a test can compare the whole sequence and notice an extra
    // message.
    void on_message(AnsiString text) override { messages.push_back(text.c_str()); }
    std::vector<std::string> messages;
};

TEST_F(SmallPanelObjects, RulerTypeCheckDivisionsAndCustomGrid)
{
    // Set before the panel is built, because the list shows the type it finds then: 5 is the
    // curve.
    paint::ruler_type = 5;
    TRulerCtrlObject ruler;
    EXPECT_EQ(std::string(ruler.MenuList1->text.c_str()), "曲線");
    small_item(ruler.MenuList1, "集中線")->Click();
    EXPECT_EQ(paint::ruler_type, 3);
    EXPECT_FALSE(ruler.Spline1->Visible());

    // Without a picture the check changes nothing.
    ruler.CheckBox1->on_left_down(2, 2, 0);
    // The click above ticked the box although there was no picture to change. Box and picture now
    // disagree: ticked against ruler_shown false.
    paint::Pic* pic = new_picture();
    ASSERT_EQ(paint::get_current_pic(), pic);
    message_log log;
    pic->add_listener(&log);
    EXPECT_FALSE(pic->ruler_shown);
    // The box is ticked already: a click unticks it, which matches.
    ruler.CheckBox1->on_left_down(2, 2, 0);
    EXPECT_FALSE(pic->ruler_shown);
    ruler.CheckBox1->on_left_down(2, 2, 0);
    EXPECT_TRUE(pic->ruler_shown);
    // Two clicks but one message: the first only brought the box in line with the hidden ruler, so
    // nothing was announced.
    EXPECT_EQ(log.messages, std::vector<std::string>{"ruler_on"});
    // The log is a local, so it must leave the picture's listeners before it goes out of scope.
    pic->remove_listener(&log);

    // The custom grid: OK sets the flag, Cancel leaves it, a divisions
    // slider clears it.
    EXPECT_EQ(ruler.Slider1->Tag, setting::perspective_divisions1);
    EXPECT_EQ(ruler.Slider2->Tag, setting::perspective_divisions2);
    paint::grid_custom_ratios = false;
    // Button 1 is Cancel and button 0 is OK. Cancel is tried first, while the flag is still false,
    // so a dialog that set it regardless would show up.
    answer("CustomGridForm", [&](TForm* f) { click(nth<TButton>(f, 1)); });
    ruler.SpeedButton1->Click();
    EXPECT_FALSE(paint::grid_custom_ratios);
    answer("CustomGridForm", [&](TForm* f) {
        nth<TMemo>(f, 0)->SetText("1 2 1");
        click(nth<TButton>(f, 0));
    });
    ruler.SpeedButton1->Click();
    EXPECT_TRUE(paint::grid_custom_ratios);
    EXPECT_EQ(std::string(paint::grid_ratio_text1.c_str()), "1 2 1");
    // The slider gets a known width so that the press at x 150 falls on it.
    ruler.Slider1->SetBounds(0, 0, 200, 20);
    ruler.Slider1->on_left_down(150, 5, 0);
    ruler.Slider1->on_left_up(150, 5, 0);
    EXPECT_FALSE(paint::grid_custom_ratios);
}

TEST_F(SmallPanelObjects, TextPanelsShareOneFontListAndSetTheLetterBrush)
{
    TTextCtrlObject first, second;
    const std::size_t before = paint::text_panel_font_enumerations();
    first.ComboBox1->OnDropDown(first.ComboBox1);
    second.ComboBox1->OnDropDown(second.ComboBox1);
    // The count may rise by one for both panels together, or not at all if the fonts were listed
    // earlier in the process. Two enumerations would mean that the panels do not share the list.
    EXPECT_LE(paint::text_panel_font_enumerations(), before + 1);
    EXPECT_GE(paint::text_panel_font_enumerations(), 1u);
    ASSERT_GT(first.ComboBox1->Items()->Count(), 0);
    EXPECT_EQ(first.ComboBox1->Items()->Count(), second.ComboBox1->Items()->Count());
    // Each family once.
    TStringList* items = first.ComboBox1->Items();
    // Comparing neighbours finds a family that is listed several times in a row.
    for (int i = 1; i < items->Count(); ++i)
        EXPECT_NE((*items)[i - 1], (*items)[i]);

    first.ComboBox1->SetItemIndex(0);
    // The test calls the handler itself after setting the index, as a choice by the user would.
    first.ComboBox1->OnChange(first.ComboBox1);
    EXPECT_EQ(paint::letter_brush_settings.face_name, (*items)[0]);

    first.Memo1->SetText("あいう\nabc");
    // Stops the test here, since the next lines dereference the list.
    ASSERT_NE(paint::letter_brush_settings.text_list, nullptr);
    ASSERT_EQ(paint::letter_brush_settings.text_list->Count(), 2);
    EXPECT_EQ(std::string((*paint::letter_brush_settings.text_list)[0].c_str()), "あいう");

    first.CheckBox2->on_left_down(2, 2, 0);
    EXPECT_EQ(paint::letter_brush_settings.italic, 1);
    EXPECT_FALSE(first.CheckBox1->Visible());
    EXPECT_EQ(first.CheckBox3->Tag, setting::letter_brush_repeat);
    EXPECT_EQ(first.ComboBox1->Style(), csDropDownList);
    // The settings outlive the panels, so italic is put back for later tests.
    paint::letter_brush_settings.italic = 0;
}

TEST_F(SmallPanelObjects, KindsAreRegisteredForTheToolWindows)
{
    for (const char* kind : {"ruler", "page", "keys", "text_"}) {
        SCOPED_TRACE(kind);
        TPanel parent(nullptr);
        paint::i_hosted_panel* hosted = paint::create_hosted_panel(kind, &parent, "tool_form1");
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(hosted->root_control()->Parent(), &parent);
        // Deleting the hosted panel must also take its root control off the parent; the count of 0
        // below shows that no child is left for the parent to free again.
        delete hosted;
        EXPECT_EQ(parent.ControlCount(), 0);
    }
}

// The page panel in notebook mode, on the real application.
class PagePanel : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        ::notebook_mode_flag = true;
        // The flag and the configuration file must be in place before start(), which brings up the
        // application that uses them.
        test::write_file(folder.config("fp.cfg"), "n30410=800\nn30411=600\n");
        start();
    }
    void TearDown() override
    {
        // The application is taken down first, while the flag still matches the mode it was
        // started in; only then is the global reset for other tests.
        app_fixture::TearDown();
        ::notebook_mode_flag = false;
    }
};

TEST_F(PagePanel, TurnsPagesOpensNotesAndBindsThePageSettings)
{
    ASSERT_NE(app()->note, nullptr);
    TPageCtrlObject page;
    EXPECT_EQ(std::string(page.MenuList1->text.c_str()), "book01");
    EXPECT_EQ(page.Slider2->Tag, setting::notebook_html_scale);
    EXPECT_EQ(page.Slider3->Tag, setting::notebook_page_width);
    EXPECT_EQ(page.Slider4->Tag, setting::notebook_page_height);
    EXPECT_FALSE(page.Slider1->Visible());
    EXPECT_EQ(std::string(page.SpeedButton1->Caption().c_str()), "<");

    // Pages count from 0: the second button goes from 0 to 1 and the first one back to 0.
    page.SpeedButton2->Click();
    EXPECT_EQ(app()->note->current, 1);
    page.SpeedButton1->Click();
    EXPECT_EQ(app()->note->current, 0);
    small_item(page.MenuList1, "book03")->Click();
    // Opening another book may replace the note, so the pointer is fetched and checked again.
    ASSERT_NE(app()->note, nullptr);
    EXPECT_EQ(std::string(app()->note->name.c_str()), "book03");
}

}  // namespace
