/*
 * Describes the dialogs as constant tables and builds each form from its table. A row names the
 * member that receives the control, then its caption, left, top, width and height, and if needed
 * the parent and the modal result. Each constructor builds the form and then binds its controls to
 * the members, so the members can be used as soon as the base constructor is done; the destructor
 * deletes the form. find_dialog_layout gives out the same tables by class name without building
 * anything.
 */
#include "dialogs/dialog_layouts.h"

#include <cstring>
#include <utility>

using sgui::element;
using sgui::field;
using sgui::in;
using sgui::layout_control;
using sgui::layout_table;
using sgui::make_layout_control;

namespace {

// The captions no field keeps.
constexpr auto L = make_layout_control<TLabel>;

// Where dialogs are designed to stand; the dialog base moves them.
constexpr int designed_left = 200, designed_top = 150;

// OK and Cancel, 75 × 25, one above the other at the right edge.
#define OK_CANCEL_AT(Layout, x) \
    {field<&Layout::OkButton>, "OK", x, 8, 75, 25}, {field<&Layout::CancelButton>, "Cancel", x, 40, 75, 25}

using OptionForm = TOptionFormObjectBase;
// The fold boxes stand in columns 24 pixels apart; the navigator and the
// fourth custom box end their columns, since the dialog adds a box under
// each of them.
const layout_control option_controls[] = {
    {field<&OptionForm::UndoSlider>, "", 16, 16, 280, 28},
    {field<&OptionForm::RecentSlider>, "", 16, 52, 280, 28},
    {field<&OptionForm::BrushSizeSlider>, "", 16, 88, 280, 28},
    {field<&OptionForm::BrushSetSlider>, "", 16, 124, 280, 28},
    {field<&OptionForm::OkButton>, "OK", 448, 416, 75, 25},
    {field<&OptionForm::CancelButton>, "Cancel", 536, 416, 75, 25},
    {field<&OptionForm::TabletBox>, "タブレットの座標を使用する", 320, 16, 280, 20},
    {field<&OptionForm::CacheBox>, "キャッシュを使用する", 320, 40, 280, 20},
    {field<&OptionForm::CompressOthersBox>, "メモリ圧縮(アクティブレイヤー以外)", 320, 64, 280, 20},
    {field<&OptionForm::CompressActiveBox>, "メモリ圧縮(アクティブレイヤー)", 320, 88, 280, 20},
    {field<&OptionForm::CompressUndoBox>, "メモリ圧縮(undo)", 320, 112, 280, 20},
    {field<&OptionForm::FoldGroup>, "", 16, 168, 590, 76},
    {field<&OptionForm::FoldBrushBox>, "ブラシ", 8, 20, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::FoldBrushSetBox>, "ブラシセット", 8, 44, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::FoldColorBox>, "色", 122, 20, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::FoldLayerBox>, "レイヤー", 122, 44, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::FoldNaviBox>, "ナビゲータ", 236, 44, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::FoldToolOptionBox>, "ツールオプション", 236, 20, 110, 20, in<&OptionForm::FoldGroup>},
    {element<&OptionForm::FoldCustomBoxes, 0>, "カスタム1", 350, 20, 110, 20, in<&OptionForm::FoldGroup>},
    {element<&OptionForm::FoldCustomBoxes, 1>, "カスタム2", 350, 44, 110, 20, in<&OptionForm::FoldGroup>},
    {element<&OptionForm::FoldCustomBoxes, 2>, "カスタム3", 464, 20, 110, 20, in<&OptionForm::FoldGroup>},
    {element<&OptionForm::FoldCustomBoxes, 3>, "カスタム4", 464, 44, 110, 20, in<&OptionForm::FoldGroup>},
    {field<&OptionForm::CanvasInMainBox>, "ｷｬﾝﾊﾞｽをﾒｲﾝｳｨﾝﾄﾞｳに格納(要再起動)", 16, 300, 320, 20},
    {field<&OptionForm::NaviRotateBox>, "ナビゲータ　回転", 16, 324, 200, 20},
    {field<&OptionForm::NaviZoomBox>, "ナビゲータ 拡大縮小", 16, 348, 200, 20},
};

using CreateCustomForm = TCreateCustomFormObjectBase;
// The element index, not the position, identifies a box: the panel table in custom_form.cpp refers
// to boxes by these numbers, so renumbering one means changing both. Boxes 0 to 10 fill the left
// column at a pitch of 24, from 48 down to 48 + 10 × 24 = 288; 11 and 12 begin a second column.
// Hiding box 11 leaves its place empty, as box 12 does not move up.
const layout_control create_custom_controls[] = {
    {field<&CreateCustomForm::WindowList>, "", 16, 16, 129, 20},
    OK_CANCEL_AT(CreateCustomForm, 184),
    {element<&CreateCustomForm::PanelBoxes, 0>, "色", 16, 48, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 1>, "ﾌﾞﾗｼ", 16, 72, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 2>, "ﾌﾞﾗｼｾｯﾄ", 16, 96, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 3>, "ﾚｲﾔｰ", 16, 120, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 4>, "ﾂｰﾙｵﾌﾟｼｮﾝ", 16, 144, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 5>, "ﾅﾋﾞｹﾞｰﾀｰ", 16, 168, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 6>, "ﾌﾞﾗｼ画像", 16, 192, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 7>, "ﾃｸｽﾁｬ", 16, 216, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 8>, "key", 16, 240, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 9>, "定規", 16, 264, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 10>, "テキスト", 16, 288, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 11>, "ページ", 120, 48, 97, 20},
    {element<&CreateCustomForm::PanelBoxes, 12>, "ﾁｬﾝﾈﾙ", 120, 72, 97, 20},
};

using ColorConfig = TColorConfigObjectBase;
// Rows with in<> are placed relative to their group: XCountSlider at 8, 20 inside SwatchGroup at
// 8, 8 stands at 16, 28 before any frame the group itself adds. The four grouped sliders are 30
// pixels apart and the last ends at 132 of the group's 150. The size slider stands on the form
// itself, 10 pixels below the group.
const layout_control color_config_controls[] = {
    {field<&ColorConfig::HsvSizeSlider>, "", 8, 168, 249, 22},
    OK_CANCEL_AT(ColorConfig, 268),
    {field<&ColorConfig::SwatchGroup>, "", 8, 8, 249, 150},
    {field<&ColorConfig::XCountSlider>, "", 8, 20, 233, 22, in<&ColorConfig::SwatchGroup>},
    {field<&ColorConfig::YCountSlider>, "", 8, 50, 233, 22, in<&ColorConfig::SwatchGroup>},
    {field<&ColorConfig::CellWidthSlider>, "", 8, 80, 233, 22, in<&ColorConfig::SwatchGroup>},
    {field<&ColorConfig::CellHeightSlider>, "", 8, 110, 233, 22, in<&ColorConfig::SwatchGroup>},
};

using NewForm = TNewFormObjectBase;
// The labels of width, height and resolution differ in width but all end at 136 (112 + 24, 100 +
// 36, 88 + 48), 4 pixels before their boxes at 140. A longer caption therefore needs a smaller
// left along with its greater width. The preset box runs under both columns, from 16 to 285, the
// right edge of the boxes above it.
const layout_control new_form_controls[] = {
    {field<&NewForm::NameLabel>, "名前:", 16, 12, 40, 13},
    {field<&NewForm::NameEdit>, "", 64, 8, 257, 21},
    OK_CANCEL_AT(NewForm, 344),
    {field<&NewForm::SizeGroup>, "", 8, 40, 320, 176},
    {field<&NewForm::WidthLabel>, "幅:", 112, 28, 24, 13, in<&NewForm::SizeGroup>},
    {field<&NewForm::HeightLabel>, "高さ:", 100, 60, 36, 13, in<&NewForm::SizeGroup>},
    {field<&NewForm::PresetLabel>, "Preset Sizes:", 16, 124, 100, 13, in<&NewForm::SizeGroup>},
    {field<&NewForm::ResolutionLabel>, "解像度:", 88, 92, 48, 13, in<&NewForm::SizeGroup>},
    {field<&NewForm::WidthBox>, "", 140, 24, 145, 21, in<&NewForm::SizeGroup>},
    {field<&NewForm::HeightBox>, "", 140, 56, 145, 21, in<&NewForm::SizeGroup>},
    {field<&NewForm::PresetBox>, "", 16, 140, 269, 21, in<&NewForm::SizeGroup>},
    {field<&NewForm::ResolutionBox>, "", 140, 88, 145, 21, in<&NewForm::SizeGroup>},
};

using SaveWebForm = TSaveWebFormObjectBase;
// Each box starts 4 pixels above its label so that the texts line up, and the rows are 32 apart.
// The sliders go below the last box, which ends at 97: the scale slider on the left, the width and
// height sliders one above the other to its right.
const layout_control save_web_controls[] = {
    {field<&SaveWebForm::ScaleSlider>, "", 8, 100, 160, 20},
    {field<&SaveWebForm::WidthSlider>, "", 176, 100, 80, 20},
    {field<&SaveWebForm::HeightSlider>, "", 176, 124, 80, 20},
    {field<&SaveWebForm::ScaleLabel>, "倍率%", 16, 16, 60, 13},
    {field<&SaveWebForm::WidthLabel>, "幅", 16, 48, 60, 13},
    {field<&SaveWebForm::HeightLabel>, "高さ", 16, 80, 60, 13},
    OK_CANCEL_AT(SaveWebForm, 264),
    {field<&SaveWebForm::ScaleBox>, "", 96, 12, 145, 21},
    {field<&SaveWebForm::WidthBox>, "", 96, 44, 145, 21},
    {field<&SaveWebForm::HeightBox>, "", 96, 76, 145, 21},
};

using ToneCurveForm = TToneCurveFormObjectBase;
// The channel box ends at 264 + 99 = 363, the same right edge as the two buttons at 288 + 75. The
// curve is a square of 220, so both of its axes get the same length.
const layout_control tone_curve_controls[] = {
    {field<&ToneCurveForm::Spline>, "", 24, 16, 220, 220},
    {field<&ToneCurveForm::ChannelLabel>, "チャンネル", 264, 88, 60, 13},
    OK_CANCEL_AT(ToneCurveForm, 288),
    {field<&ToneCurveForm::ChannelBox>, "", 264, 104, 99, 21},
};

using CanvasSizeForm = TCanvasSizeFormObjectBase;
// The four edits start with the text "0", so each holds a number before the user types anything.
const layout_control canvas_size_controls[] = {
    {field<&CanvasSizeForm::TopLabel>, "上に追加", 16, 16, 64, 13},
    {field<&CanvasSizeForm::LeftLabel>, "左に追加", 16, 48, 64, 13},
    {field<&CanvasSizeForm::RightLabel>, "右に追加", 16, 80, 64, 13},
    {field<&CanvasSizeForm::BottomLabel>, "下に追加", 16, 112, 64, 13},
    {field<&CanvasSizeForm::TopEdit>, "0", 96, 12, 121, 21},
    {field<&CanvasSizeForm::LeftEdit>, "0", 96, 44, 121, 21},
    {field<&CanvasSizeForm::RightEdit>, "0", 96, 76, 121, 21},
    {field<&CanvasSizeForm::BottomEdit>, "0", 96, 108, 121, 21},
    OK_CANCEL_AT(CanvasSizeForm, 376),
};

using SelectExpandForm = TSelectExpandFormObjectBase;
// OK is written out instead of taken from the macro because it carries mrNone: a click on it does
// not end the modal dialog by itself, so its handler has to close the form once the input is
// accepted. The parent is spelled out as on_root only because the modal result comes after it in
// the row. Cancel keeps the default.
const layout_control select_expand_controls[] = {
    {field<&SelectExpandForm::AmountLabel>, "拡張量", 16, 20, 48, 13},
    {field<&SelectExpandForm::AmountEdit>, "1", 72, 16, 113, 21},
    {field<&SelectExpandForm::OkButton>, "OK", 200, 8, 75, 25, sgui::on_root, mrNone},
    {field<&SelectExpandForm::CancelButton>, "Cancel", 200, 40, 75, 25},
};

using LayerOptionForm = TLayerOptionFormObjectBase;
// The name label ends at 100 and the edit begins at 104; a longer caption would run under the
// edit.
const layout_control layer_option_controls[] = {
    {field<&LayerOptionForm::NameLabel>, "レイヤー名：", 16, 20, 84, 13},
    {field<&LayerOptionForm::NameEdit>, "", 104, 16, 209, 21},
    OK_CANCEL_AT(LayerOptionForm, 336),
};

using ChannelOptionForm = TChannelOptionFormObjectBase;
// The same positions as in the layer option dialog; only the order of the rows differs, with the
// buttons before the edit.
const layout_control channel_option_controls[] = {
    {field<&ChannelOptionForm::NameLabel>, "チャンネル名：", 16, 20, 84, 13},
    OK_CANCEL_AT(ChannelOptionForm, 336),
    {field<&ChannelOptionForm::NameEdit>, "", 104, 16, 209, 21},
};

using BrushSetForm = TBrushSetFormObjectBase;
// The tool label is made with L and so has no member: code that needs to change its text has to
// give it a field first. The tool box has no items in the table; the constructor adds them.
const layout_control brush_set_controls[] = {
    {field<&BrushSetForm::NameLabel>, "名前", 16, 20, 40, 13},
    OK_CANCEL_AT(BrushSetForm, 240),
    {field<&BrushSetForm::NameEdit>, "", 64, 16, 161, 21},
    {L, "ツール", 16, 52, 40, 13},
    {field<&BrushSetForm::ToolBox>, "", 64, 48, 161, 21},
};

using CustomBrushForm = TCustomBrushFormObjectBase;
// Starts with the same rows at the same places as the brush-set dialog and continues at the same
// pitch of 32 with a layer and a colour box. The constructor fills only the tool box, so the other
// two are still without items when it is done.
const layout_control custom_brush_controls[] = {
    {field<&CustomBrushForm::NameLabel>, "名前", 16, 20, 40, 13},
    OK_CANCEL_AT(CustomBrushForm, 240),
    {field<&CustomBrushForm::NameEdit>, "", 64, 16, 161, 21},
    {L, "ツール", 16, 52, 40, 13},
    {field<&CustomBrushForm::ToolBox>, "", 64, 48, 161, 21},
    {L, "ﾚｲﾔｰ", 16, 84, 40, 13},
    {field<&CustomBrushForm::LayerBox>, "", 64, 80, 161, 21},
    {L, "色", 16, 116, 40, 13},
    {field<&CustomBrushForm::ColorBox>, "", 64, 112, 161, 21},
};

using LayerPalOptionForm = TLayerPalOptionFormObjectBase;
// The slider ends at 158, which leaves 50 pixels before the buttons at 208.
const layout_control layer_pal_option_controls[] = {
    {field<&LayerPalOptionForm::SizeSlider>, "", 16, 24, 142, 25},
    OK_CANCEL_AT(LayerPalOptionForm, 208),
};

using CustomGridForm = TCustomGridFormObjectBase;
// The memos share their left edge and width and end at 429, 11 pixels before the buttons. The
// first ends at 97 and the second begins at 112, so a taller first memo needs the second one moved
// with its label.
const layout_control custom_grid_controls[] = {
    {field<&CustomGridForm::Division1Label>, "分割1", 16, 16, 40, 13},
    {field<&CustomGridForm::Division2Label>, "分割2", 16, 112, 40, 13},
    {field<&CustomGridForm::Division1Memo>, "", 64, 16, 365, 81},
    {field<&CustomGridForm::Division2Memo>, "", 64, 112, 365, 89},
    OK_CANCEL_AT(CustomGridForm, 440),
};

#undef OK_CANCEL_AT

// Each table holds the form's width, height, caption and rows. The size has to leave room for the
// controls: here Cancel ends at 536 + 75 = 611 of 623 across and at 416 + 25 = 441 of 455 down. A
// control moved outwards needs its table enlarged too.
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

// Building and binding must use the same table, since binding puts the controls made from its rows
// into the members those rows name. Until bind_layout has run the members cannot be used. The
// other constructors take the same two steps with their own tables.
TOptionFormObjectBase::TOptionFormObjectBase()
{
    Form = sgui::build_layout_form(option_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, option_table);
}

// The object owns its form. A derived class's destructor runs before this one and can still use
// the form and its controls; afterwards the bound members must not be touched. The other
// destructors work the same way.
TOptionFormObjectBase::~TOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

// Binding fills the whole PanelBoxes array too, which c_create_custom_form relies on when it sets
// captions and hides a box right after construction.
TCreateCustomFormObjectBase::TCreateCustomFormObjectBase()
{
    Form = sgui::build_layout_form(create_custom_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, create_custom_table);
}

TCreateCustomFormObjectBase::~TCreateCustomFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TColorConfigObjectBase::TColorConfigObjectBase()
{
    Form = sgui::build_layout_form(color_config_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, color_config_table);
}

TColorConfigObjectBase::~TColorConfigObjectBase()
{
    delete Form;
    Form = nullptr;
}

TNewFormObjectBase::TNewFormObjectBase()
{
    Form = sgui::build_layout_form(new_form_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, new_form_table);
}

TNewFormObjectBase::~TNewFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TSaveWebFormObjectBase::TSaveWebFormObjectBase()
{
    Form = sgui::build_layout_form(save_web_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, save_web_table);
}

TSaveWebFormObjectBase::~TSaveWebFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TToneCurveFormObjectBase::TToneCurveFormObjectBase()
{
    Form = sgui::build_layout_form(tone_curve_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, tone_curve_table);
}

TToneCurveFormObjectBase::~TToneCurveFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCanvasSizeFormObjectBase::TCanvasSizeFormObjectBase()
{
    Form = sgui::build_layout_form(canvas_size_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, canvas_size_table);
}

TCanvasSizeFormObjectBase::~TCanvasSizeFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

// The form comes up with an OK button that does not close it; the code using this class has to
// attach the handler that does.
TSelectExpandFormObjectBase::TSelectExpandFormObjectBase()
{
    Form = sgui::build_layout_form(select_expand_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, select_expand_table);
}

TSelectExpandFormObjectBase::~TSelectExpandFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TLayerOptionFormObjectBase::TLayerOptionFormObjectBase()
{
    Form = sgui::build_layout_form(layer_option_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, layer_option_table);
}

TLayerOptionFormObjectBase::~TLayerOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TChannelOptionFormObjectBase::TChannelOptionFormObjectBase()
{
    Form = sgui::build_layout_form(channel_option_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, channel_option_table);
}

TChannelOptionFormObjectBase::~TChannelOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TBrushSetFormObjectBase::TBrushSetFormObjectBase()
{
    Form = sgui::build_layout_form(brush_set_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, brush_set_table);
    // Has to follow the binding, which sets ToolBox. The text holds one item per line, five in
    // all, with the entry for no tool first at index 0, so changing the order changes what a
    // stored or compared index means.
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
    sgui::bind_layout(this, Form, custom_brush_table);
    // Uses the same item text as the brush-set dialog, so an index stands for the same tool in
    // both and a new tool appears in both at once.
    ToolBox->SetItemsText(brush_tool_items);
}

TCustomBrushFormObjectBase::~TCustomBrushFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TLayerPalOptionFormObjectBase::TLayerPalOptionFormObjectBase()
{
    Form = sgui::build_layout_form(layer_pal_option_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, layer_pal_option_table);
}

TLayerPalOptionFormObjectBase::~TLayerPalOptionFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

TCustomGridFormObjectBase::TCustomGridFormObjectBase()
{
    Form = sgui::build_layout_form(custom_grid_table, designed_left, designed_top);
    sgui::bind_layout(this, Form, custom_grid_table);
}

TCustomGridFormObjectBase::~TCustomGridFormObjectBase()
{
    delete Form;
    Form = nullptr;
}

namespace paint {

// Looks a layout up by the exact, case-sensitive name of the base class: "TNewFormObjectBase"
// finds a table, "TNewFormObject" does not. class_name must not be null, since strcmp reads it.
// The result points to a constant that lives as long as the program and must not be deleted.
const sgui::layout_table* find_dialog_layout(const char* class_name)
{
    // Nothing ties this list to the constructors: a new dialog needs its own entry, or the lookup
    // returns null for it although the dialog itself works.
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
    // A plain search from the top, enough for fourteen entries; the names are all different, so
    // their order does not matter.
    for (const auto& [name, table] : tables)
        if (std::strcmp(name, class_name) == 0)
            return table;
    // An unknown name is an ordinary result, which the caller has to check before using the table.
    return nullptr;
}

}  // namespace paint
