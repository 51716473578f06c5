// The main menu bar: its menus by window index and mode, the recent-file
// and size items, the refresh on opening (enabled state, shortcuts, check
// marks), the script submenus and the exit item.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_chain.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "app/image_window.h"
#include "app/main_menu.h"
#include "app/menu_form.h"
#include "app/script_registry.h"
#include "app_fixture.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/menu_bar.h"
#include "support/setting_guard.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"

namespace app_test {
namespace {

using platform::find_menu_item;
using platform::menu_caption_text;

// Takes only the direct children, in menu order, and skips the hidden ones, so an index into the
// result can differ from an index into the menu.
std::vector<std::string> shown_captions(TMenuItem* parent)
{
    std::vector<std::string> captions;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible)
            captions.push_back(menu_caption_text(parent->Items(i)->Caption.c_str()));
    return captions;
}

// Looks at direct children only. A false result says nothing about items inside submenus, and
// hidden items still count as present.
bool has_tag(TMenuItem* parent, int tag)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Tag == tag)
            return true;
    return false;
}

// Runs posted messages; true when a quit message was among them.
bool menu_pump_quit()
{
    MSG msg;
    bool quit = false;
    // Drains the whole queue. WM_QUIT is only recorded, not dispatched, and the loop goes on, so
    // messages queued behind it still run and none are left for a later call.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT)
            quit = true;
        else
            DispatchMessageA(&msg);
    return quit;
}

class MainMenu : public picture_app_fixture {
protected:
    paint::TFuboPaintForm* window(int index)
    {
        // Gives null when no window has this index or when it is of another type. bar() uses the
        // result unchecked, so a test must create window 1 before it asks for its bar.
        return dynamic_cast<paint::TFuboPaintForm*>(paint::ui_mgr->find_window(index));
    }
    TMenuItem* bar(int index = 0) { return window(index)->main_menu->Items; }
    // Works on window 0's bar. Tests read marks, shortcuts and visibility from the returned item,
    // and these are brought up to date by the opening, so state must be set before this call.
    TMenuItem* open(const std::string& top)
    {
        TMenuItem* menu = find_menu_item(bar(), top);
        EXPECT_NE(menu, nullptr) << top;
        platform::open_menu_item(menu);
        return menu;
    }
};

TEST_F(MainMenu, TopLevelMenusByWindowIndex)
{
    EXPECT_EQ(shown_captions(bar(0)), (std::vector<std::string>{"ﾌｧｲﾙ(F)", "編集(E)", "ｲﾒｰｼﾞ(I)", "ﾚｲﾔｰ(L)",
                                                                 "選択範囲(S)", "ﾋﾞｭｰ(V)", "ｳｨﾝﾄﾞｳ(W)", "ｽｸﾘﾌﾟﾄ",
                                                                 "ブラシ", "ﾍﾙﾌﾟ(H)", "α"}));
    paint::ui_mgr->create_image_window(1);
    // Window 1 lacks four of window 0's eleven menus: window, script, brush and α. The other seven
    // keep their order.
    EXPECT_EQ(shown_captions(bar(1)), (std::vector<std::string>{"ﾌｧｲﾙ(F)", "編集(E)", "ｲﾒｰｼﾞ(I)", "ﾚｲﾔｰ(L)",
                                                                 "選択範囲(S)", "ﾋﾞｭｰ(V)", "ﾍﾙﾌﾟ(H)"}));
    // A menu that is not built leaves its pointer null in TFuboMenu, so code that runs for every
    // window has to allow for that.
    EXPECT_EQ(window(1)->menu->script_menu, nullptr);
    EXPECT_EQ(window(1)->menu->alpha_menu, nullptr);
}

TEST_F(MainMenu, BarOpensMenusAndRunsTheChosenItem)
{
    TMenuBar* menu_bar = window(0)->menu_bar;
    ASSERT_NE(menu_bar, nullptr);
    // The count matches the eleven captions that window 0 shows in the test above.
    EXPECT_EQ(menu_bar->item_count(), 11);
    EXPECT_GT(menu_bar->item_rect(1).Left, menu_bar->item_rect(0).Left);
    // ﾚｲﾔｰ → アクティブレイヤーのみ表示 (the last item), chosen by a press on
    // the caption; the popup lists the refreshed items with their shortcuts.
    harness.screen().expect_popup(23);
    // Bar items count from 0: file 0, edit 1, image 2, layer 3. The answer to the popup is queued
    // before the press, because the popup takes it while the mouse message is being handled.
    const TRect r = menu_bar->item_rect(3);
    menu_bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 2, r.Top + 2));
    menu_bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 2, r.Top + 2));
    ASSERT_FALSE(harness.screen().popups().empty());
    // The screen records captions as they are stored, with the ampersand that marks the access
    // key.
    EXPECT_EQ(harness.screen().popups().back().captions.front(), "新規ﾚｲﾔｰ(&N)");
    // The flag lies on the picture, so a 1 here shows that the chosen item's command ran and not
    // just that the popup closed.
    EXPECT_EQ(picture->show_current_only, 1);
    // Escape (no choice) runs nothing.
    harness.screen().expect_popup(-1);
    // Opens the same menu by index without the mouse. The flag has to stay as the first choice
    // left it.
    menu_bar->open(3);
    EXPECT_EQ(picture->show_current_only, 1);
}

TEST_F(MainMenu, NotebookModeHasPagesInsteadOfDocumentItems)
{
    test::setting_guard keep{notebook_mode_flag};
    notebook_mode_flag = true;
    // Window 0 had its menu before the flag was set, so a second one is built here to see the
    // mode. The bar is declared first and is therefore destroyed after the menu that was built
    // into it.
    TMainMenu bar_menu(nullptr);
    paint::TFuboMenu menu;
    menu.build(window(0), &bar_menu, 0);
    for (int id : {cmd::new_image, cmd::open, cmd::close, cmd::save, cmd::save_as, cmd::recent_file})
        EXPECT_FALSE(has_tag(menu.file_menu, id)) << std::hex << id;
    EXPECT_TRUE(has_tag(menu.file_menu, cmd::next_page));
    EXPECT_TRUE(has_tag(menu.file_menu, cmd::prev_page));
    // With no recent-file items built, the list is empty rather than filled with hidden entries.
    EXPECT_TRUE(menu.recent_items.empty());
    EXPECT_FALSE(has_tag(menu.view_menu, cmd::new_view));
}

TEST_F(MainMenu, OpeningAMenuRefreshesEnablingAndShortcuts)
{
    // A std::function is used because the lambda has to call itself by name. Each menu is opened
    // before its children are read, since a submenu's items are refreshed when that submenu opens,
    // not with its parent.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* menu) {
        platform::open_menu_item(menu);
        for (int i = 0; i < menu->Count(); ++i) {
            TMenuItem* child = menu->Items(i);
            // The tag is the command id, so the menu must agree with is_cmd_enabled for each
            // child, including those that only lead to a submenu.
            EXPECT_EQ(child->Enabled, paint::is_cmd_enabled(child->Tag))
                << menu_caption_text(child->Caption.c_str());
            if (child->Count() > 0)
                walk(child);
        }
    };
    // The script menu only fills itself; it refreshes nothing.
    for (int i = 0; i < bar()->Count(); ++i)
        if (bar()->Items(i) != window(0)->menu->script_menu)
            walk(bar()->Items(i));
    TMenuItem* undo = find_menu_item(open("編集(E)"), "取り消し");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(paint::menu_shortcut_text(undo->ShortCut), "Ctrl+Z");
}

TEST_F(MainMenu, CheckMarksFollowTheState)
{
    test::setting_guard keep_autosave{paint::autosave_minutes};
    paint::c_brush* brush = paint::get_current_brush();
    ASSERT_NE(brush, nullptr);
    // The brush slot has no guard and is put back by hand further down. Keep to EXPECT checks
    // until then: a failing ASSERT would return early and leave the changed value in the brush.
    const std::int32_t quality = brush->slots[44].i;
    brush->slots[44].i = 5;
    // Both values are set before the menus open, because the marks are worked out at opening.
    paint::autosave_minutes = 10;
    TMenuItem* brush_menu = open("ブラシ");
    EXPECT_TRUE(find_menu_item(brush_menu, "フボ補正 品質 中")->Checked);
    EXPECT_FALSE(find_menu_item(brush_menu, "フボ補正 品質 低")->Checked);
    TMenuItem* autosave = find_menu_item(open("α"), "自動保存");
    // The submenu is opened on its own; opening α alone is not relied on to refresh its marks.
    platform::open_menu_item(autosave);
    // Position 2 is the 10 minute choice, so with the setting at 10 the loop below expects a mark
    // there and none on the other four.
    EXPECT_EQ(shown_captions(autosave)[2], "10分");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(autosave->Items(i)->Checked, i == 2);
    brush->slots[44].i = quality;

    // The temporary tool switch marks its time, as its items set it.
    test::setting_guard keep_switch{paint::temp_tool_switch_ms};
    TMenuItem* temp_tool = find_menu_item(open("α"), "ツール一時切り替え");
    for (const char* choice : {"500", "なし", "300"}) {
        // The click changes the setting and the reopening then moves the mark. Checking all three
        // items also shows that the mark of the previous round is gone: after "500", the choice
        // "なし" must clear it.
        platform::click_menu_item(find_menu_item(temp_tool, choice));
        platform::open_menu_item(temp_tool);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(temp_tool->Items(i)->Checked, temp_tool->Items(i)->Caption == choice) << choice;
    }
}

TEST_F(MainMenu, TheWindowMenuMarksTheShownToolWindows)
{
    // The command toggles the brush window: this first run shows it and the second one below hides
    // it again.
    paint::exec_cmd(cmd::brush_window);
    TMenuItem* menu = open("ｳｨﾝﾄﾞｳ(W)");
    EXPECT_TRUE(find_menu_item(menu, "ﾌﾞﾗｼ")->Checked);
    EXPECT_FALSE(find_menu_item(menu, "ﾚｲﾔｰ")->Checked);
    paint::exec_cmd(cmd::brush_window);
    // The item found by the first opening is read again after this one, so reopening must refresh
    // the existing items and not replace them.
    open("ｳｨﾝﾄﾞｳ(W)");
    EXPECT_FALSE(find_menu_item(menu, "ﾌﾞﾗｼ")->Checked);
}

TEST_F(MainMenu, SizeItemsSetTheNextNewImage)
{
    TMainMenu bar_menu(nullptr);
    paint::TFuboMenu menu;
    // Written before build(), because this menu is never opened and its size items come from the
    // build alone.
    test::write_file(folder.config("preset_sizes.txt"), "800 x 600\n800 x 600 350\nabc\n");
    menu.build(window(0), &bar_menu, 0);
    // A line with two numbers takes the resolution from new_image_resolution, read here before any
    // click. A third number replaces it, so "800 x 600 350" gives 350. A line without a size still
    // gets an item, but clicking it leaves zeros and opens nothing.
    const struct {
        const char* caption;
        int width, height, resolution;
        bool opens;
    } cases[] = {
        {"800 x 600", 800, 600, int(paint::new_image_resolution), true},
        {"800 x 600 350", 800, 600, 350, true},
        {"abc", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // Cleared in each round so that the values checked come from this click. Otherwise "abc"
        // would still show the 800 and 600 of the round before.
        paint::preset_image_width = paint::preset_image_height = paint::preset_image_resolution = 0;
        const std::size_t before = app()->open_pictures.size();
        TMenuItem* item = find_menu_item(menu.size_parent, c.caption);
        ASSERT_NE(item, nullptr) << c.caption;
        EXPECT_EQ(item->Tag, cmd::new_image_from_preset);
        platform::click_menu_item(item);
        EXPECT_EQ(paint::preset_image_width, c.width) << c.caption;
        EXPECT_EQ(paint::preset_image_height, c.height) << c.caption;
        EXPECT_EQ(paint::preset_image_resolution, c.resolution) << c.caption;
        // The count is taken anew in each round, because pictures opened by earlier cases stay
        // open.
        EXPECT_EQ(app()->open_pictures.size(), before + (c.opens ? 1 : 0)) << c.caption;
    }
}

// The size items follow the last size made and the preset file each time
// the file menu opens, and list a size once.
TEST_F(MainMenu, SizeItemsFollowTheLastSizeAndListEachSizeOnce)
{
    test::setting_guard keep{paint::new_image_width, paint::new_image_height};
    test::write_file(folder.config("preset_sizes.txt"), "640 x 480\n800 x 600\n");
    paint::new_image_width = 800;
    paint::new_image_height = 600;
    paint::TFuboMenu* menu = window(0)->menu.get();
    ASSERT_NE(menu, nullptr);
    // Filters by tag because the parent also holds items that are not sizes. The captions are read
    // from the live menu at each call, so the lambda can be used again after a refresh.
    const auto sizes = [&] {
        std::vector<std::string> captions;
        for (int i = 0; i < menu->size_parent->Count(); ++i)
            if (menu->size_parent->Items(i)->Tag == cmd::new_image_from_preset)
                captions.push_back(menu->size_parent->Items(i)->Caption.c_str());
        return captions;
    };
    open("ﾌｧｲﾙ(F)");
    // The last size made, 800 x 600, comes first, then the file's lines. The file's own 800 x 600
    // is dropped as a repeat, which leaves two items.
    EXPECT_EQ(sizes(), (std::vector<std::string>{"800 x 600", "640 x 480"}));
    paint::new_image_width = 320;
    paint::new_image_height = 200;
    TMenuItem* file = open("ﾌｧｲﾙ(F)");
    // 320 x 200 is not in the file, so nothing is dropped: it leads and both file lines follow in
    // file order. The old leading entry must be gone, or 800 x 600 would appear twice.
    EXPECT_EQ(sizes(), (std::vector<std::string>{"320 x 200", "640 x 480", "800 x 600"}));
    // Still between the save items and the recent files.
    const int first = file->IndexOf(find_menu_item(file, "320 x 200"));
    ASSERT_GT(first, 0);
    // Going back from the first size there is a separator and then the last save item, so a refill
    // must insert at the same place and not append.
    EXPECT_EQ(file->Items(first - 1)->Caption, "-");
    EXPECT_EQ(file->Items(first - 2)->Tag, cmd::save_web_as);
}

TEST_F(MainMenu, RecentFilesNewestFirstAndOpenOnClick)
{
    // This entry needs a real file because it is clicked at the end. The other two paths are only
    // shown.
    const std::string newest = folder.config("newest.png");
    ASSERT_TRUE(app()->write_picture(picture, newest.c_str()));
    // 6 characters of "/home/", 46 of x and 8 of "/pic.psd" make 60, long enough for the menu to
    // shorten the path to "/home/.../pic.psd".
    const std::string long_path = "/home/" + std::string(46, 'x') + "/pic.psd";
    ASSERT_EQ(long_path.size(), 60u);
    // Emptied so that the positions below are known. Entries are added oldest first and the menu
    // lists them in reverse.
    app()->recent_files->Clear();
    app()->add_recent_file(long_path.c_str());
    app()->add_recent_file("/b/second.psd");
    app()->add_recent_file(newest.c_str());
    paint::TFuboMenu& menu = *window(0)->menu;
    // Ten items exist however many files are known. Opening the menu fills three and hides the
    // rest, hence the 7 hidden items counted below.
    ASSERT_EQ(menu.recent_items.size(), 10u);
    platform::open_menu_item(menu.file_menu);
    EXPECT_EQ(menu.recent_items[0]->Caption, AnsiString(newest.c_str()));
    EXPECT_EQ(menu.recent_items[1]->Caption, "/b/second.psd");
    EXPECT_EQ(menu.recent_items[2]->Caption, "/home/.../pic.psd");
    int hidden = 0;
    for (TMenuItem* item : menu.recent_items)
        hidden += item->Visible ? 0 : 1;
    EXPECT_EQ(hidden, 7);
    EXPECT_TRUE(menu.recent_separator->Visible);
    platform::click_menu_item(menu.recent_items[0]);
    EXPECT_NE(app()->find_open_picture(newest.c_str()), nullptr);
}

struct recent_count_case {
    const char* stored;  // fp.cfg "r010253"
    std::size_t items;
};

// Built on app_fixture, whose start() is called by the test itself, so the setting can be written
// to fp.cfg first.
class MainMenuRecentCount : public app_fixture, public ::testing::WithParamInterface<recent_count_case> {};

TEST_P(MainMenuRecentCount, BuildsTheHeldCount)
{
    test::write_file(folder.config("fp.cfg"), std::string("r010253=") + GetParam().stored + "\n");
    start();
    auto* window = dynamic_cast<paint::TFuboPaintForm*>(paint::ui_mgr->find_window(0));
    ASSERT_NE(window, nullptr);
    paint::TFuboMenu& menu = *window->menu;
    EXPECT_EQ(menu.recent_items.size(), GetParam().items);
    platform::open_menu_item(menu.file_menu);
    if (GetParam().items == 0) {
        EXPECT_FALSE(menu.recent_separator->Visible);
        // No separator before the missing items: the size item is followed
        // directly by the hidden one after them.
        const int at = menu.file_menu->IndexOf(menu.recent_separator);
        // The separator stays in the menu even when hidden, so its index can serve to find the
        // item in front of it.
        EXPECT_EQ(menu.file_menu->Items(at - 1)->Tag, cmd::new_image_from_preset);
    }
}

// The three cases are no items, an ordinary count, and a count far too large, which is held to 20.
INSTANTIATE_TEST_SUITE_P(Counts, MainMenuRecentCount,
                         ::testing::Values(recent_count_case{"0", 0}, recent_count_case{"10", 10},
                                           recent_count_case{"1000000", 20}));

int fake_script_count() { return 3; }
AnsiString fake_script_path(int index)
{
    // The index is not checked against the table, so fake_script_count must equal its number of
    // entries.
    static const char* const paths[] = {"a/b/c", "a/d", "top"};
    return paths[index];
}

TEST_F(MainMenu, ScriptPathsShareTheirSubmenus)
{
    // The fakes are registered only while the menu is filled. The empty registry set afterwards
    // keeps them out of later tests, and it is set before the first check so that a failure cannot
    // skip it.
    paint::script_registry scripts;
    scripts.menu_script_count = fake_script_count;
    scripts.menu_script_path = fake_script_path;
    paint::set_script_registry(scripts);
    TMenuItem* menu = open("ｽｸﾘﾌﾟﾄ");
    open("ｽｸﾘﾌﾟﾄ");  // filled once only
    paint::set_script_registry({});
    // Two paths begin with "a" but give one submenu. A second filling would have repeated the
    // entries here.
    EXPECT_EQ(shown_captions(menu), (std::vector<std::string>{"-", "a", "top"}));
    TMenuItem* a = find_menu_item(menu, "a");
    EXPECT_EQ(shown_captions(a), (std::vector<std::string>{"b", "d"}));
    // Tags follow the index of the path, not the place in the submenu: "a/d" is path 1 and gets
    // 0x9101, "top" is path 2 and gets 0x9102.
    EXPECT_EQ(find_menu_item(a, "d")->Tag, 0x9101);
    EXPECT_EQ(find_menu_item(find_menu_item(a, "b"), "c")->Tag, cmd::first_script_entry);
    EXPECT_EQ(find_menu_item(menu, "top")->Tag, 0x9102);
}

TEST_F(MainMenu, ExitFromAnotherWindowAsksAndEndsTheProgram)
{
    paint::ui_mgr->create_image_window(1);
    // Clears what creating the window may have posted, so the pumps below see only the effect of
    // the exit item.
    menu_pump_quit();
    paint::TFuboMenu& second = *window(1)->menu;
    // The picture has changes: the exit asks, and Cancel keeps all open.
    harness.screen().expect_message_box("", IDCANCEL);
    platform::click_menu_item(second.exit_item);
    EXPECT_FALSE(menu_pump_quit());
    // Nothing left over means the question really was asked. Without this check, an exit item that
    // did nothing would pass as well.
    EXPECT_EQ(harness.screen().expectations_left(), 0u);
    ASSERT_NE(window(0), nullptr);
    ASSERT_NE(window(1), nullptr);
    // Marks the present state as saved, so the second exit has no changes to ask about and no
    // message box is queued for it.
    picture->push_saved_marker();
    platform::click_menu_item(second.exit_item);
    EXPECT_TRUE(menu_pump_quit());
}

class MenuWindow : public app_fixture {
protected:
    // The setting has to be in fp.cfg before start(), since the choice between menus in the image
    // windows and a separate menu form is made while the program starts.
    void start_with_menu_in_windows(bool on)
    {
        test::write_file(folder.config("fp.cfg"), std::string("n30580=") + (on ? "1" : "0") + "\n");
        start();
    }
    // A member is created before the test body runs and destroyed after TearDown, so it spans
    // every start and stop of the test.
    test::setting_guard keep_{paint::menu_in_image_windows};
};

TEST_F(MenuWindow, ExistsOnlyWhenImageWindowsCarryNoMenu)
{
    start_with_menu_in_windows(true);
    EXPECT_EQ(paint::MenuForm, nullptr);
    stop();
    start_with_menu_in_windows(false);
    auto* menu_form = dynamic_cast<paint::TMenuForm*>(paint::MenuForm);
    ASSERT_NE(menu_form, nullptr);
    // The menu form carries the same number of top-level menus as window 0 otherwise does.
    EXPECT_EQ(menu_form->main_menu->Items->Count(), 11);
    for (paint::c_image_window* w : paint::ui_mgr->windows)
        EXPECT_EQ(dynamic_cast<paint::TFuboPaintForm*>(w)->main_menu, nullptr);
}

TEST_F(MenuWindow, MoveIsSavedAtTheNextIdlePassAndCloseEndsTheProgram)
{
    start_with_menu_in_windows(false);
    auto* menu_form = dynamic_cast<paint::TMenuForm*>(paint::MenuForm);
    ASSERT_NE(menu_form, nullptr);
    bool done = true;
    // A first pass lets anything pending from the start settle, so the next pass deals with the
    // move alone.
    app()->idle(done);
    menu_form->SetBounds(31, 42, 500, 70);
    // The move by itself must not reach the layout settings. -1 stands in for a missing entry and
    // differs from 31 too.
    EXPECT_NE(get_layout_config()->get_int("main_form.form_left", -1), 31);
    app()->idle(done);
    const int expected[] = {31, 42, 500, 70};
    const char* names[] = {"main_form.form_left", "main_form.form_top", "main_form.form_width",
                           "main_form.form_height"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get_layout_config()->get_int(names[i], -1), expected[i]) << names[i];
    EXPECT_EQ(menu_form->Caption(), "FuboPaint");
    platform::click_menu_item(menu_form->menu->exit_item);
    EXPECT_TRUE(menu_pump_quit());
}

TEST_F(MenuWindow, DroppedFilesOpenWithTheirWholeNames)
{
    start_with_menu_in_windows(false);
    auto* menu_form = dynamic_cast<paint::TMenuForm*>(paint::MenuForm);
    ASSERT_NE(menu_form, nullptr);
    // This picture only serves to put a PNG on disk. It is deleted before the drop, so the one
    // open picture at the end must have come from the file.
    auto* page = new paint::Pic(paint::get_tile_mgr(), 8, 8);
    page->set_current_layer(page->new_layer(0, "a"));
    // The blank is the point of the test: a path cut at blanks would not give this name. The
    // picture keeps the name without its folder.
    const std::string path = folder.path() + "/two words.png";
    ASSERT_TRUE(app()->write_picture(page, path.c_str()));
    delete page;
    harness.screen().drop_files(platform::window_surface_id(menu_form->Handle()), 5, 5, {path});
    harness.run_pending();
    ASSERT_EQ(app()->open_pictures.size(), 1u);
    EXPECT_EQ(dynamic_cast<paint::Pic*>(app()->open_pictures[0])->file_name, "two words.png");
}

// The view menu's marks follow the real canvas view.
class MainMenuOnCanvas : public app_fixture {};

TEST_F(MainMenuOnCanvas, MirrorMarksFollowTheView)
{
    start();
    paint::preset_image_width = paint::preset_image_height = 64;
    paint::preset_image_resolution = 72;
    paint::exec_cmd(cmd::new_image_from_preset);
    paint::CanvasView* view = paint::active_canvas_view();
    ASSERT_NE(view, nullptr);
    auto* window = dynamic_cast<paint::TFuboPaintForm*>(paint::ui_mgr->find_window(0));
    ASSERT_NE(window, nullptr);
    paint::TFuboMenu& menu = *window->menu;
    // The last case turns both off, which shows that marks are removed as well as set. The first
    // two show that each mark follows its own direction.
    const struct {
        bool h, v;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        view->set_mirror_h(c.h);
        view->set_mirror_v(c.v);
        platform::open_menu_item(menu.view_menu);
        EXPECT_EQ(menu.mirror_item->Checked, c.h);
        EXPECT_EQ(menu.mirror_vert_item->Checked, c.v);
    }
}

}  // namespace
}  // namespace app_test
