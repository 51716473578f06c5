/*
 * Pairs the set list with the shown set's entries and sizes both from a given width and the row
 * count.
 */
#include "panels/brush_set_panel.h"

#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"

namespace paint {

int brush_set_rows_height() { return get_ui_int("brush_set_item_height", 17) * brush_set_count + 2; }

}  // namespace paint

TBrushSetPanel::TBrushSetPanel(TComponent* owner) : TWinControl2(owner)
{
    focus_on_click = false;
    list = new TBrushSetList(this);
    list->SetParent(this);
    set = new TBrushSet(this);
    set->SetParent(this);
    list->set_brush_set_panel(set);
}

void TBrushSetPanel::fit_width(int width)
{
    const int h = paint::brush_set_rows_height();
    list->SetBounds(2, 0, width / 2 - 4, h);
    // With a width of 184 the list spans 2 to 90 and the set spans 94 to 182.
    const int set_left = width / 2 + 2;
    set->SetBounds(set_left, 0, width - 2 - set_left, h);
    SetBounds(Left(), Top(), width, h);
}
