// The generated layouts of the modal dialogs: each class builds the root
// form and the controls of one dialog, in the order of its fields, and
// nothing else (ui/fp_object.h describes the pattern). The dialog classes
// fill, wire and read them back.
#pragma once

#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/label.h"
#include "platform/vcl/std_controls.h"
#include "ui/check_box.h"
#include "ui/fp_object.h"
#include "ui/layout_builder.h"
#include "ui/menu_list.h"
#include "ui/slider.h"
#include "ui/spline_ctrl.h"

// An object of this kind lives for one showing of its dialog, so answers that must last are copied
// out of the controls before it is destroyed. The class name is also the string that
// find_dialog_layout looks up, so renaming a class here means renaming its table entry too.
class TOptionFormObjectBase : public TFPUIObject {
public:
    // The null initialisers of the fields take effect before the constructor body runs, so a
    // control that the body does not create stays null instead of holding a stray address.
    TOptionFormObjectBase();
    // Overrides a virtual destructor, so deleting the object through a TFPUIObject pointer still
    // runs this one.
    ~TOptionFormObjectBase() override;
    // This is what a dialog class hands to c_gene_form::show_modal, which sizes and places it.
    // Were it null, show_modal would return 2 and show nothing, the same answer as Cancel.
    TForm* Form = nullptr;
    sgui::TFPSlider* UndoSlider = nullptr;
    sgui::TFPSlider* RecentSlider = nullptr;
    sgui::TFPSlider* BrushSizeSlider = nullptr;
    sgui::TFPSlider* BrushSetSlider = nullptr;
    // Making Enter press this button and Escape press Cancel is left to the dialog class, as step
    // 3 of the pattern in gene_form.h says.
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    sgui::TFPCheckBox* TabletBox = nullptr;
    sgui::TFPCheckBox* CacheBox = nullptr;
    sgui::TFPCheckBox* CompressOthersBox = nullptr;
    sgui::TFPCheckBox* CompressActiveBox = nullptr;
    sgui::TFPCheckBox* CompressUndoBox = nullptr;
    // A group box has to exist before a control can be given it as parent, so keep it ahead of any
    // box meant to sit inside it.
    TGroupBox* FoldGroup = nullptr;
    sgui::TFPCheckBox* FoldBrushBox = nullptr;
    sgui::TFPCheckBox* FoldBrushSetBox = nullptr;
    sgui::TFPCheckBox* FoldColorBox = nullptr;
    sgui::TFPCheckBox* FoldLayerBox = nullptr;
    sgui::TFPCheckBox* FoldNaviBox = nullptr;
    sgui::TFPCheckBox* FoldToolOptionBox = nullptr;
    // Valid indexes are 0 to 3, and the empty braces start all four pointers as null. Code that
    // loops over the boxes has to change along with this size.
    sgui::TFPCheckBox* FoldCustomBoxes[4] = {};
    sgui::TFPCheckBox* CanvasInMainBox = nullptr;
    sgui::TFPCheckBox* NaviRotateBox = nullptr;
    sgui::TFPCheckBox* NaviZoomBox = nullptr;
};

// The field order is the creation order, so a slider added to the swatch settings belongs after
// SwatchGroup, not next to HsvSizeSlider.
class TColorConfigObjectBase : public TFPUIObject {
public:
    TColorConfigObjectBase();
    ~TColorConfigObjectBase() override;
    TForm* Form = nullptr;
    sgui::TFPSlider* HsvSizeSlider = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TGroupBox* SwatchGroup = nullptr;
    sgui::TFPSlider* XCountSlider = nullptr;
    sgui::TFPSlider* YCountSlider = nullptr;
    sgui::TFPSlider* CellWidthSlider = nullptr;
    sgui::TFPSlider* CellHeightSlider = nullptr;
};

// The four values are combo boxes, so they come back as text and need converting after OK. By the
// pattern in gene_form.h, an entry that is not a number raises the conversion error, and fields
// read before it keep their new values.
class TNewFormObjectBase : public TFPUIObject {
public:
    TNewFormObjectBase();
    ~TNewFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* NameLabel = nullptr;
    TEdit* NameEdit = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TGroupBox* SizeGroup = nullptr;
    TLabel* WidthLabel = nullptr;
    TLabel* HeightLabel = nullptr;
    TLabel* PresetLabel = nullptr;
    TLabel* ResolutionLabel = nullptr;
    TComboBox* WidthBox = nullptr;
    TComboBox* HeightBox = nullptr;
    TComboBox* PresetBox = nullptr;
    TComboBox* ResolutionBox = nullptr;
};

// Scale, width and height each have a slider and a combo box, so one quantity can be entered in
// two places. Code that handles one control of a pair has to consider the other.
class TSaveWebFormObjectBase : public TFPUIObject {
public:
    TSaveWebFormObjectBase();
    ~TSaveWebFormObjectBase() override;
    TForm* Form = nullptr;
    // Declared with a different slider class from the two below, so check that class before
    // sharing setup code among the three.
    sgui::TFPSlider2* ScaleSlider = nullptr;
    sgui::TFPSlider* WidthSlider = nullptr;
    sgui::TFPSlider* HeightSlider = nullptr;
    TLabel* ScaleLabel = nullptr;
    TLabel* WidthLabel = nullptr;
    TLabel* HeightLabel = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TComboBox* ScaleBox = nullptr;
    TComboBox* WidthBox = nullptr;
    TComboBox* HeightBox = nullptr;
};

// The curve is edited in a control of its own instead of in text fields, so there is no number to
// convert for it on OK.
class TToneCurveFormObjectBase : public TFPUIObject {
public:
    TToneCurveFormObjectBase();
    ~TToneCurveFormObjectBase() override;
    TForm* Form = nullptr;
    sgui::TSplineCtrl* Spline = nullptr;
    TLabel* ChannelLabel = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TComboBox* ChannelBox = nullptr;
};

// The edits hold text, one per side of the canvas. The numbers that stay between runs belong to
// the dialog object, since this object goes after each showing.
class TCanvasSizeFormObjectBase : public TFPUIObject {
public:
    TCanvasSizeFormObjectBase();
    ~TCanvasSizeFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* TopLabel = nullptr;
    TLabel* LeftLabel = nullptr;
    TLabel* RightLabel = nullptr;
    TLabel* BottomLabel = nullptr;
    TEdit* TopEdit = nullptr;
    TEdit* LeftEdit = nullptr;
    TEdit* RightEdit = nullptr;
    TEdit* BottomEdit = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
};

// A click on OK does not close this form by itself. The dialog class has to wire a handler that
// sets the form's modal result, which leaves room to check the amount first.
class TSelectExpandFormObjectBase : public TFPUIObject {
public:
    TSelectExpandFormObjectBase();
    ~TSelectExpandFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* AmountLabel = nullptr;
    TEdit* AmountEdit = nullptr;
    TButton* OkButton = nullptr;  // no modal result of its own
    TButton* CancelButton = nullptr;
};

// show_name_form in name_option_forms.cpp is a template that reaches Form, NameEdit, OkButton and
// CancelButton by these exact names, so renaming one here breaks its build.
class TLayerOptionFormObjectBase : public TFPUIObject {
public:
    TLayerOptionFormObjectBase();
    ~TLayerOptionFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* NameLabel = nullptr;
    TEdit* NameEdit = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
};

// Used through the same template as the layer layout, so those four names must match in both
// classes. The order of the fields may differ, as it does here, because the template goes by name.
class TChannelOptionFormObjectBase : public TFPUIObject {
public:
    TChannelOptionFormObjectBase();
    ~TChannelOptionFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* NameLabel = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TEdit* NameEdit = nullptr;
};

// Has the members show_name_form needs, but that template would fill and read only the name and
// ignore ToolBox.
class TBrushSetFormObjectBase : public TFPUIObject {
public:
    TBrushSetFormObjectBase();
    ~TBrushSetFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* NameLabel = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TEdit* NameEdit = nullptr;
    TComboBox* ToolBox = nullptr;
};

// Three choices go with the name, so reading this dialog back takes more than the name text.
class TCustomBrushFormObjectBase : public TFPUIObject {
public:
    TCustomBrushFormObjectBase();
    ~TCustomBrushFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* NameLabel = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    TEdit* NameEdit = nullptr;
    TComboBox* ToolBox = nullptr;
    TComboBox* LayerBox = nullptr;
    TComboBox* ColorBox = nullptr;
};

// The single slider sets the thumbnail size of a layer palette, and
// run_layer_palette_option_dialog creates its dialog anew for each run.
class TLayerPalOptionFormObjectBase : public TFPUIObject {
public:
    TLayerPalOptionFormObjectBase();
    ~TLayerPalOptionFormObjectBase() override;
    TForm* Form = nullptr;
    sgui::TFPSlider* SizeSlider = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
};

// The divisions are memos, which can hold several lines, so their text should not be read as one
// number without splitting it.
class TCustomGridFormObjectBase : public TFPUIObject {
public:
    TCustomGridFormObjectBase();
    ~TCustomGridFormObjectBase() override;
    TForm* Form = nullptr;
    TLabel* Division1Label = nullptr;
    TLabel* Division2Label = nullptr;
    TMemo* Division1Memo = nullptr;
    TMemo* Division2Memo = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
};

// PanelBoxes is addressed by position alone: index 0 is 色, 3 is ﾚｲﾔｰ and 12 is ﾁｬﾝﾈﾙ. Inserting a
// box in the middle shifts the meaning of each later index.
class TCreateCustomFormObjectBase : public TFPUIObject {
public:
    TCreateCustomFormObjectBase();
    ~TCreateCustomFormObjectBase() override;
    TForm* Form = nullptr;
    sgui::TMenuList* WindowList = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;
    // In creation order: 色, ﾌﾞﾗｼ, ﾌﾞﾗｼｾｯﾄ, ﾚｲﾔｰ, ﾂｰﾙｵﾌﾟｼｮﾝ, ﾅﾋﾞｹﾞｰﾀｰ,
    // ﾌﾞﾗｼ画像, ﾃｸｽﾁｬ, key, 定規, テキスト, ページ, ﾁｬﾝﾈﾙ.
    sgui::TFPCheckBox* PanelBoxes[13] = {};
};

namespace paint {

// The tables the layouts above are built from, by layout class name
// ("TNewFormObjectBase", ...); null for a name not built here. Tests read
// them to check what a layout holds.
const sgui::layout_table* find_dialog_layout(const char* class_name);

}  // namespace paint
