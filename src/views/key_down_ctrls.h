// The brush-size slider placed on the canvas while the key bound to the
// brush tool is held.
#pragma once

#include <memory>

namespace sgui {
class TFPSlider;
class TFPSlider2;
}  // namespace sgui

namespace paint {

class CanvasView;

class c_key_down_ctrls {
public:
    // The slider "サイズ" over 1 .. the largest brush size, at the current
    // brush's size.
    explicit c_key_down_ctrls(CanvasView* view);
    virtual ~c_key_down_ctrls();
    c_key_down_ctrls(const c_key_down_ctrls&) = delete;
    c_key_down_ctrls& operator=(const c_key_down_ctrls&) = delete;

    // At (0, 0, 100, 20) on the canvas control.
    void show();
    virtual void hide();

    std::unique_ptr<sgui::TFPSlider2> slider;
    CanvasView* view;

private:
    // The brush takes the slider's size; the circle shows while the knob
    // is held.
    void on_slider_change(sgui::TFPSlider* changed);
};

}  // namespace paint
