// TFPButton: a push button that shows its pressed state with a sunken
// frame and calls on_click when the button is released over it. Subclasses
// draw their face over the frame (the tabs' close button is one).
#pragma once

#include "ui/control_bases.h"

namespace sgui {

class TFPButton : public TWinControl2 {
public:
    explicit TFPButton(TComponent* owner);

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_left_up(int x, int y, int keys) override;
    void on_paint() override;
    // A press released inside the button.
    virtual void on_click() {}

    bool pressed = false;

private:
    bool inside(int x, int y) const { return x >= 0 && x < Width() && y >= 0 && y < Height(); }
};

}  // namespace sgui
