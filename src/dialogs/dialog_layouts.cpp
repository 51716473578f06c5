#include "dialogs/dialog_layouts.h"

#include <cstring>
#include <utility>

using sgui::layout_control;
using sgui::layout_table;
using sgui::make_layout_control;

namespace {

// Kinds by their short names.
constexpr auto B = make_layout_control<TButton>;
constexpr auto L = make_layout_control<TLabel>;
constexpr auto E = make_layout_control<TEdit>;
constexpr auto CB = make_layout_control<TComboBox>;
constexpr auto MM = make_layout_control<TMemo>;
constexpr auto G = make_layout_control<TGroupBox>;
constexpr auto S = make_layout_control<sgui::TFPSlider>;
constexpr auto S2 = make_layout_control<sgui::TFPSlider2>;
constexpr auto SP = make_layout_control<sgui::TSplineCtrl>;
constexpr auto C = make_layout_control<sgui::TFPCheckBox>;
constexpr auto M = make_layout_control<sgui::TMenuList>;

// Where dialogs are designed to stand; the dialog base moves them.
constexpr int designed_left = 200, designed_top = 150;

// OK and Cancel, 75 × 25, one above the other at the right edge.
#define OK_CANCEL_AT(x) {B, "OK", x, 8, 75, 25}, {B, "Cancel", x, 40, 75, 25}

// The fold boxes stand in columns 24 pixels apart; the navigator and the
// fourth custom box end their columns, since the dialog adds a box under
// each of them.
const layout_control option_controls[] = {
    {S, "", 16, 16, 280, 28},
    {S, "", 16, 52, 280, 28},
    {S, "", 16, 88, 280, 28},
    {S, "", 16, 124, 280, 28},
    {B, "OK", 448, 416, 75, 25},
    {B, "Cancel", 536, 416, 75, 25},
    {C, "タブレットの座標を使用する", 320, 16, 280, 20},
    {C, "キャッシュを使用する", 320, 40, 280, 20},
    {C, "メモリ圧縮(アクティブレイヤー以外)", 320, 64, 280, 20},
    {C, "メモリ圧縮(アクティブレイヤー)", 320, 88, 280, 20},
    {C, "メモリ圧縮(undo)", 320, 112, 280, 20},
    {G, "", 16, 168, 590, 76},
    {C, "ブラシ", 8, 20, 110, 20, 11},
    {C, "ブラシセット", 8, 44, 110, 20, 11},
    {C, "色", 122, 20, 110, 20, 11},
    {C, "レイヤー", 122, 44, 110, 20, 11},
    {C, "ナビゲータ", 236, 44, 110, 20, 11},
    {C, "ツールオプション", 236, 20, 110, 20, 11},
    {C, "カスタム1", 350, 20, 110, 20, 11},
    {C, "カスタム2", 350, 44, 110, 20, 11},
    {C, "カスタム3", 464, 20, 110, 20, 11},
    {C, "カスタム4", 464, 44, 110, 20, 11},
    {C, "ｷｬﾝﾊﾞｽをﾒｲﾝｳｨﾝﾄﾞｳに格納(要再起動)", 16, 300, 320, 20},
    {C, "ナビゲータ　回転", 16, 324, 200, 20},
    {C, "ナビゲータ 拡大縮小", 16, 348, 200, 20},
};

const layout_control create_custom_controls[] = {
    {M, "", 16, 16, 129, 20},
    OK_CANCEL_AT(184),
    {C, "色", 16, 48, 97, 20},
    {C, "ﾌﾞﾗｼ", 16, 72, 97, 20},
    {C, "ﾌﾞﾗｼｾｯﾄ", 16, 96, 97, 20},
    {C, "ﾚｲﾔｰ", 16, 120, 97, 20},
    {C, "ﾂｰﾙｵﾌﾟｼｮﾝ", 16, 144, 97, 20},
    {C, "ﾅﾋﾞｹﾞｰﾀｰ", 16, 168, 97, 20},
    {C, "ﾌﾞﾗｼ画像", 16, 192, 97, 20},
    {C, "ﾃｸｽﾁｬ", 16, 216, 97, 20},
    {C, "key", 16, 240, 97, 20},
    {C, "定規", 16, 264, 97, 20},
    {C, "テキスト", 16, 288, 97, 20},
    {C, "ページ", 120, 48, 97, 20},
    {C, "ﾁｬﾝﾈﾙ", 120, 72, 97, 20},
};

const layout_control color_config_controls[] = {
    {S, "", 8, 168, 249, 22},
    OK_CANCEL_AT(268),
    {G, "", 8, 8, 249, 150},
    {S, "", 8, 20, 233, 22, 3},
    {S, "", 8, 50, 233, 22, 3},
    {S, "", 8, 80, 233, 22, 3},
    {S, "", 8, 110, 233, 22, 3},
};

const layout_control new_form_controls[] = {
    {L, "名前:", 16, 12, 40, 13},
    {E, "", 64, 8, 257, 21},
    OK_CANCEL_AT(344),
    {G, "", 8, 40, 320, 176},
    {L, "幅:", 112, 28, 24, 13, 4},
    {L, "高さ:", 100, 60, 36, 13, 4},
    {L, "Preset Sizes:", 16, 124, 100, 13, 4},
    {L, "解像度:", 88, 92, 48, 13, 4},
    {CB, "", 140, 24, 145, 21, 4},
    {CB, "", 140, 56, 145, 21, 4},
    {CB, "", 16, 140, 269, 21, 4},
    {CB, "", 140, 88, 145, 21, 4},
};

const layout_control save_web_controls[] = {
    {S2, "", 8, 100, 160, 20},
    {S, "", 176, 100, 80, 20},
    {S, "", 176, 124, 80, 20},
    {L, "倍率%", 16, 16, 60, 13},
    {L, "幅", 16, 48, 60, 13},
    {L, "高さ", 16, 80, 60, 13},
    OK_CANCEL_AT(264),
    {CB, "", 96, 12, 145, 21},
    {CB, "", 96, 44, 145, 21},
    {CB, "", 96, 76, 145, 21},
};

const layout_control tone_curve_controls[] = {
    {SP, "", 24, 16, 220, 220},
    {L, "チャンネル", 264, 88, 60, 13},
    OK_CANCEL_AT(288),
    {CB, "", 264, 104, 99, 21},
};

const layout_control canvas_size_controls[] = {
    {L, "上に追加", 16, 16, 64, 13},
    {L, "左に追加", 16, 48, 64, 13},
    {L, "右に追加", 16, 80, 64, 13},
    {L, "下に追加", 16, 112, 64, 13},
    {E, "0", 96, 12, 121, 21},
    {E, "0", 96, 44, 121, 21},
    {E, "0", 96, 76, 121, 21},
    {E, "0", 96, 108, 121, 21},
    OK_CANCEL_AT(376),
};

const layout_control select_expand_controls[] = {
    {L, "拡張量", 16, 20, 48, 13},
    {E, "1", 72, 16, 113, 21},
    {B, "OK", 200, 8, 75, 25, sgui::on_root, mrNone},
    {B, "Cancel", 200, 40, 75, 25},
};

const layout_control layer_option_controls[] = {
    {L, "レイヤー名：", 16, 20, 84, 13},
    {E, "", 104, 16, 209, 21},
    OK_CANCEL_AT(336),
};

const layout_control channel_option_controls[] = {
    {L, "チャンネル名：", 16, 20, 84, 13},
    OK_CANCEL_AT(336),
    {E, "", 104, 16, 209, 21},
};

const layout_control brush_set_controls[] = {
    {L, "名前", 16, 20, 40, 13},
    OK_CANCEL_AT(240),
    {E, "", 64, 16, 161, 21},
    {L, "ツール", 16, 52, 40, 13},
    {CB, "", 64, 48, 161, 21},
};

const layout_control custom_brush_controls[] = {
    {L, "名前", 16, 20, 40, 13},
    OK_CANCEL_AT(240),
    {E, "", 64, 16, 161, 21},
    {L, "ツール", 16, 52, 40, 13},
    {CB, "", 64, 48, 161, 21},
    {L, "ﾚｲﾔｰ", 16, 84, 40, 13},
    {CB, "", 64, 80, 161, 21},
    {L, "色", 16, 116, 40, 13},
    {CB, "", 64, 112, 161, 21},
};

const layout_control layer_pal_option_controls[] = {
    {S, "", 16, 24, 142, 25},
    OK_CANCEL_AT(208),
};

const layout_control custom_grid_controls[] = {
    {L, "分割1", 16, 16, 40, 13},
    {L, "分割2", 16, 112, 40, 13},
    {MM, "", 64, 16, 365, 81},
    {MM, "", 64, 112, 365, 89},
    OK_CANCEL_AT(440),
};

#undef OK_CANCEL_AT

const layout_table option_table{623, 455, "環境設定", option_controls};
const layout_table create_custom_table{274, 344, "CreateCustomForm", create_custom_controls};
const layout_table color_config_table{353, 232, "ColorConfig", color_config_controls};
const layout_table new_form_table{436, 356, "NewForm", new_form_controls};
const layout_table save_web_table{356, 158, "SaveWebForm", save_web_controls};
const layout_table tone_curve_table{383, 305, "ToneCurveForm", tone_curve_controls};
const layout_table canvas_size_table{467, 173, "キャンバスサイズ", canvas_size_controls};
const layout_table select_expand_table{292, 113, "選択範囲を拡張", select_expand_controls};
const layout_table layer_option_table{428, 127, "レイヤーオプション", layer_option_controls};
const layout_table channel_option_table{430, 129, "ChannelOptionForm", channel_option_controls};
const layout_table brush_set_table{329, 113, "ブラシセット", brush_set_controls};
const layout_table custom_brush_table{328, 181, "カスタムブラシ", custom_brush_controls};
const layout_table layer_pal_option_table{299, 133, "ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", layer_pal_option_controls};
const layout_table custom_grid_table{526, 272, "CustomGridForm", custom_grid_controls};

// The tool names of the brush-set boxes.
constexpr const char* brush_tool_items = "なし\nブラシ\n消しゴム\n選択ブラシ\n選択消しゴム";

}  // namespace

TOptionFormObjectBase::TOptionFormObjectBase()
{
    Form = sgui::build_layout_form(option_table, designed_left, designed_top);
    const sgui::layout_binding c("TOptionFormObjectBase", Form, option_table);
    UndoSlider = c.at<sgui::TFPSlider>(0);
    RecentSlider = c.at<sgui::TFPSlider>(1);
    BrushSizeSlider = c.at<sgui::TFPSlider>(2);
    BrushSetSlider = c.at<sgui::TFPSlider>(3);
    OkButton = c.at<TButton>(4);
    CancelButton = c.at<TButton>(5);
    TabletBox = c.at<sgui::TFPCheckBox>(6);
    CacheBox = c.at<sgui::TFPCheckBox>(7);
    CompressOthersBox = c.at<sgui::TFPCheckBox>(8);
    CompressActiveBox = c.at<sgui::TFPCheckBox>(9);
    CompressUndoBox = c.at<sgui::TFPCheckBox>(10);
    FoldGroup = c.at<TGroupBox>(11);
    FoldBrushBox = c.at<sgui::TFPCheckBox>(12);
    FoldBrushSetBox = c.at<sgui::TFPCheckBox>(13);
    FoldColorBox = c.at<sgui::TFPCheckBox>(14);
    FoldLayerBox = c.at<sgui::TFPCheckBox>(15);
    FoldNaviBox = c.at<sgui::TFPCheckBox>(16);
    FoldToolOptionBox = c.at<sgui::TFPCheckBox>(17);
    for (int i = 0; i < 4; ++i)
        FoldCustomBoxes[i] = c.at<sgui::TFPCheckBox>(18 + i);
    CanvasInMainBox = c.at<sgui::TFPCheckBox>(22);
    NaviRotateBox = c.at<sgui::TFPCheckBox>(23);
    NaviZoomBox = c.at<sgui::TFPCheckBox>(24);
}

TOptionFormObjectBase::~TOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCreateCustomFormObjectBase::TCreateCustomFormObjectBase()
{
    Form = sgui::build_layout_form(create_custom_table, designed_left, designed_top);
    const sgui::layout_binding c("TCreateCustomFormObjectBase", Form, create_custom_table);
    WindowList = c.at<sgui::TMenuList>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
    for (int i = 0; i < 13; ++i)
        PanelBoxes[i] = c.at<sgui::TFPCheckBox>(3 + i);
}

TCreateCustomFormObjectBase::~TCreateCustomFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TColorConfigObjectBase::TColorConfigObjectBase()
{
    Form = sgui::build_layout_form(color_config_table, designed_left, designed_top);
    const sgui::layout_binding c("TColorConfigObjectBase", Form, color_config_table);
    HsvSizeSlider = c.at<sgui::TFPSlider>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
    SwatchGroup = c.at<TGroupBox>(3);
    XCountSlider = c.at<sgui::TFPSlider>(4);
    YCountSlider = c.at<sgui::TFPSlider>(5);
    CellWidthSlider = c.at<sgui::TFPSlider>(6);
    CellHeightSlider = c.at<sgui::TFPSlider>(7);
}

TColorConfigObjectBase::~TColorConfigObjectBase()
{
    delete Form;
    Form = nullptr;
}

TNewFormObjectBase::TNewFormObjectBase()
{
    Form = sgui::build_layout_form(new_form_table, designed_left, designed_top);
    const sgui::layout_binding c("TNewFormObjectBase", Form, new_form_table);
    NameLabel = c.at<TLabel>(0);
    NameEdit = c.at<TEdit>(1);
    OkButton = c.at<TButton>(2);
    CancelButton = c.at<TButton>(3);
    SizeGroup = c.at<TGroupBox>(4);
    WidthLabel = c.at<TLabel>(5);
    HeightLabel = c.at<TLabel>(6);
    PresetLabel = c.at<TLabel>(7);
    ResolutionLabel = c.at<TLabel>(8);
    WidthBox = c.at<TComboBox>(9);
    HeightBox = c.at<TComboBox>(10);
    PresetBox = c.at<TComboBox>(11);
    ResolutionBox = c.at<TComboBox>(12);
}

TNewFormObjectBase::~TNewFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TSaveWebFormObjectBase::TSaveWebFormObjectBase()
{
    Form = sgui::build_layout_form(save_web_table, designed_left, designed_top);
    const sgui::layout_binding c("TSaveWebFormObjectBase", Form, save_web_table);
    ScaleSlider = c.at<sgui::TFPSlider2>(0);
    WidthSlider = c.at<sgui::TFPSlider>(1);
    HeightSlider = c.at<sgui::TFPSlider>(2);
    ScaleLabel = c.at<TLabel>(3);
    WidthLabel = c.at<TLabel>(4);
    HeightLabel = c.at<TLabel>(5);
    OkButton = c.at<TButton>(6);
    CancelButton = c.at<TButton>(7);
    ScaleBox = c.at<TComboBox>(8);
    WidthBox = c.at<TComboBox>(9);
    HeightBox = c.at<TComboBox>(10);
}

TSaveWebFormObjectBase::~TSaveWebFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TToneCurveFormObjectBase::TToneCurveFormObjectBase()
{
    Form = sgui::build_layout_form(tone_curve_table, designed_left, designed_top);
    const sgui::layout_binding c("TToneCurveFormObjectBase", Form, tone_curve_table);
    Spline = c.at<sgui::TSplineCtrl>(0);
    ChannelLabel = c.at<TLabel>(1);
    OkButton = c.at<TButton>(2);
    CancelButton = c.at<TButton>(3);
    ChannelBox = c.at<TComboBox>(4);
}

TToneCurveFormObjectBase::~TToneCurveFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCanvasSizeFormObjectBase::TCanvasSizeFormObjectBase()
{
    Form = sgui::build_layout_form(canvas_size_table, designed_left, designed_top);
    const sgui::layout_binding c("TCanvasSizeFormObjectBase", Form, canvas_size_table);
    TopLabel = c.at<TLabel>(0);
    LeftLabel = c.at<TLabel>(1);
    RightLabel = c.at<TLabel>(2);
    BottomLabel = c.at<TLabel>(3);
    TopEdit = c.at<TEdit>(4);
    LeftEdit = c.at<TEdit>(5);
    RightEdit = c.at<TEdit>(6);
    BottomEdit = c.at<TEdit>(7);
    OkButton = c.at<TButton>(8);
    CancelButton = c.at<TButton>(9);
}

TCanvasSizeFormObjectBase::~TCanvasSizeFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TSelectExpandFormObjectBase::TSelectExpandFormObjectBase()
{
    Form = sgui::build_layout_form(select_expand_table, designed_left, designed_top);
    const sgui::layout_binding c("TSelectExpandFormObjectBase", Form, select_expand_table);
    AmountLabel = c.at<TLabel>(0);
    AmountEdit = c.at<TEdit>(1);
    OkButton = c.at<TButton>(2);
    CancelButton = c.at<TButton>(3);
}

TSelectExpandFormObjectBase::~TSelectExpandFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TLayerOptionFormObjectBase::TLayerOptionFormObjectBase()
{
    Form = sgui::build_layout_form(layer_option_table, designed_left, designed_top);
    const sgui::layout_binding c("TLayerOptionFormObjectBase", Form, layer_option_table);
    NameLabel = c.at<TLabel>(0);
    NameEdit = c.at<TEdit>(1);
    OkButton = c.at<TButton>(2);
    CancelButton = c.at<TButton>(3);
}

TLayerOptionFormObjectBase::~TLayerOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TChannelOptionFormObjectBase::TChannelOptionFormObjectBase()
{
    Form = sgui::build_layout_form(channel_option_table, designed_left, designed_top);
    const sgui::layout_binding c("TChannelOptionFormObjectBase", Form, channel_option_table);
    NameLabel = c.at<TLabel>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
    NameEdit = c.at<TEdit>(3);
}

TChannelOptionFormObjectBase::~TChannelOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TBrushSetFormObjectBase::TBrushSetFormObjectBase()
{
    Form = sgui::build_layout_form(brush_set_table, designed_left, designed_top);
    const sgui::layout_binding c("TBrushSetFormObjectBase", Form, brush_set_table);
    NameLabel = c.at<TLabel>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
    NameEdit = c.at<TEdit>(3);
    ToolBox = c.at<TComboBox>(5);
    ToolBox->SetItemsText(brush_tool_items);
}

TBrushSetFormObjectBase::~TBrushSetFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCustomBrushFormObjectBase::TCustomBrushFormObjectBase()
{
    Form = sgui::build_layout_form(custom_brush_table, designed_left, designed_top);
    const sgui::layout_binding c("TCustomBrushFormObjectBase", Form, custom_brush_table);
    NameLabel = c.at<TLabel>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
    NameEdit = c.at<TEdit>(3);
    ToolBox = c.at<TComboBox>(5);
    ToolBox->SetItemsText(brush_tool_items);
    LayerBox = c.at<TComboBox>(7);
    ColorBox = c.at<TComboBox>(9);
}

TCustomBrushFormObjectBase::~TCustomBrushFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TLayerPalOptionFormObjectBase::TLayerPalOptionFormObjectBase()
{
    Form = sgui::build_layout_form(layer_pal_option_table, designed_left, designed_top);
    const sgui::layout_binding c("TLayerPalOptionFormObjectBase", Form, layer_pal_option_table);
    SizeSlider = c.at<sgui::TFPSlider>(0);
    OkButton = c.at<TButton>(1);
    CancelButton = c.at<TButton>(2);
}

TLayerPalOptionFormObjectBase::~TLayerPalOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCustomGridFormObjectBase::TCustomGridFormObjectBase()
{
    Form = sgui::build_layout_form(custom_grid_table, designed_left, designed_top);
    const sgui::layout_binding c("TCustomGridFormObjectBase", Form, custom_grid_table);
    Division1Label = c.at<TLabel>(0);
    Division2Label = c.at<TLabel>(1);
    Division1Memo = c.at<TMemo>(2);
    Division2Memo = c.at<TMemo>(3);
    OkButton = c.at<TButton>(4);
    CancelButton = c.at<TButton>(5);
}

TCustomGridFormObjectBase::~TCustomGridFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

namespace paint {

const sgui::layout_table* find_dialog_layout(const char* class_name)
{
    static const std::pair<const char*, const layout_table*> tables[] = {
        {"TOptionFormObjectBase", &option_table},
        {"TCreateCustomFormObjectBase", &create_custom_table},
        {"TColorConfigObjectBase", &color_config_table},
        {"TNewFormObjectBase", &new_form_table},
        {"TSaveWebFormObjectBase", &save_web_table},
        {"TToneCurveFormObjectBase", &tone_curve_table},
        {"TCanvasSizeFormObjectBase", &canvas_size_table},
        {"TSelectExpandFormObjectBase", &select_expand_table},
        {"TLayerOptionFormObjectBase", &layer_option_table},
        {"TChannelOptionFormObjectBase", &channel_option_table},
        {"TBrushSetFormObjectBase", &brush_set_table},
        {"TCustomBrushFormObjectBase", &custom_brush_table},
        {"TLayerPalOptionFormObjectBase", &layer_pal_option_table},
        {"TCustomGridFormObjectBase", &custom_grid_table},
    };
    for (const auto& [name, table] : tables)
        if (std::strcmp(name, class_name) == 0)
            return table;
    return nullptr;
}

}  // namespace paint
