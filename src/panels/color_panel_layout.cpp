/*
 * Builds the colour panel's starting layout. The HSV picker, RGB sliders, HSV sliders and swatches
 * stand one under the other with 7 pixels between them: the picker ends at 4 + 201 = 205 and the
 * RGB block starts at 212. The root panel is created first because it is the owner of the controls
 * and of the popup menu.
 */
#include "panels/color_panel_layout.h"

#include "panels/color_sliders.h"
#include "panels/hsv_picker.h"
#include "panels/swatches.h"
#include "ui/gdi_utils.h"

namespace {

template <class T>
T* placed(TPanel* panel, int left, int top, int width, int height)
{
    auto* control = new T(panel);
    control->SetBounds(left, top, width, height);
    control->SetParent(panel);
    return control;
}

TMenuItem* menu_item(TPopupMenu* menu, const char* caption)
{
    return sgui::add_menu_item(menu->Items, caption, nullptr);
}

}  // namespace

TColorCtrl1ObjectBase::TColorCtrl1ObjectBase()
{
    Panel = new TPanel(nullptr);
    Panel->SetBounds(0, 0, 215, 618);
    // Keeps the size its constructor gave it; just the position is set here.
    FBColor1 = new paint::TFBColorControl(Panel);
    FBColor1->SetBounds(168, 28, FBColor1->Width(), FBColor1->Height());
    FBColor1->SetParent(Panel);
    HSVControl1 = placed<THSVControl>(Panel, 4, 4, 157, 201);
    RGBControl1 = placed<TRGBControl>(Panel, 4, 212, 208, 77);
    PopupButton1 = placed<sgui::TPopupButton>(Panel, 196, 4, 17, 17);
    SwatchControl1 = placed<TSwatchControl>(Panel, 4, 388, 208, 208);
    HSVSliders1 = placed<THSVSliders>(Panel, 4, 296, 209, 85);
    PopupMenu1 = new TPopupMenu(Panel);
    HsvItem = menu_item(PopupMenu1, "HSV");
    HsvSliderItem = menu_item(PopupMenu1, "HSVスライダ");
    RgbItem = menu_item(PopupMenu1, "RGB");
    SwatchItem = menu_item(PopupMenu1, "パレット");
    // Items appear in the order of these calls; a separator's pointer is dropped.
    menu_item(PopupMenu1, "-");
    LoadSwatchItem = menu_item(PopupMenu1, "パレット読み込み...");
    SaveSwatchItem = menu_item(PopupMenu1, "パレット保存...");
    menu_item(PopupMenu1, "-");
    OptionItem = menu_item(PopupMenu1, "設定");
    menu_item(PopupMenu1, "-");
    SelectColorItem = menu_item(PopupMenu1, "選択範囲表示の色を変更");
    BackgroundColorItem = menu_item(PopupMenu1, "背景色を変更");
    BackgroundWhiteItem = menu_item(PopupMenu1, "背景色を白に変更");
    menu_item(PopupMenu1, "-");
    BrushCircleColorItem = menu_item(PopupMenu1, "ブラシ円の色を変更");
    RulerColorItem = menu_item(PopupMenu1, "定規の色を変更");
}

TColorCtrl1ObjectBase::~TColorCtrl1ObjectBase()
{
    // Deleting the owner deletes the controls and the menu with it, so they must not be deleted
    // separately.
    delete Panel;
    Panel = nullptr;
}
