// The scene of the benchmarks that time how long a window goes without
// answering: a whole square picture in a 1600 x 1000 canvas window, the
// watch of the window's answers, and the view settled between runs.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/support/canvas_host.h"
#include "bench/support/unanswered_watch.h"
#include "platform/user/window.h"
#include "tools/tool_data.h"

namespace paint::bench {

struct answering_scene {
    static constexpr int view_w = 1600, view_h = 1000;

    c_tool_data tool_state;
    std::unique_ptr<Pic> pic;
    std::unique_ptr<canvas_host> host;
    std::unique_ptr<fp_bench::unanswered_watch> watch;
    int n = 0;

    // picture(side) makes the picture; services, when given, are installed
    // once the window is up.
    template <class Picture>
    answering_scene(int side, Picture picture, tile_services* services = nullptr) : n(side)
    {
        tool_data = &tool_state;
        pic = picture(n);
        host = std::make_unique<canvas_host>(pic.get(), view_w, view_h);
        if (services)
            install_services(services);
        watch = std::make_unique<fp_bench::unanswered_watch>([this] { return host->screen.time(); });
        // Every tile composited for the view once, as after a first look
        // at the whole picture.
        host->view->set_view(n / 2.0, n / 2.0, fit_zoom(), 0);
        settle();
    }
    ~answering_scene()
    {
        watch.reset();
        host.reset();
        pic.reset();
        tool_data = nullptr;
    }
    answering_scene(const answering_scene&) = delete;
    answering_scene& operator=(const answering_scene&) = delete;

    // The zoom that shows the whole picture.
    double fit_zoom() const { return double(view_h) / n * 0.95; }
    // Everything drawn now, on the watch's clock, and shown: the message
    // loop presents the windows before the next input comes, so the timed
    // operation's first answer does not present the work of the one before.
    void settle()
    {
        settle_view(*host->view, [this](std::uint32_t ms) { watch->jump(ms); });
        platform::present_windows();
    }
};

// One Scene at a time, made for picture side n and kept to the end of the
// program (the window system it draws on is gone by the time static objects
// are destroyed).
template <class Scene>
Scene& scene_of_side(int n)
{
    static Scene* s = nullptr;
    static int side = 0;
    if (!s || side != n) {
        delete s;
        s = nullptr;
        s = new Scene(n);
        side = n;
    }
    return *s;
}

}  // namespace paint::bench
