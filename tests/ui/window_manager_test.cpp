// The image windows: start-up, views arriving as tabs, closing windows and
// views with save prompts, the exit prompt and the windows reopened at the
// next start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"
#include "image/undo/undo_data.h"
#include "platform/core/screen_size.h"
#include "platform/core/ui_colors.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/shell_fakes.h"
#include "ui/window_manager.h"

namespace {

const char* const save_prompt = "は更新されています。保存しますか？";

// Builds the services, screen size and settings registry for every test but not the window
// manager, so a test can still edit layout keys or factories before it calls start(). stop() is
// the matching end, and a test may run several start and stop rounds.
class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services installed before are kept so that TearDown can put them back; app is a
        // member and dies with the fixture, so it must not stay installed.
        previous = paint::install_services(&app);
        platform::set_screen_size(1280, 1024);
        load_settings();
    }
    void TearDown() override
    {
        // This comes first because closing the windows still needs the installed services, the
        // screen size and the registry.
        stop();
        // Several tests switch this global off, and it would otherwise carry over into the next
        // test.
        paint::menu_in_image_windows = true;
        platform::set_screen_size(0, 0);
        paint::install_services(previous);
    }

    void load_settings()
    {
        // The registry is owned through a bare global pointer. Call this only after stop() has
        // deleted the previous one, or that one leaks and its settings are not written.
        settings_registry = new paint::c_config;
        settings_registry->load();
    }
    // The program ends: windows and views go, the registry writes layout.cfg.
    void stop()
    {
        if (paint::ui_mgr) {
            // Closing takes a window off the list, so the loop runs from the last index down and
            // no window is skipped.
            for (int i = paint::ui_mgr->windows.size() - 1; i >= 0; --i) paint::ui_mgr->close_window(paint::ui_mgr->windows[i]);
            // Deletes whatever is still listed after the closing loop. It walks a copy, so the
            // manager's own list may change while the windows are being deleted.
            for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
                delete w;
            paint::delete_ui_mgr();
        }
        app.idle_pass();
        // The registry goes last, so the windows, the manager and the idle pass can still use it.
        // Clearing the pointer makes a second stop(), such as the one in TearDown, harmless:
        // deleting null does nothing.
        delete settings_registry;
        settings_registry = nullptr;
    }
    void start()
    {
        paint::create_ui_mgr();
        // Handles the messages that creating the windows has queued, so the tests look at settled
        // windows.
        ui.run_pending();
    }

    // A picture that lives until the test's end, after the windows.
    paint::Pic* picture(bool changed)
    {
        pictures.push_back(std::make_unique<paint::Pic>(&app.mgr, 64, 64));
        paint::Pic* pic = pictures.back().get();
        if (changed) {
            // An entry in the undo list is what makes a picture count as changed here: pictures
            // made with true bring up the save prompt, those made with false do not.
            auto* record = new paint::UndoData;
            record->kind = 5;
            pic->undo_list.push_back(record);
        }
        return pic;
    }
    test::fake_view* open_view(paint::Pic* pic, int window = -1)
    {
        // app.views owns the view, so the returned pointer is good only until the view is closed.
        // Tests read the size of app.views to see how many views are left.
        app.views.push_back(std::make_unique<test::fake_view>(pic));
        // The target window has to be set before add_view, which takes no window argument. With 1
        // and no such window open, the manager opens window 1; the tests that leave it at -1 get
        // their view in window 0.
        paint::next_view_window = window;
        paint::ui_mgr->add_view(app.views.back().get());
        ui.run_pending();
        return app.views.back().get();
    }
    void idle()
    {
        // The idle pass does the deferred work, such as deleting closed windows, and the messages
        // it causes are then handled before the test checks anything.
        app.idle_pass();
        ui.run_pending();
    }

    // Members are destroyed in reverse order: the pictures go before app, whose mgr they were
    // built with, and the program folder goes last. By then TearDown has already removed the
    // windows.
    test::program_folder_scope folder;
    test::ui_harness ui;
    test::shell_services app;
    paint::app_services* previous = nullptr;
    std::vector<std::unique_ptr<paint::Pic>> pictures;
};

TEST_F(WindowManager, StartsWithWindowZeroShowingTheStartPage)
{
    start();
    ASSERT_EQ(paint::ui_mgr->windows.size(), 1);
    paint::c_image_window* w = paint::ui_mgr->windows[0];
    EXPECT_EQ(w->index, 0);
    EXPECT_EQ(paint::active_image_window, w);
    ASSERT_EQ(w->pages->tabs.size(), 1);
    EXPECT_EQ(w->pages->tabs[0]->page_id, paint::TFPPages::start_page_id);
}

TEST_F(WindowManager, WithoutTabbedWindowsWindowZeroOpensOnlyWhenTheLayoutAsks)
{
    paint::menu_in_image_windows = false;
    // -1 stands for "do not open at start" and 0 for "open"; the key is consulted here because the
    // menu is not in the image windows.
    settings_registry->layout_config->set_int("main_form[0].start", -1);
    start();
    EXPECT_EQ(paint::ui_mgr->windows.size(), 0);
    // Only the manager is deleted, not the registry as stop() would do, so the second start reads
    // the key set on the next line from the same registry.
    paint::delete_ui_mgr();
    settings_registry->layout_config->set_int("main_form[0].start", 0);
    start();
    EXPECT_EQ(paint::ui_mgr->windows.size(), 1);
}

TEST_F(WindowManager, TheLastTabOfWindowZeroLeavesItOpenOfOthersClosesThem)
{
    start();
    paint::c_image_window* w0 = paint::ui_mgr->windows[0];
    auto pic = picture(false);
    open_view(pic);
    open_view(pic, 1);
    paint::c_image_window* w1 = paint::ui_mgr->find_window(1);
    ASSERT_NE(w1, nullptr);
    for (paint::c_image_window* w : {w0, w1}) {  // both opened with the start page
        // The start page must be tab 0, since the next line removes tabs[0]; afterwards tabs[0] is
        // the tab of the view.
        ASSERT_EQ(w->pages->find_page_tab(paint::TFPPages::start_page_id), 0);
        w->pages->remove_tab(w->pages->tabs[0]);
    }

    for (paint::c_image_window* w : {w0, w1}) {
        // Goes through the close button's handler, as a click would. The picture is unchanged, so
        // no prompt is expected.
        w->pages->tabs[0]->close_button->on_click();
        idle();
    }
    EXPECT_EQ(paint::ui_mgr->windows.size(), 1);
    EXPECT_EQ(paint::ui_mgr->windows[0], w0);
    // Window 0 stays listed and visible with no tabs at all, while window 1 has left the list.
    EXPECT_EQ(w0->pages->tabs.size(), 0);
    EXPECT_TRUE(w0->Visible());
    // window 1 is deleted after the message that closed it
    EXPECT_EQ(paint::ui_mgr->closed_windows.size(), 0);
    EXPECT_TRUE(app.views.empty());
}

TEST_F(WindowManager, ClosingAWindowAsksForEachChangedPictureInTabOrder)
{
    start();
    auto a = picture(true), b = picture(true), shared = picture(true);
    // The same picture is shown in two windows. Closing window 1 would still leave it open in
    // window 0, so its changes are not at risk.
    open_view(shared);  // also shown in window 0: not asked for
    open_view(a, 1);
    open_view(b, 1);
    open_view(shared, 1);
    paint::c_image_window* w1 = paint::ui_mgr->find_window(1);

    // first and second are the answers to the prompts, with 0 for no second prompt; ok is the
    // expected verdict and asked the number of prompts shown.
    struct Case {
        int first, second;
        bool ok;
        size_t asked;
    };
    // Both rows use the same window, which works because the query only asks and closes nothing.
    // Cancel at the first prompt stops the asking at once; No to a leads on to b, and No to b ends
    // it with consent.
    for (const Case& c : {Case{IDCANCEL, 0, false, 1}, Case{IDNO, IDNO, true, 2}}) {
        ui.screen().expect_message_box(save_prompt, c.first);
        if (c.second) ui.screen().expect_message_box(save_prompt, c.second);
        // Starts as true, so the Cancel row shows that the query itself clears it.
        bool ok = true;
        paint::ui_mgr->query_close_window(w1, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
        // The tab asked about is brought to the front, and the last one asked stays there: a after
        // one prompt, b after two.
        EXPECT_EQ(w1->pages->active_tab->view->picture(), c.asked == 1 ? a : b);
    }
    // close_window asks nothing itself, so no message box is expected here. The three views of
    // window 1 go and the one in window 0 remains.
    paint::ui_mgr->close_window(w1);
    EXPECT_EQ(paint::ui_mgr->windows.size(), 1);
    EXPECT_EQ(app.views.size(), 1u);
    // The window is off the list but not yet deleted; it waits in closed_windows for the idle
    // pass.
    EXPECT_EQ(paint::ui_mgr->closed_windows.size(), 1);
    idle();
    EXPECT_EQ(paint::ui_mgr->closed_windows.size(), 0);
}

TEST_F(WindowManager, TheExitPromptAsksUntilConfirmedOnce)
{
    start();
    auto a = picture(true), b = picture(true);
    open_view(a);
    open_view(b, 1);

    // One expected box for two changed pictures: Cancel at the first ends the query, and both
    // windows and both views stay.
    ui.screen().expect_message_box(save_prompt, IDCANCEL);
    bool ok = true;
    paint::ui_mgr->query_exit(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(paint::ui_mgr->windows.size(), 2);
    EXPECT_EQ(app.views.size(), 2u);

    ui.screen().expect_message_box(save_prompt, IDNO);
    ui.screen().expect_message_box(save_prompt, IDNO);
    ok = true;
    paint::ui_mgr->query_exit(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ui.screen().expectations_left(), 0u);
    // The consent given just before is remembered, so the pictures are not asked about again
    // although both are still changed.
    paint::ui_mgr->query_exit(ok);  // asks nothing now
    EXPECT_TRUE(ok);
}

TEST_F(WindowManager, WindowOneReopensOnlyWhenItHeldAPage)
{
    struct Case {
        const char* name;
        bool start_page;
        int visible;
    };
    for (const Case& c : {Case{"documents only", false, 0}, Case{"start page", true, 1}}) {
        SCOPED_TRACE(c.name);
        start();
        auto pic = picture(false);
        open_view(pic, 1);
        paint::c_image_window* w1 = paint::ui_mgr->find_window(1);
        // The new window may already have a start page, so the lines below bring it to the state
        // the row wants: opened for one row, removed for the other.
        const int start_tab = w1->pages->find_page_tab(paint::TFPPages::start_page_id);
        if (c.start_page)
            w1->pages->open_page(paint::TFPPages::start_page_id);
        else if (start_tab >= 0)
            w1->pages->remove_tab(w1->pages->tabs[start_tab]);
        paint::ui_mgr->save_window_layouts(settings_registry->layout_config);
        paint::ui_mgr->close_all_windows();
        // The default 9 is neither expected value, so a missing key fails the test and cannot pass
        // as 0 or 1. The value was saved before the windows closed, and closing leaves it alone.
        EXPECT_EQ(settings_registry->layout_config->get_int("main_form[1].visible", 9), c.visible);
        // stop() writes layout.cfg and the new registry reads it back from the same program
        // folder, so the second start depends on the file and not on values left in memory.
        stop();

        load_settings();
        start();
        EXPECT_EQ(paint::ui_mgr->find_window(1) != nullptr, c.start_page);
        stop();
        // Leaves a fresh registry for the next row, or for TearDown after the last one.
        load_settings();
    }
}

TEST_F(WindowManager, EntryPointsActOnTheActiveWindowAndDoNothingWithoutOne)
{
    const int start_page = paint::TFPPages::start_page_id;
    // No manager exists yet. These calls must return without touching a window, and the queries
    // below must answer false or null.
    paint::open_page_in_active_window(start_page);
    paint::toggle_tab_strip();
    paint::close_active_view();
    paint::set_active_window_caption("nothing");
    EXPECT_FALSE(paint::has_active_image_window());
    EXPECT_FALSE(paint::active_window_has_page(start_page));
    EXPECT_FALSE(paint::is_tab_strip_visible(nullptr));
    EXPECT_EQ(paint::get_window_active_view(nullptr), nullptr);

    start();
    paint::c_image_window* w0 = paint::ui_mgr->windows[0];
    EXPECT_TRUE(paint::has_active_image_window());
    EXPECT_TRUE(paint::active_window_has_page(start_page));
    w0->pages->remove_tab(w0->pages->tabs[0]);
    EXPECT_FALSE(paint::active_window_has_page(start_page));
    paint::open_page_in_active_window(start_page);
    // The repeated call finds the page already open and adds no second tab, so the count stays at
    // 1; the layout page below behaves the same way.
    paint::open_page_in_active_window(start_page);
    EXPECT_EQ(w0->pages->tabs.size(), 1);
    paint::open_page_in_active_window(paint::TFPPages::layout_page_id);
    paint::open_page_in_active_window(paint::TFPPages::layout_page_id);
    EXPECT_EQ(w0->pages->tabs.size(), 2);
    // Tab 1 is the layout page, opened last. Taking it away leaves the start page alone, which the
    // tab count near the end relies on.
    w0->pages->remove_tab(w0->pages->tabs[1]);

    paint::set_active_window_caption("caption");
    EXPECT_EQ(w0->Caption().str(), "caption");
    test::fake_view* view = open_view(picture(true));
    EXPECT_EQ(paint::get_window_active_view(w0), view);
    paint::set_view_window_cursor(view, 3);
    EXPECT_EQ(w0->Cursor, 3);

    // closing the current view asks to save inside the modal scope
    app.current = view;
    ui.screen().expect_message_box(save_prompt, IDNO);
    paint::close_active_view();
    EXPECT_EQ(ui.screen().expectations_left(), 0u);
    EXPECT_TRUE(app.views.empty());
    // One close logs exactly one 0 followed by one 1, the pair around the prompt.
    EXPECT_EQ(app.modal_states, (std::vector<int>{0, 1}));
    EXPECT_EQ(w0->pages->tabs.size(), 1);

    paint::open_image_window();
    ASSERT_EQ(paint::ui_mgr->windows.size(), 2);
    EXPECT_EQ(paint::ui_mgr->windows[1]->index, 1);
    EXPECT_EQ(paint::active_image_window, paint::ui_mgr->windows[1]);
}

TEST_F(WindowManager, TheTabStripToggleReLaysTheWindowAndSavesItsLayout)
{
    start();
    paint::c_image_window* w0 = paint::ui_mgr->windows[0];
    TControl* page = w0->pages->active_tab->control;
    struct Case {
        bool visible;
        int top;
    };
    // The strip is visible at first, so the first toggle hides it and the page moves up to 0; the
    // second brings it back and the page moves down by strip_height. In both states the page fills
    // the rest of the client height.
    for (const Case& c : {Case{false, 0}, Case{true, paint::TFPPages::strip_height}}) {
        paint::toggle_tab_strip();
        EXPECT_EQ(paint::is_tab_strip_visible(w0), c.visible);
        EXPECT_EQ(w0->pages->tab_strip->Visible(), c.visible);
        EXPECT_EQ(page->Top(), c.top);
        EXPECT_EQ(page->Height(), w0->pages->ClientHeight() - c.top);
        // The toggle saves the layout by itself; nothing here asks for a save. The default 9 makes
        // a missing key fail.
        EXPECT_EQ(settings_registry->layout_config->get_int("main_form[0].tab_visible", 9), c.visible ? 1 : 0);
    }
}

// An image window and a menu window that log what the manager asks of them.
struct logging_window : paint::c_image_window {
    // The log is held by reference, so it must outlive the window. The test keeps it as a local
    // and calls stop() before it goes out of scope.
    logging_window(int index, std::vector<std::string>& log) : paint::c_image_window(nullptr, index), log(log) {}
    void build_menu() override { log.push_back("menu " + std::to_string(index)); }
    void restore_geometry() override
    {
        // Adds " shown" if the window is already visible at this point. The test expects a plain
        // "restore", which pins the order: the geometry is restored before the window is shown.
        log.push_back(std::string("restore") + (Visible() ? " shown" : ""));
        paint::c_image_window::restore_geometry();
    }
    void save_geometry(paint::c_config_file* file) override
    {
        log.push_back("save " + std::to_string(index));
        paint::c_image_window::save_geometry(file);
    }
    void load_geometry(paint::c_config_file* file) override
    {
        log.push_back("load " + std::to_string(index));
        paint::c_image_window::load_geometry(file);
    }
    void on_idle() override { log.push_back("idle " + std::to_string(index)); }
    std::vector<std::string>& log;
};

// Unlike the image window above, these overrides do not call the base class, so the calls are
// logged but no position is read or written.
struct logging_menu_window : paint::c_menu_window {
    explicit logging_menu_window(std::vector<std::string>& log) : paint::c_menu_window(nullptr), log(log) {}
    void build_menu() override { log.push_back("menu window"); }
    void restore_position() override { log.push_back("menu restore"); }
    void save_position(paint::c_config_file*) override { log.push_back("menu save"); }
    void load_position(paint::c_config_file*) override { log.push_back("menu load"); }
    std::vector<std::string>& log;
};

TEST_F(WindowManager, WindowsAreBuiltRestoredAndSavedThroughTheirOwnClasses)
{
    std::vector<std::string> log;
    // The factories are globals and the lambdas below capture the local log by reference, so both
    // must be put back before the test returns.
    const auto default_factory = paint::image_window_factory;
    paint::image_window_factory = [&](int index) { return new logging_window(index, log); };
    paint::menu_window_factory = [&] { return new logging_menu_window(log); };
    struct Case {
        const char* name;
        bool tabbed;
        std::vector<std::string> started;
    };
    for (const Case& c : {Case{"tabbed", true, {"menu 0", "restore"}},
                          Case{"menu window", false, {"menu 0", "restore", "menu window", "menu restore"}}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        paint::menu_in_image_windows = c.tabbed;
        // Without the menu in the image windows, window 0 opens only if the layout asks for it;
        // setting the key gives both rows a window 0.
        settings_registry->layout_config->set_int("main_form[0].start", 0);
        start();
        EXPECT_EQ(log, c.started);
        EXPECT_EQ(paint::MenuForm != nullptr, !c.tabbed);
        if (paint::MenuForm) {
            EXPECT_TRUE(paint::MenuForm->Visible());
        }
        paint::c_image_window* w0 = paint::ui_mgr->windows[0];
        EXPECT_TRUE(w0->Visible());

        // the window's idle handler runs in the idle pass and leaves with it
        log.clear();
        idle();
        EXPECT_EQ(log, (std::vector<std::string>{"idle 0"}));
        auto pic = picture(false);
        open_view(pic, 1);
        paint::c_image_window* w1 = paint::ui_mgr->find_window(1);
        log.clear();
        paint::ui_mgr->save_window_layouts(settings_registry->layout_config);
        paint::ui_mgr->load_window_layouts(settings_registry->layout_config);
        // The expected order is the image windows by index and then the menu window if there is
        // one, first for the save and then for the load.
        std::vector<std::string> want = {"save 0", "save 1"};
        if (!c.tabbed) want.push_back("menu save");
        want.insert(want.end(), {"load 0", "load 1"});
        if (!c.tabbed) want.push_back("menu load");
        EXPECT_EQ(log, want);

        // a closed window saves nothing and its handler goes with it
        paint::ui_mgr->close_window(w1);
        // w1 may still be used here: close_window has only queued it, and the idle pass further
        // down deletes it.
        w1->save_geometry(settings_registry->layout_config);
        settings_registry->layout_config->set_int("main_form[1].tab_visible", 7);
        // The window now holds 0 while the file holds 7. If the closed window still saved, the key
        // would change from 7 to 0.
        w1->pages->tab_visible = 0;
        w1->save_geometry(settings_registry->layout_config);
        EXPECT_EQ(settings_registry->layout_config->get_int("main_form[1].tab_visible", 9), 7);
        log.clear();
        idle();
        EXPECT_EQ(log, (std::vector<std::string>{"idle 0"}));
        EXPECT_EQ(app.idle_handlers.size(), 2u);  // window 0 and its tab set
        stop();
        // stop() does not delete the menu window, so the test does. In the tabbed row the pointer
        // is null and the delete does nothing.
        delete paint::MenuForm;
        paint::MenuForm = nullptr;
        load_settings();
    }
    paint::image_window_factory = default_factory;
    paint::menu_window_factory = nullptr;
}

TEST_F(WindowManager, ThePlainWindowClosesAndActivatesThroughTheManager)
{
    start();
    paint::c_image_window* w0 = paint::ui_mgr->windows[0];
    test::fake_view* in_w0 = open_view(picture(true));
    open_view(picture(true), 1);
    paint::c_image_window* w1 = paint::ui_mgr->find_window(1);
    EXPECT_EQ(paint::active_image_window, w1);
    // Calls the form's handler directly, as if the user had clicked the window. Both the active
    // window and the current view must follow it.
    w0->OnActivate(w0);
    EXPECT_EQ(paint::active_image_window, w0);
    EXPECT_EQ(app.current, in_w0);

    // windows and views are the counts expected after the answer. The rows build on each other:
    // window 1 survives Cancel, goes with its view on No, and window 0 then survives Cancel with
    // the last view.
    struct Case {
        paint::c_image_window* window;
        int answer;
        size_t windows, views;
    };
    // window 1 asks for its own picture; window 0 is the main window and
    // asks for every picture left
    for (const Case& c : {Case{w1, IDCANCEL, 2, 2}, Case{w1, IDNO, 1, 1}, Case{w0, IDCANCEL, 1, 1}}) {
        ui.screen().expect_message_box(save_prompt, c.answer);
        // Closes through the form itself, so the prompt has to come from the form's close handling
        // and not from a direct call to the manager.
        c.window->Close();
        ui.run_pending();
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
        // The list's size is converted to size_t to avoid comparing signed with unsigned.
        EXPECT_EQ(size_t(paint::ui_mgr->windows.size()), c.windows);
        EXPECT_EQ(app.views.size(), c.views);
    }
    idle();
    EXPECT_EQ(paint::ui_mgr->closed_windows.size(), 0);
    EXPECT_TRUE(w0->Visible());
}

}  // namespace
