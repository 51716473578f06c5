/*
 * Builds the brush panel's controls from a single table of members, captions and rectangles, and
 * deletes the root panel again on destruction. The constructor reads the configurable heights
 * first, because the table rows use them, then has the panel built and the control members filled
 * in from that same table. Only after that can the label fonts be set, since the members are null
 * until they are bound.
 */
#include "panels/brush_panel_layout.h"

#include <vector>

#include "foundation/settings/settings_registry.h"
#include "ui/layout_builder.h"

using sgui::field;
using sgui::layout_control;

TBrushCtrl1ObjectBase::TBrushCtrl1ObjectBase()
{
    // The three heights are read once and shared by all rows of their kind. The second argument is
    // the height used when ui.cfg has no entry.
    const int s = get_ui_int("slider_height", 17);
    const int m = get_ui_int("menu_list_height", 17);
    const int c = get_ui_int("check_box_height", 17);
    // The designed places; the panel object lays every control out again.
    using self = TBrushCtrl1ObjectBase;
    // Each row gives the member, caption, left, top, width and height. Controls end at x = 249: a
    // slider at 8 + 241, a list at 48 + 201. A folder list and its image list share one line: 48 +
    // 80 = 128, a gap of 4, then 132 + 117 = 249. Section bars span the full 259.
    const layout_control controls[] = {
        {field<&self::SizeSlider>, "", 8, 60, 241, s},
        {field<&self::OpacitySlider>, "", 8, 80, 241, s},
        {field<&self::SpacingSlider>, "", 8, 100, 241, s},
        {field<&self::BlendList>, "", 48, 22, 201, m},
        {field<&self::TypeList>, "", 48, 2, 201, m},
        {field<&self::TextureSlider>, "", 8, 192, 241, s},
        {field<&self::BitmapFolderList>, "", 48, 40, 80, m},
        {field<&self::BitmapList>, "", 132, 40, 117, m},
        {field<&self::MixSlider>, "", 8, 272, 241, s},
        {field<&self::SupplementSlider>, "", 8, 292, 241, s},
        {field<&self::ImageLabel>, "画像", 8, 42, 36, 12},
        {field<&self::PressureLabel>, "筆圧", 8, 576, 36, 12},
        {field<&self::PressureList>, "", 48, 574, 201, m},
        {field<&self::MinSizeSlider>, "", 8, 596, 241, s},
        {field<&self::MinOpacitySlider>, "", 8, 616, 241, s},
        {field<&self::CorrectSlider>, "", 8, 636, 241, s},
        {field<&self::BlendLabel>, "描画", 8, 24, 36, 12},
        {field<&self::TextureImageLabel>, "Ｔ画像", 8, 172, 36, 12},
        {field<&self::MixLabel>, "混色", 8, 252, 36, 12},
        {field<&self::TextureHeader>, "", 0, 130, 259, 12},
        {field<&self::MixHeader>, "", 0, 232, 259, 12},
        {field<&self::PressureHeader>, "", 0, 556, 259, 12},
        {field<&self::MixSSlider>, "", 8, 312, 241, s},
        {field<&self::SupplementSSlider>, "", 8, 332, 241, s},
        {field<&self::TextureEffectLabel>, "T効果", 8, 150, 36, 12},
        {field<&self::TextureEffectList>, "", 48, 148, 201, m},
        {field<&self::TypeLabel>, "種類", 8, 4, 36, 12},
        {field<&self::TextureFolderList>, "", 48, 170, 80, m},
        {field<&self::JitterSlider>, "", 8, 536, 241, s},
        {field<&self::TextureList>, "", 132, 170, 117, m},
        {field<&self::RotationLabel>, "回転", 8, 440, 36, 12},
        {field<&self::RotationHeader>, "", 0, 420, 259, 12},
        {field<&self::RotationSlider>, "", 8, 460, 241, s},
        {field<&self::RotationPointSlider>, "", 8, 480, 241, s},
        {field<&self::RandomRotationSlider>, "", 8, 500, 241, s},
        {field<&self::RandomMinSizeSlider>, "", 8, 520, 241, s},
        {field<&self::BlurSlider>, "", 8, 352, 241, s},
        {field<&self::MixModeList>, "", 48, 250, 201, m},
        {field<&self::MixBlurSlider>, "", 8, 372, 241, s},
        {field<&self::RotationList>, "", 48, 438, 201, m},
        {field<&self::AntialiasBox>, "ｱﾝﾁｴｲﾘｱｽ", 8, 680, 97, c},
        {field<&self::InterpolationBox>, "曲線補間", 8, 700, 97, c},
        {field<&self::SprayBox>, "スプレー", 8, 720, 97, c},
        {field<&self::TextureInvertBox>, "テクスチャ反転", 8, 212, 97, c},
        {field<&self::BrushCircleBox>, "ブラシ円", 8, 740, 97, c},
        {field<&self::CorrectionBox>, "フボ補正", 8, 656, 97, c},
    };
    // bind_layout needs the panel that build_layout_panel returns, and both calls take the same
    // table, so a row added above reaches both.
    const sgui::layout_table table{259, 814, "", controls};
    Panel = sgui::build_layout_panel(table);
    sgui::bind_layout(this, Panel, table);

    // Every label after the first takes the labels' font.
    const int font_size = get_ui_int("label_font_size", 9);
    const AnsiString font_name = get_ui_string("label_font_name", "MSゴシック");
    // ImageLabel is not in this list and keeps the font it was built with. The loop dereferences
    // the members, so it must stay after bind_layout.
    for (TLabel* label : {PressureLabel, BlendLabel, TextureImageLabel, MixLabel, TextureEffectLabel, TypeLabel,
                          RotationLabel}) {
        label->Font()->SetSize(font_size);
        label->Font()->SetName(font_name);
    }
}

// Only the root panel is deleted and cleared here. The other control members keep their old
// values, so nothing may use them once this has run.
TBrushCtrl1ObjectBase::~TBrushCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}
