// The image windows: start-up, views arriving as tabs, closing windows and
// views with save prompts, the exit prompt and the windows reopened at the
// next start.
#include <gtest/gtest.h>

#include <memory>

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

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = paint::install_services(&app);
        platform::set_screen_size(1280, 1024);
        load_settings();
    }
    void TearDown() override
    {
        stop();
        paint::menu_in_image_windows = true;
        platform::set_screen_size(0, 0);
        paint::install_services(previous);
    }

    void load_settings()
    {
        settings_registry = new paint::c_config;
        settings_registry->load();
    }
    // The program ends: windows and views go, the registry writes layout.cfg.
    void stop()
    {
        if (paint::ui_mgr) {
            for (int i = paint::ui_mgr->windows.size() - 1; i >= 0; --i) paint::ui_mgr->close_window(paint::ui_mgr->windows[i]);
            for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
                delete w;
            paint::delete_ui_mgr();
        }
        app.idle_pass();
        delete settings_registry;
        settings_registry = nullptr;
    }
    void start()
    {
        paint::create_ui_mgr();
        ui.run_pending();
    }

    // A picture that lives until the test's end, after the windows.
    paint::Pic* picture(bool changed)
    {
        pictures.push_back(std::make_unique<paint::Pic>(&app.mgr, 64, 64));
        paint::Pic* pic = pictures.back().get();
        if (changed) {
            auto* record = new paint::UndoData;
            record->kind = 5;
            pic->undo_list.push_back(record);
        }
        return pic;
    }
    test::fake_view* open_view(paint::Pic* pic, int window = -1)
    {
        app.views.push_back(std::make_unique<test::fake_view>(pic));
        paint::next_view_window = window;
        paint::ui_mgr->add_view(app.views.back().get());
        ui.run_pending();
        return app.views.back().get();
    }
    void idle()
    {
        app.idle_pass();
        ui.run_pending();
    }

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
    settings_registry->layout_config->set_int("main_form[0].start", -1);
    start();
    EXPECT_EQ(paint::ui_mgr->windows.size(), 0);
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
        ASSERT_EQ(w->pages->find_page_tab(paint::TFPPages::start_page_id), 0);
        w->pages->remove_tab(w->pages->tabs[0]);
    }

    for (paint::c_image_window* w : {w0, w1}) {
        w->pages->tabs[0]->close_button->on_click();
        idle();
    }
    EXPECT_EQ(paint::ui_mgr->windows.size(), 1);
    EXPECT_EQ(paint::ui_mgr->windows[0], w0);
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
    open_view(shared);  // also shown in window 0: not asked for
    open_view(a, 1);
    open_view(b, 1);
    open_view(shared, 1);
    paint::c_image_window* w1 = paint::ui_mgr->find_window(1);

    struct Case {
        int first, second;
        bool ok;
        size_t asked;
    };
    for (const Case& c : {Case{IDCANCEL, 0, false, 1}, Case{IDNO, IDNO, true, 2}}) {
        ui.screen().expect_message_box(save_prompt, c.first);
        if (c.second) ui.screen().expect_message_box(save_prompt, c.second);
        bool ok = true;
        paint::ui_mgr->query_close_window(w1, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
        EXPECT_EQ(w1->pages->active_tab->view->picture(), c.asked == 1 ? a : b);
    }
    paint::ui_mgr->close_window(w1);
    EXPECT_EQ(paint::ui_mgr->windows.size(), 1);
    EXPECT_EQ(app.views.size(), 1u);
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
        const int start_tab = w1->pages->find_page_tab(paint::TFPPages::start_page_id);
        if (c.start_page)
            w1->pages->open_page(paint::TFPPages::start_page_id);
        else if (start_tab >= 0)
            w1->pages->remove_tab(w1->pages->tabs[start_tab]);
        paint::ui_mgr->save_window_layouts(settings_registry->layout_config);
        paint::ui_mgr->close_all_windows();
        EXPECT_EQ(settings_registry->layout_config->get_int("main_form[1].visible", 9), c.visible);
        stop();

        load_settings();
        start();
        EXPECT_EQ(paint::ui_mgr->find_window(1) != nullptr, c.start_page);
        stop();
        load_settings();
    }
}

}  // namespace
