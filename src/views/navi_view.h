// The navigator: a picture view that shows the whole picture fitted into a
// small control and draws on the window the quadrilateral another view (the
// main view) shows. Dragging on it moves, zooms or rotates the main view.
// Its owner picks the main view, forwards the pointer and redraws the frame
// when the main view changes.
#pragma once

#include <cstdint>

#include "views/pic_view.h"

namespace paint {

class NaviView : public PicView {
public:
    // Where a press lands: what a drag from there does.
    enum hit_class : std::uint8_t { hit_none = 0, hit_move = 1, hit_jump = 2, hit_zoom = 3, hit_rotate = 4 };

    NaviView(TControl* control, TCanvas* canvas, Pic* pic);
    ~NaviView() override;

    // Refits to the control, then reacts as every view does.
    void on_canvas_resized(Pic* resized) override;
    bool is_navigator() const override { return true; }
    void resize(int w, int h) override;
    // Every way the window gets new pixels draws the frame again after them.
    void invalidate() override;
    void paint() override;
    void update_changed_tiles() override;
    void render_idle(int* budget, bool* done) override;

    // The main view's client corners as they fall on this view, drawn with
    // the canvas's pen: the top edge darker, so the turn shows.
    void draw_view_frame();
    // Copies the frame's surroundings back from the render buffer.
    void erase_view_frame();
    // Erases the frame and draws it where the main view now is.
    void redraw_view_frame();
    std::uint8_t hit_test(int x, int y);

    virtual void on_press(int x, int y);
    virtual void on_drag(int x, int y);
    virtual void on_release();
    virtual void on_hover(int x, int y);

    PicView* main_view = nullptr;  // not owned
    std::uint8_t drag_mode = hit_none;
    double press_distance = 0.0;
    double press_angle = 0.0;
    double press_x = 0.0;
    double press_y = 0.0;
    Pos2d frame[4] = {};
    bool frame_drawn = false;

private:
    void fit_picture_to_client();
    // The main view jumps so that the picture point under (x, y) comes to its centre.
    void jump_to(int x, int y);
    // Direction from the main view's centre to the picture point under
    // (x, y); false when the truncated offset is (0, 0).
    bool angle_to(int x, int y, double& out);
};

}  // namespace paint
