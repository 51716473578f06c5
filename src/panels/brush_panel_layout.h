// The generated layout of the brush-settings panel: the root panel (259 x
// 814) and its sliders, lists, labels, section bars and check boxes, in the
// order of the fields. Slider, list and check-box heights follow ui.cfg
// ("slider_height", "menu_list_height", "check_box_height", 17 each), the
// labels' font "label_font_size" and "label_font_name". The panel object
// places them all again.
#pragma once

#include "panels/panel_decorations.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "ui/check_box.h"
#include "ui/fp_object.h"
#include "ui/menu_list.h"
#include "ui/slider.h"

class TBrushCtrl1ObjectBase : public TFPUIObject {
public:
    TBrushCtrl1ObjectBase();
    ~TBrushCtrl1ObjectBase() override;

    TPanel* Panel = nullptr;
    sgui::TFPSlider2* SizeSlider = nullptr;
    sgui::TFPSlider* OpacitySlider = nullptr;
    sgui::TFPSlider2* SpacingSlider = nullptr;
    sgui::TMenuList* BlendList = nullptr;
    sgui::TMenuList* TypeList = nullptr;
    sgui::TFPSlider* TextureSlider = nullptr;
    sgui::TMenuList* BitmapFolderList = nullptr;
    sgui::TMenuList* BitmapList = nullptr;
    sgui::TFPSlider* MixSlider = nullptr;
    sgui::TFPSlider2* SupplementSlider = nullptr;
    TLabel* ImageLabel = nullptr;
    TLabel* PressureLabel = nullptr;
    sgui::TMenuList* PressureList = nullptr;
    sgui::TFPSlider* MinSizeSlider = nullptr;
    sgui::TFPSlider* MinOpacitySlider = nullptr;
    sgui::TFPSlider* CorrectSlider = nullptr;
    TLabel* BlendLabel = nullptr;
    TLabel* TextureImageLabel = nullptr;
    TLabel* MixLabel = nullptr;
    sgui::TFPSeparator* TextureHeader = nullptr;
    sgui::TFPSeparator* MixHeader = nullptr;
    sgui::TFPSeparator* PressureHeader = nullptr;
    sgui::TFPSlider* MixSSlider = nullptr;
    sgui::TFPSlider* SupplementSSlider = nullptr;
    TLabel* TextureEffectLabel = nullptr;
    sgui::TMenuList* TextureEffectList = nullptr;
    TLabel* TypeLabel = nullptr;
    sgui::TMenuList* TextureFolderList = nullptr;
    sgui::TFPSlider2* JitterSlider = nullptr;
    sgui::TMenuList* TextureList = nullptr;
    TLabel* RotationLabel = nullptr;
    sgui::TFPSeparator* RotationHeader = nullptr;
    sgui::TFPSlider* RotationSlider = nullptr;
    sgui::TFPSlider* RotationPointSlider = nullptr;
    sgui::TFPSlider* RandomRotationSlider = nullptr;
    sgui::TFPSlider* RandomMinSizeSlider = nullptr;
    sgui::TFPSlider* BlurSlider = nullptr;
    sgui::TMenuList* MixModeList = nullptr;
    sgui::TFPSlider* MixBlurSlider = nullptr;
    sgui::TMenuList* RotationList = nullptr;
    sgui::TFPCheckBox* AntialiasBox = nullptr;
    sgui::TFPCheckBox* InterpolationBox = nullptr;
    sgui::TFPCheckBox* SprayBox = nullptr;
    sgui::TFPCheckBox* TextureInvertBox = nullptr;
    sgui::TFPCheckBox* BrushCircleBox = nullptr;
    sgui::TFPCheckBox* CorrectionBox = nullptr;
};
