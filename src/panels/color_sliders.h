// The colour slider blocks: three sliders each for red, green and blue
// (TRGBControl) and for hue, saturation and value (THSVSliders), bound to
// the colour manager's select colour. They follow the select colour and a
// switch of the select index; a back-colour change moves nothing.
#pragma once

#include "brush/color_mgr.h"
#include "ui/control_bases.h"
#include "ui/slider.h"

// 0 to 255, shown as whole numbers.
class TRGBSlider : public sgui::TFPSlider {
public:
    explicit TRGBSlider(TComponent* owner);
};

// What the two blocks share: three sliders at (5, 1), (5, 27) and (5, 53),
// the client width less 10 wide and 24 high, and the colour listener.
class TColorSliderBlock : public sgui::TWinControl2 {
public:
    explicit TColorSliderBlock(TComponent* owner);
    ~TColorSliderBlock() override;

    void on_resized() override;
    // The sliders take the colour's components.
    virtual void show_color(const c_color& color) = 0;
    // A slider moved by the user: the select colour takes its component.
    virtual void on_slider(sgui::TFPSlider* slider) = 0;

    class c_slider_color_ui : public paint::ColorListener {
    public:
        explicit c_slider_color_ui(TColorSliderBlock* owner) : owner_(owner) {}
        void on_color_changed(c_color color, int index) override;
        void on_select_index_changed(c_color color, int index) override;

    private:
        TColorSliderBlock* owner_;
    };

    sgui::TFPSlider* sliders[3] = {nullptr, nullptr, nullptr};

protected:
    // Parents the sliders, wires them and starts listening.
    void attach(const char* const captions[3]);

private:
    c_slider_color_ui listener_{this};
};

class TRGBControl : public TColorSliderBlock {
public:
    explicit TRGBControl(TComponent* owner);
    void show_color(const c_color& color) override;
    void on_slider(sgui::TFPSlider* slider) override;
};

class THSVSliders : public TColorSliderBlock {
public:
    explicit THSVSliders(TComponent* owner);
    void show_color(const c_color& color) override;
    void on_slider(sgui::TFPSlider* slider) override;
};
