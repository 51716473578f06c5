// The layout page over image windows and fake tool windows: the desktop at
// one sixth, selection and the kept property lists, the switches acting on
// the live panel, and a window closing while the page shows its panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/screen_size.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/layout_page.h"
#include "ui/shell_fakes.h"
#include "ui/side_panels.h"
#include "ui/tick_grid.h"
#include "ui/window_manager.h"
#include "ui/panel_control_ids.h"

namespace {

// The shell's fakes plus tool windows and the idle list of windowed controls.
struct layout_services : test::shell_services {
    // The test fills this list by hand. The page asks for its size and then for entries by index,
    // so erasing an entry shifts the later ones down, as a closing tool window does.
    std::vector<paint::tool_window_state> tool_windows;
    std::vector<sgui::TWinControl2*> idle_controls;
    int tool_window_count() override { return int(tool_windows.size()); }
    bool get_tool_window(int i, paint::tool_window_state& state) override
    {
        // An index outside the list answers false and leaves the caller's state as it was, so a
        // caller must test the result before reading it.
        if (i < 0 || i >= int(tool_windows.size())) return false;
        state = tool_windows[size_t(i)];
        return true;
    }
    void register_win_control(sgui::TWinControl2* c) override { idle_controls.push_back(c); }
    // std::erase does nothing when the control is not in the list, so removing one twice does no
    // harm.
    void unregister_win_control(sgui::TWinControl2* c) override { std::erase(idle_controls, c); }
    void idle_controls_pass()
    {
        // The loop walks a copy of the list, because a control that registers or unregisters
        // another from its on_idle would otherwise invalidate the iterators.
        for (sgui::TWinControl2* c : std::vector(idle_controls)) c->on_idle();
    }
};

// Fixture with two image windows whose first panels have known bounds. Window 0 hosts the layout
// page, while window 1 can be closed without taking the page with it.
class LayoutPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The former services are kept so that TearDown can put them back. The install comes first
        // because the manager and windows built below run against these fakes.
        previous = paint::install_services(&app);
        platform::set_screen_size(1920, 1200);
        // The settings are loaded before the manager is created, so the windows are built with a
        // filled registry.
        settings_registry = new paint::c_config;
        settings_registry->load();
        // These five ids get a plain 10 by 20 control, so the panels have real controls to place
        // without the actual colour controls. TearDown must unregister the same five ids.
        for (int id : {ctrl::hsv_control, ctrl::color_list, ctrl::hsv_slider, ctrl::rgb_slider, ctrl::simple_color})
            paint::register_control_creator(id, [] {
                auto* c = new sgui::TWinControl2(nullptr);
                c->SetBounds(0, 0, 10, 20);
                return c;
            });
        paint::create_ui_mgr();
        // create_ui_mgr has already made window 0; the second window is added here.
        w0 = paint::ui_mgr->windows[0];
        w0->SetBounds(600, 300, 1200, 900);
        w1 = paint::ui_mgr->create_image_window(1);
        w1->SetBounds(0, 0, 600, 600);
        ui.run_pending();
        for (paint::c_image_window* w : {w0, w1}) {
            paint::TFPPanel* p = w->pages->panels[0];
            // Panel 0 gets its page controls first and then a fixed size, 240 by 800 at (0, 18).
            // The desktop test works its expected rectangle out from these numbers.
            p->sync_page_controls();
            p->SetBounds(0, 18, 240, 800);
        }
    }
    void TearDown() override
    {
        // Closing runs from the last index down, so a window leaving the list does not shift the
        // ones still to be closed. The loop below deletes those that stay listed, walking a copy
        // because a deletion may change the list.
        for (int i = paint::ui_mgr->windows.size() - 1; i >= 0; --i) paint::ui_mgr->close_window(paint::ui_mgr->windows[i]);
        for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
            delete w;
        paint::delete_ui_mgr();
        // Closed windows are deleted by the idle pass, so one more runs here while the fake
        // services are still installed.
        app.idle_pass();
        // The tool panels are owned by this form and go with it. In tests that made no tool panel
        // the pointer is null and the delete does nothing.
        delete tool_form;
        for (int id : {ctrl::hsv_control, ctrl::color_list, ctrl::hsv_slider, ctrl::rgb_slider, ctrl::simple_color})
            paint::unregister_control_creator(id);
        delete settings_registry;
        // The global is cleared as well as freed, so the next test does not start with a dangling
        // registry.
        settings_registry = nullptr;
        platform::set_screen_size(0, 0);
        // The former services come back last, since the teardown steps above may still call the
        // fakes.
        paint::install_services(previous);
    }

    // The page as the tab set of window 0 opens it.
    paint::TLayoutCtrl* open_page()
    {
        // Opening the page adds a tab, which is then looked up by page id, activated and laid out.
        // The pending messages run before the control is returned, so callers find the desktop
        // already filled.
        w0->pages->open_page(paint::TFPPages::layout_page_id);
        const int tab = w0->pages->find_page_tab(paint::TFPPages::layout_page_id);
        EXPECT_GE(tab, 0);
        w0->pages->activate_tab(w0->pages->tabs[tab], false);
        w0->pages->layout_pages();
        ui.run_pending();
        return static_cast<paint::TLayoutCtrl*>(w0->pages->tabs[tab]->control);
    }
    // The desktop rectangle of a window, or of a panel.
    static paint::LFPCtrl* rect_of(paint::TLayoutCtrl* page, const void* target)
    {
        for (paint::LFPCtrl* item : page->desktop->items)
            if (item->target.panel == target || (!item->target.panel && item->target.form == target)) return item;
        // Null means the target has no rectangle; the desktop test uses this to check that hidden
        // panels are left out.
        return nullptr;
    }
    static std::vector<int> bounds(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
    void click(TControl* c, int x = 5, int y = 5)
    {
        // Press and release are each followed by a run of the pending messages, so the control has
        // handled the press before the release arrives.
        ui.down(c, x, y);
        ui.run_pending();
        ui.up(c, x, y);
        ui.run_pending();
    }
    // A tool window form carrying a side panel.
    paint::TFPPanel* tool_panel()
    {
        // The form is made on the first call and shared by later calls, so two tool panels in one
        // test have the same parent.
        if (!tool_form) tool_form = new TForm(&ui.app());
        auto* p = new paint::TFPPanel(tool_form);
        p->SetParent(tool_form);
        return p;
    }
    paint::TPanelLayoutCtrl* panel_list(paint::TLayoutCtrl* page, paint::TFPPanel* panel)
    {
        // Selecting the panel's rectangle is what brings up its list. The cast is unchecked, so
        // the panel must be shown on the desktop.
        page->select(rect_of(page, panel));
        return static_cast<paint::TPanelLayoutCtrl*>(page->property_page);
    }
    static paint::TLayoutCtrlList* group_of(paint::TPanelLayoutCtrl* list, int page_id)
    {
        for (sgui::TWinControl2* row : list->children) {
            // The hide row is a child of the list too but not a group; the dynamic cast gives null
            // for it and the loop passes on.
            auto* group = dynamic_cast<paint::TLayoutCtrlList*>(row);
            if (group && group->page->page_id == page_id) return group;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the program folder outlives the harness and the
    // fakes declared after it.
    test::program_folder_scope folder;
    test::ui_harness ui;
    layout_services app;
    paint::app_services* previous = nullptr;
    paint::c_image_window* w0 = nullptr;
    paint::c_image_window* w1 = nullptr;
    TForm* tool_form = nullptr;
};

TEST_F(LayoutPage, DesktopShowsWindowsTheirPanelsAndShownToolWindowsAtOneSixth)
{
    paint::TFPPanel* hidden = tool_panel();
    paint::TFPPanel* shown = tool_panel();
    // One tool window is hidden, one is shown with a panel and one is shown with no panel. The
    // list is set before the page opens, so the desktop is built from it.
    app.tool_windows = {{60, 120, 300, 600, false, hidden}, {600, 60, 180, 240, true, shown}, {0, 0, 60, 60, true, nullptr}};
    paint::TLayoutCtrl* page = open_page();
    paint::LFPCtrl* r0 = rect_of(page, w0);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->Parent(), page->desktop);
    // At one sixth, window 0 at (600, 300) sized 1200 by 900 becomes (100, 50) sized 200 by 150.
    EXPECT_EQ(bounds(r0), (std::vector<int>{100, 50, 200, 150}));
    paint::LFPCtrl* p0 = rect_of(page, w0->pages->panels[0]);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->Parent(), r0);
    // The panel's rectangle is a child of its window's, so its position is relative: 18 / 6 gives
    // 3, 240 / 6 gives 40, and 800 / 6 is cut down to 133.
    EXPECT_EQ(bounds(p0), (std::vector<int>{0, 3, 40, 133}));
    // Only the shown panels of a window: panel 2 starts hidden.
    EXPECT_EQ(rect_of(page, w0->pages->panels[2]), nullptr);
    EXPECT_EQ(rect_of(page, hidden), nullptr);
    paint::LFPCtrl* tool = rect_of(page, shown);
    ASSERT_NE(tool, nullptr);
    // 600, 60, 180 and 240 divided by six. Unlike a window's panel, a tool panel lies directly on
    // the desktop.
    EXPECT_EQ(bounds(tool), (std::vector<int>{100, 10, 30, 40}));
    EXPECT_EQ(tool->Parent(), page->desktop);
    // Desktop over the upper half, the list below it.
    page->select(r0);
    EXPECT_EQ(bounds(page->desktop), (std::vector<int>{0, 0, page->Width(), page->Height() / 2}));
    EXPECT_EQ(page->property_page->Top(), page->Height() / 2);
}

TEST_F(LayoutPage, SelectionKeepsEachPropertyListAndFillsTheSelectedRectangle)
{
    paint::TLayoutCtrl* page = open_page();
    paint::LFPCtrl* panel_rect = rect_of(page, w0->pages->panels[0]);
    paint::LFPCtrl* window_rect = rect_of(page, w1);
    click(panel_rect);
    auto* first = static_cast<paint::TPanelLayoutCtrl*>(page->property_page);
    ASSERT_NE(first, nullptr);
    first->scroll_to_y(40);
    const int scrolled = first->scroll_y;
    // A scroll position of zero would prove nothing, since a freshly built list would have it too.
    // This makes the later comparison meaningful.
    ASSERT_GT(scrolled, 0);
    click(window_rect);
    EXPECT_NE(page->property_page, first);
    EXPECT_FALSE(first->Visible());
    EXPECT_FALSE(panel_rect->selected);
    click(panel_rect);
    // The same pointer comes back, so the first list was hidden and shown again rather than
    // rebuilt, and its scroll position survived.
    EXPECT_EQ(page->property_page, first);
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->scroll_y, scrolled);
    EXPECT_EQ(page->selected, panel_rect);

    panel_rect->Repaint();
    ui.run_pending();
    // The pixels are read from window 0's surface, so the point goes from the rectangle to the
    // screen and then to that window's client area. Two pixels inside the rectangle must have the
    // selection colour.
    const TPoint at = panel_rect->ClientToScreen(TPoint(10, 10));
    const TPoint origin = w0->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(test::ui_harness::grid(w0->Handle(), RECT{at.x - origin.x, at.y - origin.y, at.x - origin.x + 2, at.y - origin.y + 1},
                                     {{RGB(150, 150, 250), 'b'}}),
              "bb\n");
}

TEST_F(LayoutPage, PanelListStacksTheHideRowThenAGroupPerPageInDisplayOrder)
{
    paint::TLayoutCtrl* page = open_page();
    paint::TFPPanel* panel = w0->pages->panels[0];
    paint::TPanelLayoutCtrl* list = panel_list(page, panel);
    // One hide row, then one group for each page of the panel.
    ASSERT_EQ(list->children.size(), 1 + paint::TFPPanel::page_count);
    auto* hide = list->children[0];
    EXPECT_NE(dynamic_cast<paint::TLayoutHidePanelCheck*>(hide), nullptr);
    EXPECT_EQ((std::vector<int>{hide->content_left, hide->content_top}), (std::vector<int>{2, 2}));
    int y = 18;
    for (int i = 0; i < paint::TFPPanel::page_count; ++i) {
        auto* group = dynamic_cast<paint::TLayoutCtrlList*>(list->children[unsigned(i + 1)]);
        ASSERT_NE(group, nullptr);
        // The groups follow page_order, the order in which the panel shows its pages, not the page
        // ids.
        EXPECT_EQ(group->page, panel->page_order[unsigned(i)]);
        EXPECT_EQ(group->content_left, 2);
        EXPECT_EQ(group->content_top, y) << i;
        // A group takes 20 pixels for its page row and 16 for each slot. Two slots give 52, which
        // moves the next group from 18 to 70.
        EXPECT_EQ(group->content_height, 20 + 16 * group->page->slots.size()) << i;
        y += group->content_height;
    }
    std::vector<int> first_tops;
    for (unsigned i = 1; i <= 4; ++i) first_tops.push_back(list->children[i]->content_top);
    // Fixed numbers back up the loop, whose expected heights come from the live slot counts. The
    // step from 122 to 222 is a group of 20 + 16 * 5.
    EXPECT_EQ(first_tops, (std::vector<int>{18, 70, 122, 222}));
    // The page row on top, the slot rows from y = 20, twenty pixels in.
    paint::TLayoutCtrlList* group = group_of(list, 40);
    EXPECT_EQ(bounds(group->page_check), (std::vector<int>{0, 0, 200, 16}));
    // Slot row i starts at 20 + 16 * i, so row 1 is at 36.
    EXPECT_EQ(bounds(group->rows[1]), (std::vector<int>{20, 36, 200, 16}));
    EXPECT_EQ(group->rows[0]->caption.str(), paint::get_ctrl_name(paint::TFPPanel::header_id).str());
}

TEST_F(LayoutPage, SwitchesActOnTheLivePanel)
{
    paint::TLayoutCtrl* page = open_page();
    paint::TFPPanel* panel = w0->pages->panels[0];
    paint::TPanelLayoutCtrl* list = panel_list(page, panel);
    paint::c_ctrl_list* colour = panel->find_page(40);
    // The page must start visible with its controls built, or the checks for removed controls
    // below would pass without any click having worked.
    ASSERT_TRUE(colour->visible);
    ASSERT_NE(colour->slots[1]->control, nullptr);
    paint::TLayoutCtrlList* group = group_of(list, 40);

    // Unticking fold takes the page's header out of the panel.
    ASSERT_NE(colour->slots[0]->control, nullptr);
    click(group->rows[0]);
    EXPECT_FALSE(colour->slots[0]->visible);
    EXPECT_EQ(colour->slots[0]->control, nullptr);
    EXPECT_FALSE(group->rows[0]->ticked);

    // Unticking the page removes its controls at once; the rows grey after
    // an idle pass.
    click(group->page_check);
    EXPECT_FALSE(colour->visible);
    for (paint::c_ctrl_info* slot : colour->slots) EXPECT_EQ(slot->control, nullptr);
    // The click changed the panel, but the row is still enabled: rows follow their page's state in
    // on_idle, so the order of these checks matters.
    EXPECT_TRUE(group->rows[1]->Enabled());
    app.idle_controls_pass();
    for (paint::TLayoutCtrlInfo* row : group->rows) EXPECT_FALSE(row->Enabled());
    click(group->page_check);
    app.idle_controls_pass();
    EXPECT_TRUE(group->rows[1]->Enabled());
    EXPECT_NE(colour->slots[1]->control, nullptr);

    // The hide switches invert their flags and lay nothing out again.
    const std::vector<int> before = bounds(colour->slots[1]->control);
    const bool always = panel->show_always;
    click(list->children[0]);
    EXPECT_EQ(panel->show_always, !always);
    EXPECT_EQ(bounds(colour->slots[1]->control), before);
    page->select(rect_of(page, w0));
    const bool tabs_always = w0->pages->show_tabs_always;
    // With the window selected, the property page is the window's own list, whose first row
    // switches the tab setting.
    click(static_cast<paint::TFormLayoutCtrl*>(page->property_page)->children[0]);
    EXPECT_EQ(w0->pages->show_tabs_always, !tabs_always);
    EXPECT_EQ(bounds(colour->slots[1]->control), before);
}

TEST_F(LayoutPage, DrawCheckRow)
{
    TBitmap bitmap;
    bitmap.SetSize(13, 13);
    const std::map<COLORREF, char> legend{{0, '#'}, {RGB(255, 255, 255), 'w'}, {RGB(128, 128, 128), 'g'},
                                          {GetSysColor(COLOR_BTNFACE), '.'}};
    // The bitmap is filled with the button colour first, so pixels the row leaves alone read as a
    // dot.
    bitmap.Canvas()->Brush()->SetColor(clBtnFace);
    bitmap.Canvas()->FillRect(TRect(0, 0, 13, 13));
    paint::draw_check_row(bitmap.Canvas(), "", true, true);
    EXPECT_EQ(test::ui_harness::grid(bitmap.Canvas()->Handle(), RECT{0, 0, 13, 13}, legend),
              tick_grid::ticked_box);
    // The bitmap is not refilled, so this call draws over the first box. The button colour inside
    // the grey frame must therefore come from the call itself.
    paint::draw_check_row(bitmap.Canvas(), "", false, false);
    EXPECT_EQ(test::ui_harness::grid(bitmap.Canvas()->Handle(), RECT{0, 0, 13, 3}, legend),
              "gggggggggggg.\n"
              "g..........g.\n"
              "g..........g.\n");
}

TEST_F(LayoutPage, AClosedWindowsRectanglesAndRowsStopActing)
{
    paint::TLayoutCtrl* page = open_page();
    paint::TFPPanel* panel = w1->pages->panels[0];
    paint::LFPCtrl* panel_rect = rect_of(page, panel);
    paint::LFPCtrl* window_rect = rect_of(page, w1);
    paint::TPanelLayoutCtrl* list = panel_list(page, panel);
    paint::TLayoutCtrlList* group = group_of(list, 40);
    // The row pointers are taken while the panel lives. The rows belong to the page in window 0,
    // so they outlast window 1 and can still be clicked.
    TControl* page_row = group->page_check;
    TControl* slot_row = group->rows[1];
    TControl* hide_row = list->children[0];
    app.idle_controls_pass();

    paint::ui_mgr->close_window(w1);
    app.idle_pass();  // the window and its panels are deleted here
    w1 = nullptr;
    // The rows' on_idle looks at the panel they act on, so these passes check that rows with a
    // deleted panel leave it alone.
    for (int pass = 0; pass < 3; ++pass) app.idle_controls_pass();
    for (TControl* row : {page_row, slot_row, hide_row}) click(row);
    click(window_rect);
    // The panel's rectangle was selected by panel_list, and a click on the closed window's
    // rectangle must not move the selection.
    EXPECT_EQ(page->selected, panel_rect);
    page->Repaint();
    ui.run_pending();
    EXPECT_FALSE(panel_rect->target.alive());
    EXPECT_FALSE(static_cast<paint::TLayoutCheckRow*>(page_row)->target_alive());
    // Window 0's panel still acts.
    click(rect_of(page, w0->pages->panels[0]));
    EXPECT_NE(page->property_page, list);
}

TEST_F(LayoutPage, AClosedToolWindowsPanelStopsActing)
{
    paint::TFPPanel* first = tool_panel();
    paint::TFPPanel* kept = tool_panel();
    app.tool_windows = {{0, 0, 300, 600, true, first}, {600, 0, 300, 600, true, kept}};
    paint::TLayoutCtrl* page = open_page();
    paint::LFPCtrl* gone_rect = rect_of(page, first);
    paint::TPanelLayoutCtrl* list = panel_list(page, first);
    TControl* page_row = group_of(list, 40)->page_check;
    app.idle_controls_pass();

    // The first window closes: the other one moves up in the list.
    app.tool_windows.erase(app.tool_windows.begin());
    delete first;
    for (int pass = 0; pass < 2; ++pass) app.idle_controls_pass();
    click(page_row);
    page->Repaint();
    ui.run_pending();
    EXPECT_FALSE(gone_rect->target.alive());
    paint::LFPCtrl* kept_rect = rect_of(page, kept);
    click(kept_rect);
    EXPECT_EQ(page->selected, kept_rect);
    // The dead rectangle still exists and takes the click, but the selection stays on the kept
    // panel.
    click(gone_rect);
    EXPECT_EQ(page->selected, kept_rect);
}

}  // namespace
