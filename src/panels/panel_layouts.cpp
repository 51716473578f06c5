/*
 * Builds the side panels from tables of rows, each naming a field, a caption, a position and a
 * size. A constructor makes the root panel from its table and then binds the controls to the
 * object's fields with the same table; the destructor deletes the root. Two layouts depend on
 * settings: the layer panel makes its table inside the constructor, and the magic wand panel
 * stacks its controls again after binding. The constant tables can also be looked up by class
 * name.
 */
#include "panels/panel_layouts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/settings/settings_registry.h"

using sgui::field;
using sgui::in;
using sgui::layout_control;
using sgui::layout_table;

namespace {

using NaviPanel = TNaviPanelObjectBase;
// The numbers in a row are left, top, width and height. The small buttons are 19 wide and step by
// 20, from 208 to 228 and so on, which leaves one pixel between neighbours.
const layout_control navipanel_controls[] = {
    {field<&NaviPanel::Slider1>, "", 4, 4, 200, 20},
    {field<&NaviPanel::SpeedButton1>, "", 208, 4, 19, 19},
    {field<&NaviPanel::SpeedButton2>, "", 228, 4, 19, 19},
    {field<&NaviPanel::SpeedButton3>, "", 248, 4, 19, 19},
    {field<&NaviPanel::SpeedButton4>, "", 268, 4, 19, 19},
    {field<&NaviPanel::ExpSlider1>, "", 4, 32, 200, 20},
    {field<&NaviPanel::SpeedButton5>, "", 208, 32, 19, 19},
    {field<&NaviPanel::SpeedButton6>, "", 228, 32, 19, 19},
};
// A table starts with the width and height of the root panel. Here the lower row ends at 32 + 20 =
// 52, inside the 60.
const layout_table navipanel_table{427, 60, "", navipanel_controls};

using ChannelCtrl1 = TChannelCtrl1ObjectBase;
// The buttons are placed relative to SubPanel1, so their top is 0 and not 368. They are 25 wide
// but step by 24 inside a pair, so neighbours share a one-pixel edge: 1 and 5 at 8 and 32, 2 and 6
// at 64 and 88, 3 and 4 at 124 and 148. The SubPanel1 row spells out its parent and modal columns
// because the alignment comes after them.
const layout_control channelctrl1_controls[] = {
    {field<&ChannelCtrl1::SubPanel1>, "", 0, 368, 183, 25, sgui::on_root, sgui::modal_from_text, alBottom},
    {field<&ChannelCtrl1::SpeedButton1>, "", 8, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
    {field<&ChannelCtrl1::SpeedButton2>, "", 64, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
    {field<&ChannelCtrl1::SpeedButton3>, "", 124, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
    {field<&ChannelCtrl1::SpeedButton4>, "", 148, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
    {field<&ChannelCtrl1::SpeedButton5>, "", 32, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
    {field<&ChannelCtrl1::SpeedButton6>, "", 88, 0, 25, 25, in<&ChannelCtrl1::SubPanel1>},
};
// The bar's top and height, 368 + 25, add up to the 393 here, so its designed place agrees with
// its bottom alignment. Change one and the others have to follow.
const layout_table channelctrl1_table{183, 393, "", channelctrl1_controls};

using RulerCtrl = TRulerCtrlObjectBase;
// The spline and the two sliders share left edge 8 and width 200, ending at 208 of the 219. The
// label is listed after the menu list it stands beside.
const layout_control rulerctrl_controls[] = {
    {field<&RulerCtrl::MenuList1>, "", 48, 4, 160, 17},
    {field<&RulerCtrl::Label1>, "種類", 8, 6, 36, 12},
    {field<&RulerCtrl::Spline1>, "", 8, 28, 200, 200},
    {field<&RulerCtrl::Slider1>, "", 8, 236, 200, 20},
    {field<&RulerCtrl::Slider2>, "", 8, 260, 200, 20},
    {field<&RulerCtrl::SpeedButton1>, "", 8, 288, 25, 25},
    {field<&RulerCtrl::CheckBox1>, "定規", 40, 292, 97, 17},
};
const layout_table rulerctrl_table{219, 422, "", rulerctrl_controls};

using TextCtrl = TTextCtrlObjectBase;
// The memo ends at 32 + 200 = 232, and the check boxes follow from 240 in steps of 20, which
// leaves 3 pixels between boxes 17 high.
const layout_control textctrl_controls[] = {
    {field<&TextCtrl::Label1>, "フォント", 8, 8, 48, 12},
    {field<&TextCtrl::ComboBox1>, "", 60, 4, 132, 21},
    {field<&TextCtrl::Memo1>, "", 8, 32, 184, 200},
    {field<&TextCtrl::CheckBox1>, "太字", 8, 240, 97, 17},
    {field<&TextCtrl::CheckBox2>, "斜体", 8, 260, 97, 17},
    {field<&TextCtrl::CheckBox3>, "繰り返し", 8, 280, 97, 17},
};
const layout_table textctrl_table{199, 324, "", textctrl_controls};

using KeyCtrl = TKeyCtrlObjectBase;
// Lines are 24 apart, with each label 2 pixels lower than its list so that the shorter text looks
// centred. The last two pairs name the list before the label, as the fields of the class do; pair
// them by top and not by place in the table.
const layout_control keyctrl_controls[] = {
    {field<&KeyCtrl::Label1>, "ctrl + ｸﾘｯｸ", 8, 10, 90, 12},
    {field<&KeyCtrl::MenuList1>, "", 100, 8, 92, 17},
    {field<&KeyCtrl::Label2>, "shift + ｸﾘｯｸ", 8, 34, 90, 12},
    {field<&KeyCtrl::MenuList2>, "", 100, 32, 92, 17},
    {field<&KeyCtrl::Label3>, "alt + ｸﾘｯｸ", 8, 58, 90, 12},
    {field<&KeyCtrl::MenuList3>, "", 100, 56, 92, 17},
    {field<&KeyCtrl::MenuList4>, "", 100, 80, 92, 17},
    {field<&KeyCtrl::Label4>, "alt+space+ｸﾘｯｸ", 8, 82, 90, 12},
    {field<&KeyCtrl::MenuList5>, "", 100, 104, 92, 17},
    {field<&KeyCtrl::Label5>, "無変換+ｸﾘｯｸ", 8, 106, 90, 12},
};
const layout_table keyctrl_table{199, 201, "", keyctrl_controls};

using PageCtrl = TPageCtrlObjectBase;
// Sliders and list are 156 wide from 8, so 8 pixels stay free on the right of the 172. The three
// lower sliders step by 24.
const layout_control pagectrl_controls[] = {
    {field<&PageCtrl::Slider1>, "", 8, 8, 156, 20},
    {field<&PageCtrl::SpeedButton1>, "", 8, 36, 25, 25},
    {field<&PageCtrl::SpeedButton2>, "", 40, 36, 25, 25},
    {field<&PageCtrl::Slider2>, "", 8, 68, 156, 20},
    {field<&PageCtrl::Slider3>, "", 8, 92, 156, 20},
    {field<&PageCtrl::Slider4>, "", 8, 116, 156, 20},
    {field<&PageCtrl::MenuList1>, "", 8, 144, 156, 17},
};
const layout_table pagectrl_table{172, 374, "", pagectrl_controls};

using CBrushTool1 = TCBrushTool1ObjectBase;
// The mode buttons stand in two rows of four, where the brush object puts
// them; the sliders and the check box lie below both rows.
const layout_control cbrushtool1_controls[] = {
    {field<&CBrushTool1::SpeedButton1>, "", 4, 8, 25, 25},
    {field<&CBrushTool1::SpeedButton2>, "", 28, 8, 25, 25},
    {field<&CBrushTool1::SpeedButton3>, "", 52, 8, 25, 25},
    {field<&CBrushTool1::SpeedButton4>, "", 76, 8, 25, 25},
    {field<&CBrushTool1::Slider1>, "", 4, 64, 200, 20},
    {field<&CBrushTool1::SpeedButton5>, "", 4, 32, 25, 25},
    {field<&CBrushTool1::SpeedButton6>, "", 28, 32, 25, 25},
    {field<&CBrushTool1::SpeedButton7>, "", 52, 32, 25, 25},
    {field<&CBrushTool1::Slider2>, "", 4, 92, 200, 20},
    {field<&CBrushTool1::SpeedButton8>, "", 76, 32, 25, 25},
    {field<&CBrushTool1::CheckBox1>, "左右対称", 4, 124, 97, 17},
};
// SpeedButton8 closes the second button row at x 76 although its row in the table comes after
// Slider2. The button rows start at 8 and 32, so buttons 25 high share a one-pixel edge downwards
// as well as across.
const layout_table cbrushtool1_table{269, 318, "", cbrushtool1_controls};

using CMagicWandTool = TCMagicWandToolObjectBase;
// These positions last only until second_pass runs at the end of the constructor. With the default
// heights it puts the controls back at the same tops except Slider2, which goes from 98 to 95, and
// it may widen Label1. A lasting change of position therefore belongs in second_pass.
const layout_control cmagicwandtool_controls[] = {
    {field<&CMagicWandTool::Slider1>, "", 64, 226, 133, 20},
    {field<&CMagicWandTool::Slider2>, "", 8, 98, 129, 20},
    {field<&CMagicWandTool::Slider3>, "", 8, 58, 129, 20},
    {field<&CMagicWandTool::ExpSlider1>, "", 8, 115, 129, 20},
    {field<&CMagicWandTool::Label1>, "パターン", 8, 156, 43, 12},
    {field<&CMagicWandTool::MenuList1>, "", 56, 152, 81, 20},
    {field<&CMagicWandTool::Slider4>, "", 8, 206, 129, 20},
    {field<&CMagicWandTool::MenuList2>, "", 8, 21, 129, 20},
    {field<&CMagicWandTool::CheckBox1>, "すべてのﾚｲﾔｰを使用", 8, 4, 137, 17},
    {field<&CMagicWandTool::CheckBox2>, "ｱﾝﾁｴｲﾘｱｽ", 8, 41, 97, 17},
    {field<&CMagicWandTool::CheckBox3>, "サイズ指定", 8, 78, 97, 17},
    {field<&CMagicWandTool::CheckBox4>, "隣接", 8, 135, 97, 17},
    {field<&CMagicWandTool::CheckBox5>, "線を閉じる(仮置き)", 8, 189, 117, 17},
    {field<&CMagicWandTool::CheckBox6>, "選択範囲を境界にする", 8, 172, 141, 17},
};
// The width and height are zero although the controls reach 197 across and 246 down, so do not
// take the panel's extent from this table.
const layout_table cmagicwandtool_table{0, 0, "", cmagicwandtool_controls};

using BucketTool = TBucketToolObjectBase;
// Sliders step by 24 and check boxes by 20. These positions stand as written: the height settings
// that the magic wand panel reads are not applied here, though many of the captions are the same.
const layout_control buckettool_controls[] = {
    {field<&BucketTool::Slider1>, "", 8, 4, 129, 20},
    {field<&BucketTool::Slider2>, "", 8, 28, 129, 20},
    {field<&BucketTool::Slider3>, "", 8, 52, 129, 20},
    {field<&BucketTool::ExpSlider1>, "", 8, 76, 129, 20},
    {field<&BucketTool::Label1>, "パターン", 8, 104, 43, 12},
    {field<&BucketTool::MenuList1>, "", 56, 100, 81, 20},
    {field<&BucketTool::MenuList2>, "", 8, 124, 129, 20},
    {field<&BucketTool::CheckBox1>, "すべてのﾚｲﾔｰを使用", 8, 148, 137, 17},
    {field<&BucketTool::CheckBox2>, "ｱﾝﾁｴｲﾘｱｽ", 8, 168, 97, 17},
    {field<&BucketTool::CheckBox3>, "隣接", 8, 188, 97, 17},
    {field<&BucketTool::CheckBox4>, "サイズ指定", 8, 208, 97, 17},
};
const layout_table buckettool_table{270, 266, "", buckettool_controls};

using LassoTool = TLassoToolObjectBase;
// The buttons step by 28, which leaves 3 pixels between them, unlike the touching buttons of the
// brush and shape tables. The last check box ends at 128 + 17 = 145 of the 168.
const layout_control lassotool_controls[] = {
    {field<&LassoTool::SpeedButton1>, "", 4, 4, 25, 25},
    {field<&LassoTool::SpeedButton2>, "", 32, 4, 25, 25},
    {field<&LassoTool::Slider1>, "", 8, 36, 129, 20},
    {field<&LassoTool::Slider2>, "", 8, 60, 129, 20},
    {field<&LassoTool::Label1>, "パターン", 8, 88, 43, 12},
    {field<&LassoTool::MenuList1>, "", 56, 84, 81, 20},
    {field<&LassoTool::CheckBox1>, "ｱﾝﾁｴｲﾘｱｽ", 8, 108, 97, 17},
    {field<&LassoTool::CheckBox2>, "追加", 8, 128, 97, 17},
};
const layout_table lassotool_table{203, 168, "", lassotool_controls};

using GradationTool = TGradationToolObjectBase;
// The buttons and both sliders stand where the lasso table has them; two full-width lists take the
// place of its label, list and check boxes.
const layout_control gradationtool_controls[] = {
    {field<&GradationTool::SpeedButton1>, "", 4, 4, 25, 25},
    {field<&GradationTool::SpeedButton2>, "", 32, 4, 25, 25},
    {field<&GradationTool::Slider1>, "", 8, 36, 129, 20},
    {field<&GradationTool::Slider2>, "", 8, 60, 129, 20},
    {field<&GradationTool::MenuList1>, "", 8, 88, 129, 20},
    {field<&GradationTool::MenuList2>, "", 8, 112, 129, 20},
};
const layout_table gradationtool_table{155, 149, "", gradationtool_controls};

using ShapeTool = TShapeToolObjectBase;
// The selection row and the fill row of mode buttons, where the shape
// object puts them, then the sliders, the pattern list and the check box
// below both rows.
const layout_control shapetool_controls[] = {
    {field<&ShapeTool::SpeedButton1>, "", 4, 8, 25, 25},
    {field<&ShapeTool::SpeedButton2>, "", 28, 8, 25, 25},
    {field<&ShapeTool::SpeedButton3>, "", 52, 8, 25, 25},
    {field<&ShapeTool::SpeedButton4>, "", 76, 8, 25, 25},
    {field<&ShapeTool::SpeedButton5>, "", 100, 8, 25, 25},
    {field<&ShapeTool::SpeedButton6>, "", 4, 32, 25, 25},
    {field<&ShapeTool::Slider1>, "", 8, 64, 129, 20},
    {field<&ShapeTool::Slider2>, "", 8, 88, 129, 20},
    {field<&ShapeTool::MenuList1>, "", 56, 112, 81, 20},
    {field<&ShapeTool::Label1>, "パターン", 8, 116, 43, 12},
    {field<&ShapeTool::SpeedButton7>, "", 28, 32, 25, 25},
    {field<&ShapeTool::SpeedButton8>, "", 52, 32, 25, 25},
    {field<&ShapeTool::SpeedButton9>, "", 76, 32, 25, 25},
    {field<&ShapeTool::SpeedButton10>, "", 100, 32, 25, 25},
    {field<&ShapeTool::CheckBox1>, "ｱﾝﾁｴｲﾘｱｽ", 8, 140, 97, 17},
};
// SpeedButton6 opens the second row at x 4, and buttons 7 to 10 continue it at 28, 52, 76 and 100,
// although the sliders and the list come between them in the table.
const layout_table shapetool_table{189, 182, "", shapetool_controls};

using SpuitTool = TSpuitToolObjectBase;
// The list leaves equal margins: 8 + 129 + 8 = 145, the width of the table.
const layout_control spuittool_controls[] = {
    {field<&SpuitTool::MenuList1>, "", 8, 8, 129, 20},
};
const layout_table spuittool_table{145, 324, "", spuittool_controls};

using VectorTool = TVectorToolObjectBase;
// Four rows of one, two, three and three buttons. Rows step by 28 and columns by 24, so buttons
// touch sideways but keep 3 pixels between rows.
const layout_control vectortool_controls[] = {
    {field<&VectorTool::SpeedButton1>, "", 4, 4, 25, 25},
    {field<&VectorTool::SpeedButton2>, "", 4, 32, 25, 25},
    {field<&VectorTool::SpeedButton3>, "", 28, 32, 25, 25},
    {field<&VectorTool::SpeedButton4>, "", 4, 60, 25, 25},
    {field<&VectorTool::SpeedButton5>, "", 28, 60, 25, 25},
    {field<&VectorTool::SpeedButton6>, "", 52, 60, 25, 25},
    {field<&VectorTool::SpeedButton7>, "", 4, 88, 25, 25},
    {field<&VectorTool::SpeedButton8>, "", 28, 88, 25, 25},
    {field<&VectorTool::SpeedButton9>, "", 52, 88, 25, 25},
};
const layout_table vectortool_table{143, 173, "", vectortool_controls};

}  // namespace

// The panel has to exist before the bind step, which takes it as an argument, and both calls need
// the same table so that rows and controls agree. The other constructors keep this order.
TNaviPanelObjectBase::TNaviPanelObjectBase()
{
    Panel = sgui::build_layout_panel(navipanel_table);
    sgui::bind_layout(this, Panel, navipanel_table);
}

// A derived destructor runs before this one, so it can still reach the panel and its controls.
// Only Panel is deleted and cleared; the control fields keep their old values and must not be
// followed afterwards. The other destructors do the same.
TNaviPanelObjectBase::~TNaviPanelObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TChannelCtrl1ObjectBase::TChannelCtrl1ObjectBase()
{
    Panel = sgui::build_layout_panel(channelctrl1_table);
    sgui::bind_layout(this, Panel, channelctrl1_table);
}

TChannelCtrl1ObjectBase::~TChannelCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

// The only layout here whose rows depend on a setting, which is why it has no constant table and
// cannot be looked up by name.
TLayerCtrl1ObjectBase::TLayerCtrl1ObjectBase()
{
    // The bottom row's height and square buttons follow ui.cfg.
    const int button_size = get_ui_int("button_size", 21);
    using self = TLayerCtrl1ObjectBase;
    // The bottom buttons start at 4 and step by button_size + 4: at 21 they stand at 4, 29 and 54,
    // at 30 they stand at 4, 38 and 72. The rows are locals and vanish when the constructor
    // returns, so building and binding both have to finish here and nothing may keep a pointer to
    // them.
    const layout_control controls[] = {
        {field<&self::SubPanel1>, "", 0, 0, 178, 57, sgui::on_root, sgui::modal_from_text, alTop},
        {field<&self::MenuList1>, "", 4, 4, 110, 17, in<&self::SubPanel1>},
        {field<&self::Slider1>, "", 4, 22, 170, 17, in<&self::SubPanel1>},
        {field<&self::PopupButton1>, "", 118, 4, 56, 17, in<&self::SubPanel1>},
        {field<&self::CheckBox1>, "透明保護", 4, 40, 80, 17, in<&self::SubPanel1>},
        {field<&self::CheckBox2>, "ｸﾞﾙｰﾌﾟ化", 90, 40, 80, 17, in<&self::SubPanel1>},
        {field<&self::SubPanel2>, "", 0, 436, 178, button_size, sgui::on_root, sgui::modal_from_text, alBottom},
        {field<&self::SpeedButton1>, "", 4, 0, button_size, button_size, in<&self::SubPanel2>},
        {field<&self::SpeedButton2>, "", button_size+8, 0, button_size, button_size, in<&self::SubPanel2>},
        {field<&self::SpeedButton3>, "", button_size*2+12, 0, button_size, button_size, in<&self::SubPanel2>},
    };
    // The 457 is 436 plus the default button size of 21. Another size leaves this number alone,
    // and the bottom alignment of SubPanel2 then decides where the row ends up.
    const sgui::layout_table table{178, 457, "", controls};
    Panel = sgui::build_layout_panel(table);
    sgui::bind_layout(this, Panel, table);
}

TLayerCtrl1ObjectBase::~TLayerCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TRulerCtrlObjectBase::TRulerCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(rulerctrl_table);
    sgui::bind_layout(this, Panel, rulerctrl_table);
}

TRulerCtrlObjectBase::~TRulerCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TTextCtrlObjectBase::TTextCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(textctrl_table);
    sgui::bind_layout(this, Panel, textctrl_table);
}

TTextCtrlObjectBase::~TTextCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TKeyCtrlObjectBase::TKeyCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(keyctrl_table);
    sgui::bind_layout(this, Panel, keyctrl_table);
}

TKeyCtrlObjectBase::~TKeyCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TPageCtrlObjectBase::TPageCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(pagectrl_table);
    sgui::bind_layout(this, Panel, pagectrl_table);
}

TPageCtrlObjectBase::~TPageCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TCBrushTool1ObjectBase::TCBrushTool1ObjectBase()
{
    Panel = sgui::build_layout_panel(cbrushtool1_table);
    sgui::bind_layout(this, Panel, cbrushtool1_table);
}

TCBrushTool1ObjectBase::~TCBrushTool1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TCMagicWandToolObjectBase::TCMagicWandToolObjectBase()
{
    Panel = sgui::build_layout_panel(cmagicwandtool_table);
    sgui::bind_layout(this, Panel, cmagicwandtool_table);
    // Has to come after binding, because second_pass calls through the control fields. The
    // defaults 17, 20 and 20 are the heights written in the table.
    second_pass(get_ui_int("check_box_height", 17), get_ui_int("menu_list_height", 20),
                get_ui_int("slider_height", 20));
}

TCMagicWandToolObjectBase::~TCMagicWandToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TBucketToolObjectBase::TBucketToolObjectBase()
{
    Panel = sgui::build_layout_panel(buckettool_table);
    sgui::bind_layout(this, Panel, buckettool_table);
}

TBucketToolObjectBase::~TBucketToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TLassoToolObjectBase::TLassoToolObjectBase()
{
    Panel = sgui::build_layout_panel(lassotool_table);
    sgui::bind_layout(this, Panel, lassotool_table);
}

TLassoToolObjectBase::~TLassoToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TGradationToolObjectBase::TGradationToolObjectBase()
{
    Panel = sgui::build_layout_panel(gradationtool_table);
    sgui::bind_layout(this, Panel, gradationtool_table);
}

TGradationToolObjectBase::~TGradationToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TShapeToolObjectBase::TShapeToolObjectBase()
{
    Panel = sgui::build_layout_panel(shapetool_table);
    sgui::bind_layout(this, Panel, shapetool_table);
}

TShapeToolObjectBase::~TShapeToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TSpuitToolObjectBase::TSpuitToolObjectBase()
{
    Panel = sgui::build_layout_panel(spuittool_table);
    sgui::bind_layout(this, Panel, spuittool_table);
}

TSpuitToolObjectBase::~TSpuitToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TVectorToolObjectBase::TVectorToolObjectBase()
{
    Panel = sgui::build_layout_panel(vectortool_table);
    sgui::bind_layout(this, Panel, vectortool_table);
}

TVectorToolObjectBase::~TVectorToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}
// Rows follow each other without gaps, so a larger height pushes down everything beneath it.
// Heights 20, 24 and 22 for c, m and s put the groups at y 48, 90, 132, 174 and 218, and the last
// slider then ends at 282. The panel itself is not resized here.
void TCMagicWandToolObjectBase::second_pass(int c, int m, int s)
{
    // Left edge 8 unless said; check boxes c high (97 wide unless said),
    // sliders s high and 129 wide, menu lists m high.
    CheckBox1->SetBounds(8, 4, 137, c);  // "すべてのﾚｲﾔｰを使用"
    // Starts right under the first check box, whose top is 4: 21 with the default height.
    MenuList2->SetBounds(8, c + 4, 129, m);
    // From here y is the top of the current group; the defaults give 17 + 20 + 4 = 41.
    int y = c + m + 4;
    CheckBox2->SetBounds(8, y, 97, c);  // "ｱﾝﾁｴｲﾘｱｽ"
    Slider3->SetBounds(8, y + c, 129, s);
    // Each of these groups is a check box with its slider below it, so y moves by both heights: 41
    // to 78, then to 115.
    y += c + s;
    CheckBox3->SetBounds(8, y, 97, c);  // "サイズ指定"
    Slider2->SetBounds(8, y + c, 129, s);
    y += c + s;
    // The slider comes first in this group and the check box second, hence the offset s and not c
    // for CheckBox4.
    ExpSlider1->SetBounds(8, y, 129, s);
    CheckBox4->SetBounds(8, y + s, 97, c);  // "隣接"
    y += s + c;
    // Stays at x 56 however wide the label beside it becomes. The label sits 4 lower than the list
    // and keeps its height of 12 whatever m is.
    MenuList1->SetBounds(56, y, 81, m);
    // "パターン", never narrower than its caption.
    Label1->SetBounds(8, y + 4, std::max(43, Label1->Canvas()->TextWidth(Label1->Caption())), 12);
    // CheckBox6 stands above CheckBox5, against their numbers. With the defaults they are at 172
    // and 189.
    CheckBox6->SetBounds(8, y + m, 141, c);  // "選択範囲を境界にする"
    y += m + c;
    CheckBox5->SetBounds(8, y, 117, c);  // "線を閉じる(仮置き)"
    Slider4->SetBounds(8, y + c, 129, s);
    // The only slider that does not start at 8; it ends at 64 + 133 = 197.
    Slider1->SetBounds(64, y + c + s, 133, s);
}

namespace paint {

// Compares the names in turn, with case counting, and returns the first match. The name goes
// straight to strcmp, so it must not be null.
const sgui::layout_table* find_panel_layout(const char* class_name)
{
    // The entries point at tables that live as long as the program, so a caller may keep the
    // result and must not delete it. A new constant layout needs its own entry here to be found.
    static const std::pair<const char*, const layout_table*> tables[] = {
        {"TNaviPanelObjectBase", &navipanel_table},
        {"TChannelCtrl1ObjectBase", &channelctrl1_table},
        {"TRulerCtrlObjectBase", &rulerctrl_table},
        {"TTextCtrlObjectBase", &textctrl_table},
        {"TKeyCtrlObjectBase", &keyctrl_table},
        {"TPageCtrlObjectBase", &pagectrl_table},
        {"TCBrushTool1ObjectBase", &cbrushtool1_table},
        {"TCMagicWandToolObjectBase", &cmagicwandtool_table},
        {"TBucketToolObjectBase", &buckettool_table},
        {"TLassoToolObjectBase", &lassotool_table},
        {"TGradationToolObjectBase", &gradationtool_table},
        {"TShapeToolObjectBase", &shapetool_table},
        {"TSpuitToolObjectBase", &spuittool_table},
        {"TVectorToolObjectBase", &vectortool_table},
    };
    for (const auto& [name, table] : tables)
        if (std::strcmp(name, class_name) == 0)
            return table;
    // TLayerCtrl1ObjectBase also ends here, since its rows exist only while its constructor runs.
    return nullptr;
}

}  // namespace paint
