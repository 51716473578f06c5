// The brush-set panel object: the set list, the chosen set's entries, the
// register, delete, up and down buttons and a popup menu from which any
// named entry of any set loads into the current brush. One sits in the
// brush-set window and one in every tool window that lists "brush_set".
#pragma once

#include "panels/brush_set_layout.h"

class TBrushCtrl2Object : public TBrushCtrl2ObjectBase {
public:
    TBrushCtrl2Object();
    // W = the root's client width, half = (W - 38) / 2: the list at 2 and
    // the grid at half + 2, both half - 4 wide; set and delete at W - 36
    // (34 wide), up and down at W - 30, the popup button at the right edge.
    void layout_controls() override;
    // The popup's items, made again each time it opens: a submenu per set
    // with an item per named entry, tagged set index × 256 + entry index.
    void build_popup();
    // Loads the entry the tag names into the current brush, with its name.
    void apply_popup_tag(int tag);
    // The four buttons' one handler.
    void button_clicked(TObject* sender);
};

namespace paint {

// Registers the object as the hosted kind "brush_set".
void register_brush_set_panel_object();

}  // namespace paint
