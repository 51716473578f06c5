// A picture view on the headless screen: fake services with tile managers, a
// zoom list and a count of view changes; a plain control in a form hosting
// the view; pictures painted through a layer and recomposited as the program
// does; and helpers that read the render buffer, the blit buffer and the
// window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/dib.h"
#include "foundation/services.h"
#include "image/bitmap/bitmap.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_mgr.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "support/test_services.h"
#include "support/ui_harness.h"
#include "ui/control_bases.h"
#include "views/pic_view.h"

namespace view_fixture {

struct view_app : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    int view_changes = 0;
    std::vector<double> zoom_steps{0.0625, 0.125, 0.25, 0.5, 1, 2, 4, 8};
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
    void on_view_changed(paint::PicView*) override { ++view_changes; }
    double get_next_zoom(double z) override
    {
        for (double s : zoom_steps)
            if (int(z * 10000) < int(s * 10000))
                return s;
        return z;
    }
    double get_prev_zoom(double z) override
    {
        for (auto it = zoom_steps.rbegin(); it != zoom_steps.rend(); ++it)
            if (int(*it * 10000) < int(z * 10000))
                return *it;
        return z;
    }
};

// The plain control that hosts a view: its paint is the view's paint.
struct view_host : sgui::TWinControl2 {
    explicit view_host(TComponent* owner) : sgui::TWinControl2(owner) { erase_background = false; }
    void on_paint() override
    {
        if (view)
            view->paint();
    }
    paint::PicView* view = nullptr;
};

using rgb = std::array<int, 3>;
using pixel_fn = std::function<rgb(int x, int y)>;

// A w x h picture with one opaque layer painted by f, recomposited with its
// reduced copies.
inline std::unique_ptr<paint::Pic> make_picture(paint::TileMgr& mgr, int w, int h, const pixel_fn& f)
{
    auto pic = std::make_unique<paint::Pic>(&mgr, w, h);
    auto* layer = new paint::Layer(pic.get());
    pic->layers->insert(0, layer);
    pic->set_current_layer(layer);
    pic->rebuild_tree();
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            paint::t_tile<64, 4>* tile = layer->base_tile(c, r);
            if (!tile->data)
                mgr.alloc(tile);
            paint::t_tile_w<64, 4> px(tile);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    rgb v = f(c * 64 + x, r * 64 + y);
                    unsigned char* p = px.pixels + (y * 64 + x) * 4;
                    p[0] = static_cast<unsigned char>(v[2]);
                    p[1] = static_cast<unsigned char>(v[1]);
                    p[2] = static_cast<unsigned char>(v[0]);
                    p[3] = 255;
                }
            pic->mark_tile_dirty(nullptr, c, r);
        }
    pic->recomposite_dirty(1);
    return pic;
}

// Red, green, blue of a 24-bit buffer at (x, y), rows from the top.
inline rgb buffer_at(const c_dib24_base* dib, int x, int y)
{
    const BYTE* p = dib->pixel_ptr(x, y);
    return {p[2], p[1], p[0]};
}

inline rgb window_at(HWND hwnd, int x, int y)
{
    COLORREF c = platform::read_window_pixel(hwnd, x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Whether two buffers agree over a rectangle.
inline bool same_pixels(const c_dib24_base* a, const c_dib24_base* b, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (buffer_at(a, x, y) != buffer_at(b, x, y))
                return false;
    return true;
}

// An eight-cornered selection of half size r around (cx, cy) whose corners
// are cut at 45 degrees by cut pixels, as a lasso of eight clicks makes it.
struct octagon {
    int cx, cy, r, cut;
    bool inside(int x, int y) const
    {
        const int dx = std::abs(x - cx), dy = std::abs(y - cy);
        return dx < r && dy < r && dx + dy < 2 * r - cut;
    }
    // Inside, with a side neighbour outside: a pixel of the outline.
    bool edge(int x, int y) const
    {
        return inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
    }
    void select(paint::Pic& pic) const
    {
        const int w = pic.selection_bitmap()->width, h = pic.selection_bitmap()->height;
        paint::c_bitmap<unsigned char> mask(w, h);
        mask.fill(0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (inside(x, y))
                    mask.at(x, y) = 255;
        pic.set_selection(mask);
    }
    // Over a white picture shown at zoom 1 with view pixel (x, y) = picture
    // pixel (x - dx, y - dy): the outline pixels shown neither black nor
    // white, and the white ones with no black one within four pixels, where
    // the outline would seem broken.
    int broken_pixels(const std::function<rgb(int x, int y)>& shown, int dx, int dy) const
    {
        int broken = 0;
        for (int y = cy - r - 1; y <= cy + r + 1; ++y)
            for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
                if (!edge(x, y))
                    continue;
                const rgb c = shown(x + dx, y + dy);
                if (c == rgb{0, 0, 0})
                    continue;
                bool black_near = false;
                for (int v = y - 4; v <= y + 4 && !black_near && c == rgb{255, 255, 255}; ++v)
                    for (int u = x - 4; u <= x + 4 && !black_near; ++u)
                        black_near = edge(u, v) && shown(u + dx, v + dy) == rgb{0, 0, 0};
                broken += !black_near;
            }
        return broken;
    }
};

// The headless screen, a form with a plain control of the given client size
// and the view it hosts.
class view_test : public ::testing::Test {
protected:
    view_test() { previous_ = paint::install_services(&app); }
    ~view_test() override
    {
        if (host)
            host->view = nullptr;
        view.reset();
        delete form;
        form = nullptr;
        pic.reset();
        paint::install_services(previous_);
    }

    // A form with a host control of w x h; the view comes with show().
    void make_host(int w, int h)
    {
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, w + 20, h + 20);
        host = new view_host(form);
        host->SetBounds(0, 0, w, h);
        host->SetParent(form);
        form->Show();
        ui.run_pending();
    }

    // The view of the picture in a host of w x h, fully drawn at zoom 1.
    void show(int w, int h)
    {
        if (!form)
            make_host(w, h);
        view = std::make_unique<paint::PicView>(host, host->Canvas(), pic.get());
        host->view = view.get();
        view->invalidate();
    }

    void picture(int w, int h, const pixel_fn& f) { pic = make_picture(app.mgr, w, h, f); }

    HWND window() { return host->Handle(); }

    // Advances the virtual clock.
    void wait_ms(unsigned ms) { ui.screen().advance(ms); }

    view_app app;
    test::ui_harness ui;
    std::unique_ptr<paint::Pic> pic;
    TForm* form = nullptr;
    view_host* host = nullptr;
    std::unique_ptr<paint::PicView> view;

private:
    paint::app_services* previous_;
};

}  // namespace view_fixture
