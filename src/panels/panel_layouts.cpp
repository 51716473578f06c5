#include "panels/panel_layouts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/settings/settings_registry.h"

using sgui::layout_control;
using sgui::layout_table;
using sgui::make_layout_control;

namespace {

constexpr auto S_ = make_layout_control<sgui::TFPSlider>;
constexpr auto S2_ = make_layout_control<sgui::TFPSlider2>;
constexpr auto SB_ = make_layout_control<TSpeedButton>;
constexpr auto PB_ = make_layout_control<sgui::TPopupButton>;
constexpr auto M_ = make_layout_control<sgui::TMenuList>;
constexpr auto C_ = make_layout_control<sgui::TFPCheckBox>;
constexpr auto L_ = make_layout_control<TLabel>;
constexpr auto CB_ = make_layout_control<TComboBox>;
constexpr auto MM_ = make_layout_control<TMemo>;
constexpr auto SP_ = make_layout_control<sgui::TSplineCtrl>;
constexpr auto P_ = make_layout_control<TPanel>;

const layout_control navipanel_controls[] = {
    {S_, "", 4, 4, 200, 20},
    {SB_, "", 208, 4, 19, 19},
    {SB_, "", 228, 4, 19, 19},
    {SB_, "", 248, 4, 19, 19},
    {SB_, "", 268, 4, 19, 19},
    {S2_, "", 4, 32, 200, 20},
    {SB_, "", 208, 32, 19, 19},
    {SB_, "", 228, 32, 19, 19},
};
const layout_table navipanel_table{427, 60, "", navipanel_controls};

const layout_control channelctrl1_controls[] = {
    {P_, "", 0, 368, 183, 25, sgui::on_root, sgui::modal_from_text, alBottom},
    {SB_, "", 8, 0, 25, 25, 0},
    {SB_, "", 64, 0, 25, 25, 0},
    {SB_, "", 124, 0, 25, 25, 0},
    {SB_, "", 148, 0, 25, 25, 0},
    {SB_, "", 32, 0, 25, 25, 0},
    {SB_, "", 88, 0, 25, 25, 0},
};
const layout_table channelctrl1_table{183, 393, "", channelctrl1_controls};

const layout_control rulerctrl_controls[] = {
    {M_, "", 48, 4, 160, 17},
    {L_, "種類", 8, 6, 36, 12},
    {SP_, "", 8, 28, 200, 200},
    {S_, "", 8, 236, 200, 20},
    {S_, "", 8, 260, 200, 20},
    {SB_, "", 8, 288, 25, 25},
    {C_, "定規", 40, 292, 97, 17},
};
const layout_table rulerctrl_table{219, 422, "", rulerctrl_controls};

const layout_control textctrl_controls[] = {
    {L_, "フォント", 8, 8, 48, 12},
    {CB_, "", 60, 4, 132, 21},
    {MM_, "", 8, 32, 184, 200},
    {C_, "太字", 8, 240, 97, 17},
    {C_, "斜体", 8, 260, 97, 17},
    {C_, "繰り返し", 8, 280, 97, 17},
};
const layout_table textctrl_table{199, 324, "", textctrl_controls};

const layout_control keyctrl_controls[] = {
    {L_, "ctrl + ｸﾘｯｸ", 8, 10, 90, 12},
    {M_, "", 100, 8, 92, 17},
    {L_, "shift + ｸﾘｯｸ", 8, 34, 90, 12},
    {M_, "", 100, 32, 92, 17},
    {L_, "alt + ｸﾘｯｸ", 8, 58, 90, 12},
    {M_, "", 100, 56, 92, 17},
    {M_, "", 100, 80, 92, 17},
    {L_, "alt+space+ｸﾘｯｸ", 8, 82, 90, 12},
    {M_, "", 100, 104, 92, 17},
    {L_, "無変換+ｸﾘｯｸ", 8, 106, 90, 12},
};
const layout_table keyctrl_table{199, 201, "", keyctrl_controls};

const layout_control pagectrl_controls[] = {
    {S_, "", 8, 8, 156, 20},
    {SB_, "", 8, 36, 25, 25},
    {SB_, "", 40, 36, 25, 25},
    {S_, "", 8, 68, 156, 20},
    {S_, "", 8, 92, 156, 20},
    {S_, "", 8, 116, 156, 20},
    {M_, "", 8, 144, 156, 17},
};
const layout_table pagectrl_table{172, 374, "", pagectrl_controls};

// The mode buttons stand in two rows of four, where the brush object puts
// them; the sliders and the check box lie below both rows.
const layout_control cbrushtool1_controls[] = {
    {SB_, "", 4, 8, 25, 25},
    {SB_, "", 28, 8, 25, 25},
    {SB_, "", 52, 8, 25, 25},
    {SB_, "", 76, 8, 25, 25},
    {S_, "", 4, 64, 200, 20},
    {SB_, "", 4, 32, 25, 25},
    {SB_, "", 28, 32, 25, 25},
    {SB_, "", 52, 32, 25, 25},
    {S_, "", 4, 92, 200, 20},
    {SB_, "", 76, 32, 25, 25},
    {C_, "左右対称", 4, 124, 97, 17},
};
const layout_table cbrushtool1_table{269, 318, "", cbrushtool1_controls};

const layout_control cmagicwandtool_controls[] = {
    {S_, "", 64, 226, 133, 20},
    {S_, "", 8, 98, 129, 20},
    {S_, "", 8, 58, 129, 20},
    {S2_, "", 8, 115, 129, 20},
    {L_, "パターン", 8, 156, 43, 12},
    {M_, "", 56, 152, 81, 20},
    {S_, "", 8, 206, 129, 20},
    {M_, "", 8, 21, 129, 20},
    {C_, "すべてのﾚｲﾔｰを使用", 8, 4, 137, 17},
    {C_, "ｱﾝﾁｴｲﾘｱｽ", 8, 41, 97, 17},
    {C_, "サイズ指定", 8, 78, 97, 17},
    {C_, "隣接", 8, 135, 97, 17},
    {C_, "線を閉じる(仮置き)", 8, 189, 117, 17},
    {C_, "選択範囲を境界にする", 8, 172, 141, 17},
};
const layout_table cmagicwandtool_table{0, 0, "", cmagicwandtool_controls};

const layout_control buckettool_controls[] = {
    {S_, "", 8, 4, 129, 20},
    {S_, "", 8, 28, 129, 20},
    {S_, "", 8, 52, 129, 20},
    {S2_, "", 8, 76, 129, 20},
    {L_, "パターン", 8, 104, 43, 12},
    {M_, "", 56, 100, 81, 20},
    {M_, "", 8, 124, 129, 20},
    {C_, "すべてのﾚｲﾔｰを使用", 8, 148, 137, 17},
    {C_, "ｱﾝﾁｴｲﾘｱｽ", 8, 168, 97, 17},
    {C_, "隣接", 8, 188, 97, 17},
    {C_, "サイズ指定", 8, 208, 97, 17},
};
const layout_table buckettool_table{270, 266, "", buckettool_controls};

const layout_control lassotool_controls[] = {
    {SB_, "", 4, 4, 25, 25},
    {SB_, "", 32, 4, 25, 25},
    {S_, "", 8, 36, 129, 20},
    {S_, "", 8, 60, 129, 20},
    {L_, "パターン", 8, 88, 43, 12},
    {M_, "", 56, 84, 81, 20},
    {C_, "ｱﾝﾁｴｲﾘｱｽ", 8, 108, 97, 17},
    {C_, "追加", 8, 128, 97, 17},
};
const layout_table lassotool_table{203, 168, "", lassotool_controls};

const layout_control gradationtool_controls[] = {
    {SB_, "", 4, 4, 25, 25},
    {SB_, "", 32, 4, 25, 25},
    {S_, "", 8, 36, 129, 20},
    {S_, "", 8, 60, 129, 20},
    {M_, "", 8, 88, 129, 20},
    {M_, "", 8, 112, 129, 20},
};
const layout_table gradationtool_table{155, 149, "", gradationtool_controls};

// The selection row and the fill row of mode buttons, where the shape
// object puts them, then the sliders, the pattern list and the check box
// below both rows.
const layout_control shapetool_controls[] = {
    {SB_, "", 4, 8, 25, 25},
    {SB_, "", 28, 8, 25, 25},
    {SB_, "", 52, 8, 25, 25},
    {SB_, "", 76, 8, 25, 25},
    {SB_, "", 100, 8, 25, 25},
    {SB_, "", 4, 32, 25, 25},
    {S_, "", 8, 64, 129, 20},
    {S_, "", 8, 88, 129, 20},
    {M_, "", 56, 112, 81, 20},
    {L_, "パターン", 8, 116, 43, 12},
    {SB_, "", 28, 32, 25, 25},
    {SB_, "", 52, 32, 25, 25},
    {SB_, "", 76, 32, 25, 25},
    {SB_, "", 100, 32, 25, 25},
    {C_, "ｱﾝﾁｴｲﾘｱｽ", 8, 140, 97, 17},
};
const layout_table shapetool_table{189, 182, "", shapetool_controls};

const layout_control spuittool_controls[] = {
    {M_, "", 8, 8, 129, 20},
};
const layout_table spuittool_table{145, 324, "", spuittool_controls};

const layout_control vectortool_controls[] = {
    {SB_, "", 4, 4, 25, 25},
    {SB_, "", 4, 32, 25, 25},
    {SB_, "", 28, 32, 25, 25},
    {SB_, "", 4, 60, 25, 25},
    {SB_, "", 28, 60, 25, 25},
    {SB_, "", 52, 60, 25, 25},
    {SB_, "", 4, 88, 25, 25},
    {SB_, "", 28, 88, 25, 25},
    {SB_, "", 52, 88, 25, 25},
};
const layout_table vectortool_table{143, 173, "", vectortool_controls};

}  // namespace

TNaviPanelObjectBase::TNaviPanelObjectBase()
{
    Panel = sgui::build_layout_panel(navipanel_table);
    const sgui::layout_binding c("TNaviPanelObjectBase", Panel, navipanel_table);
    Slider1 = c.at<sgui::TFPSlider>(0);
    SpeedButton1 = c.at<TSpeedButton>(1);
    SpeedButton2 = c.at<TSpeedButton>(2);
    SpeedButton3 = c.at<TSpeedButton>(3);
    SpeedButton4 = c.at<TSpeedButton>(4);
    ExpSlider1 = c.at<sgui::TFPSlider2>(5);
    SpeedButton5 = c.at<TSpeedButton>(6);
    SpeedButton6 = c.at<TSpeedButton>(7);
}

TNaviPanelObjectBase::~TNaviPanelObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TChannelCtrl1ObjectBase::TChannelCtrl1ObjectBase()
{
    Panel = sgui::build_layout_panel(channelctrl1_table);
    const sgui::layout_binding c("TChannelCtrl1ObjectBase", Panel, channelctrl1_table);
    SubPanel1 = c.at<TPanel>(0);
    SpeedButton1 = c.at<TSpeedButton>(1);
    SpeedButton2 = c.at<TSpeedButton>(2);
    SpeedButton3 = c.at<TSpeedButton>(3);
    SpeedButton4 = c.at<TSpeedButton>(4);
    SpeedButton5 = c.at<TSpeedButton>(5);
    SpeedButton6 = c.at<TSpeedButton>(6);
}

TChannelCtrl1ObjectBase::~TChannelCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TLayerCtrl1ObjectBase::TLayerCtrl1ObjectBase()
{
    // The bottom row's height and square buttons follow ui.cfg.
    const int button_size = get_ui_int("button_size", 21);
    const layout_control controls[] = {
        {P_, "", 0, 0, 178, 57, sgui::on_root, sgui::modal_from_text, alTop},
        {M_, "", 4, 4, 110, 17, 0},
        {S_, "", 4, 22, 170, 17, 0},
        {PB_, "", 118, 4, 56, 17, 0},
        {C_, "透明保護", 4, 40, 80, 17, 0},
        {C_, "ｸﾞﾙｰﾌﾟ化", 90, 40, 80, 17, 0},
        {P_, "", 0, 436, 178, button_size, sgui::on_root, sgui::modal_from_text, alBottom},
        {SB_, "", 4, 0, button_size, button_size, 6},
        {SB_, "", button_size+8, 0, button_size, button_size, 6},
        {SB_, "", button_size*2+12, 0, button_size, button_size, 6},
    };
    const sgui::layout_table table{178, 457, "", controls};
    Panel = sgui::build_layout_panel(table);
    const sgui::layout_binding c("TLayerCtrl1ObjectBase", Panel, table);
    SubPanel1 = c.at<TPanel>(0);
    MenuList1 = c.at<sgui::TMenuList>(1);
    Slider1 = c.at<sgui::TFPSlider>(2);
    PopupButton1 = c.at<sgui::TPopupButton>(3);
    CheckBox1 = c.at<sgui::TFPCheckBox>(4);
    CheckBox2 = c.at<sgui::TFPCheckBox>(5);
    SubPanel2 = c.at<TPanel>(6);
    SpeedButton1 = c.at<TSpeedButton>(7);
    SpeedButton2 = c.at<TSpeedButton>(8);
    SpeedButton3 = c.at<TSpeedButton>(9);
}

TLayerCtrl1ObjectBase::~TLayerCtrl1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TRulerCtrlObjectBase::TRulerCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(rulerctrl_table);
    const sgui::layout_binding c("TRulerCtrlObjectBase", Panel, rulerctrl_table);
    MenuList1 = c.at<sgui::TMenuList>(0);
    Label1 = c.at<TLabel>(1);
    Spline1 = c.at<sgui::TSplineCtrl>(2);
    Slider1 = c.at<sgui::TFPSlider>(3);
    Slider2 = c.at<sgui::TFPSlider>(4);
    SpeedButton1 = c.at<TSpeedButton>(5);
    CheckBox1 = c.at<sgui::TFPCheckBox>(6);
}

TRulerCtrlObjectBase::~TRulerCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TTextCtrlObjectBase::TTextCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(textctrl_table);
    const sgui::layout_binding c("TTextCtrlObjectBase", Panel, textctrl_table);
    Label1 = c.at<TLabel>(0);
    ComboBox1 = c.at<TComboBox>(1);
    Memo1 = c.at<TMemo>(2);
    CheckBox1 = c.at<sgui::TFPCheckBox>(3);
    CheckBox2 = c.at<sgui::TFPCheckBox>(4);
    CheckBox3 = c.at<sgui::TFPCheckBox>(5);
}

TTextCtrlObjectBase::~TTextCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TKeyCtrlObjectBase::TKeyCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(keyctrl_table);
    const sgui::layout_binding c("TKeyCtrlObjectBase", Panel, keyctrl_table);
    Label1 = c.at<TLabel>(0);
    MenuList1 = c.at<sgui::TMenuList>(1);
    Label2 = c.at<TLabel>(2);
    MenuList2 = c.at<sgui::TMenuList>(3);
    Label3 = c.at<TLabel>(4);
    MenuList3 = c.at<sgui::TMenuList>(5);
    MenuList4 = c.at<sgui::TMenuList>(6);
    Label4 = c.at<TLabel>(7);
    MenuList5 = c.at<sgui::TMenuList>(8);
    Label5 = c.at<TLabel>(9);
}

TKeyCtrlObjectBase::~TKeyCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TPageCtrlObjectBase::TPageCtrlObjectBase()
{
    Panel = sgui::build_layout_panel(pagectrl_table);
    const sgui::layout_binding c("TPageCtrlObjectBase", Panel, pagectrl_table);
    Slider1 = c.at<sgui::TFPSlider>(0);
    SpeedButton1 = c.at<TSpeedButton>(1);
    SpeedButton2 = c.at<TSpeedButton>(2);
    Slider2 = c.at<sgui::TFPSlider>(3);
    Slider3 = c.at<sgui::TFPSlider>(4);
    Slider4 = c.at<sgui::TFPSlider>(5);
    MenuList1 = c.at<sgui::TMenuList>(6);
}

TPageCtrlObjectBase::~TPageCtrlObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TCBrushTool1ObjectBase::TCBrushTool1ObjectBase()
{
    Panel = sgui::build_layout_panel(cbrushtool1_table);
    const sgui::layout_binding c("TCBrushTool1ObjectBase", Panel, cbrushtool1_table);
    SpeedButton1 = c.at<TSpeedButton>(0);
    SpeedButton2 = c.at<TSpeedButton>(1);
    SpeedButton3 = c.at<TSpeedButton>(2);
    SpeedButton4 = c.at<TSpeedButton>(3);
    Slider1 = c.at<sgui::TFPSlider>(4);
    SpeedButton5 = c.at<TSpeedButton>(5);
    SpeedButton6 = c.at<TSpeedButton>(6);
    SpeedButton7 = c.at<TSpeedButton>(7);
    Slider2 = c.at<sgui::TFPSlider>(8);
    SpeedButton8 = c.at<TSpeedButton>(9);
    CheckBox1 = c.at<sgui::TFPCheckBox>(10);
}

TCBrushTool1ObjectBase::~TCBrushTool1ObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TCMagicWandToolObjectBase::TCMagicWandToolObjectBase()
{
    Panel = sgui::build_layout_panel(cmagicwandtool_table);
    const sgui::layout_binding c("TCMagicWandToolObjectBase", Panel, cmagicwandtool_table);
    Slider1 = c.at<sgui::TFPSlider>(0);
    Slider2 = c.at<sgui::TFPSlider>(1);
    Slider3 = c.at<sgui::TFPSlider>(2);
    ExpSlider1 = c.at<sgui::TFPSlider2>(3);
    Label1 = c.at<TLabel>(4);
    MenuList1 = c.at<sgui::TMenuList>(5);
    Slider4 = c.at<sgui::TFPSlider>(6);
    MenuList2 = c.at<sgui::TMenuList>(7);
    CheckBox1 = c.at<sgui::TFPCheckBox>(8);
    CheckBox2 = c.at<sgui::TFPCheckBox>(9);
    CheckBox3 = c.at<sgui::TFPCheckBox>(10);
    CheckBox4 = c.at<sgui::TFPCheckBox>(11);
    CheckBox5 = c.at<sgui::TFPCheckBox>(12);
    CheckBox6 = c.at<sgui::TFPCheckBox>(13);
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
    const sgui::layout_binding c("TBucketToolObjectBase", Panel, buckettool_table);
    Slider1 = c.at<sgui::TFPSlider>(0);
    Slider2 = c.at<sgui::TFPSlider>(1);
    Slider3 = c.at<sgui::TFPSlider>(2);
    ExpSlider1 = c.at<sgui::TFPSlider2>(3);
    Label1 = c.at<TLabel>(4);
    MenuList1 = c.at<sgui::TMenuList>(5);
    MenuList2 = c.at<sgui::TMenuList>(6);
    CheckBox1 = c.at<sgui::TFPCheckBox>(7);
    CheckBox2 = c.at<sgui::TFPCheckBox>(8);
    CheckBox3 = c.at<sgui::TFPCheckBox>(9);
    CheckBox4 = c.at<sgui::TFPCheckBox>(10);
}

TBucketToolObjectBase::~TBucketToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TLassoToolObjectBase::TLassoToolObjectBase()
{
    Panel = sgui::build_layout_panel(lassotool_table);
    const sgui::layout_binding c("TLassoToolObjectBase", Panel, lassotool_table);
    SpeedButton1 = c.at<TSpeedButton>(0);
    SpeedButton2 = c.at<TSpeedButton>(1);
    Slider1 = c.at<sgui::TFPSlider>(2);
    Slider2 = c.at<sgui::TFPSlider>(3);
    Label1 = c.at<TLabel>(4);
    MenuList1 = c.at<sgui::TMenuList>(5);
    CheckBox1 = c.at<sgui::TFPCheckBox>(6);
    CheckBox2 = c.at<sgui::TFPCheckBox>(7);
}

TLassoToolObjectBase::~TLassoToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TGradationToolObjectBase::TGradationToolObjectBase()
{
    Panel = sgui::build_layout_panel(gradationtool_table);
    const sgui::layout_binding c("TGradationToolObjectBase", Panel, gradationtool_table);
    SpeedButton1 = c.at<TSpeedButton>(0);
    SpeedButton2 = c.at<TSpeedButton>(1);
    Slider1 = c.at<sgui::TFPSlider>(2);
    Slider2 = c.at<sgui::TFPSlider>(3);
    MenuList1 = c.at<sgui::TMenuList>(4);
    MenuList2 = c.at<sgui::TMenuList>(5);
}

TGradationToolObjectBase::~TGradationToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TShapeToolObjectBase::TShapeToolObjectBase()
{
    Panel = sgui::build_layout_panel(shapetool_table);
    const sgui::layout_binding c("TShapeToolObjectBase", Panel, shapetool_table);
    SpeedButton1 = c.at<TSpeedButton>(0);
    SpeedButton2 = c.at<TSpeedButton>(1);
    SpeedButton3 = c.at<TSpeedButton>(2);
    SpeedButton4 = c.at<TSpeedButton>(3);
    SpeedButton5 = c.at<TSpeedButton>(4);
    SpeedButton6 = c.at<TSpeedButton>(5);
    Slider1 = c.at<sgui::TFPSlider>(6);
    Slider2 = c.at<sgui::TFPSlider>(7);
    MenuList1 = c.at<sgui::TMenuList>(8);
    Label1 = c.at<TLabel>(9);
    SpeedButton7 = c.at<TSpeedButton>(10);
    SpeedButton8 = c.at<TSpeedButton>(11);
    SpeedButton9 = c.at<TSpeedButton>(12);
    SpeedButton10 = c.at<TSpeedButton>(13);
    CheckBox1 = c.at<sgui::TFPCheckBox>(14);
}

TShapeToolObjectBase::~TShapeToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TSpuitToolObjectBase::TSpuitToolObjectBase()
{
    Panel = sgui::build_layout_panel(spuittool_table);
    const sgui::layout_binding c("TSpuitToolObjectBase", Panel, spuittool_table);
    MenuList1 = c.at<sgui::TMenuList>(0);
}

TSpuitToolObjectBase::~TSpuitToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}

TVectorToolObjectBase::TVectorToolObjectBase()
{
    Panel = sgui::build_layout_panel(vectortool_table);
    const sgui::layout_binding c("TVectorToolObjectBase", Panel, vectortool_table);
    SpeedButton1 = c.at<TSpeedButton>(0);
    SpeedButton2 = c.at<TSpeedButton>(1);
    SpeedButton3 = c.at<TSpeedButton>(2);
    SpeedButton4 = c.at<TSpeedButton>(3);
    SpeedButton5 = c.at<TSpeedButton>(4);
    SpeedButton6 = c.at<TSpeedButton>(5);
    SpeedButton7 = c.at<TSpeedButton>(6);
    SpeedButton8 = c.at<TSpeedButton>(7);
    SpeedButton9 = c.at<TSpeedButton>(8);
}

TVectorToolObjectBase::~TVectorToolObjectBase()
{
    delete Panel;
    Panel = nullptr;
}
void TCMagicWandToolObjectBase::second_pass(int c, int m, int s)
{
    // Left edge 8 unless said; check boxes c high (97 wide unless said),
    // sliders s high and 129 wide, menu lists m high.
    CheckBox1->SetBounds(8, 4, 137, c);  // "すべてのﾚｲﾔｰを使用"
    MenuList2->SetBounds(8, c + 4, 129, m);
    int y = c + m + 4;
    CheckBox2->SetBounds(8, y, 97, c);  // "ｱﾝﾁｴｲﾘｱｽ"
    Slider3->SetBounds(8, y + c, 129, s);
    y += c + s;
    CheckBox3->SetBounds(8, y, 97, c);  // "サイズ指定"
    Slider2->SetBounds(8, y + c, 129, s);
    y += c + s;
    ExpSlider1->SetBounds(8, y, 129, s);
    CheckBox4->SetBounds(8, y + s, 97, c);  // "隣接"
    y += s + c;
    MenuList1->SetBounds(56, y, 81, m);
    // "パターン", never narrower than its caption.
    Label1->SetBounds(8, y + 4, std::max(43, Label1->Canvas()->TextWidth(Label1->Caption())), 12);
    CheckBox6->SetBounds(8, y + m, 141, c);  // "選択範囲を境界にする"
    y += m + c;
    CheckBox5->SetBounds(8, y, 117, c);  // "線を閉じる(仮置き)"
    Slider4->SetBounds(8, y + c, 129, s);
    Slider1->SetBounds(64, y + c + s, 133, s);
}

namespace paint {

const sgui::layout_table* find_panel_layout(const char* class_name)
{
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
    return nullptr;
}

}  // namespace paint
