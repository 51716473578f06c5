// The preferences and custom tool-window dialogs through their commands,
// with the tool windows stood in for by a record of names and flags, and
// the three dialogs of the side panels.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/app_chain.h"
#include "app/tool_window_access.h"
#include "brush/brush_mgr.h"
#include "dialog_fixture.h"
#include "dialogs/custom_form.h"
#include "dialogs/panel_dialogs.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/undo/undo_data.h"
#include "ui/setting_binders.h"

namespace dialogs_test {
namespace {

// Tool windows as names with a fold flag and, for custom ones, panels.
class fake_tool_windows : public paint::i_tool_window_access {
public:
    bool window_exists(const AnsiString& name) override { return windows.count(name.c_str()) != 0; }
    void create_window_if_missing(const AnsiString& name) override
    {
        // emplace adds a window only when the name is new and says so in second. The created set
        // therefore holds just the windows the dialog asked for, not those a test put in
        // beforehand.
        if (windows.emplace(name.c_str(), false).second)
            created.insert(name.c_str());
    }
    // Looks for the name first, because indexing the map with an unknown name would add it, and
    // merely asking for a flag would make the window exist.
    bool auto_fold(const AnsiString& name) override { return window_exists(name) && windows[name.c_str()]; }
    // Indexing adds a missing name, so setting a flag on an unknown window makes it exist without
    // a mark in created. A dialog that set flags for absent custom windows would be caught by
    // window_exists.
    void set_auto_fold(const AnsiString& name, bool fold) override { windows[name.c_str()] = fold; }
    AnsiString panel_keywords(const AnsiString& name) override { return panels[name.c_str()].c_str(); }
    // Always removes the old window first and adds a new one only for keywords that are not empty,
    // so an empty string deletes the slot. Slot 3 is the window "custom3"; a rebuilt window starts
    // unfolded.
    void replace_custom_window(int slot, const AnsiString& keywords) override
    {
        const std::string name = "custom" + std::to_string(slot);
        windows.erase(name);
        panels.erase(name);
        if (!keywords.IsEmpty()) {
            windows[name] = false;
            panels[name] = keywords.c_str();
        }
    }

    std::map<std::string, bool> windows;
    std::map<std::string, std::string> panels;
    std::set<std::string> created;
};

// Puts the fake in place of the application's tool windows once the application is running. The
// fake is a member of the fixture, so the former access is put back before the base class shuts
// the application down.
class OptionForms : public dialog_fixture {
protected:
    void SetUp() override
    {
        dialog_fixture::SetUp();
        fake.windows = {{"brush_set", false}, {"tool_option", false}};
        previous = paint::set_tool_window_access(&fake);
    }
    void TearDown() override
    {
        paint::set_tool_window_access(previous);
        dialog_fixture::TearDown();
    }
    fake_tool_windows fake;
    paint::i_tool_window_access* previous = nullptr;
};

TEST_F(OptionForms, Preferences_CancelKeepsOnlyTheMovedBrushSize)
{
    const int undo = paint::undo_count;
    const bool tablet = paint::use_tablet_coordinates;
    answer("環境設定", [&](TForm* f) {
        auto* sliders = f;
        // Only the value is set here and no change handler runs, so this edit stays in the dialog
        // and Cancel drops it. The brush-size slider below does call its handler, which is why its
        // 650 outlives the Cancel.
        nth<sgui::TFPSlider>(sliders, 0)->set_value(60);
        // The brush-size slider as the user moves it: it writes at once.
        sgui::TFPSlider* size = nth<sgui::TFPSlider>(sliders, 2);
        size->set_value(650);
        size->on_changed();
        sgui::set_checked(nth<sgui::TFPCheckBox>(f, 0), !tablet);
        click(nth<TButton>(f, 1));
    });
    paint::exec_cmd(cmd::preferences);
    EXPECT_EQ(paint::max_brush_size, 650);
    EXPECT_EQ(paint::undo_count, undo);
    EXPECT_EQ(paint::use_tablet_coordinates, tablet);
}

TEST_F(OptionForms, Preferences_OkStoresUndoRecentFilesAndBrushSetsPastTheirRegistration)
{
    answer("環境設定", [&](TForm* f) {
        nth<sgui::TFPSlider>(f, 0)->set_value(80);
        nth<sgui::TFPSlider>(f, 1)->set_value(0);
        nth<sgui::TFPSlider>(f, 3)->set_value(25);
        click(nth<TButton>(f, 0));
    });
    paint::exec_cmd(cmd::preferences);
    EXPECT_EQ(paint::undo_count, 80);
    EXPECT_EQ(paint::recent_file_count(), 0);
    // The default of -1 tells a stored 0 from a key that was never written, which the count on its
    // own could not show.
    EXPECT_EQ(::get_main_config()->get_int("r010253", -1), 0);
    EXPECT_EQ(paint::brush_set_count, 25);

    // 90 pushes leave 81 records (the count plus the base record).
    paint::Pic* picture = new_picture(16, 16);
    for (int i = 0; i < 90; ++i)
        picture->push_undo(new paint::c_undo_none());
    EXPECT_EQ(picture->undo_list.size(), 81);

    // After a restart both hold although their registrations stop lower.
    stop();
    start();
    EXPECT_EQ(paint::undo_count, 80);
    // Checks the stored setting as well as the value in use, so a limit applied to just one of
    // them on loading is found.
    EXPECT_EQ(paint::undo_count_setting, 80);
    EXPECT_EQ(paint::brush_set_count, 25);
    EXPECT_EQ(paint::recent_file_count(), 0);
    // Brush sets 0 to 24 (brushset024.cfg the last) are the user's.
    ASSERT_NE(paint::get_brush_mgr(), nullptr);
    EXPECT_EQ(paint::get_brush_mgr()->user_sets.size(), 25u);
}

TEST_F(OptionForms, Preferences_FoldBoxesFollowTheWindows)
{
    fake.windows["layer"] = true;
    // The first three start as the opposite of what is expected, so the test also fails if the
    // dialog never opened and the answer never ran.
    bool custom_ticked = true, layer_ticked = false, navi_ticked = true, custom_enabled = true;
    answer("環境設定", [&](TForm* f) {
        auto* group = nth<TGroupBox>(f, 0);
        layer_ticked = sgui::is_checked(nth<sgui::TFPCheckBox>(group, 3));
        navi_ticked = sgui::is_checked(nth<sgui::TFPCheckBox>(group, 4));
        custom_ticked = false;
        for (int i = 6; i < 10; ++i)
            custom_ticked = custom_ticked || sgui::is_checked(nth<sgui::TFPCheckBox>(group, i));
        sgui::set_checked(nth<sgui::TFPCheckBox>(group, 3), false);  // "レイヤー"
        // Ticks the fold boxes of custom windows that do not exist. OK must not bring them into
        // being, which the check on "custom1" confirms.
        for (int i = 6; i < 10; ++i)
            sgui::set_checked(nth<sgui::TFPCheckBox>(group, i), true);
        custom_enabled = nth<sgui::TFPCheckBox>(group, 6)->Enabled();
        click(nth<TButton>(f, 0));
    });
    paint::exec_cmd(cmd::preferences);
    EXPECT_TRUE(layer_ticked);
    EXPECT_FALSE(navi_ticked);
    EXPECT_FALSE(custom_ticked);
    EXPECT_TRUE(custom_enabled);
    // The navigator window was made to show its flag; no custom window was.
    EXPECT_TRUE(fake.created.count("navi"));
    EXPECT_TRUE(fake.created.count("panel1"));
    EXPECT_FALSE(fake.window_exists("custom1"));
    EXPECT_FALSE(fake.windows["layer"]);
}

TEST_F(OptionForms, CustomWindow_KeywordsAndSlotsAsATable)
{
    fake.windows["custom2"] = false;
    fake.panels["custom2"] = "layer brush1 ";
    fake.windows["custom4"] = false;
    fake.panels["custom4"] = "layer texture_bitmap ";
    // One row is one showing of the dialog: the window to pick, the ticks it should open with, the
    // ticks to set, and the panels the window should have after OK.
    struct custom_case {
        const char* window;
        std::set<int> ticked_before;  // boxes in creation order
        std::set<int> tick;           // then ticked, all others cleared
        const char* result;           // the window's panels afterwards, null: no window
    };
    // Boxes: 0 色, 1 ﾌﾞﾗｼ, 2 ﾌﾞﾗｼｾｯﾄ, 3 ﾚｲﾔｰ, 4 ﾂｰﾙｵﾌﾟｼｮﾝ, 5 ﾅﾋﾞｹﾞｰﾀｰ,
    // 6 ﾌﾞﾗｼ画像, 7 ﾃｸｽﾁｬ, 8 key, 9 定規, 10 テキスト, 11 ページ, 12 ﾁｬﾝﾈﾙ.
    const custom_case cases[] = {
        {"custom4", {3, 7}, {3, 7}, "layer texture_bitmap "},
        {"custom2", {1, 3}, {}, nullptr},
        {"custom3", {}, {0, 3, 1}, "layer brush1 color "},
    };
    // The results show that keywords come out in the dialog's own order and not in box order:
    // boxes 0, 1 and 3 give "layer brush1 color ". Clearing every box of an existing window, as
    // for custom2, removes the window.
    for (const custom_case& c : cases) {
        SCOPED_TRACE(c.window);
        std::set<int> before;
        answer("CreateCustomForm", [&](TForm* f) {
            auto* list = nth<sgui::TMenuList>(f, 0);
            list->set_text(c.window);
            // Setting the text does not stand for a choice by itself; the handler loads the chosen
            // window's panels into the boxes. The ticks can be read only after it.
            list->on_change(list);
            for (int i = 0; i < 13; ++i)
                if (sgui::is_checked(nth<sgui::TFPCheckBox>(f, i)))
                    before.insert(i);
            // Writes all 13 boxes and not just the wanted ones, so ticks loaded from the existing
            // window cannot leak into the result.
            for (int i = 0; i < 13; ++i)
                sgui::set_checked(nth<sgui::TFPCheckBox>(f, i), c.tick.count(i) != 0);
            click(nth<TButton>(f, 0));
        });
        paint::exec_cmd(cmd::create_custom_window);
        EXPECT_EQ(before, c.ticked_before);
        EXPECT_EQ(fake.window_exists(c.window), c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(fake.panels[c.window], c.result);
        }
    }
}

TEST_F(OptionForms, CustomWindow_AHiddenPageBoxStillCarriesItsKeyword)
{
    fake.windows["custom1"] = false;
    fake.panels["custom1"] = "page color ";
    bool page_visible = true, page_ticked = false;
    answer("CreateCustomForm", [&](TForm* f) {
        // The page box is hidden but ticked from the stored keywords. Nothing in the dialog is
        // touched before OK, so "page" survives only if hidden boxes are read too. The order
        // changes to "color page " because the string is built anew.
        page_visible = nth<sgui::TFPCheckBox>(f, 11)->Visible();
        page_ticked = sgui::is_checked(nth<sgui::TFPCheckBox>(f, 11));
        click(nth<TButton>(f, 0));
    });
    paint::exec_cmd(cmd::create_custom_window);
    EXPECT_FALSE(page_visible);
    EXPECT_TRUE(page_ticked);
    EXPECT_EQ(fake.panels["custom1"], "color page ");
}

TEST_F(OptionForms, PanelDialogs_ColourWindowClampsThumbnailKeysAndGridLists)
{
    // A column count of 20 is allowed by the setting but opens at 16.
    paint::swatch_columns = 20;
    paint::c_color_config_form colours;
    // OK is pressed without touching anything, so the 16 comes from the dialog's own limit when it
    // loads 20, and OK writes that back.
    answer("色ウィンドウ 設定", [&](TForm* f) { click(nth<TButton>(f, 0)); });
    EXPECT_EQ(colours.show(), 1);
    EXPECT_EQ(paint::swatch_columns, 16);

    struct thumbnail_case {
        const char* owner;
        const char* key;
    };
    for (const thumbnail_case& c : {thumbnail_case{"", "layer_thumbnail_size"},
                                    thumbnail_case{"custom1", "custom1.layer_thumbnail_size"}}) {
        SCOPED_TRACE(c.key);
        paint::c_layer_pal_option_form palette;
        double shown = 0;
        answer("ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", [&](TForm* f) {
            sgui::TFPSlider* size = nth<sgui::TFPSlider>(f, 0);
            shown = size->value;
            size->set_value(64);
            click(nth<TButton>(f, 0));
        });
        EXPECT_EQ(palette.show(c.owner), 1);
        // The second owner must open at 40 as well, although the first round has just stored 64.
        // That shows the two keys do not share a value.
        EXPECT_EQ(shown, 40);
        EXPECT_EQ(layout()->get_int(c.key, 0), 64);
    }

    AnsiString first = "2 3 2", second = "4 4 4 4";
    paint::c_custom_grid_form grid;
    answer("CustomGridForm", [&](TForm* f) {
        nth<TMemo>(f, 0)->SetText("1 1");
        click(nth<TButton>(f, 1));
    });
    // The two strings are passed in to be edited in place. Cancel returns 2 and leaves the
    // caller's text alone; the OK below returns 1 and replaces both.
    EXPECT_EQ(grid.show(first, second), 2);
    EXPECT_EQ(first, "2 3 2");
    answer("CustomGridForm", [&](TForm* f) {
        nth<TMemo>(f, 0)->SetText("1 1");
        nth<TMemo>(f, 1)->SetText("5 5");
        click(nth<TButton>(f, 0));
    });
    EXPECT_EQ(grid.show(first, second), 1);
    EXPECT_EQ(first, "1 1");
    EXPECT_EQ(second, "5 5");
}

}  // namespace
}  // namespace dialogs_test
