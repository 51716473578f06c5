// The side panels' brush-set panel: the brush-set list on the left half and
// the shown set's entries on the right, linked, both as high as the rows
// of every set need.
#pragma once

#include "panels/brush_set_controls.h"

class TBrushSetPanel : public sgui::TWinControl2 {
public:
    explicit TBrushSetPanel(TComponent* owner);
    // The list at (2, 0), W / 2 - 4 wide; the set from W / 2 + 2 to W - 2;
    // both and the panel brush_set_rows_height() high.
    void fit_width(int width) override;

    TBrushSetList* list;
    TBrushSet* set;
};

namespace paint {

// ui.cfg "brush_set_item_height" (17) × the brush-set count + 2.
int brush_set_rows_height();

}  // namespace paint
