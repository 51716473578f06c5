// The menu list, the popup button and the check box: setters that never
// call back, choices made through the headless popups, settings written by
// the check box and what each paints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "platform/user/window.h"
#include "platform/vcl/bitmap.h"
#include "support/file_text.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/tick_grid.h"
#include "ui/check_box.h"
#include "ui/menu_list.h"

namespace {

// A menu list that records its overridden calls in order, along with the text it has at that
// moment.
struct logging_list : sgui::TMenuList {
    using sgui::TMenuList::TMenuList;
    void on_select() override { log.push_back("select " + text.str()); }
    void before_popup() override
    {
        // One digit for each item, 1 where it is ticked, read just before the menu opens. The log
        // thus shows which ticks the user would see.
        std::string marks;
        for (TMenuItem* item : items) marks += item->Checked ? '1' : '0';
        log.push_back("before_popup " + marks);
    }
    std::vector<std::string> log;
};

// A bare windowed control that a test can press to have it hold the mouse capture.
struct ml_holder : sgui::TWinControl2 {
    using sgui::TWinControl2::TWinControl2;
};

class MenuList : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetBounds(100, 50, 300, 200);
        form->Show();
        list = new logging_list(form);
        list->SetParent(form);
        list->SetBounds(20, 30, 100, 20);
        // Caption a occurs twice with different values, and value 2 occurs under two captions. The
        // setter test depends on both duplicates to show which item is picked.
        list->add_item("a", 1);
        list->add_item("b", 2);
        list->add_item("a", 3);
        list->add_item("c", 2);
        list->on_change = [this](sgui::TMenuList* l) { list->log.push_back("change " + l->text.str()); };
    }
    void TearDown() override
    {
        // The form takes its controls with it, before the registry that a bound check box writes
        // to. In tests that load no settings the registry is null and deleting it does nothing.
        delete form;
        delete settings_registry;
        settings_registry = nullptr;
    }
    void click(TControl* c)
    {
        ui.down(c, 5, 5);
        ui.run_pending();
        ui.up(c, 5, 5);
        ui.run_pending();
    }
    std::string pixels(TControl* c, const RECT& r, const std::map<COLORREF, char>& legend)
    {
        ui.run_pending();
        // The grid is read from the form's surface, so the rectangle is shifted by the control's
        // position. That holds for direct children of the form.
        return test::ui_harness::grid(form->Handle(), RECT{c->Left() + r.left, c->Top() + r.top, c->Left() + r.right, c->Top() + r.bottom},
                                      legend);
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    TForm* form = nullptr;
    logging_list* list = nullptr;
};

TEST_F(MenuList, SettersPickByCaptionOrValueWithoutCallingBack)
{
    struct Case {
        const char* text;  // set_text when set, else set_value
        int value;
        const char* want_text;
        int want_value;
    };
    // The duplicates resolve in opposite ways: caption a takes the last match, value 3, while
    // value 2 takes the first, caption b. With no match, the given half is still set and the other
    // keeps its old content, so z stays with 7 and 9 stays with q.
    for (const Case& c : {Case{"a", 0, "a", 3}, Case{nullptr, 2, "b", 2}, Case{"z", 0, "z", 7},
                          Case{nullptr, 9, "q", 9}}) {
        // The starting pair matches no item, so a half that a setter left alone can be told from
        // one it set.
        list->text = "q";
        list->value = 7;
        if (c.text)
            list->set_text(c.text);
        else
            list->set_value(c.value);
        EXPECT_EQ(list->text.str(), c.want_text);
        EXPECT_EQ(list->value, c.want_value);
    }
    // Checked after all four cases, so neither a match nor a miss may call a handler.
    EXPECT_TRUE(list->log.empty());
}

TEST_F(MenuList, ChoosingSetsTextAndValueThenChangesThenSelects)
{
    list->set_text("a");
    // The choice is queued before the click, because the popup opens and is answered while the
    // click is being handled. Index 3 is caption c with value 2.
    ui.screen().expect_popup(3);
    click(list);
    // Both items with caption a are ticked, since ticks go by caption. The change handler already
    // sees the new text, and on_select follows it.
    EXPECT_EQ(list->log, (std::vector<std::string>{"before_popup 1010", "change c", "select c"}));
    EXPECT_EQ(list->text.str(), "c");
    EXPECT_EQ(list->value, 2);
    // Below the list, in screen coordinates.
    const TPoint origin = list->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(ui.screen().popups().back().x, origin.x);
    // The list is 20 high, so the menu opens right under its bottom edge.
    EXPECT_EQ(ui.screen().popups().back().y, origin.y + 20);
    EXPECT_EQ(ui.screen().popups().back().captions, (std::vector<std::string>{"a", "b", "a", "c"}));
}

TEST_F(MenuList, OpenedWhileAnotherControlHoldsTheCaptureStillGetsTheChoice)
{
    auto* holder = new ml_holder(form);
    holder->SetParent(form);
    holder->SetBounds(200, 100, 30, 30);
    // The press has no release, so the holder keeps the capture while the list is opened.
    ui.down(holder, 5, 5);
    ui.run_pending();
    ASSERT_EQ(GetCapture(), holder->Handle());
    bool grabbed = false;
    ui.screen().expect_popup_run();
    ui.screen().expect_modal_run("popup menu", [&] {
        // This runs inside the menu's own loop, when the popup is the active window. It records
        // whether the popup holds both the capture and the screen's pointer grab, then picks an
        // item.
        ui.screen().after(1, [&] {
            HWND w = GetActiveWindow();
            grabbed = GetCapture() == w && ui.screen().pointer_grab() == platform::window_surface_id(w);
            // The offset 2 + 22 passes the top edge and the first row, and 10 more lands inside
            // the second row, caption b.
            ui.screen().mouse_move(platform::window_surface_id(w), 30, 2 + 22 + 10);
            ui.screen().mouse_up(platform::window_surface_id(w), 30, 2 + 22 + 10);
        });
    });
    // The handler is called directly, because a simulated press would go to the holder that has
    // the capture.
    list->on_left_down(5, 5, 0);
    ui.run_pending();
    EXPECT_TRUE(grabbed);
    // Once the menu closes no control is left recorded as holding the capture, the earlier holder
    // included.
    EXPECT_EQ(sgui::captured_window, nullptr);
    EXPECT_EQ(list->text.str(), "b");
    EXPECT_EQ(list->log.back(), "select b");
}

TEST_F(MenuList, AListThatRebuildsItselfInItsHandlersRunsClean)
{
    int rebuilds = 0;
    // The handler removes the items, the chosen one among them, while the choice is still being
    // carried out. The list must not touch the chosen item after this call.
    list->on_change = [&](sgui::TMenuList* l) {
        l->clear_items();
        for (const char* caption : {"x", "y"}) l->add_item(caption, ++rebuilds);
    };
    ui.screen().expect_popup(1);
    click(list);
    // The text was set before the handler ran and stays b, though no item has that caption any
    // more.
    EXPECT_EQ(list->text.str(), "b");
    EXPECT_EQ(list->items.size(), 2);
    ui.screen().expect_popup(0);
    click(list);
    EXPECT_EQ(list->text.str(), "x");
    // The first rebuild gave x the value 1. The second, made during this choice, gives the new x
    // the value 3, but the list keeps the value taken before its handler ran.
    EXPECT_EQ(list->value, 1);
    EXPECT_EQ(list->log.back(), "select x");
}

TEST_F(MenuList, PopupButtonOpensAtItsTopRightAndNeedsAMenu)
{
    auto* button = new sgui::TPopupButton(form);
    button->SetParent(form);
    button->SetBounds(150, 30, 20, 16);
    click(button);  // no menu: nothing opens (an unexpected popup would fail)
    EXPECT_TRUE(ui.screen().popups().empty());
    TPopupMenu menu;
    auto* item = new TMenuItem(nullptr);
    item->Caption = "one";
    menu.Items->Add(item);
    button->menu = &menu;
    ui.screen().expect_popup(-1);
    click(button);
    const TPoint origin = button->ClientToScreen(TPoint(0, 0));
    ASSERT_EQ(ui.screen().popups().size(), 1u);
    // The button is 20 wide, so the menu starts at its right edge, level with its top.
    EXPECT_EQ(ui.screen().popups()[0].x, origin.x + 20);
    EXPECT_EQ(ui.screen().popups()[0].y, origin.y);
    // The menu is a local and goes at the end of the test, while the button lives until TearDown,
    // so the pointer must be cleared here.
    button->menu = nullptr;
}

TEST_F(MenuList, CheckBoxWritesItsSettingThenCallsBack)
{
    settings_registry = new paint::c_config;
    settings_registry->load();
    paint::c_b_param* outline = settings_registry->find_bool_setting(setting::selection_outline_shown);
    ASSERT_NE(outline, nullptr);
    auto* box = new sgui::TFPCheckBox(form);
    box->SetParent(form);
    box->SetBounds(20, 80, 100, 17);
    std::vector<std::string> log;
    const bool before = *outline->target;
    // The box starts in step with the setting, so the first click turns both to the opposite
    // value.
    box->ticked = before;
    box->on_change = [&](sgui::TFPCheckBox* b) {
        log.push_back(std::string("change ") + (b->ticked ? "1" : "0") + " setting " + (*outline->target ? "1" : "0"));
    };
    // The Tag holds the id of the setting the box writes; zero, used further down, binds it to
    // none.
    box->Tag = setting::selection_outline_shown;
    click(box);
    EXPECT_EQ(*outline->target, !before);
    box->Tag = 0;
    click(box);
    EXPECT_EQ(*outline->target, !before);  // unbound: no setting written
    const std::string a = before ? "0" : "1", b = before ? "1" : "0";
    // With the setting false at first, the log reads change 1 setting 1, then change 0 setting 1.
    // The first entry shows the setting was written before the callback; the second, that an
    // unbound box still toggles and calls back.
    EXPECT_EQ(log, (std::vector<std::string>{"change " + a + " setting " + a, "change " + b + " setting " + a}));
}

TEST_F(MenuList, UiConfigSetsTheHeights)
{
    // The file must exist before load reads it, and the controls are built after that, since they
    // take their default heights when constructed.
    test::write_file(folder.config("ui.cfg"), "menu_list_height=24\r\ncheck_box_height=19\r\n");
    settings_registry = new paint::c_config;
    settings_registry->load();
    sgui::TMenuList l(nullptr);
    sgui::TFPCheckBox c(nullptr);
    EXPECT_EQ(l.Height(), 24);
    EXPECT_EQ(c.Height(), 19);
}

class MenuListPixels : public MenuList {
protected:
    // Colours outside this legend read as a question mark, which the expected text below uses for
    // smoothed glyph edges.
    std::map<COLORREF, char> legend{{0, '#'}, {RGB(255, 255, 255), 'w'}, {RGB(128, 128, 128), 'g'},
                                    {RGB(192, 192, 192), 's'}, {GetSysColor(COLOR_BTNFACE), '.'}};
};

TEST_F(MenuListPixels, CheckBoxTickedUntickedAndDisabled)
{
    auto* box = new sgui::TFPCheckBox(form);
    box->SetParent(form);
    box->SetBounds(20, 80, 14, 17);
    box->show_caption = false;
    // The caption is not drawn, but its height still decides where the box goes.
    box->caption = "Ag";
    TBitmap probe;
    probe.Canvas()->Font()->SetSize(box->font_size);
    probe.Canvas()->Font()->SetName(box->font_name);
    // The box starts at the top of a caption centred in the 17 pixel control. A caption 13 pixels
    // high would put it at y = 2.
    const int y0 = (17 - probe.Canvas()->TextHeight("Ag")) / 2;
    // Unticked, ticked, then ticked and disabled: the box from y0 with its
    // 2 x 2 corners, the tick two pixels in.
    const char* const grids[3] = {
        "############.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "#wwwwwwwwww#.\n"
        "############.\n"
        ".............\n",
        tick_grid::ticked_box,
        "gggggggggggg.\n"
        "g..........g.\n"
        "g..........g.\n"
        "g.......gg.g.\n"
        "g......ggg.g.\n"
        "g..g..ggg..g.\n"
        "g.gggggg...g.\n"
        "g..gggg....g.\n"
        "g...gg.....g.\n"
        "g..........g.\n"
        "g..........g.\n"
        "gggggggggggg.\n"
        ".............\n"};
    for (int state = 0; state < 3; ++state) {
        box->ticked = state != 0;
        // State 2 stays ticked and is disabled, so the last grid shows the grey tick rather than
        // an empty grey box.
        box->SetEnabled(state != 2);
        box->Repaint();
        EXPECT_EQ(pixels(box, RECT{0, y0, 13, y0 + 13}, legend), grids[state]) << state;
    }
}

TEST_F(MenuListPixels, PopupButtonTriangleAndMenuListFrame)
{
    auto* button = new sgui::TPopupButton(form);
    button->SetParent(form);
    button->SetBounds(150, 30, 12, 12);
    button->Repaint();
    // The triangle starts at column 5 and widens by one pixel a row to four pixels in row 6, then
    // narrows to three and one.
    EXPECT_EQ(pixels(button, RECT{0, 0, 12, 12}, legend),
              "############\n"
              "#wwwwwwwwww#\n"
              "#wwwwwwwwww#\n"
              "#wwww#wwwww#\n"
              "#wwww##wwww#\n"
              "#wwww###www#\n"
              "#wwww####ww#\n"
              "#wwww###www#\n"
              "#wwww#wwwww#\n"
              "#wwwwwwwwww#\n"
              "#wwwwwwwwww#\n"
              "############\n");
    // The text is set directly, with no matching item needed, because painting uses the text
    // itself.
    list->text = "I";
    list->SetBounds(20, 30, 16, 20);
    list->Repaint();
    // The frame over the whole control; the text's cell starts at (4, 2)
    // (the glyph's smoothed edges read as '?').
    EXPECT_EQ(pixels(list, RECT{0, 0, 16, 20}, legend),
              "################\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwww?##?wwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwwww??wwwwwww#\n"
              "#wwww?##?wwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "#wwwwwwwwwwwwww#\n"
              "################\n");
}

}  // namespace
