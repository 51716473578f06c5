#include "panels/brush_panel_layout.h"

#include <vector>

#include "foundation/settings/settings_registry.h"
#include "ui/layout_builder.h"

using sgui::layout_control;
using sgui::make_layout_control;

namespace {

constexpr auto S_ = make_layout_control<sgui::TFPSlider>;
constexpr auto S2_ = make_layout_control<sgui::TFPSlider2>;
constexpr auto M_ = make_layout_control<sgui::TMenuList>;
constexpr auto C_ = make_layout_control<sgui::TFPCheckBox>;
constexpr auto L_ = make_layout_control<TLabel>;
constexpr auto SEP_ = make_layout_control<sgui::TFPSeparator>;

}  // namespace

TBrushCtrl1ObjectBase::TBrushCtrl1ObjectBase()
{
    const int s = get_ui_int("slider_height", 17);
    const int m = get_ui_int("menu_list_height", 17);
    const int c = get_ui_int("check_box_height", 17);
    // The designed places; the panel object lays every control out again.
    const layout_control controls[] = {
        {S2_, "", 8, 60, 241, s},         // size
        {S_, "", 8, 80, 241, s},          // opacity
        {S2_, "", 8, 100, 241, s},        // spacing
        {M_, "", 48, 22, 201, m},         // blend
        {M_, "", 48, 2, 201, m},          // type
        {S_, "", 8, 192, 241, s},         // texture
        {M_, "", 48, 40, 80, m},          // brush-image folder
        {M_, "", 132, 40, 117, m},        // brush image
        {S_, "", 8, 272, 241, s},         // mix
        {S2_, "", 8, 292, 241, s},        // supplement
        {L_, "画像", 8, 42, 36, 12},
        {L_, "筆圧", 8, 576, 36, 12},
        {M_, "", 48, 574, 201, m},        // pressure target
        {S_, "", 8, 596, 241, s},         // min size
        {S_, "", 8, 616, 241, s},         // min opacity
        {S_, "", 8, 636, 241, s},         // correct
        {L_, "描画", 8, 24, 36, 12},
        {L_, "Ｔ画像", 8, 172, 36, 12},
        {L_, "混色", 8, 252, 36, 12},
        {SEP_, "", 0, 130, 259, 12},      // texture section
        {SEP_, "", 0, 232, 259, 12},      // mix section
        {SEP_, "", 0, 556, 259, 12},      // pressure section
        {S_, "", 8, 312, 241, s},         // mix S
        {S_, "", 8, 332, 241, s},         // supplement S
        {L_, "T効果", 8, 150, 36, 12},
        {M_, "", 48, 148, 201, m},        // texture effect
        {L_, "種類", 8, 4, 36, 12},
        {M_, "", 48, 170, 80, m},         // texture folder
        {S2_, "", 8, 536, 241, s},        // jitter
        {M_, "", 132, 170, 117, m},       // texture
        {L_, "回転", 8, 440, 36, 12},
        {SEP_, "", 0, 420, 259, 12},      // rotation section
        {S_, "", 8, 460, 241, s},         // rotation
        {S_, "", 8, 480, 241, s},         // rotation point
        {S_, "", 8, 500, 241, s},         // random rotation
        {S_, "", 8, 520, 241, s},         // random min size
        {S_, "", 8, 352, 241, s},         // blur
        {M_, "", 48, 250, 201, m},        // mix mode
        {S_, "", 8, 372, 241, s},         // mix blur
        {M_, "", 48, 438, 201, m},        // rotation mode
        {C_, "ｱﾝﾁｴｲﾘｱｽ", 8, 680, 97, c},
        {C_, "曲線補間", 8, 700, 97, c},
        {C_, "スプレー", 8, 720, 97, c},
        {C_, "テクスチャ反転", 8, 212, 97, c},
        {C_, "ブラシ円", 8, 740, 97, c},
        {C_, "フボ補正", 8, 656, 97, c},
    };
    const sgui::layout_table table{259, 814, "", controls};
    Panel = sgui::build_layout_panel(table);
    const sgui::layout_binding made("TBrushCtrl1ObjectBase", Panel, table);
    int row = 0;
    const auto next = [&]<class T>(T*& field) { field = made.at<T>(row++); };
    next(SizeSlider), next(OpacitySlider), next(SpacingSlider), next(BlendList), next(TypeList);
    next(TextureSlider), next(BitmapFolderList), next(BitmapList), next(MixSlider), next(SupplementSlider);
    next(ImageLabel), next(PressureLabel), next(PressureList), next(MinSizeSlider), next(MinOpacitySlider);
    next(CorrectSlider), next(BlendLabel), next(TextureImageLabel), next(MixLabel), next(TextureHeader);
    next(MixHeader), next(PressureHeader), next(MixSSlider), next(SupplementSSlider), next(TextureEffectLabel);
    next(TextureEffectList), next(TypeLabel), next(TextureFolderList), next(JitterSlider), next(TextureList);
    next(RotationLabel), next(RotationHeader), next(RotationSlider), next(RotationPointSlider);
    next(RandomRotationSlider), next(RandomMinSizeSlider), next(BlurSlider), next(MixModeList), next(MixBlurSlider);
    next(RotationList), next(AntialiasBox), next(InterpolationBox), next(SprayBox), next(TextureInvertBox);
    next(BrushCircleBox), next(CorrectionBox);

    // Every label after the first takes the labels' font.
    const int font_size = get_ui_int("label_font_size", 9);
    const AnsiString font_name = get_ui_string("label_font_name", "MSゴシック");
    for (TLabel* label : {PressureLabel, BlendLabel, TextureImageLabel, MixLabel, TextureEffectLabel, TypeLabel,
                          RotationLabel}) {
        label->Font()->SetSize(font_size);
        label->Font()->SetName(font_name);
    }
}

TBrushCtrl1ObjectBase::~TBrushCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}
