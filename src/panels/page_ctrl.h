// The compact page control: a strip of 16-pixel tabs along the top and one
// page (any control) shown below it at a time. The current tab is framed in
// red, the others in black.
#pragma once

#include "foundation/ptrvector.h"
#include "ui/control_bases.h"

namespace paint {

class s_page_ctrl : public sgui::TWinControl2 {
public:
    class s_tab : public sgui::TGraphicControl2 {
    public:
        s_tab(TComponent* owner, s_page_ctrl* pages);
        void on_left_down(int x, int y, int keys) override;
        void on_paint() override;
        void paint_at(TCanvas* canvas, int x, int y) override;

        int tab_width = 0;
        TControl* page = nullptr;
        AnsiString caption;
        s_page_ctrl* pages;
    };

    explicit s_page_ctrl(TComponent* owner);

    // A new tab for the control, which is hidden and parented here; none
    // for a null control.
    static s_tab* add_page(s_page_ctrl* pages, const AnsiString& name, TControl* control, int tab_width);
    // Hides the old page and shows the tab's below the strip.
    static void select_tab(s_page_ctrl* pages, s_tab* tab);
    // Tabs left to right from x 0; the current page placed again.
    static void layout_tabs(s_page_ctrl* pages);

    void on_paint() override {}
    void on_resized() override { layout_tabs(this); }

    static constexpr int strip_height = 16;
    ptrvector<s_tab> tabs;  // child controls, not owned here
    s_tab* current = nullptr;
    int tab_height = strip_height;

private:
    void place_current_page();
};

}  // namespace paint
