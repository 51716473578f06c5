// Side panels: which pages and controls exist, how the panel stacks and
// stretches them, folding, the two-column rows and the saved layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "support/named_ids.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/side_panels.h"
#include "ui/shell_fakes.h"
#include "ui/tab_set.h"
#include "foundation/dib.h"
#include "platform/user/window.h"
#include "ui/panel_control_ids.h"

namespace {

// Runs panels on a real form with fake controls, so that heights are known and each creation is
// counted in made. Panels ask the registered creators for their controls; the tests switch pages
// and slots and read back where the controls ended up, or that there are none.
class SidePanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 600, 500);
        form->Show();
        // fake controls of fixed heights; the lists start at height 0
        for (auto [id, height] : std::map<int, int>{{ctrl::layer_controls1, 30},
                                                    {ctrl::layer_controls2, 30},
                                                    {ctrl::layer_list, 0},
                                                    {ctrl::hsv_control, 20},
                                                    {ctrl::hsv_slider, 20},
                                                    {ctrl::rgb_slider, 20},
                                                    {ctrl::color_list, 0},
                                                    {ctrl::navigator, 40}}) {
            // The creator captures the fixture to count in made, so it must not stay registered
            // after the test; ids remembers what TearDown has to remove. The control gets neither
            // owner nor parent here, as the panel takes it in later.
            paint::register_control_creator(id, [this, id, height] {
                ++made[id];
                auto* c = new sgui::TWinControl2(nullptr);
                c->SetBounds(0, 0, 10, height);
                return c;
            });
            ids.push_back(id);
        }
    }
    void TearDown() override
    {
        for (int id : ids) paint::unregister_control_creator(id);
        delete form;
        // Controls dropped by a panel have no parent or owner, so deleting the form does not reach
        // them; they wait in this list to be freed.
        paint::detached_controls().delete_pending();
    }

    // Makes a 150-pixel wide panel with the given pages switched on. Later changes of visibility
    // may need another layout_controls before positions are read.
    paint::TFPPanel* panel(int height, std::initializer_list<int> shown_pages)
    {
        auto* p = new paint::TFPPanel(form);
        p->SetParent(form);
        p->SetBounds(0, 0, 150, height);
        for (int id : shown_pages) p->set_page_visible(p->find_page(id), true);
        p->layout_controls();
        return p;
    }
    static paint::c_ctrl_info* slot(paint::TFPPanel* p, int page_id, int ctrl_id)
    {
        for (paint::c_ctrl_info* s : p->find_page(page_id)->slots)
            if (s->ctrl_id == ctrl_id) return s;
        return nullptr;
    }
    // Gives a control's place as "top+height", with " hidden" added when it is not visible, or
    // "none" when the slot has no control. The page must list the control, since the slot is used
    // without a null check.
    static std::string place(paint::TFPPanel* p, int page_id, int ctrl_id)
    {
        TControl* c = slot(p, page_id, ctrl_id)->control;
        if (!c) return "none";
        return std::to_string(c->Top()) + "+" + std::to_string(c->Height()) + (c->Visible() ? "" : " hidden");
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    TForm* form = nullptr;
    std::map<int, int> made;
    std::vector<int> ids;
};

TEST_F(SidePanels, FixedControlsStackAndListsShareTheRest)
{
    paint::TFPPanel* p = panel(400, {20});
    // One pixel separates the controls: the header ends at 19, the next control takes 20..50 and
    // the list starts at 51. The list gets what the fixed heights leave, 316, and ends at 367,
    // just before the last control at 368..398.
    EXPECT_EQ(place(p, 20, ctrl::page_header), "1+18");
    EXPECT_EQ(place(p, 20, ctrl::layer_controls1), "20+30");
    EXPECT_EQ(place(p, 20, ctrl::layer_list), "51+316");
    EXPECT_EQ(place(p, 20, ctrl::layer_controls2), "368+30");
    EXPECT_EQ(slot(p, 20, ctrl::layer_list)->weight, 10);
    EXPECT_EQ(slot(p, 20, ctrl::layer_list)->control->Parent(), p);

    // with the colour page the two lists share; folding the layer page
    // hands its space to the colour list
    p->set_page_visible(p->find_page(40), true);
    p->layout_controls();
    // Three controls of 20 follow the colour page's header, so its list starts at 83. The fixed
    // parts of both pages leave 231 pixels, and the two equal shares are rounded down to 115.
    EXPECT_EQ(place(p, 40, ctrl::color_list), "83+115");
    EXPECT_EQ(place(p, 20, ctrl::layer_list), "251+115");
    auto* header = dynamic_cast<paint::TCtrlGroup*>(slot(p, 20, ctrl::page_header)->control);
    ASSERT_NE(header, nullptr);
    // The click folds the page and lays the panel out again by itself. The colour list grows to
    // 398 - 18 - 3 - 83 = 294, where 18 is the folded header and 3 the gap between pages. The
    // folded page's controls are hidden but keep their old bounds.
    header->on_left_down(5, 5, 0);
    EXPECT_TRUE(p->find_page(20)->fold);
    EXPECT_EQ(place(p, 40, ctrl::color_list), "83+294");
    EXPECT_EQ(place(p, 20, ctrl::page_header), "380+18");
    EXPECT_EQ(place(p, 20, ctrl::layer_list), "251+115 hidden");

    // too short for its fixed controls: the list gets nothing
    paint::TFPPanel* short_panel = panel(50, {20});
    EXPECT_EQ(place(short_panel, 20, ctrl::layer_list), "51+0");
}

TEST_F(SidePanels, ControlsExistOnlyWhilePageAndSlotAreShown)
{
    paint::TFPPanel* p = panel(400, {20});
    TControl* old = slot(p, 20, ctrl::layer_controls1)->control;
    p->set_page_visible(p->find_page(20), false);
    EXPECT_EQ(slot(p, 20, ctrl::layer_controls1)->control, nullptr);
    // Hiding a page empties its slots at once but defers the deletion, so old can still be read
    // until delete_pending runs. Showing the page again makes a new control, hence the count of 2
    // below.
    EXPECT_TRUE(paint::detached_controls().contains(old));
    EXPECT_EQ(old->Parent(), nullptr);
    paint::detached_controls().delete_pending();
    p->set_page_visible(p->find_page(20), true);
    EXPECT_NE(slot(p, 20, ctrl::layer_controls1)->control, nullptr);
    EXPECT_EQ(made[ctrl::layer_controls1], 2);

    // a slot switched off is never made; one switched on in a hidden page
    // waits for its page
    p->set_control_visible(slot(p, 20, ctrl::layer_controls2), false);
    EXPECT_EQ(slot(p, 20, ctrl::layer_controls2)->control, nullptr);
    p->set_page_visible(p->find_page(20), false);
    p->set_page_visible(p->find_page(20), true);
    EXPECT_EQ(slot(p, 20, ctrl::layer_controls2)->control, nullptr);
    // The two were made when the panel was set up and when the page was first shown again. The
    // last showing made none, because the slot was off by then.
    EXPECT_EQ(made[ctrl::layer_controls2], 2);

    p->set_control_visible(slot(p, 30, ctrl::navigator), false);
    p->set_control_visible(slot(p, 30, ctrl::navigator), true);
    p->layout_controls();
    // Switching the slot on made nothing, since page 30 is still hidden; the creator runs when the
    // page is shown.
    EXPECT_EQ(made[ctrl::navigator], 0);
    EXPECT_EQ(place(p, 30, ctrl::navigator), "none");
    p->set_page_visible(p->find_page(30), true);
    EXPECT_EQ(made[ctrl::navigator], 1);
}

TEST_F(SidePanels, TwoColumnRowsNeedBothControls)
{
    paint::TFPPanel* p = panel(400, {});
    p->set_page_visible(p->find_page(6), true);  // holds the texture row ctrl::texture1: parameters 6 and 30
    EXPECT_EQ(slot(p, 6, ctrl::texture1)->control, nullptr);
    paint::register_control_creator(ctrl::brush_param(6), [] { return new sgui::TWinControl2(nullptr); });
    // Controls are made when a page becomes visible, so a creator registered later takes effect
    // after hiding and showing the page. With one of its two parameters the row is still not made.
    p->set_page_visible(p->find_page(6), false);
    p->set_page_visible(p->find_page(6), true);
    EXPECT_EQ(slot(p, 6, ctrl::texture1)->control, nullptr);
    paint::register_control_creator(ctrl::brush_param(30), [] {
        auto* c = new sgui::TWinControl2(nullptr);
        c->SetHeight(20);
        return c;
    });
    p->set_page_visible(p->find_page(6), false);
    p->set_page_visible(p->find_page(6), true);
    auto* row = dynamic_cast<paint::TH2Ctrl*>(slot(p, 6, ctrl::texture1)->control);
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->split, 0.6);
    // The split applies to the width less a margin of 2 on each side: (200 - 4) * 0.6 gives 117.
    // The right control starts at 2 + 117 = 119 and runs to 198, and the left one stops 4 pixels
    // short of it, 113 wide.
    row->fit_width(200);
    EXPECT_EQ(row->left_control->Left(), 2);
    EXPECT_EQ(row->left_control->Width(), 113);
    EXPECT_EQ(row->right_control->Left(), 119);
    EXPECT_EQ(row->right_control->Width(), 79);
    EXPECT_EQ(row->Height(), 24);  // the right control's 20 and its top margin 4
    // These two ids are not in the fixture's list, so TearDown would leave their creators
    // registered for later tests.
    paint::unregister_control_creator(ctrl::brush_param(6));
    paint::unregister_control_creator(ctrl::brush_param(30));
}

// Layouts store the control ids, so each value has one name, no name falls
// among the brush parameter controls, and every control a page lists is one
// the table names.
TEST_F(SidePanels, EveryListedControlIsNamedOnce)
{
    const std::set<int> values = test::values_named_once(ctrl::all);
    for (const ctrl::named_control& c : ctrl::all) EXPECT_FALSE(ctrl::is_brush_param(c.id)) << c.name;
    // A panel holds its full list of pages and slots even with no page shown, so the loop covers
    // controls that were never made.
    paint::TFPPanel* p = panel(400, {});
    for (const paint::c_ctrl_list& page : p->pages)
        for (const paint::c_ctrl_info* slot : page.slots) {
            SCOPED_TRACE("page " + std::to_string(page.page_id) + " control " + std::to_string(slot->ctrl_id));
            EXPECT_TRUE(values.count(slot->ctrl_id) || ctrl::is_brush_param(slot->ctrl_id));
        }
}

TEST_F(SidePanels, ControlNames)
{
    struct Case {
        int id;
        unsigned char english;
        const char* name;
    };
    // The names of brush parameters come through this hook, which is given the parameter number
    // and not the control id: brush_param(5) asks for 5. An id without a name gives "@" and the
    // number. The hook and the language flag are global, so both are reset at the end.
    paint::brush_param_name = [](int param) { return AnsiString("param ") + AnsiString(param); };
    for (const Case& c : {Case{ctrl::layer_list, 0, "レイヤーリスト"}, Case{ctrl::layer_list, 1, "layer list"},
                          Case{ctrl::page_header, 1, "fold"}, Case{9999, 0, "@9999"},
                          Case{ctrl::brush_param(5), 0, "param 5"}}) {
        english_ui_flag = c.english;
        EXPECT_EQ(paint::get_ctrl_name(c.id).str(), c.name);
    }
    english_ui_flag = 0;
    paint::brush_param_name = nullptr;
}

TEST_F(SidePanels, TheLayoutFileRestoresPanelsPagesFoldsAndSlots)
{
    paint::TFPPanel* a = panel(400, {});
    a->index = 1;
    a->visible = false;
    a->show_always = true;
    a->find_page(6)->visible = true;
    a->find_page(20)->fold = true;
    slot(a, 20, ctrl::layer_controls2)->visible = false;
    paint::c_config_file file;
    a->save_layout(&file, 2);
    // The key holds the number passed to save_layout, then the panel's index, then the page id.
    // The fallback 9 is a value neither flag takes, so a missing key fails the check.
    EXPECT_EQ(file.get_int("panel[2,1][20].fold", 9), 1);
    EXPECT_EQ(file.get_int("panel[2,1][20].ctrl[4099].visible", 9), 0);

    paint::TFPPanel* b = panel(400, {});
    // The index is part of the keys, so it has to match the saved panel's before loading.
    b->index = 1;
    b->load_layout(&file, 2);
    EXPECT_FALSE(b->visible);
    EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(b->show_always);
    std::vector<int> shown;
    for (paint::c_ctrl_list* page : b->page_order)
        if (page->visible) shown.push_back(page->page_id);
    EXPECT_EQ(shown, (std::vector<int>{6}));
    EXPECT_TRUE(b->find_page(20)->fold);
    EXPECT_FALSE(slot(b, 20, ctrl::layer_controls2)->visible);
    EXPECT_TRUE(slot(b, 20, ctrl::layer_controls1)->visible);
}

TEST_F(SidePanels, AnEmptyLayoutShowsEachPanelsDefaultPages)
{
    auto* pages = new paint::TFPPages(form);
    pages->SetParent(form);
    pages->SetBounds(0, 0, 600, 500);
    paint::c_config_file empty;
    pages->load_layout(&empty, 0);
    ui.run_pending();
    // The page ids shown in each panel when no setting is stored. Both sides are sorted before
    // comparing, so the order within a panel does not matter here.
    const std::vector<std::vector<int>> expected = {{40, 0, 7, 2, 3, 4, 5}, {30, 20}, {1, 41}, {9, 10}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("panel " + std::to_string(i));
        paint::TFPPanel2* p = pages->panels[i];
        EXPECT_EQ(p->Visible(), i != 2);
        std::vector<int> shown;
        int last_top = 0;
        for (paint::c_ctrl_list* page : p->page_order) {
            if (!page->visible) continue;
            shown.push_back(page->page_id);
            TControl* header = page->slots[0]->control;
            if (i == 2) {  // a hidden panel makes no controls
                EXPECT_EQ(header, nullptr);
                continue;
            }
            ASSERT_NE(header, nullptr);
            EXPECT_TRUE(header->Visible());
            // Headers must not go back up as page_order is followed; an equal top is allowed, and
            // so is 0 for the first.
            EXPECT_GT(header->Top(), last_top - 1);
            last_top = header->Top();
        }
        std::sort(shown.begin(), shown.end());
        std::vector<int> want = expected[i];
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want);
    }
    // the left panels sit left of the start page, the right ones right of it
    TControl* start = pages->tabs[0]->control;
    EXPECT_EQ(start->Left(), pages->panels[0]->Width());
    // The start page takes what is left of the 600 pixels. Panel 2 is hidden, so its width is not
    // subtracted.
    EXPECT_EQ(start->Left() + start->Width(), 600 - pages->panels[1]->Width() - pages->panels[3]->Width());
}

TEST_F(SidePanels, RowsOfOtherControlsComeFromTheirBrushParameters)
{
    struct Case {
        int page, ctrl_id;
        std::vector<int> params;  // the brush parameters registered
        const char* left;         // what the left column holds, empty for a single control
    };
    for (const Case& c : {Case{7, ctrl::correct2, {45}, ""}, Case{6, ctrl::texture_effect, {21}, "T effect"}}) {
        SCOPED_TRACE(c.ctrl_id);
        english_ui_flag = 1;
        paint::TFPPanel* p = panel(400, {c.page});
        EXPECT_EQ(slot(p, c.page, c.ctrl_id)->control, nullptr);  // nothing until the parameters have makers
        std::vector<TControl*> made_params;
        for (int param : c.params)
            paint::register_control_creator(ctrl::brush_param(param), [&made_params] {
                auto* control = new sgui::TWinControl2(nullptr);
                control->SetHeight(20);
                made_params.push_back(control);
                return control;
            });
        p->set_page_visible(p->find_page(c.page), false);
        p->set_page_visible(p->find_page(c.page), true);
        TControl* control = slot(p, c.page, c.ctrl_id)->control;
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(made_params.size(), 1u);
        // With an empty left text the parameter's control fills the slot itself. Otherwise a
        // two-column row holds a caption on the left and that control on the right.
        if (*c.left == 0) {
            EXPECT_EQ(control, made_params[0]);
        } else {
            auto* row = dynamic_cast<paint::TH2Ctrl*>(control);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->left_control->Caption().str(), c.left);
            EXPECT_EQ(row->right_control, made_params[0]);
            EXPECT_DOUBLE_EQ(row->split, 0.3);
            row->fit_width(200);
            EXPECT_EQ(row->left_control->Top(), 2);
            EXPECT_EQ(row->right_control->Top(), 1);
            EXPECT_EQ(row->right_control->Left(), 2 + 58);  // (200 - 4) * 0.3 = 58
            EXPECT_EQ(row->Height(), 22);                     // the right control's 20 and its margins 1 and 1
        }
        // The creator refers to made_params, which ends with this pass, so it has to be
        // unregistered here.
        for (int param : c.params) paint::unregister_control_creator(ctrl::brush_param(param));
        english_ui_flag = 0;
    }
}

TEST_F(SidePanels, PanelButtonsShowInterfaceIconsThreeAndFourOrTheirMarks)
{
    test::shell_services app;
    paint::app_services* previous = paint::install_services(&app);
    c_dib24 hidden_icon, shown_icon;
    hidden_icon.create(18, 18);
    hidden_icon.fill(180, 180, 180);
    shown_icon.create(18, 18);
    shown_icon.fill(120, 120, 150);
    auto* pages = new paint::TFPPages(form);
    pages->SetParent(form);
    pages->SetBounds(0, 0, 600, 500);
    ui.run_pending();
    paint::TFPPanel2* p = pages->panels[0];
    // Repaints the button and reads the pixel at (9, 9) from the tab strip's window, in whose
    // coordinates the button lies. Each icon is a single colour, so one pixel tells which was
    // drawn.
    const auto button_pixel = [&] {
        p->button->Repaint();
        ui.run_pending();
        POINT at{p->button->Left() + 9, p->button->Top() + 9};
        return platform::read_window_pixel(pages->tab_strip->Handle(), at.x, at.y);
    };
    const COLORREF marks_only = button_pixel();  // no icon files: the marks stand in
    EXPECT_NE(marks_only, RGB(120, 120, 150));
    // The repaint that follows already shows the new icon, so icons are looked up at painting
    // time. Icon 4 stands for a shown panel and icon 3 for a hidden one.
    app.icons = {{3, &hidden_icon}, {4, &shown_icon}};
    EXPECT_EQ(button_pixel(), RGB(120, 120, 150));
    ui.down(p->button, 5, 5);
    ui.up(p->button, 5, 5);
    ui.run_pending();
    EXPECT_FALSE(p->visible);
    EXPECT_FALSE(p->Visible());
    EXPECT_EQ(button_pixel(), RGB(180, 180, 180));
    // The pages go first, while the services and icons they draw with still exist; then the
    // earlier services are put back before app ends with the test.
    delete pages;
    paint::install_services(previous);
}

}  // namespace
