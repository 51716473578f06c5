// The canvas control: the window the user paints in, a tab of an image
// window. It turns the control-base mouse handlers and a few raw messages
// (wheel, tablet packets and proximity) into calls of its canvas view, and
// forwards painting and resizing. Keys reach the view through the image
// window, not through this control.
#pragma once

#include "ui/control_bases.h"

namespace paint {

class CanvasView;
class Pic;
class c_view;

class TCUI : public sgui::TWinControl2 {
public:
    // No owner; a click does not take the keyboard focus.
    TCUI();

    // Runs every message inside a handler that swallows exceptions.
    void WndProc(TMessage& message) override;

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_right_down(int x, int y, int keys) override;
    void on_right_drag(int x, int y, int keys) override;
    void on_right_up(int x, int y, int keys) override;
    void on_mouse_hover(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;

    CanvasView* canvas_view = nullptr;  // null until the holder sets it
    Pic* picture = nullptr;
    c_view* holder = nullptr;

private:
    void handle(TMessage& message);
    // A capture lost outside the control's own button-up ends the press
    // the view holds, as a release where the pointer was last seen.
    void end_lost_press();

    int last_x_ = 0, last_y_ = 0;
    bool in_button_up_ = false;
};

}  // namespace paint
