/*
 * Tabs are child controls that pass a left press to their page control, which swaps the visible
 * page and repaints the old and new tab. Adding a page and resizing both run the left-to-right tab
 * layout, which ends by fitting the current page under the strip. Adding a page does not select
 * it, so nothing shows below the strip until select_tab is called.
 */
#include "panels/page_ctrl.h"

#include "platform/vcl/canvas.h"

namespace paint {

// ---- tab ----

s_page_ctrl::s_tab::s_tab(TComponent* owner, s_page_ctrl* pages) : TGraphicControl2(owner), pages(pages) {}

void s_page_ctrl::s_tab::on_left_down(int, int, int) { s_page_ctrl::select_tab(pages, this); }

void s_page_ctrl::s_tab::on_paint() { paint_at(Canvas(), 0, 0); }

void s_page_ctrl::s_tab::paint_at(TCanvas* canvas, int x, int y)
{
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(x + 2, y + 1, caption);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(pages && pages->current == this ? clRed : clBlack);
    canvas->FrameRect(TRect(x, y, x + Width(), y + Height()));
}

// ---- page control ----

s_page_ctrl::s_page_ctrl(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

s_page_ctrl::s_tab* s_page_ctrl::add_page(s_page_ctrl* pages, const AnsiString& name, TControl* control,
                                          int tab_width)
{
    if (!pages || !control)
        return nullptr;
    auto* tab = new s_tab(nullptr, pages);
    tab->caption = name;
    tab->page = control;
    tab->tab_width = tab_width;
    tab->SetParent(pages);
    control->Hide();
    control->SetParent(pages);
    pages->tabs.push_back(tab);
    layout_tabs(pages);
    return tab;
}

void s_page_ctrl::select_tab(s_page_ctrl* pages, s_tab* tab)
{
    // A click on the tab that is already current ends here, so its page does not flicker through a
    // hide and show.
    if (!pages || !tab || pages->current == tab)
        return;
    if (pages->current && pages->current->page)
        pages->current->page->Hide();
    s_tab* old = pages->current;
    pages->current = tab;
    // Has to follow the assignment above, since it sizes and shows whatever page current names.
    pages->place_current_page();
    if (old)
        old->Invalidate();
    tab->Invalidate();
    pages->Invalidate();
}

void s_page_ctrl::place_current_page()
{
    if (!current || !current->page)
        return;
    current->page->SetBounds(0, strip_height, Width(), Height() - strip_height);
    current->page->Show();
}

void s_page_ctrl::layout_tabs(s_page_ctrl* pages)
{
    if (!pages)
        return;
    // Tabs 40 and 60 wide land at x 0 and 40; a third would start at 100.
    int x = 0;
    for (s_tab* tab : pages->tabs) {
        tab->SetBounds(x, 0, tab->tab_width, strip_height);
        x += tab->tab_width;
    }
    pages->place_current_page();
}

}  // namespace paint
