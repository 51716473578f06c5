// Small picture views for panels: a view tied to a main view, and the
// layer view, which shows the current layer's painting surface and follows
// the main view's zoom (scaled to its own size), rotation and centre.
#pragma once

#include "views/pic_view.h"

namespace paint {

class Layer;

class c_sub_view : public PicView {
public:
    c_sub_view(TControl* control, TCanvas* canvas, Pic* pic) : PicView(control, canvas, pic) {}

    // Input slots; a sub-view takes no input of its own.
    virtual void sub_down(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void sub_drag(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void sub_up(int /*x*/, int /*y*/, int /*keys*/) {}
    virtual void sub_hover(int /*x*/, int /*y*/, int /*keys*/) {}

    PicView* main_view = nullptr;  // not owned
};

class c_layer_view : public c_sub_view {
public:
    c_layer_view(TControl* control, TCanvas* canvas, Pic* pic);

    // Follows the current layer, the mirror setting and the main view,
    // applying a transform only when it changed; then renders.
    void render_idle(int* budget, bool* done) override;

    Layer* shown_layer = nullptr;
    double applied_zoom = 0, applied_angle = 0;
    double applied_center_x = 0, applied_center_y = 0;
};

}  // namespace paint
