// Image window 0 on the real desktop with fake application services: the
// start tab, the start page and the panel headers are on the screen; a
// click on the first tile opens a picture as a second tab, and its close
// button removes it after the next idle pass.
#include "desktop/desktop_support.h"

#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "ui/start_page.h"
#include "ui/shell_fakes.h"
#include "ui/side_panels.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

// The application: the new-image command opens a picture in a view.
struct shell_app : test::shell_services {
    std::vector<std::unique_ptr<paint::Pic>> pictures;
    int request_width = 0, request_height = 0;

    void set_new_image_request(int w, int h, int) override { request_width = w, request_height = h; }
    void exec_cmd(int id) override
    {
        if (id != paint::TStartCtrl::new_image_command) return;
        pictures.push_back(std::make_unique<paint::Pic>(&mgr, request_width, request_height));
        views.push_back(std::make_unique<test::fake_view>(pictures.back().get()));
        paint::ui_mgr->add_view(views.back().get());
    }
};

// Runs the window system's messages and idle passes until done() holds.
bool run_until(shell_app& app, const std::function<bool()>& done, int timeout_ms = patient_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT) DispatchMessageA(&msg);
        app.idle_pass();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        desktop()->pump(platform::input_sink(), 10);
    }
}

std::string hex(std::uint32_t c)
{
    char s[16];
    std::snprintf(s, sizeof s, "%06x", c);
    return s;
}

TEST(DesktopShell, WindowZeroShowsTheStartPageAndOpensTabsFromIt)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication application;
    shell_app app;
    paint::app_services* previous = paint::install_services(&app);
    paint::image_window_factory = [&](int index) {
        auto* w = new paint::c_image_window(&application, index);
        w->BorderStyle = bsNone;
        w->SetBounds(100, 80, 760, 520);
        w->SetCaption("fp shell");
        return w;
    };
    paint::create_ui_mgr();
    ASSERT_EQ(paint::ui_mgr->windows.size(), 1);
    paint::TFPPages* pages = paint::ui_mgr->windows[0]->pages;
    ASSERT_EQ(pages->tabs.size(), 1);

    // screen positions of client points of the window
    const auto sx = [](int x) { return 100 + x; };
    const auto sy = [](int y) { return 80 + y; };
    paint::TFPTab* start_tab = pages->tabs[0];
    auto* start = dynamic_cast<paint::TStartCtrl*>(start_tab->control);
    ASSERT_NE(start, nullptr);
    paint::TNewPicButton* tile = start->tiles_panel->tiles[0];
    const int tile_x = start->Left() + tile->Left(), tile_y = start->Top() + tile->Top();
    TControl* header = pages->panels[0]->find_page(40)->slots[0]->control;
    ASSERT_NE(header, nullptr);

    screen_shot shot;
    const auto tab_top = [&](paint::TFPTab* tab) { return shot.at(sx(tab->Left() + 2), sy(0)); };
    const bool shown = run_until(app, [&] {
        return take_screen_shot(shot) && tab_top(start_tab) == 0xf2f2ff &&
               shot.at(sx(start->Left() + start->Width() - 5), sy(start->Top() + start->Height() - 5)) == 0x969696 &&
               shot.at(sx(tile_x + tile->Width() / 2), sy(tile_y + 2)) == 0xffffff &&
               shot.at(sx(header->Left() + pages->panels[0]->Left() + header->Width() - 5), sy(header->Top() + pages->panels[0]->Top() + 2)) == 0xd6d6f4;
    });
    EXPECT_TRUE(shown) << "tab " << hex(tab_top(start_tab)) << " tile " << hex(shot.at(sx(tile_x + tile->Width() / 2), sy(tile_y + 2)));

    // the first tile opens a picture as the second, active tab
    xdo("mousemove --sync " + std::to_string(sx(tile_x + 50)) + " " + std::to_string(sy(tile_y + 50)) + " click 1");
    ASSERT_TRUE(run_until(app, [&] { return pages->tabs.size() == 2; }));
    paint::TFPTab* picture_tab = pages->tabs[1];
    EXPECT_EQ(pages->active_tab, picture_tab);
    EXPECT_EQ(picture_tab->caption.str(), "(名前はまだない。 1) w=800 h=800 600dpi");
    EXPECT_TRUE(run_until(app, [&] {
        return take_screen_shot(shot) && tab_top(picture_tab) == 0xf2f2ff && tab_top(start_tab) != 0xf2f2ff;
    })) << "new tab " << hex(tab_top(picture_tab)) << " start tab " << hex(tab_top(start_tab));

    // its close button removes it after the next idle pass
    paint::TCloseButton* close = picture_tab->close_button;
    xdo("mousemove --sync " + std::to_string(sx(picture_tab->Left() + close->Left() + 5)) + " " +
        std::to_string(sy(close->Top() + 5)) + " click 1");
    EXPECT_TRUE(run_until(app, [&] { return pages->tabs.size() == 1; }));
    EXPECT_TRUE(app.views.empty());

    for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end())) delete w;
    paint::delete_ui_mgr();
    paint::image_window_factory = [](int index) { return new paint::c_image_window(Application, index); };
    paint::install_services(previous);
}

}  // namespace
}  // namespace desktop_test
