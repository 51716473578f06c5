// The simple brush panel: a fixed block of the main brush parameters
// (brush section 1) and a small page control with five pages of further
// parameters (brush section 2), every control following the current
// brush. TSimplePanel1 adds a colour section on top (HSV picker, HSV and
// RGB sliders) and is panel window 1's main page, the application's simple
// panel; s_page_ctrl_col is that colour section alone for the side panels.
#pragma once

#include "foundation/ptrvector.h"
#include "panels/page_ctrl.h"
#include "ui/control_bases.h"
#include "ui/plain_panels.h"

namespace paint {
class c_config_file;
class s_brush_slider;
class s_brush_check_box;
class s_brush_menu_list;

// The colour pages: "hsv" (an HSV picker sized for 120 pixels), "hsv s"
// (HSV sliders) and "rgb" (RGB sliders).
class s_page_ctrl_col : public s_page_ctrl {
public:
    explicit s_page_ctrl_col(TComponent* owner);
    // Width W, height 170, tabs laid out again.
    void fit_width(int width) override;
    // Adds the three colour pages to pages.
    static void add_color_pages(s_page_ctrl* pages);
};

}  // namespace paint

class TSimplePanel1B : public sgui::TWinControl2 {
public:
    explicit TSimplePanel1B(TComponent* owner);

    // Stacks the visible sections from y = 3: colour (142 × 170), brush
    // section 1, brush section 2 (142 × 230). The panel's size stays.
    virtual void relayout();
    // The same stacking at width W, then the panel becomes W × the stack.
    void fit_width(int width) override;

    // Sections: 0 colour, 1 brush section 1, 2 brush section 2. A section
    // the panel does not have is never visible.
    bool section_visible(int section) const;
    void set_section_visible(int section, bool visible);

    // The controls that follow the brush (not owned).
    ptrvector<paint::s_brush_slider> sliders;
    ptrvector<paint::s_brush_check_box> check_boxes;
    ptrvector<paint::s_brush_menu_list> menu_lists;
    paint::s_page_ctrl* color_section = nullptr;
    paint::TPanel2* brush_section1 = nullptr;
    paint::s_page_ctrl* brush_section2 = nullptr;

    static constexpr int section_width = 142;
    static constexpr int color_height = 170;
    static constexpr int brush2_height = 230;

    // The section control of that index, null when the panel has none.
    TControl* section(int index) const;

protected:
    // Stacks at width w; returns the height used.
    int stack(int w);
};

class TSimplePanel1 : public TSimplePanel1B {
public:
    explicit TSimplePanel1(TComponent* owner);
    // Each section's visibility from layout.cfg's "panel1_color_visible"
    // (only with a colour section), "panel1_brush1_visible" and
    // "panel1_brush2_visible" (missing: visible), then relayout.
    static void load_visibility(TSimplePanel1B* panel, paint::c_config_file* file);
    // Writes the keys as 1 or 0; the colour key only with a colour section.
    static void save_visibility(TSimplePanel1B* panel, paint::c_config_file* file);
};

namespace paint {

// The section commands cmd::panel_color_section, cmd::panel_brush1_section
// and cmd::panel_brush2_section (brush sections 1 and 2) on the application's
// simple panel; false and nothing without it.
bool is_simple_panel_section_visible(int command);
void toggle_simple_panel_section(int command, bool visible);
// The application's simple panel (panel window 1's main page), or null.
TSimplePanel1* application_simple_panel();

// The hosted kind "simple_panel" and the side panels' controls
// ctrl::simple_color (colour pages) and ctrl::simple_brush (the simple brush
// panel without colour).
void register_simple_panels();

}  // namespace paint
