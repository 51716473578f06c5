/*
 * Fills scrolling lists with clickable rows for named colours, brush texts and brush samples, and
 * applies a row's content when it is pressed. The lists create their items with body as owner,
 * pass each to append and call place_items once at the end, which gives the rows their positions.
 * TListItemBase does the shared painting and leaves the square and the label to the item types.
 * Colour rows also compare themselves with the selected colour in on_idle to keep their highlight
 * current.
 */
#include "panels/color_lists.h"

#include "app/app_registry.h"
#include "app/key_presets.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/brush_text_form.h"
#include "brush/color_mgr.h"
#include "brush/types/letter_brush_settings.h"
#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "foundation/key_state.h"
#include "foundation/settings/config_file.h"
#include "foundation/string_list.h"
#include "panels/brush_presets.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/vcl/canvas.h"

namespace {

constexpr int item_height = 18;
constexpr int item_width = 130;

// For a -2 row the caption is also the file name that a press opens, so changing such a caption
// changes which .fpb file is looked for.
struct sample_row {
    const char* caption;
    int preset;  // -1: the preset below, -2: a sample_brush file
};

// The pieces join into one string of key=value pairs, so each piece but the last has to end in "|"
// to keep its last pair apart from the next.
const char* const oil_preset =
    "b.bitmap_file=cig_real_5|b.bitmap_folder=|b.color=|b.layer=|b.n1=7.60362584434577|b.n10=3|b.n100=|b.n11=1|"
    "b.n12=1|b.n13=18|b.n14=256|b.n15=2|b.n16=1|b.n17=0|b.n18=5|b.n2=185|"
    "b.n201=0 0 992 460 2208 921 2656 1228 3072 1638 3424 2201 3584 2662 4096 4096|"
    "b.n202=0 0 864 2457 1344 3686 4096 4096|b.n203=0 0 4096 4096|b.n204=0 0 4096 0|b.n205=0 0 4096 0|"
    "b.n21=0|b.n22=10|b.n23=0|b.n24=0.154783530224618|b.n25=0|b.n26=65.4450261780105|b.n27=0|b.n28=0|"
    "b.n29=36.231884057971|b.n3=28.9022710999408|b.n30=1|b.n31=0|b.n32=0|b.n33=1|b.n34=1|b.n35=0|b.n36=0|"
    "b.n37=1|b.n38=0|b.n39=0|b.n4=15|b.n40=0|b.n41=1|b.n42=1|b.n43=0|b.n44=1|b.n45=4|b.n46=0|b.n48=256|"
    "b.n49=0|b.n5=9|b.n50=0|b.n51=256|b.n52=0|b.n53=0|b.n54=0|b.n55=0|b.n6=148|b.n8=通常|b.texture_file=|"
    "b.texture_folder=|b.tool=";

const sample_row sample_rows[] = {
    {"オイルG", -1},
    {"Gペンもどき境界線", -2},
    {"マジック境界　角", -2},
    {"マジック境界　丸", -2},
    {"筆圧背景色", 55},
    {"筆圧背景色ps", 56},
    {"筆圧消しゴムb", 57},
    {"ジッター 9_465", 0},
    {"ニセ・ティントブラシ 9_466", 1},
    {"格子 9_478", 2},
    {"厚塗り 9_512", 3},
    {"ペン入れ 10_916", 4},
    {"厚塗り 11_214", 5},
    {"境界 11_805", 6},
    {"水玉 11_990", 7},
    {"鉛筆 12_126", 8},
    {"鉛筆 12_132", 9},
    {"混色 12_146", 10},
    {"Gペン 12_150", 11},
    {"パステル調 12_156", 12},
    {"べたっとした筆 12_157", 13},
    {"塗りむらの出る水彩 12_164", 14},
    {"しぶきブラシ 12_173", 15},
    {"ざらざら 大きさはジッターで 12_174", 16},
    {"ほわほわ 12_176", 17},
    {"ふわふわ 12_187a", 18},
    {"ポップな背景用 12_187b", 19},
    {"スピード感 @BARK1 12_208", 20},
    {"ムラのある水彩風 12_212", 21},
    {"色を置いて、伸ばす 12_215a", 22},
    {"色を置いて、ぼかす 12_215b", 23},
    {"居酒屋 @LEAF1 12_216", 24},
    {"植え込み @LEAF1 12_222", 25},
    {"塗りむらのできるブラシ 12_225", 26},
    {"鉛筆1 12_239a", 27},
    {"鉛筆2 12_239b", 28},
    {"鉛筆3 12_240", 29},
    {"ラフ用 12_241", 30},
    {"鉛筆風 12_242", 31},
    {"塗り 12_243", 32},
    {"ドットグラデーション用 12_249a", 33},
    {"境界線で重ね塗りで濃く 12_249b", 34},
    {"色を混ぜながら塗る 12_255", 35},
    {"ぼかし強 12_266", 36},
    {"鉛筆 12_375", 37},
    {"書道用の筆 12_403", 38},
    {"雲 12_406", 39},
    {"フキダシ 12_419a", 40},
    {"湖面 @槍 12_419b", 41},
    {"境界がざりざりした感じ 12_420", 42},
    {"スクリーン ブラシ画像を雲系や葉の茂み系に 12_432a", 43},
    {"ポンデリングブラシ 12_432b", 44},
    {"良い子は真似をしないでね 12_433", 45},
    {"真珠 12_441", 46},
    {"野原 @槍 12_512a", 47},
    {"カケアミ @槍 12_512b", 48},
    {"大理石 12_513", 49},
    {"コピック 12_571", 50},
    {"砂嵐 12_572", 51},
    {"草 @槍 12_637", 52},
    {"ペケ削り 12_693 @ペケ削り_小", 53},
    {"迷彩 12_725 @@迷彩柄", 54},
};

TColor color_of(const Rgb& c) { return TColor(RGB(c.r, c.g, c.b)); }

}  // namespace

// ---- items ----

TListItemBase::TListItemBase(TComponent* owner) : sgui::TWinControl2(owner)
{
    // paint_to fills the item's whole rectangle, so erasing it first would only be extra drawing.
    erase_background = false;
    focus_on_click = false;
    SetBounds(0, 0, item_width, item_height);
}

void TListItemBase::on_paint() { paint_to(Canvas(), 0, 0); }

void TListItemBase::paint_to(TCanvas* canvas, int x, int y)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(selected ? TColor(RGB(200, 200, 250)) : TColor(clWhite));
    canvas->FillRect(TRect(x, y, x + Width(), y + Height()));
    paint_square(canvas, x, y);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    // The square takes a strip as wide as the row is high, so in an 18-pixel row the text starts
    // at x + 18.
    canvas->TextOut(x + Height(), y + 1, label());
}

TNamedColorItem::TNamedColorItem(TComponent* owner) : TListItemBase(owner) { paint::register_win_control(this); }

// The registration holds a pointer to this item, so it has to end with the item.
TNamedColorItem::~TNamedColorItem() { paint::unregister_win_control(this); }

void TNamedColorItem::paint_square(TCanvas* canvas, int x, int y)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color_of(color));
    // FillRect leaves out the right and bottom edges, so an 18-pixel row gets a 15 by 15 square.
    canvas->FillRect(TRect(x + 1, y + 1, x + Height() - 2, y + Height() - 2));
}

void TNamedColorItem::on_left_down(int, int, int)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    const COLORREF own = RGB(color.r, color.g, color.b);
    // Shift sets two colours in one press: this row's becomes the selected colour and the next
    // row's the background. The last row has no next, so there the background stays as it was.
    // Shift is tested before alt, so it wins when both match.
    if (key_state_matches("shift")) {
        colors->set_select_rgb(own);
        if (next)
            colors->set_back_rgb(RGB(next->color.r, next->color.g, next->color.b));
    } else if (key_state_matches("alt")) {
        colors->set_back_rgb(own);
    } else {
        colors->set_select_rgb(own);
    }
}

void TNamedColorItem::on_left_up(int, int, int) {}

void TNamedColorItem::on_idle()
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    const Rgb select = colors->get_select_rgb();
    // The match is by colour and not by row, so two rows with equal colours are both highlighted.
    // The repaint comes only on a change, which keeps idle calls cheap.
    const bool now = select.r == color.r && select.g == color.g && select.b == color.b;
    if (now != selected) {
        selected = now;
        Invalidate();
    }
}

TBrushTextItem::TBrushTextItem(TComponent* owner) : TListItemBase(owner) {}

void TBrushTextItem::on_left_down(int, int, int)
{
    auto& list = paint::letter_brush_settings.text_list;
    if (!list)
        list = std::make_unique<TStringList>();
    // The text goes into settings shared by the letter brush, even when there is no current brush;
    // only the parameter below needs both the manager and a brush.
    list->SetText(text);
    paint::c_brush_mgr* brushes = paint::get_brush_mgr();
    if (paint::c_brush* brush = paint::get_current_brush(); brushes && brush)
        brushes->set_param(brush, 22, text.IsEmpty() ? 1 : 4);
}

TBrushSampleItem::TBrushSampleItem(TComponent* owner) : TListItemBase(owner) {}

void TBrushSampleItem::on_left_down(int, int, int)
{
    // Preset text wins; only an item without it goes on to look for a file.
    if (!preset_text.IsEmpty()) {
        paint::apply_brush_text(preset_text);
        return;
    }
    const AnsiString path = get_app_dir() + "/sample_brush/" + name + ".fpb";
    paint::c_config_file file;
    bool read = false;
    try {
        read = file.load(path);
    } catch (const Exception& e) {
        debug_print("sample brush \"" + path + "\" does not read: " + e.Message);
    }
    // A load that returns false and one that throws both end here.
    if (!read) {
        // The user's brush stays as it is rather than turning into a fresh
        // brush's defaults.
        debug_print("sample brush \"" + path + "\" is missing; the brush is left as it was");
        return;
    }
    // The file is read into a separate brush, so the current one is touched only after reading is
    // done. With no current brush the sample is simply dropped.
    paint::c_custom_brush sample;
    paint::load_custom_brush_config(file, "b", sample);
    if (paint::c_brush* brush = paint::get_current_brush()) {
        brush->assign_from_custom(sample);
        brush->name = sample.name;
    }
}

// ---- lists ----

TItemListBase::TItemListBase(TComponent* owner) : sgui::TFPScrollBox(owner) { no_hbar = true; }

void TItemListBase::append(sgui::TWinControl2* item)
{
    // The position (0, 0) is only a start: rows lie on top of each other until place_items runs,
    // so a caller has to call it after its last append.
    set_layout_size(this, item, 0, 0, item_width, item_height);
    item->SetParent(body);
    item->SetVisible(true);
    children.push_back(item);
}

void TItemListBase::place_items()
{
    // The order of children is the order of the rows; the third item, i = 2, gets top 36.
    for (int i = 0; i < children.size(); ++i)
        set_layout_size(this, children[i], 0, item_height * i, item_width, item_height);
    place_children();
    update_extent();
}

TNamedColorList::TNamedColorList(TComponent* owner) : TItemListBase(owner) { SetHeight(200); }

TNamedColorItem* TNamedColorList::add_color(const Rgb& color, const AnsiString& name)
{
    auto* item = new TNamedColorItem(body);
    item->name = name;
    item->color = color;
    // The chain follows the order of adding and is what a shift press uses to find the background
    // colour.
    if (last)
        last->next = item;
    last = item;
    append(item);
    return item;
}

void TNamedColorList::load_file(const AnsiString& path)
{
    if (!FileExists(path))
        return;
    c_string_list lines;
    try {
        lines.load(path);
    } catch (const Exception& e) {
        debug_print("colour list \"" + path + "\" does not read: " + e.Message);
        return;
    }
    // A line that does not parse is skipped and the rest still load. "red#FF0000" becomes an item
    // named "red" with the colour 255, 0, 0. Items are added behind those already there, since
    // nothing clears the list.
    for (int i = 0; i < lines.count(); ++i)
        if (const auto parsed = paint::parse_color_line(lines.get_line(i).str()))
            add_color(parsed->color, parsed->name);
    place_items();
}

TBrushTextList::TBrushTextList(TComponent* owner) : TItemListBase(owner) { SetHeight(600); }

void TBrushTextList::load_file(const AnsiString& path)
{
    // A missing file is first written with default lines and then read back like any other, so
    // defaults and user lines take the same path.
    if (!FileExists(path)) {
        c_string_list defaults;
        for (const char* line : {"", "にゃーん", "○●◎", "★☆"}) defaults.add(line);
        try {
            defaults.save_to_file(path);
        } catch (const Exception& e) {
            debug_print("brush text list \"" + path + "\" cannot be written: " + e.Message);
        }
    }
    // Asked again because writing the defaults may have failed; the list then stays as it was.
    if (!FileExists(path))
        return;
    c_string_list lines;
    try {
        lines.load(path);
    } catch (const Exception& e) {
        debug_print("brush text list \"" + path + "\" does not read: " + e.Message);
        return;
    }
    for (int i = 0; i < lines.count(); ++i) {
        auto* item = new TBrushTextItem(body);
        // Empty lines are not skipped: such an item sets parameter 22 to 1 when pressed, where
        // other text sets it to 4.
        item->text = lines.get_line(i);
        append(item);
    }
    place_items();
}

TBrushSampleList::TBrushSampleList(TComponent* owner) : TItemListBase(owner)
{
    SetHeight(600);
    for (const sample_row& row : sample_rows) {
        auto* item = new TBrushSampleItem(body);
        item->name = row.caption;
        // A -2 row gets no preset text, which is what sends its press to the sample_brush file.
        item->preset_text = row.preset == -1   ? AnsiString(oil_preset)
                            : row.preset >= 0 ? paint::brush_preset_text(row.preset)
                                              : AnsiString();
        item->Hint = row.caption;
        item->ShowHint = true;
        append(item);
    }
    place_items();
}
