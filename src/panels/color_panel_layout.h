// The generated layout of the colour panel: the root panel and its colour
// controls as first placed, and the popup menu's sixteen items. The colour
// panel object (dialogs/color_panel_object.h) stacks and wires them.
#pragma once

#include "platform/vcl/panel.h"
#include "platform/vcl/popup_menu.h"
#include "ui/color_pair.h"
#include "ui/fp_object.h"
#include "ui/menu_list.h"

class THSVControl;
class TRGBControl;
class TSwatchControl;
class THSVSliders;

class TColorCtrl1ObjectBase : public TFPUIObject {
public:
    TColorCtrl1ObjectBase();
    ~TColorCtrl1ObjectBase() override;

    TPanel* Panel = nullptr;
    paint::TFBColorControl* FBColor1 = nullptr;
    THSVControl* HSVControl1 = nullptr;
    TRGBControl* RGBControl1 = nullptr;
    sgui::TPopupButton* PopupButton1 = nullptr;
    TSwatchControl* SwatchControl1 = nullptr;
    THSVSliders* HSVSliders1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    // The menu's items in order; the separators are null.
    TMenuItem* HsvItem = nullptr;
    TMenuItem* HsvSliderItem = nullptr;
    TMenuItem* RgbItem = nullptr;
    TMenuItem* SwatchItem = nullptr;
    TMenuItem* LoadSwatchItem = nullptr;
    TMenuItem* SaveSwatchItem = nullptr;
    TMenuItem* OptionItem = nullptr;
    TMenuItem* SelectColorItem = nullptr;
    TMenuItem* BackgroundColorItem = nullptr;
    TMenuItem* BackgroundWhiteItem = nullptr;
    TMenuItem* BrushCircleColorItem = nullptr;
    TMenuItem* RulerColorItem = nullptr;
};
