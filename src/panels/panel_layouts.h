// The generated layouts of the side panels: each class builds the root
// panel and the controls of one panel, in the order of its fields, and
// nothing else (ui/fp_object.h describes the pattern). The panel objects
// bind, wire and lay them out again.
//
// Generated from one table per layout; the layouts whose controls come
// later (colour, brush settings, brush sets) are added with them.
#pragma once

#include "platform/vcl/buttons.h"
#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "ui/check_box.h"
#include "ui/fp_object.h"
#include "ui/layout_builder.h"
#include "ui/menu_list.h"
#include "ui/slider.h"
#include "ui/spline_ctrl.h"

// Slider1 shares its line with buttons 1 to 4, ExpSlider1 with buttons 5 and 6. The control fields
// start null and are filled by the constructor, so a derived constructor's body can use them at
// once, but a member initialised before the base is complete cannot.
class TNaviPanelObjectBase : public TFPUIObject {
public:
    TNaviPanelObjectBase();
    ~TNaviPanelObjectBase() override;
    // Owned by this object and deleted with it. Code that deletes the panel earlier has to set
    // this to null as well, or it would be deleted twice.
    TPanel* Panel = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    sgui::TFPSlider2* ExpSlider1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
};

// The layout fills only the bottom 25 pixels of this panel; the 368 above the button bar are left
// for whatever the panel object puts there.
class TChannelCtrl1ObjectBase : public TFPUIObject {
public:
    TChannelCtrl1ObjectBase();
    ~TChannelCtrl1ObjectBase() override;
    TPanel* Panel = nullptr;
    // Parent of all six buttons, so moving or hiding it takes them along.
    TPanel* SubPanel1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
};

// A bar of controls at the top and a row of buttons at the bottom. At the designed size and
// default button size, 457 - 57 - 21 = 379 pixels stay free between them.
class TLayerCtrl1ObjectBase : public TFPUIObject {
public:
    TLayerCtrl1ObjectBase();
    ~TLayerCtrl1ObjectBase() override;
    TPanel* Panel = nullptr;
    // Parent of the list, the slider, the popup button and both check boxes. Its height of 57 is
    // just enough for the check boxes, which end at 40 + 17.
    TPanel* SubPanel1 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TPopupButton* PopupButton1 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
    sgui::TFPCheckBox* CheckBox2 = nullptr;
    // Parent of the three speed buttons. Its height and their sides are the same setting, so they
    // fill it from top to bottom.
    TPanel* SubPanel2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
};

// From top to bottom: Label1 beside MenuList1, the spline, the two sliders, then the button beside
// the check box.
class TRulerCtrlObjectBase : public TFPUIObject {
public:
    TRulerCtrlObjectBase();
    ~TRulerCtrlObjectBase() override;
    TPanel* Panel = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    TLabel* Label1 = nullptr;
    sgui::TSplineCtrl* Spline1 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
};

// The check boxes are told apart only by caption: 1 is bold, 2 is italic and 3 is repeat.
class TTextCtrlObjectBase : public TFPUIObject {
public:
    TTextCtrlObjectBase();
    ~TTextCtrlObjectBase() override;
    TPanel* Panel = nullptr;
    TLabel* Label1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TMemo* Memo1 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
    sgui::TFPCheckBox* CheckBox2 = nullptr;
    sgui::TFPCheckBox* CheckBox3 = nullptr;
};

// Label and list of the same number belong together: 1 is ctrl, 2 shift, 3 alt, 4 alt with space,
// and 5 the 無変換 key. The order of declaration changes from label first to list first at the fourth
// pair.
class TKeyCtrlObjectBase : public TFPUIObject {
public:
    TKeyCtrlObjectBase();
    ~TKeyCtrlObjectBase() override;
    TPanel* Panel = nullptr;
    TLabel* Label1 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    TLabel* Label2 = nullptr;
    sgui::TMenuList* MenuList2 = nullptr;
    TLabel* Label3 = nullptr;
    sgui::TMenuList* MenuList3 = nullptr;
    sgui::TMenuList* MenuList4 = nullptr;
    TLabel* Label4 = nullptr;
    sgui::TMenuList* MenuList5 = nullptr;
    TLabel* Label5 = nullptr;
};

// Slider1 stands above the two buttons; sliders 2 to 4 and the list stand below them.
class TPageCtrlObjectBase : public TFPUIObject {
public:
    TPageCtrlObjectBase();
    ~TPageCtrlObjectBase() override;
    TPanel* Panel = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    sgui::TFPSlider* Slider3 = nullptr;
    sgui::TFPSlider* Slider4 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
};

// Buttons 1 to 4 form the upper row and 5 to 8 the lower one, so numbers run left to right even
// though SpeedButton8 is declared after Slider2.
class TCBrushTool1ObjectBase : public TFPUIObject {
public:
    TCBrushTool1ObjectBase();
    ~TCBrushTool1ObjectBase() override;
    TPanel* Panel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    TSpeedButton* SpeedButton7 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
};

// The numbers do not follow the screen. From the top the order is CheckBox1, MenuList2, CheckBox2,
// Slider3, CheckBox3, Slider2, ExpSlider1, CheckBox4, Label1 with MenuList1, CheckBox6, CheckBox5,
// Slider4 and Slider1.
class TCMagicWandToolObjectBase : public TFPUIObject {
public:
    TCMagicWandToolObjectBase();
    ~TCMagicWandToolObjectBase() override;
    TPanel* Panel = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    sgui::TFPSlider* Slider3 = nullptr;
    sgui::TFPSlider2* ExpSlider1 = nullptr;
    TLabel* Label1 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    sgui::TFPSlider* Slider4 = nullptr;
    sgui::TMenuList* MenuList2 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
    sgui::TFPCheckBox* CheckBox2 = nullptr;
    sgui::TFPCheckBox* CheckBox3 = nullptr;
    sgui::TFPCheckBox* CheckBox4 = nullptr;
    sgui::TFPCheckBox* CheckBox5 = nullptr;
    sgui::TFPCheckBox* CheckBox6 = nullptr;

    // Stacks the controls from the top by the check-box, menu-list and
    // slider heights (ui.cfg "check_box_height", "menu_list_height",
    // "slider_height"); the builder runs it after the designed layout.
    void second_pass(int c, int m, int s);
};

// Take care when sharing code with the magic wand panel: 隣接 is CheckBox3 here but CheckBox4 there,
// and サイズ指定 is CheckBox4 here but CheckBox3 there. Check boxes 1 and 2 have the same captions in
// both.
class TBucketToolObjectBase : public TFPUIObject {
public:
    TBucketToolObjectBase();
    ~TBucketToolObjectBase() override;
    TPanel* Panel = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    sgui::TFPSlider* Slider3 = nullptr;
    sgui::TFPSlider2* ExpSlider1 = nullptr;
    TLabel* Label1 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    sgui::TMenuList* MenuList2 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
    sgui::TFPCheckBox* CheckBox2 = nullptr;
    sgui::TFPCheckBox* CheckBox3 = nullptr;
    sgui::TFPCheckBox* CheckBox4 = nullptr;
};

// The antialias box is CheckBox1 here, while the bucket and magic wand panels have it as
// CheckBox2. CheckBox2 here is captioned 追加, to add.
class TLassoToolObjectBase : public TFPUIObject {
public:
    TLassoToolObjectBase();
    ~TLassoToolObjectBase() override;
    TPanel* Panel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    TLabel* Label1 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
    sgui::TFPCheckBox* CheckBox2 = nullptr;
};

// None of these controls has a caption in the table, so their texts or pictures have to be set
// after construction.
class TGradationToolObjectBase : public TFPUIObject {
public:
    TGradationToolObjectBase();
    ~TGradationToolObjectBase() override;
    TPanel* Panel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    sgui::TMenuList* MenuList2 = nullptr;
};

// Buttons 1 to 5 are the upper row and 6 to 10 the lower one, left to right in both. Label1 names
// MenuList1, which stands to its right.
class TShapeToolObjectBase : public TFPUIObject {
public:
    TShapeToolObjectBase();
    ~TShapeToolObjectBase() override;
    TPanel* Panel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    sgui::TFPSlider* Slider1 = nullptr;
    sgui::TFPSlider* Slider2 = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
    TLabel* Label1 = nullptr;
    TSpeedButton* SpeedButton7 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    TSpeedButton* SpeedButton9 = nullptr;
    TSpeedButton* SpeedButton10 = nullptr;
    sgui::TFPCheckBox* CheckBox1 = nullptr;
};

// The smallest of the layouts, with one list below the root panel's top edge.
class TSpuitToolObjectBase : public TFPUIObject {
public:
    TSpuitToolObjectBase();
    ~TSpuitToolObjectBase() override;
    TPanel* Panel = nullptr;
    sgui::TMenuList* MenuList1 = nullptr;
};

// Numbers run left to right and then down: 1 alone, 2 and 3, 4 to 6, 7 to 9. None of the buttons
// has a caption in the table.
class TVectorToolObjectBase : public TFPUIObject {
public:
    TVectorToolObjectBase();
    ~TVectorToolObjectBase() override;
    TPanel* Panel = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    TSpeedButton* SpeedButton7 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    TSpeedButton* SpeedButton9 = nullptr;
};

namespace paint {

// The tables of the layouts above that do not depend on ui.cfg, by class
// name; null otherwise. Tests read them.
const sgui::layout_table* find_panel_layout(const char* class_name);

}  // namespace paint
