// A picture view on the real desktop: what the X screen shows of it is its
// blit buffer, at zoom 1 and turned and zoomed after the idle refinement,
// and a ruler overlay appears in its colour and goes again; the selection
// outline shows whole in every phase of its animation.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/settings/setting_values.h"
#include "image/path/sub_path.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/controls.h"
#include "views/view_fixture.h"

namespace desktop_test {
namespace {

using namespace view_fixture;

constexpr int form_x = 220, form_y = 160, view_w = 300, view_h = 200;

std::uint32_t packed(rgb c) { return std::uint32_t(c[0] << 16 | c[1] << 8 | c[2]); }

// Pixels of the view on the screen that differ from its blit buffer.
int differences(const screen_shot& shot, const paint::PicView& view)
{
    int n = 0;
    for (int y = 0; y < view_h; ++y)
        for (int x = 0; x < view_w; ++x)
            n += shot.at(form_x + x, form_y + y) != packed(buffer_at(view.blit_buffer, x, y));
    return n;
}

bool screen_shows_blit_buffer(const paint::PicView& view, screen_shot& shot)
{
    return run_window_messages_until([&] { return take_screen_shot(shot) && differences(shot, view) == 0; });
}

// A borderless form at (form_x, form_y) filled by a view host, shown.
view_host* show_view_form(TApplication& app)
{
    auto* form = new TForm(&app);
    form->BorderStyle = bsNone;
    form->SetBounds(form_x, form_y, view_w, view_h);
    form->SetCaption("fp view");
    auto* host = new view_host(form);
    host->SetParent(form);
    host->SetBounds(0, 0, view_w, view_h);
    form->Show();
    EXPECT_TRUE(run_window_messages_until([] { return shown_window_by_title("fp view") != 0; }))
        << "the view's form does not show";
    return host;
}

TEST(DesktopView, ScreenShowsTheBlitBufferAndTheRulerComesAndGoes)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    view_app services;
    paint::app_services* previous = paint::install_services(&services);
    {
        auto pic = make_picture(services.mgr, 300, 200,
            [](int x, int y) { return rgb{(x * 3 + y) & 255, (x ^ y) & 255, (y * 5) & 255}; });
        TApplication app;
        view_host* host = show_view_form(app);
        paint::PicView view(host, host->Canvas(), pic.get());
        host->view = &view;

        view.set_view(150, 100, 1, 0);
        screen_shot shot;
        EXPECT_TRUE(screen_shows_blit_buffer(view, shot)) << differences(shot, view) << " pixels differ at zoom 1";

        // Zoomed and turned, then refined in idle time once the view settled.
        view.set_view(150, 100, 2, 30 * 3.141592653589793 / 180);
        // The refinement starts once the view has stood still for a while.
        ASSERT_TRUE(wait_for("the turned view to be refined", [&] {
            int budget = 100000;
            bool done = true;
            view.render_step(1, &budget, &done);
            return done && std::all_of(view.tiles.begin(), view.tiles.end(),
                                       [](const paint::screen_tile& t) { return t.unrefined == 0; });
        }));
        EXPECT_TRUE(screen_shows_blit_buffer(view, shot)) << differences(shot, view) << " pixels differ turned";

        // A ruler line across the view in its colour.
        for (int i = 0; i < 3; ++i)
            paint::view_background2[i] = i == 1 ? 230 : 10;
        auto* line = new paint::SubPath;
        for (double x : {60.0, 240.0}) {
            auto* item = new paint::c_path_item;
            item->anchor = item->in = item->out = paint::Pos2d{x, 100};
            line->items.push_back(item);
        }
        view.set_view(150, 100, 1, 0);
        view.add_ruler_overlay(line);
        view.redraw_all();
        EXPECT_TRUE(screen_shows_blit_buffer(view, shot));
        EXPECT_EQ(shot.at(form_x + 150, form_y + 100), 0x0ae60au);
        view.clear_ruler_overlay();
        view.redraw_all();
        EXPECT_TRUE(screen_shows_blit_buffer(view, shot));
        EXPECT_NE(shot.at(form_x + 150, form_y + 100), 0x0ae60au);
        for (int i = 0; i < 3; ++i)
            paint::view_background2[i] = 0;

        host->view = nullptr;
    }
    paint::install_services(previous);
}

TEST(DesktopView, TheSelectionOutlineShowsWholeInEveryPhase)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    view_app services;
    paint::app_services* previous = paint::install_services(&services);
    {
        auto pic = make_picture(services.mgr, 300, 200, [](int, int) { return rgb{255, 255, 255}; });
        const octagon selection{150, 100, 80, 33};
        selection.select(*pic);
        TApplication app;
        view_host* host = show_view_form(app);
        paint::PicView view(host, host->Canvas(), pic.get());
        host->view = &view;
        view.set_tool(2);
        view.set_view(150, 100, 1, 0);

        screen_shot shot;
        auto on_screen = [&](int x, int y) {
            const std::uint32_t c = shot.at(form_x + x, form_y + y);
            return rgb{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
        };
        // Four phases apart every stripe has turned to the other colour.
        for (int phase : {0, 4}) {
            SCOPED_TRACE(phase);
            // One sweep of the animation, as the program's idle work runs it.
            view.ants_row = 0;
            while (view.ants_row < view.height)
                view.render_next_rows(phase);
            EXPECT_TRUE(screen_shows_blit_buffer(view, shot)) << differences(shot, view) << " pixels differ";
            EXPECT_EQ(selection.broken_pixels(on_screen, 0, 0), 0);
        }
        host->view = nullptr;
    }
    paint::install_services(previous);
}

}  // namespace
}  // namespace desktop_test
