// The bases of every custom control: a windowed one (TWinControl2) and a
// windowless one (TGraphicControl2). They turn window messages into virtual
// handlers with plain arguments and keep the button state that tells a drag
// from a hover.
//
// Mouse handlers take (x, y, keys): client coordinates (negative while a
// captured drag leaves the control to the left or above) and the message's
// MK_ flags. When the mouse capture passes to another window outside the
// control's own button-up, the control forgets its buttons without calling
// a handler, so a lost button-up never leaves it dragging; a graphic control
// forgets them when its parent loses the capture.
#pragma once

#include "platform/vcl/controls.h"

namespace sgui {

// The windowed control that took the capture on a left button-down (null
// when none); cleared on its button-up.
extern HWND captured_window;

class TFPScrollBox;

class TWinControl2 : public TCustomControl {
public:
    explicit TWinControl2(TComponent* owner);
    ~TWinControl2() override;

    // Invalidates the whole client area without erasing, when the control
    // and its parent have windows.
    void invalidate_no_erase();
    // Gives a child of the scroll box its content bounds and their size.
    static void set_layout_size(TFPScrollBox* box, TWinControl2* control, int left, int top, int width, int height);

    void Paint() override;
    virtual void fit_width(int width);
    virtual void on_left_down(int x, int y, int keys);
    virtual void on_left_double_click(int x, int y, int keys);
    virtual void on_left_drag(int x, int y, int keys);
    virtual void on_left_up(int x, int y, int keys);
    virtual void on_right_down(int x, int y, int keys);
    virtual void on_right_drag(int x, int y, int keys);
    virtual void on_right_up(int x, int y, int keys);
    virtual void on_mouse_hover(int x, int y, int keys);
    virtual void on_pen_proximity(int lparam);
    // The window that lost the focus.
    virtual void on_focus_set(HWND previous);
    // The window that receives the focus.
    virtual void on_focus_lost(HWND next);
    virtual void on_key_down(int vk);
    virtual void on_key_up(int vk);
    virtual void on_char(char c);
    virtual void on_text_input(AnsiString text);
    virtual void on_paint();
    virtual void paint_to(TCanvas* canvas, int x, int y);
    virtual void on_resized();
    virtual void on_reserved();
    virtual void on_idle();

    void WndProc(TMessage& message) override;

    int content_left = 0;
    int content_top = 0;
    int content_width = 0;
    int content_height = 0;
    bool right_down = false;
    bool left_down = false;
    bool erase_background = true;
    bool focus_on_click = true;
    bool mouse_enabled = true;

private:
    bool in_button_up_ = false;
};

class TGraphicControl2 : public TGraphicControl {
public:
    explicit TGraphicControl2(TComponent* owner);
    ~TGraphicControl2() override;

    // Paints at once on the parent's window when the control is shown and
    // the parent has a window.
    void paint_now();

    void Paint() override;
    virtual void fit_width(int width);
    virtual void on_left_down(int x, int y, int keys);
    virtual void on_left_double_click(int x, int y, int keys);
    virtual void on_left_drag(int x, int y, int keys);
    virtual void on_left_up(int x, int y, int keys);
    virtual void on_right_down(int x, int y, int keys);
    virtual void on_right_up(int x, int y, int keys);
    virtual void on_paint();
    virtual void paint_at(TCanvas* canvas, int x, int y);
    // Shown: paint_at at the control's own offset.
    virtual void paint_to(TCanvas* canvas, int x, int y);
    virtual void on_resized();
    virtual void on_reserved();
    virtual void on_idle();

    void WndProc(TMessage& message) override;

    bool left_down = false;
    bool right_down = false;
};

}  // namespace sgui
