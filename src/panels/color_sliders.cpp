/*
 * Keeps two blocks of three sliders and the colour manager's select colour in step. A slider moved
 * by the user reaches on_slider, which takes the whole select colour, replaces one component and
 * writes it back. In the other direction the manager's listener calls reach show_color, which sets
 * all three sliders.
 */
#include "panels/color_sliders.h"

#include <cmath>

namespace {

int truncated(const sgui::TFPSlider* slider) { return int(std::trunc(slider->value)); }

// Clamps before narrowing, since a plain cast would wrap 256 to 0.
BYTE channel(int v) { return BYTE(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

TRGBSlider::TRGBSlider(TComponent* owner) : sgui::TFPSlider(owner)
{
    set_range(0, 255);
    display_max = 255;
    precision = 1;
}

TColorSliderBlock::TColorSliderBlock(TComponent* owner) : sgui::TWinControl2(owner)
{
    focus_on_click = false;
    SetHeight(85);
}

TColorSliderBlock::~TColorSliderBlock()
{
    // The manager may already be gone at shutdown, hence the test.
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->remove_listener(&listener_);
}

// Must be called from the derived constructor once the three sliders exist: it uses the virtual
// show_color, which the base constructor could not reach. The first values are set before
// on_change is connected, so filling the sliders writes nothing back to the manager.
void TColorSliderBlock::attach(const char* const captions[3])
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (colors)
        show_color(colors->get_select_color());
    for (int i = 0; i < 3; ++i) {
        sliders[i]->caption = captions[i];
        sliders[i]->on_change = [this](sgui::TFPSlider* s) { on_slider(s); };
        sliders[i]->SetParent(this);
    }
    on_resized();
    if (colors)
        colors->add_listener(&listener_);
}

void TColorSliderBlock::on_resized()
{
    for (int i = 0; i < 3; ++i)
        if (sliders[i])
            sliders[i]->SetBounds(5, 1 + 26 * i, Width() - 10, 24);
}

void TColorSliderBlock::c_slider_color_ui::on_color_changed(c_color color, int index)
{
    // A change of the colour that is not selected, such as the back colour, is ignored.
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (colors && index == colors->select_index)
        owner_->show_color(color);
}

void TColorSliderBlock::c_slider_color_ui::on_select_index_changed(c_color color, int) { owner_->show_color(color); }

// ---- RGB ----

TRGBControl::TRGBControl(TComponent* owner) : TColorSliderBlock(owner)
{
    for (auto*& s : sliders) s = new TRGBSlider(this);
    static const char* const captions[3] = {"R", "G", "B"};
    attach(captions);
}

void TRGBControl::show_color(const c_color& color)
{
    sliders[0]->set_value(color.rgb.r);
    sliders[1]->set_value(color.rgb.g);
    sliders[2]->set_value(color.rgb.b);
}

void TRGBControl::on_slider(sgui::TFPSlider* slider)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    Rgb c = colors->get_select_rgb();
    const BYTE v = channel(truncated(slider));
    if (slider == sliders[0])
        c.r = v;
    else if (slider == sliders[1])
        c.g = v;
    else
        c.b = v;
    colors->set_select_rgb(RGB(c.r, c.g, c.b));
}

// ---- HSV ----

THSVSliders::THSVSliders(TComponent* owner) : TColorSliderBlock(owner)
{
    // Hue stops at 359 because 360 is the same hue as 0. Saturation and value run to 255 but have
    // a shown maximum of 100.
    const int maxima[3] = {359, 255, 255}, shown[3] = {359, 100, 100};
    for (int i = 0; i < 3; ++i) {
        sliders[i] = new sgui::TFPSlider(this);
        sliders[i]->set_range(0, maxima[i]);
        sliders[i]->display_max = shown[i];
        sliders[i]->precision = 1;
    }
    static const char* const captions[3] = {"H", "S", "V"};
    attach(captions);
}

void THSVSliders::show_color(const c_color& color)
{
    sliders[0]->set_value(color.hsv.h);
    sliders[1]->set_value(color.hsv.s);
    sliders[2]->set_value(color.hsv.v);
}

void THSVSliders::on_slider(sgui::TFPSlider* slider)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    // Starts from the manager's HSV, so the two components not being moved keep their values.
    c_hsv hsv = colors->get_select_hsv();
    const int v = truncated(slider);
    if (slider == sliders[0])
        hsv.h = v < 0 ? 0 : v > 359 ? 359 : v;
    else if (slider == sliders[1])
        hsv.s = channel(v);
    else
        hsv.v = channel(v);
    colors->set_select_hsv(hsv);
}
