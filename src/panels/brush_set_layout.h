// The generated layout of the brush-set panel object (ui/fp_object.h
// describes the pattern): a 184 × 189 root panel holding the entry grid,
// the set list, the set, delete, up and down buttons, the popup button and
// the popup menu the root panel owns.
#pragma once

#include "panels/brush_set_controls.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/popup_menu.h"
#include "ui/fp_object.h"
#include "ui/menu_list.h"

class TBrushCtrl2ObjectBase : public TFPUIObject {
public:
    TBrushCtrl2ObjectBase();
    ~TBrushCtrl2ObjectBase() override;
    virtual void layout_controls() {}

    TPanel* Panel = nullptr;
    TBrushSet* BrushSet1 = nullptr;
    TBrushSetList* BrushSetList1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    sgui::TPopupButton* PopupButton1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
};
