// The floating tool windows, the tool box, the colour pair and the numbered
// layouts, on the real application in a temporary program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/command_dispatch.h"
#include "app/tool_box.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "app/window_commands.h"
#include "app_fixture.h"
#include "foundation/command_ids.h"
#include "tools/tool_data.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "platform/user/window.h"
#include "platform/vcl/hint_window.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/panel.h"
#include "ui/color_pair.h"
#include "ui/hosted_panels.h"
#include "ui/layout_page.h"
#include "ui/side_panels.h"
#include "ui/window_manager.h"

namespace toolwin_test {

using paint::c_tool_window_set;
using paint::TToolBoxForm;
using paint::TToolForm;

// A hosted object that records the notifications it hears.
class recording_panel : public paint::i_hosted_panel {
public:
    // The parent serves as the panel's owner too, so there is no delete here. The log is borrowed
    // and must outlive the notifications.
    explicit recording_panel(TWinControl* parent, std::vector<std::string>* log) : log_(log)
    {
        root_ = new TPanel(parent);
        root_->SetParent(parent);
    }
    TControl* root_control() override { return root_; }
    void on_notify(const AnsiString& text, void*, int) override { log_->push_back(text.c_str()); }

private:
    TPanel* root_;
    std::vector<std::string>* log_;
};

// Does not start the application by itself in these tests: a test writes its layout first and then
// calls start(), because the layout is read at start-up.
class ToolWindows : public app_test::app_fixture {
protected:
    void TearDown() override
    {
        // The application goes down first, while its windows may still use the registrations.
        // Afterwards the factories and the dialog are replaced by empty functions, since they can
        // refer to locals of a test body that has ended.
        app_fixture::TearDown();
        for (const char* kind : {"brush_set", "ruler", "keys"})
            paint::register_hosted_panel(kind, {});
        paint::set_custom_window_dialog({});
        ::notebook_mode_flag = false;
    }
    void write_layout(const std::string& text) { test::write_file(folder.config("layout.cfg"), text); }
    c_tool_window_set* windows() { return paint::get_tool_window_set(); }
    TToolBoxForm* box() { return windows()->tool_box; }
    // Stopping writes layout.cfg and starting reads it back, so this shows what survives a
    // session. Window pointers from before the call are dead afterwards.
    void restart()
    {
        stop();
        start();
    }
};

// ---- start-up and the window commands ----

TEST_F(ToolWindows, WithoutLayoutOnlyTheToolBoxShowsAndTwoWindowsExistClosed)
{
    start();
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->Visible());
    // These two windows are made even without a layout; other windows come into being when a
    // command or the layout asks for them.
    ASSERT_EQ(windows()->tool_windows.size(), 2);
    for (TToolForm* window : {windows()->brush_set_window, windows()->tool_option_window}) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(windows()->tool_windows.contains(window));
        EXPECT_FALSE(window->Visible());
        EXPECT_TRUE(window->closed);
    }
    for (TToolForm* custom : windows()->custom_windows)
        EXPECT_EQ(custom, nullptr);
    EXPECT_EQ(windows()->brush_window, nullptr);
    // The count covers shown tool windows: the visible tool box is not part of it, and neither are
    // closed windows.
    EXPECT_EQ(paint::services().tool_window_count(), 0);
}

TEST_F(ToolWindows, CustomTabsFollowTheKeywordTableAndTheirCaption)
{
    // The expected captions are in tab order. "brush1 color" must give the colour tab first, so
    // the order comes from the keyword table and not from the list as written.
    struct tab_case {
        const char* panels;
        bool notebook;
        std::vector<std::string> captions;
    };
    const tab_case cases[] = {
        {"brush1 color", false, {"色", "ﾌﾞﾗｼ"}},
        {"layer_view", false, {"ﾚｲﾔｰ"}},
        {"page", false, {}},
        {"page", true, {"page"}},
    };
    start();
    for (const tab_case& c : cases) {
        ::notebook_mode_flag = c.notebook;
        // The notebook flag must be set before the window is made: the same "page" list gives no
        // tab without it and one tab with it.
        TToolForm* window = paint::create_custom_tool_form("custom3", c.panels);
        std::vector<std::string> captions;
        for (int i = 0; i < window->tab_count(); ++i)
            captions.push_back(window->tab(i).caption.c_str());
        EXPECT_EQ(captions, c.captions) << c.panels;
        // With more than one tab the caption is the window's name and the active tab's caption,
        // here "custom3 ﾌﾞﾗｼ" after turning to tab 1.
        if (window->tab_count() > 1) {
            window->set_active_tab(1);
            EXPECT_EQ(std::string(window->Caption().c_str()), "custom3 " + c.captions[1]);
        }
        // The test made this window directly, so it also deletes it before the next case uses the
        // same name.
        delete window;
    }
}

TEST_F(ToolWindows, AClickOnTheTabStripTurnsToThatTab)
{
    // A width of 60 is too small for three tabs in one row, which forces the strip to wrap.
    write_layout("custom1.panels=layer color brush1\ncustom1.closed=0\ncustom1.form_width=60\n");
    start();
    TToolForm* custom = windows()->custom_windows[1];
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->tab_count(), 3);
    paint::tool_tab_strip* strip = custom->tab_strip();
    ASSERT_EQ(strip->tab_rects.size(), 3u);
    // A narrow window puts the tabs in more than one row.
    EXPECT_GT(strip->tab_rects[2].Top, 0);
    // The strip must grow with its rows: its height ends where the last tab ends.
    EXPECT_EQ(strip->Height(), strip->tab_rects[2].Bottom);
    // A copy, because turning the tab may lay the strip out anew between the press and the
    // release. The click goes to the middle of the rectangle.
    const TRect r = strip->tab_rects[2];
    harness.down(strip, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    harness.up(strip, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The press and release wait in the queue until this call handles them.
    harness.run_pending();
    EXPECT_EQ(custom->active_tab(), 2);
    EXPECT_TRUE(custom->tab(2).sheet->Visible());
    EXPECT_FALSE(custom->tab(0).sheet->Visible());
    EXPECT_EQ(std::string(custom->Caption().c_str()), "custom1 ﾌﾞﾗｼ");
}

TEST_F(ToolWindows, BrushCommandCreatesTogglesAndTheClosedStateSurvivesARestart)
{
    start();
    EXPECT_FALSE(paint::window_command_checked(cmd::brush_window));
    // The first use of the command creates the window and shows it; later uses toggle the same
    // window, with Visible and closed changing together.
    paint::exec_cmd(cmd::brush_window);
    TToolForm* brush = windows()->brush_window;
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->Visible());
    EXPECT_FALSE(brush->closed);
    EXPECT_TRUE(paint::window_command_checked(cmd::brush_window));
    EXPECT_EQ(paint::services().tool_window_count(), 1);

    paint::exec_cmd(cmd::brush_window);
    EXPECT_FALSE(brush->Visible());
    EXPECT_TRUE(brush->closed);
    EXPECT_FALSE(paint::window_command_checked(cmd::brush_window));
    EXPECT_EQ(paint::services().tool_window_count(), 0);

    restart();
    EXPECT_NE(config_text("layout.cfg").find("brush_form.closed=1"), std::string::npos);
    // The layout remembers the window as closed, and a closed brush window is not built at
    // start-up, so the pointer is null.
    EXPECT_EQ(windows()->brush_window, nullptr);
}

// Windows without a place of their own open one after another from the
// window menu each at a place no shown window takes; a window with a stored
// place keeps it.
TEST_F(ToolWindows, WindowsOpenedOneAfterAnotherDoNotStandOnEachOther)
{
    start();
    std::vector<std::pair<int, int>> places;
    for (int command : {cmd::brush_window, cmd::color_window, cmd::navigator_window}) {
        paint::exec_cmd(command);
        TToolForm* window = windows()->get_tool_window(command);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Visible());
        places.emplace_back(window->Left(), window->Top());
    }
    // A pair is equal when both left and top agree, so windows may share one coordinate but not
    // the whole position.
    EXPECT_NE(places[0], places[1]);
    EXPECT_NE(places[1], places[2]);
    EXPECT_NE(places[0], places[2]);
    // Closed and opened again, a window stays where it was.
    TToolForm* colour = windows()->get_tool_window(cmd::color_window);
    colour->SetBounds(300, 200, colour->Width(), colour->Height());
    // The first command closes the window and the second opens it, which must not run the search
    // for a free place again.
    paint::exec_cmd(cmd::color_window);
    paint::exec_cmd(cmd::color_window);
    EXPECT_EQ(colour->Left(), 300);
    EXPECT_EQ(colour->Top(), 200);
}

TEST_F(ToolWindows, WindowMenuRefreshMarksTheShownWindowsAndTheColourPair)
{
    start();
    TMenuItem menu(nullptr);
    // Builds an item that carries its command id in Tag, the value by which the refresh can
    // recognise it.
    auto add = [](TMenuItem* parent, int id) {
        auto* item = new TMenuItem(nullptr);
        item->Tag = id;
        parent->Add(item);
        return item;
    };
    TMenuItem* brush = add(&menu, cmd::brush_window);
    TMenuItem* layer = add(&menu, cmd::layer_window);
    // Both submenus use the same id, so the refresh has to look inside each one and judge the
    // items there separately.
    TMenuItem* box_menu = add(&menu, cmd::tool_window_submenu);
    TMenuItem* colour_pair = add(box_menu, cmd::tool_box_color);
    TMenuItem* panel_menu = add(&menu, cmd::tool_window_submenu);
    TMenuItem* section = add(panel_menu, cmd::panel_color_section);
    // Marked beforehand: an item that the refresh leaves alone keeps its mark, while one it
    // treated as off would lose it.
    section->Checked = true;
    paint::exec_cmd(cmd::brush_window);
    paint::refresh_window_menu(&menu);
    EXPECT_TRUE(brush->Checked);
    EXPECT_FALSE(layer->Checked);
    EXPECT_TRUE(colour_pair->Checked);
    // Without panel window 1 its sections keep their marks.
    EXPECT_TRUE(section->Checked);
    // Turns both states round, so the second refresh has to remove marks and not just set them.
    box()->toggle_color_control();
    paint::exec_cmd(cmd::brush_window);
    paint::refresh_window_menu(&menu);
    EXPECT_FALSE(brush->Checked);
    EXPECT_FALSE(colour_pair->Checked);
}

// A panel of a fixed size with a control in its bottom right corner, as a
// custom window's tab shows it.
class sized_panel : public paint::i_hosted_panel {
public:
    // The corner control ends exactly at the panel's right and bottom edges: for 219 by 422 it
    // starts at (199, 402) and is 20 by 20. If its far edges fit, the whole panel fits.
    sized_panel(TWinControl* parent, int width, int height)
    {
        root_ = new TPanel(parent);
        root_->SetParent(parent);
        root_->SetBounds(0, 0, width, height);
        corner_ = new TPanel(root_);
        corner_->SetParent(root_);
        corner_->SetBounds(width - 20, height - 20, 20, 20);
    }
    TControl* root_control() override { return root_; }
    TPanel* corner() const { return corner_; }

private:
    TPanel* root_;
    TPanel* corner_;
};

TEST_F(ToolWindows, ANewCustomWindowShowsItsPanelsWhole)
{
    // The ruler panel's size; the key panel is smaller.
    std::vector<sized_panel*> made;
    // The factory copies the sizes, because the loop's tuple is gone when a window is made, and
    // keeps a reference to made, which records the panels in the order of their creation.
    for (const auto& [kind, width, height] : {std::tuple{"ruler", 219, 422}, std::tuple{"keys", 199, 201}})
        paint::register_hosted_panel(kind, [&made, width, height](TWinControl* parent, const AnsiString&) {
            made.push_back(new sized_panel(parent, width, height));
            return made.back();
        });
    // A custom window of other panels had the slot, in a small window.
    write_layout("custom1.panels=keys\ncustom1.closed=0\ncustom1.form_left=300\ncustom1.form_top=200\n"
                 "custom1.form_width=100\ncustom1.form_height=100\n");
    start();
    // Stands in for the user's dialog: it fills in both strings, and returning 1 accepts them.
    paint::set_custom_window_dialog([](AnsiString& name, AnsiString& panels) {
        name = "custom1";
        panels = "keys ruler";
        return 1;
    });
    paint::exec_cmd(cmd::create_custom_window);
    TToolForm* custom = windows()->custom_windows[1];
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->tab_count(), 2);
    // Each tab shows its panel up to the corner, and the window keeps its place.
    for (int i = 0; i < custom->tab_count(); ++i) {
        custom->set_active_tab(i);
        const TPanel* sheet = custom->tab(i).sheet;
        // Start-up has already made a key panel for the old window, so the new window's two panels
        // are the last two of the list, in tab order.
        const TPanel* corner = made.at(made.size() - 2 + std::size_t(i))->corner();
        // Left plus width of the corner is the full panel width, so for the ruler the sheet must
        // be at least 219 wide and 422 high.
        EXPECT_GE(sheet->Width(), corner->Left() + corner->Width()) << i;
        EXPECT_GE(sheet->Height(), corner->Top() + corner->Height()) << i;
    }
    EXPECT_EQ(custom->Left(), 300);
    EXPECT_EQ(custom->Top(), 200);
    // The size the user gives it then stays over a restart.
    custom->SetBounds(custom->Left(), custom->Top(), 250, 480);
    restart();
    // Fetched again, because the restart destroyed the window behind the old pointer.
    custom = windows()->custom_windows[1];
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Width(), 250);
    EXPECT_EQ(custom->Height(), 480);
}

TEST_F(ToolWindows, CustomCommandsReachSlotsOneToFourAndOnlyToggleAllReachesSlotZero)
{
    // The entries have no closed key, so the windows are built but start hidden.
    write_layout("custom0.panels=layer\ncustom1.panels=color\ncustom2.panels=color\n"
                 "custom3.panels=color\ncustom4.panels=color\n");
    start();
    for (int i = 1; i <= 4; ++i) {
        TToolForm* custom = windows()->custom_windows[i];
        ASSERT_NE(custom, nullptr);
        // Slots 1 to 4 answer to the consecutive ids 0x8D11 to 0x8D14.
        EXPECT_TRUE(paint::is_cmd_enabled(0x8D10 + i));
        paint::exec_cmd(0x8D10 + i);
        EXPECT_TRUE(custom->Visible()) << i;
    }
    TToolForm* custom0 = windows()->custom_windows[0];
    ASSERT_NE(custom0, nullptr);
    EXPECT_FALSE(custom0->Visible());
    // Each window is toggled for itself: slot 0 was hidden and appears, while slot 1 was shown and
    // disappears.
    paint::exec_cmd(cmd::toggle_all_tool_windows);
    EXPECT_TRUE(custom0->Visible());
    EXPECT_FALSE(windows()->custom_windows[1]->Visible());
}

TEST_F(ToolWindows, EmptyListFromTheCustomDialogClearsTheSlotAndExitWritesAnEmptyList)
{
    write_layout("custom1.panels=color layer\n");
    start();
    ASSERT_NE(windows()->custom_windows[1], nullptr);
    // The dialog is accepted with an empty list, which means removing the window and not
    // cancelling.
    paint::set_custom_window_dialog([](AnsiString& name, AnsiString& panels) {
        name = "custom1";
        panels = "";
        return 1;
    });
    paint::exec_cmd(cmd::create_custom_window);
    EXPECT_EQ(windows()->custom_windows[1], nullptr);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::custom_window1));
    // The layout is written at exit, so the file can be read only after stopping.
    stop();
    const std::string layout = config_text("layout.cfg");
    // The key with its equals sign is 15 characters long, so position at + 15 is the first one of
    // the value; a line end there means that the value is empty. An empty list has to be written,
    // not left out.
    const std::size_t at = layout.find("custom1.panels=");
    ASSERT_NE(at, std::string::npos) << layout;
    EXPECT_TRUE(layout[at + 15] == '\r' || layout[at + 15] == '\n') << layout;
}

TEST_F(ToolWindows, ToolOptionPanelGoesToTheFirstToolOptionTabElseTheToolOptionWindow)
{
    start();
    TPanel* panel = paint::tool_data->get_option_panel(3);
    ASSERT_NE(panel, nullptr);
    paint::get_app()->select_tool(3);
    // Without a tool option tab the panel sits directly on the tool option window.
    EXPECT_EQ(panel->Parent(), windows()->tool_option_window);
    // Stopping comes before the write, since the exit writes layout.cfg itself and would replace
    // the new text.
    stop();
    write_layout("custom2.panels=color tool_option\n");
    start();
    paint::get_app()->select_tool(3);
    TToolForm* custom = windows()->custom_windows[2];
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->tab_count(), 2);
    // The panel is asked for again because it belongs to the restarted application. Tab 1 is the
    // tool_option entry, after the colour tab.
    EXPECT_EQ(paint::tool_data->get_option_panel(3)->Parent(), custom->tab(1).sheet);
}

TEST_F(ToolWindows, NumberedLayoutBringsBackWindowsAndToolBox)
{
    write_layout("custom2.panels=color brush1\n");
    start();
    paint::exec_cmd(cmd::layer_window);
    TToolForm* layer = windows()->layer_window;
    TToolForm* custom = windows()->custom_windows[2];
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(custom, nullptr);
    // From here to the save the test sets one state of each kind: bounds, active tab, fold and
    // direction of the tool box. Each differs from what follows the save.
    layer->SetBounds(300, 40, 210, 320);
    custom->set_active_tab(1);
    custom->folded = true;
    box()->toggle_direction();
    // The command depends on the numbered file, so it becomes available once the layout has been
    // saved.
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::load_layout1));
    paint::exec_cmd(cmd::save_layout1);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::load_layout1));

    // Disturbs everything that was saved, including the open state: this command closes the layer
    // window.
    paint::exec_cmd(cmd::layer_window);
    layer->SetBounds(10, 10, 100, 100);
    custom->set_active_tab(0);
    custom->folded = false;
    box()->toggle_direction();
    paint::exec_cmd(cmd::load_layout1);

    EXPECT_TRUE(layer->Visible());
    EXPECT_FALSE(layer->closed);
    EXPECT_EQ(layer->Left(), 300);
    EXPECT_EQ(layer->Top(), 40);
    EXPECT_EQ(layer->Width(), 210);
    EXPECT_EQ(layer->Height(), 320);
    EXPECT_EQ(custom->active_tab(), 1);
    EXPECT_TRUE(custom->folded);
    // The box stood upright at first and was toggled once before the save, so the load must give
    // the horizontal direction.
    EXPECT_FALSE(box()->vertical);

    // A number without a file changes nothing and cannot be chosen.
    layer->SetBounds(10, 10, 100, 100);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::load_layout2));
    // Called directly, since the disabled command would not show what the load itself does without
    // a file.
    windows()->load_layout(2);
    EXPECT_EQ(layer->Left(), 10);
}

TEST_F(ToolWindows, AutoFoldOfTheMainSettingsWinsAtStartOnly)
{
    write_layout("brush_form.closed=0\nbrush_form.form_auto_fold=1\n");
    // The two files disagree: the layout turns the automatic fold on and the main settings turn it
    // off, each under its own key. At start the main settings win.
    test::write_file(folder.config("fp.cfg"), "brush_form.auto_fold=0\n");
    start();
    TToolForm* brush = windows()->brush_window;
    ASSERT_NE(brush, nullptr);
    EXPECT_FALSE(brush->auto_fold);
    test::write_file(folder.config("layout3.cfg"), "brush_form.form_auto_fold=1\nbrush_form.closed=0\n");
    // A numbered layout loaded while the program runs is not overruled by the main settings, so
    // its 1 stands.
    windows()->load_layout(3);
    EXPECT_TRUE(brush->auto_fold);
}

TEST_F(ToolWindows, BrushSetNotificationReachesEveryHost)
{
    std::vector<std::string> heard;
    // The factory serves both the brush set window and the custom tab, and both log into the same
    // list.
    paint::register_hosted_panel("brush_set", [&heard](TWinControl* parent, const AnsiString&) {
        return new recording_panel(parent, &heard);
    });
    write_layout("custom1.panels=brush_set\n");
    start();
    paint::get_app()->broadcast("brush_set changed", nullptr, 0);
    // Two equal entries, one for each host; a single one would mean that the broadcast stopped at
    // the first.
    EXPECT_EQ(heard, (std::vector<std::string>{"brush_set changed", "brush_set changed"}));
}

TEST_F(ToolWindows, LayoutPageDrawsPanelWindowTwoUntilItCloses)
{
    start();
    paint::exec_cmd(cmd::panel_window2);
    TToolForm* panel_window = windows()->panel_window2;
    ASSERT_NE(panel_window, nullptr);
    ASSERT_TRUE(panel_window->Visible());
    // The numbers suit the page's scale of one to six: left 600 is drawn at 100 and width 180 as
    // 30.
    panel_window->SetBounds(600, 120, 180, 240);
    auto* page = new paint::TLayoutCtrl(nullptr);
    paint::LFPCtrl* drawn = nullptr;
    // Items that stand for a tool window carry an index of 0 or more. Panel window 2 is the one
    // expected here.
    for (paint::LFPCtrl* item : page->desktop->items)
        if (item->target.tool_window >= 0)
            drawn = item;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->target.panel, panel_window->side_panel);
    EXPECT_EQ(drawn->Left(), 100);
    EXPECT_EQ(drawn->Width(), 30);
    EXPECT_TRUE(drawn->target.alive());
    paint::exec_cmd(cmd::panel_window2);
    // Closing the window must end the target although the drawn item still exists, so that the
    // page does not use a window that is closed.
    EXPECT_FALSE(drawn->target.alive());
    // Made without a parent, so the test deletes it, after the last look at the item it holds.
    delete page;
}

// The two panel windows open as the other windows do: one beside the other,
// each large enough for what it shows.
TEST_F(ToolWindows, PanelWindowsOpenCascadedAndShowTheirPanelsWhole)
{
    start();
    paint::exec_cmd(cmd::panel_window1);
    paint::exec_cmd(cmd::panel_window2);
    TToolForm* one = windows()->panel_window1;
    TToolForm* two = windows()->panel_window2;
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_TRUE(one->Visible());
    ASSERT_TRUE(two->Visible());
    // The larger of the two distances counts, so a full step in one direction is enough and the
    // other may be smaller.
    EXPECT_GE(std::max(std::abs(one->Left() - two->Left()), std::abs(one->Top() - two->Top())),
              TToolForm::cascade_step);
    // Every control of the second window's panel lies inside the panel.
    ASSERT_NE(two->side_panel, nullptr);
    TWinControl* panel = two->side_panel;
    ASSERT_GT(panel->ControlCount(), 0);
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        // A hidden control may lie anywhere without being cut off for the user.
        if (!c->Visible())
            continue;
        SCOPED_TRACE(i);
        // Control positions are relative to the panel's client area, so the far edges compare
        // directly with its client size.
        EXPECT_LE(c->Left() + c->Width(), panel->ClientWidth());
        EXPECT_LE(c->Top() + c->Height(), panel->ClientHeight());
    }
}

// A simple panel of three sections, made by the test.
class sections_panel : public recording_panel {
public:
    using recording_panel::recording_panel;
    // The base class turns section queries into virtual calls, so the window commands reach this
    // array without knowing the panel's type.
    bool section_visible(int section) override { return shown[section]; }
    void set_section_visible(int section, bool visible) override { shown[section] = visible; }
    bool shown[3] = {true, true, true};
};

TEST_F(ToolWindows, PanelWindowOneSectionCommandsReachItsSimplePanel)
{
    std::vector<std::string> heard;
    sections_panel* made = nullptr;
    paint::register_hosted_panel("simple_panel", [&](TWinControl* parent, const AnsiString&) {
        // Assigns and returns in one step, so the test can reach the panel that the window builds
        // for itself.
        return made = new sections_panel(parent, &heard);
    });
    start();
    // Without panel window 1 there is no simple panel to act on, so the command is disabled.
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::panel_brush1_section));
    paint::exec_cmd(cmd::panel_window1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::panel_brush1_section));
    EXPECT_TRUE(paint::window_command_checked(cmd::panel_brush1_section));
    // Toggles section 1 alone; section 0 is read too, to show that the command did not hide its
    // neighbour.
    paint::exec_cmd(cmd::panel_brush1_section);
    EXPECT_FALSE(made->shown[1]);
    EXPECT_TRUE(made->shown[0]);
    EXPECT_FALSE(paint::window_command_checked(cmd::panel_brush1_section));
    // The common tear-down does not clear this kind, and the factory refers to locals of this
    // test, so it is removed here.
    paint::register_hosted_panel("simple_panel", {});
}

// ---- the fold at the top of the screen ----

class ToolWindowFold : public ToolWindows {
protected:
    // Opens the brush window 200 by 300 with its top at row 0, which is where folding is possible,
    // and makes it active, because nothing folds while the program is inactive.
    void SetUp() override
    {
        write_layout("brush_form.closed=0\nbrush_form.form_left=100\nbrush_form.form_top=0\n"
                     "brush_form.form_width=200\nbrush_form.form_height=300\n");
        start();
        brush = windows()->brush_window;
        ASSERT_NE(brush, nullptr);
        activate(brush);
    }
    // The activation arrives as an event of the window's surface and takes effect once the pending
    // events have run.
    void activate(TToolForm* window)
    {
        harness.screen().activate(platform::window_surface_id(window->Handle()), true);
        harness.run_pending();
    }
    // Sets position and left button first and then runs one idle pass, since the fold is decided
    // there and not by pointer messages.
    void pointer(int x, int y, bool held = false)
    {
        harness.screen().set_pointer(x, y);
        harness.screen().set_async_key(1, held);
        paint::get_app()->idle_tail();
    }
    TToolForm* brush = nullptr;
};

TEST_F(ToolWindowFold, FoldsWhenThePointerLeavesWithTheButtonUp)
{
    ASSERT_TRUE(Application->Active());
    // The window covers x from 100 to 300 and y from 0 to 300, so this point is inside and the
    // next ones are outside.
    pointer(150, 100);
    EXPECT_FALSE(brush->folded);
    // With the button held the user may be dragging, so leaving the window must not fold it yet.
    pointer(600, 600, true);
    EXPECT_FALSE(brush->folded);
    pointer(600, 600);
    EXPECT_TRUE(brush->folded);
    // A height of 10 from row -7 leaves rows 0 to 2 on the screen. The full height is kept in
    // unfolded_height, from which the window can be opened again.
    EXPECT_EQ(brush->Top(), -7);
    EXPECT_EQ(brush->Height(), 10);
    EXPECT_EQ(brush->Width(), 135);
    EXPECT_EQ(brush->unfolded_height, 300);
}

// A window opened for the first time, with no saved place, opens clear of
// the screen's top edge: it stays open when the pointer is elsewhere.
TEST_F(ToolWindowFold, AWindowWithoutASavedPlaceOpensBelowTheEdgeAndStays)
{
    paint::exec_cmd(cmd::color_window);
    TToolForm* color = windows()->color_window;
    ASSERT_NE(color, nullptr);
    ASSERT_TRUE(color->Visible());
    EXPECT_EQ(color->Top(), TToolForm::default_top);
    activate(color);
    // Far outside the window with the button up, which would fold a window at the top edge.
    pointer(1000, 900);
    EXPECT_FALSE(color->folded);
}

TEST_F(ToolWindowFold, UnfoldsOnlyOnTheTopRowInsideIt)
{
    pointer(600, 600);
    ASSERT_TRUE(brush->folded);
    // The folded window spans x from 100 to 235. This point is over it but on row 1; the next is
    // on row 0 but beyond its right end. Only both conditions together unfold it.
    pointer(150, 1);
    EXPECT_TRUE(brush->folded);
    pointer(400, 0);
    EXPECT_TRUE(brush->folded);
    pointer(150, 0);
    EXPECT_FALSE(brush->folded);
    // The narrower folded width must be undone as well, not just the height.
    EXPECT_EQ(brush->Width(), 200);
    EXPECT_EQ(brush->Height(), 300);
}

TEST_F(ToolWindowFold, StaysWhileTheTopIsBelowTheScreenEdgeOrTheProgramIsInactive)
{
    brush->SetTop(5);
    pointer(600, 600);
    EXPECT_FALSE(brush->folded);
    // Back at the edge, so that the inactive program is the one reason left for staying open.
    brush->SetTop(0);
    harness.screen().activate(platform::window_surface_id(brush->Handle()), false);
    harness.run_pending();
    ASSERT_FALSE(Application->Active());
    pointer(600, 600);
    EXPECT_FALSE(brush->folded);
}

TEST_F(ToolWindowFold, AnActiveWindowThatFoldsGivesTheFocusToTheActiveViewsWindow)
{
    // Gives the application a view, whose window can take over the focus.
    app()->new_image(64, 64, 72.0, "");
    ASSERT_NE(paint::active_view, nullptr);
    paint::c_image_window* image_window = paint::ui_mgr->find_window_of_view(paint::active_view);
    ASSERT_NE(image_window, nullptr);
    // The brush window is activated again after the image was made, since the focus moves on only
    // from a window that has it.
    activate(brush);
    ASSERT_TRUE(brush->Active());
    pointer(600, 600);
    ASSERT_TRUE(brush->folded);
    // The change of the active window is complete once the queued events have been handled.
    harness.run_pending();
    EXPECT_EQ(GetActiveWindow(), image_window->Handle());
}

TEST_F(ToolWindowFold, OnePointerQueryPerPass)
{
    // A second tool window is shown, so a query for each window would raise the count by more than
    // one.
    paint::exec_cmd(cmd::tool_option_window);
    const int before = harness.screen().pointer_queries();
    pointer(150, 100);
    EXPECT_EQ(harness.screen().pointer_queries(), before + 1);
}

// ---- hiding the interface ----

TEST_F(ToolWindows, HideInterfaceNeedsAnImageWindowAndShowsOnlyOpenWindowsAgain)
{
    write_layout("brush_form.closed=0\nlayer_form.closed=0\n");
    start();
    TToolForm* brush = windows()->brush_window;
    TToolForm* layer = windows()->layer_window;
    // The layout opens both windows; this closes the layer window, so that one open and one closed
    // window go through the hiding.
    paint::exec_cmd(cmd::layer_window);
    ASSERT_TRUE(layer->closed);
    // Without an image window the command must leave the tool box visible. The window is then
    // opened, so the rest runs from the same state either way.
    if (!paint::has_active_image_window()) {
        paint::exec_cmd(cmd::toggle_ui);
        EXPECT_TRUE(box()->Visible());
        paint::open_image_window();
    }
    ASSERT_TRUE(paint::has_active_image_window());
    paint::exec_cmd(cmd::toggle_ui);
    EXPECT_FALSE(brush->Visible());
    EXPECT_FALSE(box()->Visible());
    EXPECT_TRUE(paint::services().hide_ui_flag());
    // Hiding does not set closed, and that flag tells which windows return: the brush window does
    // and the layer window does not.
    paint::exec_cmd(cmd::toggle_ui);
    EXPECT_TRUE(brush->Visible());
    EXPECT_FALSE(layer->Visible());
    EXPECT_TRUE(box()->Visible());
}

// ---- the tool box ----

TEST_F(ToolWindows, ToolBoxGeometryFollowsSizeDirectionAndColourPair)
{
    // panel_long is the button panel's length along the box's direction and across is the client
    // size at right angles to it, so both directions share the same numbers.
    struct geometry_case {
        int size;
        bool vertical;
        int panel_long, across;
    };
    const geometry_case cases[] = {
        {TToolBoxForm::small_size, true, 134, 38},
        {TToolBoxForm::normal_size, true, 183, 52},
        {TToolBoxForm::small_size, false, 134, 38},
        {TToolBoxForm::normal_size, false, 183, 52},
    };
    start();
    for (const geometry_case& c : cases) {
        // The direction is a plain field, and setting it moves nothing until lay_out applies it.
        box()->vertical = c.vertical;
        box()->lay_out(c.size);
        // Measured after the layout, because the height of the colour pair may differ with the
        // size.
        const int pair = box()->color_control->Height();
        if (c.vertical) {
            EXPECT_EQ(box()->panel->Height(), c.panel_long);
            EXPECT_EQ(box()->ClientWidth(), c.across);
            // The panel, the colour pair and 5 pixels besides make up the client height: 134 +
            // pair + 5 for the small box.
            EXPECT_EQ(box()->ClientHeight(), c.panel_long + pair + 5);
            const int height = box()->Height();
            box()->toggle_color_control();
            // Hiding the pair takes 6 pixels with it, one more than the 5 added above. The second
            // toggle puts the pair back for the next case.
            EXPECT_EQ(box()->Height(), height - pair - 6);
            box()->toggle_color_control();
        } else {
            EXPECT_EQ(box()->panel->Width(), c.panel_long);
            EXPECT_EQ(box()->ClientHeight(), c.across);
        }
    }
    // The last case leaves the box horizontal at normal size. From there one step wider and two
    // narrower must end one pixel below the start.
    const int width = box()->Width();
    paint::exec_cmd(cmd::tool_box_wider);
    EXPECT_EQ(box()->Width(), width + 1);
    paint::exec_cmd(cmd::tool_box_narrower);
    paint::exec_cmd(cmd::tool_box_narrower);
    EXPECT_EQ(box()->Width(), width - 1);
}

TEST_F(ToolWindows, ButtonsTakeTheIconsOfTheirSizeAndKeepTheBuiltInOnesWithoutFiles)
{
    start();
    // The temporary program folder has no icons yet, so these are the built-in pictures.
    for (short tool : {2, 3, 13, 15})
        EXPECT_EQ(box()->button_of_tool(tool)->Glyph()->Width(), 25) << tool;
    // The icons are added while the program runs; the next lay_out must pick them up without a
    // restart.
    std::filesystem::copy(std::string(FP_RESOURCES) + "/icon", folder.path() + "/icon",
                          std::filesystem::copy_options::recursive);
    box()->lay_out(TToolBoxForm::small_size);
    for (short tool : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17}) {
        EXPECT_EQ(box()->button_of_tool(tool)->Glyph()->Width(), 18) << tool;
        EXPECT_EQ(box()->button_of_tool(tool)->Glyph()->Height(), 18) << tool;
    }
    box()->lay_out(TToolBoxForm::normal_size);
    EXPECT_EQ(box()->button_of_tool(3)->Glyph()->Width(), 25);
}

TEST_F(ToolWindows, LoadedToolBoxLayoutAlwaysLaysTheButtonsOut)
{
    start();
    // Starts from the small size, so that the stored size differs from the current one.
    box()->lay_out(TToolBoxForm::small_size);
    paint::c_config_file normal;
    normal.set_int("tool_box_form.size", 3);
    normal.set_int("tool_box_form.vert", 1);
    paint::load_tool_box_layout(box(), &normal);
    EXPECT_EQ(box()->size_mode, 3);
    EXPECT_EQ(box()->button_of_tool(3)->Width(), 25);

    // Now the size agrees and the direction differs; a load that laid out just on a change of size
    // would leave the panel lying down.
    box()->vertical = false;
    box()->lay_out(TToolBoxForm::normal_size);
    paint::load_tool_box_layout(box(), &normal);
    EXPECT_TRUE(box()->vertical);
    EXPECT_EQ(box()->panel->Height(), 183);
    // The eraser and brush pair lies side by side in the second row.
    EXPECT_EQ(box()->button_of_tool(3)->Top(), box()->button_of_tool(2)->Top());
}

TEST_F(ToolWindows, ToolBoxHintsButtonsAndRefresh)
{
    start();
    // The hint of tool 2 ends with its key in brackets, while that of tool 1 has none to show.
    EXPECT_EQ(std::string(box()->button_of_tool(2)->Hint.c_str()), "ブラシツール(B)");
    EXPECT_EQ(std::string(box()->button_of_tool(1)->Hint.c_str()), "手のひらツール");

    // The hint shows once the pointer has rested on the button.
    harness.move(box()->button_of_tool(2), 5, 5);
    harness.run_pending();
    EXPECT_TRUE(platform::shown_hint().IsEmpty());
    // Moves the screen's clock past the pause; the hint needs the waiting time as well as the
    // pointer's position.
    harness.screen().advance(platform::hint_pause_ms + 10);
    harness.run_pending();
    EXPECT_EQ(std::string(platform::shown_hint().c_str()), "ブラシツール(B)");
    // This point is on the panel but on no button, so the hint has to disappear.
    harness.move(box()->panel, 1, 26);
    harness.run_pending();
    EXPECT_TRUE(platform::shown_hint().IsEmpty());

    box()->button_of_tool(3)->Click();
    EXPECT_EQ(paint::get_current_tool(), 3);
    EXPECT_TRUE(box()->button_of_tool(3)->Down());

    // Selecting a tool from outside the box must press its button and release the one pressed by
    // the click.
    paint::get_app()->select_tool(12);
    EXPECT_TRUE(box()->button_of_tool(12)->Down());
    for (short tool : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17})
        EXPECT_FALSE(box()->button_of_tool(tool)->Down()) << tool;
    paint::get_app()->select_tool(2);
    // Tool 16 does not take the mark: the button of tool 2 stays down, so the box still shows the
    // tool chosen before.
    paint::get_app()->select_tool(16);
    EXPECT_TRUE(box()->button_of_tool(2)->Down());
    EXPECT_FALSE(box()->button_of_tool(16)->Down());
}

// Uses the fixture with a picture, because the enabled state of the buttons depends on the current
// layer.
class ToolBoxOnPicture : public app_test::picture_app_fixture {
protected:
    TToolBoxForm* box() { return paint::get_tool_window_set()->tool_box; }
};

TEST_F(ToolBoxOnPicture, RefreshFollowsTheDispatcherUnlessTheCanvasIsHeld)
{
    // On a layer with this flag tool 3 is not available, while tool 2 is.
    layer->vector_flag = 1;
    // While the left button is held on the canvas the refresh leaves the buttons as they were, so
    // tool 3 stays enabled although the layer has changed.
    view->left_held_ = true;
    box()->refresh();
    EXPECT_TRUE(box()->button_of_tool(3)->Enabled());
    view->left_held_ = false;
    box()->refresh();
    EXPECT_FALSE(box()->button_of_tool(3)->Enabled());
    EXPECT_TRUE(box()->button_of_tool(2)->Enabled());
}

TEST_F(ToolWindows, TwoAltClicksRestoreTheToolBox)
{
    start();
    const int height = box()->Height();
    // Alt is held on the keyboard; the clicks land between two button rows.
    harness.screen().key_down(VK_MENU, platform::mod_alt);
    harness.down(box()->panel, 1, 26, 1, platform::mod_alt);
    harness.up(box()->panel, 1, 26, 1, platform::mod_alt);
    harness.run_pending();
    // The first click with Alt hides the colour pair and shortens the box; the second must bring
    // back both, with the height equal to the one measured at the start.
    EXPECT_FALSE(box()->color_control_visible());
    EXPECT_LT(box()->Height(), height);
    harness.down(box()->panel, 1, 26, 1, platform::mod_alt);
    harness.up(box()->panel, 1, 26, 1, platform::mod_alt);
    harness.run_pending();
    EXPECT_TRUE(box()->color_control_visible());
    EXPECT_EQ(box()->Height(), height);
}

// ---- the colour pair ----

TEST_F(ToolWindows, ColourPairGeometryAtBothSizes)
{
    start();
    // Made without a parent, so the test deletes it.
    auto* pair = new paint::TFBColorControl(nullptr);
    // Right and bottom are the first pixels outside, so a 20 pixel square at 4 reads as 4 to 24.
    auto bounds = [](TControl* c) { return TRect(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()); };
    EXPECT_EQ(bounds(pair->squares[0]), TRect(4, 4, 24, 24));
    EXPECT_EQ(bounds(pair->squares[1]), TRect(16, 16, 36, 36));
    EXPECT_EQ(bounds(pair->tp_square), TRect(4, 26, 14, 36));
    // At 28 the margin goes and the squares shrink to 16. They still overlap, the first ending at
    // 16 and the second starting at 12.
    pair->set_size(28);
    EXPECT_EQ(bounds(pair->squares[0]), TRect(0, 0, 16, 16));
    EXPECT_EQ(bounds(pair->squares[1]), TRect(12, 12, 28, 28));
    EXPECT_EQ(bounds(pair->tp_square), TRect(0, 18, 10, 28));
    delete pair;
}

TEST_F(ToolWindows, ColourPairClicksSelectAndSwitchTheTransparentMode)
{
    start();
    paint::TFBColorControl* pair = box()->color_control;
    paint::ColorMgr* colors = paint::get_color_mgr();
    // Starts in transparent mode, so that choosing a colour square has to switch it off.
    colors->set_transparent(true);
    pair->squares[1]->on_left_down(1, 1, 0);
    EXPECT_EQ(colors->select_index, 1);
    EXPECT_FALSE(colors->transparent);
    // The small square works as a toggle: its first press turns the mode on and its second turns
    // it off again.
    pair->tp_square->on_left_down(1, 1, 0);
    EXPECT_TRUE(colors->transparent);
    pair->tp_square->on_left_down(1, 1, 0);
    EXPECT_FALSE(colors->transparent);
}

}  // namespace toolwin_test
