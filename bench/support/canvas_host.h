// An editing canvas view for the benchmarks: the headless screen, a form
// with the canvas control, and the canvas view with its tool set, so tool
// handlers and redraws end in real blits to a window surface.
#pragma once

#include <memory>

#include "bench/support/view_host.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace paint::bench {

struct canvas_host {
    platform::headless_backend screen;
    TApplication* app = nullptr;
    TForm* form = nullptr;
    TCUI* control = nullptr;
    std::unique_ptr<CanvasView> view;

    canvas_host(Pic* pic, int w, int h)
    {
        installed_services();
        screen.install();
        app = new TApplication;
        form = new TForm(app);
        form->SetBounds(0, 0, w, h);
        control = new TCUI();
        control->SetBounds(0, 0, w, h);
        control->SetParent(form);
        form->Show();
        view = std::make_unique<CanvasView>(control, control->Canvas(), pic);
        control->canvas_view = view.get();
        control->picture = pic;
        view->resize(w, h);
    }
    ~canvas_host()
    {
        control->canvas_view = nullptr;
        view.reset();
        delete form;
        delete app;
    }
    canvas_host(const canvas_host&) = delete;
    canvas_host& operator=(const canvas_host&) = delete;

    // Everything drawn now, on the screen's clock.
    void settle()
    {
        settle_view(*view, [this](std::uint32_t ms) { screen.advance(ms); });
    }
};

}  // namespace paint::bench
