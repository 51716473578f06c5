// A picture view for the benchmarks: the headless screen with its virtual
// clock, a form with a plain control of the view's size, and the view in it,
// so every redraw ends in real blits to a window surface.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/support/bench_services.h"
#include "foundation/dib.h"
#include "image/display/dib_cache.h"
#include "image/document/pic.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "ui/control_bases.h"
#include "views/pic_view.h"

namespace paint::bench {

// Everything drawn now, the smoothing pass included: a render step, the
// smoothing wait passed on the program's clock by pass_time(ms), and the
// step that smooths.
template <class PassTime>
void settle_view(PicView& view, PassTime pass_time)
{
    int budget = 1 << 30;
    bool done = true;
    view.render_step(1, &budget, &done);
    pass_time(1000u);
    budget = 1 << 30;
    view.render_step(1, &budget, &done);
}

struct view_host {
    platform::headless_backend screen;
    TApplication* app = nullptr;
    TForm* form = nullptr;
    sgui::TWinControl2* control = nullptr;
    std::unique_ptr<PicView> view;

    view_host(Pic* pic, int w, int h)
    {
        installed_services();
        screen.install();
        app = new TApplication;
        form = new TForm(app);
        form->SetBounds(0, 0, w, h);
        control = new sgui::TWinControl2(form);
        control->erase_background = false;
        control->SetBounds(0, 0, w, h);
        control->SetParent(form);
        form->Show();
        view = std::make_unique<PicView>(control, control->Canvas(), pic);
    }
    ~view_host()
    {
        view.reset();
        delete form;
        delete app;
    }
    view_host(const view_host&) = delete;
    view_host& operator=(const view_host&) = delete;

    // Everything drawn now, on the screen's clock.
    void settle()
    {
        settle_view(*view, [this](std::uint32_t ms) { screen.advance(ms); });
    }
};

// A picture of w x h whose composite holds a pattern (no layer is needed:
// the views read the composite and its reduced copies only).
inline std::unique_ptr<Pic> patterned_picture(int w, int h)
{
    auto pic = std::make_unique<Pic>(installed_services().get_tile_mgr(), w, h);
    c_dib24* composite = pic->composite.get();
    for (int y = 1; y <= h; ++y) {
        BYTE* p = composite->pixel_ptr(1, y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = BYTE(x * 7 + y);
            p[1] = BYTE(x ^ y);
            p[2] = BYTE(y * 3);
        }
    }
    for (auto& level : pic->reduced)
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                level->update_tile(c, r);
    return pic;
}

}  // namespace paint::bench
