// The colour pair: the colour manager's two colours as overlapping squares,
// the select colour in front, and a small checkered square for the
// transparent-colour mode. A click on a square makes it the select colour;
// a click on the checkered square switches the transparent mode.
#pragma once

#include "brush/color_mgr.h"
#include "ui/control_bases.h"

namespace paint {

class TFBColorControl : public sgui::TWinControl2 {
public:
    // One colour square, bound to colour index 0 or 1.
    class TColorControl : public sgui::TGraphicControl2 {
    public:
        TColorControl(TFBColorControl* pair, int index);
        void on_left_down(int x, int y, int keys) override;
        void on_paint() override;
        int color_index;
    };
    // The transparent-mode square.
    class TTpColorControl : public sgui::TGraphicControl2 {
    public:
        explicit TTpColorControl(TFBColorControl* pair);
        void on_left_down(int x, int y, int keys) override;
        void on_paint() override;
    };
    class c_fb_color_ui : public ColorListener {
    public:
        explicit c_fb_color_ui(TFBColorControl* pair) : pair_(pair) {}
        void on_color_changed(c_color color, int index) override;
        void on_select_index_changed(c_color color, int index) override;
        void on_transparent_changed() override;

    private:
        TFBColorControl* pair_;
    };

    // The size comes from ui.cfg "fb_color_control_size" (default 40).
    explicit TFBColorControl(TComponent* owner);
    ~TFBColorControl() override;
    // The tool box's layout (28 small, 40 normal).
    void set_size(int size);

    TColorControl* squares[2] = {nullptr, nullptr};
    TTpColorControl* tp_square = nullptr;

private:
    // Parents the squares again, the select colour's last (in front).
    void stack_squares();
    c_fb_color_ui listener_{this};
};

}  // namespace paint
