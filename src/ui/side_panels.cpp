#include "ui/side_panels.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"
#include "platform/vcl/label.h"
#include "ui/gdi_utils.h"
#include "ui/tab_set.h"

namespace paint {

namespace {

struct page_definition {
    int page_id;
    const char* english;
    const char* japanese;
    std::vector<int> controls;  // after the header
};

const page_definition page_definitions[TFPPanel::page_count] = {
    {0, "brush", "ブラシ", {2575, 2571, 2049, 2050, 2096, 2051, 2097, 2098, 2099}},
    {1, "brush prs curve", "ブラシ 筆圧曲線", {2249, 2250, 2251, 2252, 2253}},
    {2, "brush mix", "ブラシ 混色", {2063, 2052, 2053, 2061, 2062, 2066, 2100, 2101, 2102, 2103}},
    {3, "brush rotate", "ブラシ 回転 ジッター", {2073, 2079, 2080, 2075, 2074, 2072}},
    {4, "brush border lattice", "ブラシ 境界 格子", {2085, 2086, 2083, 2084}},
    {5, "brush prs", "ブラシ 筆圧", {2058, 2076, 2077}},
    {6, "brush texture", "ブラシ テクスチャ", {2577, 2576, 2570}},
    {7, "brush 2", "ブラシ 2", {2561, 2562, 2573, 2574}},
    {8, "brush set", "ブラシセット", {7682}},
    {9, "brush sample", "ブラシ サンプル", {2580}},
    {10, "brush text", "ブラシ テキスト", {2581}},
    {20, "layer", "レイヤー", {4098, 4097, 4099}},
    {30, "navigator", "ナビゲータ", {4353, 4354, 4355}},
    {40, "color", "カラー", {3841, 3843, 3844, 3842}},
    {41, "color", "カラー", {3841, 3843, 3844, 3842}},
    {50, "panel1 color", "パネル1 色", {7683}},
    {51, "panel1 brush", "パネル1 ブラシ", {7684}},
    {60, "tool", "ツール", {7685, 7686}},
};

const int display_order[TFPPanel::page_count] = {50, 51, 40, 0, 6, 7, 2, 5, 9, 10, 3, 4, 1, 8, 30, 60, 20, 41};

// The pages each panel shows before its layout keys are read.
const std::map<int, std::vector<int>> default_pages = {
    {0, {40, 0, 7, 2, 3, 4, 5}}, {1, {30, 20}}, {2, {1, 41}},     {3, {9, 10}},  {10, {20}},
    {11, {0, 7, 2, 3, 4, 5}},    {12, {8}},     {13, {50, 51}}, {15, {50}},    {20, {60}},
};

struct ctrl_name {
    const char* english;
    const char* japanese;
};

const std::map<int, ctrl_name> ctrl_names = {
    {2561, {"correct1", "補正1"}},
    {2562, {"correct2", "補正2"}},
    {2570, {"texture1", "テクスチャ1"}},
    {2571, {"blend mode/type", "合成モード・種類"}},
    {2572, {"min size/min opacity", "最小サイズ・最小濃度"}},
    {2573, {"aa / interpolate", "aa 曲線補間"}},
    {2574, {"spray / brush circle", "スプレー ブラシ円"}},
    {2575, {"brush bitmap", "ブラシビットマップ"}},
    {2576, {"texture bitmap", "テクスチャビットマップ"}},
    {2577, {"texture effect", "テクスチャ効果"}},
    {2580, {"brush sample", "ブラシサンプル"}},
    {2581, {"brush text", "ブラシテキスト"}},
    {3841, {"HSV control", "HSVコントロール"}},
    {3842, {"color list", "カラーリスト"}},
    {3843, {"HSV slider", "HSV スライダー"}},
    {3844, {"RGB slider", "RGB スライダー"}},
    {3845, {"swatch", "パレット"}},
    {4097, {"layer list", "レイヤーリスト"}},
    {4098, {"layer controls 1", "レイヤーコントロール 1"}},
    {4099, {"layer controls 2", "レイヤーコントロール 2"}},
    {4353, {"navigator", "ナビゲータ"}},
    {4354, {"zoom", "ズーム"}},
    {4355, {"rotate", "回転"}},
    {7681, {"fold", "折りたたみ"}},
    {7682, {"brush set", "ブラシセット"}},
    {7683, {"color", "色"}},
    {7684, {"brush", "ブラシ"}},
    {7685, {"tool box", "ツールボックス"}},
    {7686, {"tool option", "ツールオプション"}},
};

// The two-column rows: the brush parameters of their left and right
// controls and their own settings. A left parameter of -1 is the texture
// effect's label.
struct h2_definition {
    int left_param, right_param;
    double split;
    int left_top, right_top, left_bottom, right_bottom;
};

const std::map<int, h2_definition> h2_rows = {
    {2561, {16, 34, 0.5, 0, 2, 0, 0}}, {2570, {6, 30, 0.6, 0, 4, 0, 0}}, {2571, {8, 22, 0.5, 1, 1, 1, 1}},
    {2572, {28, 29, 0.5, 0, 0, 0, 0}}, {2573, {12, 11, 0.5, 0, 0, 0, 0}}, {2574, {23, 33, 0.5, 0, 0, 0, 0}},
    {2577, {-1, 21, 0.3, 2, 1, 0, 1}},
};

std::map<int, control_creator>& creators()
{
    static std::map<int, control_creator> table;
    return table;
}

TControl* create_registered(int ctrl_id)
{
    auto it = creators().find(ctrl_id);
    return it == creators().end() || !it->second ? nullptr : it->second();
}

void write_config_bool(c_config_file* file, const AnsiString& key, bool flag) { file->set_int(key, flag ? 1 : 0); }

bool read_config_bool(c_config_file* file, const AnsiString& key, bool fallback)
{
    return file->get_int(key, fallback ? 1 : 0) != 0;
}

void fit_control_width(TControl* control, int width)
{
    if (auto* w = dynamic_cast<sgui::TWinControl2*>(control))
        w->fit_width(width);
    else if (auto* g = dynamic_cast<sgui::TGraphicControl2*>(control))
        g->fit_width(width);
    else
        control->SetWidth(width);
}

}  // namespace

std::function<AnsiString(int param)> brush_param_name;

void register_control_creator(int ctrl_id, control_creator creator) { creators()[ctrl_id] = std::move(creator); }

void unregister_control_creator(int ctrl_id) { creators().erase(ctrl_id); }

AnsiString get_ctrl_name(int ctrl_id)
{
    if (ctrl_id >= 2048 && ctrl_id <= 2302 && brush_param_name) return brush_param_name(ctrl_id - 2048);
    auto it = ctrl_names.find(ctrl_id);
    if (it == ctrl_names.end()) return "@" + AnsiString(ctrl_id);
    return english_ui_flag ? it->second.english : it->second.japanese;
}

// ---- page header ----

TCtrlGroup::TCtrlGroup(TComponent* owner, c_ctrl_list* page, TFPPanel* panel)
    : sgui::TGraphicControl2(owner), page(page), panel(panel)
{
    SetHeight(18);
}

void TCtrlGroup::on_paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    canvas->Brush()->SetStyle(bsSolid);
    if (page->fold) {
        canvas->Brush()->SetColor(TColor(RGB(150, 150, 150)));
        canvas->FillRect(TRect(0, 2, Width(), Height() - 2));
    } else {
        for (int i = 2; i <= Height() - 3; ++i) {
            const BYTE rg = static_cast<BYTE>(220 - 3 * i), b = static_cast<BYTE>(250 - 3 * i);
            canvas->Brush()->SetColor(TColor(RGB(rg, rg, b)));
            canvas->FillRect(TRect(0, i, Width(), i + 1));
        }
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(2, 1, (page->fold ? "＋ " : "－ ") + page->name);
}

void TCtrlGroup::on_left_down(int, int, int)
{
    page->fold = !page->fold;
    Repaint();
    panel->layout_controls();
}

// ---- two columns ----

TH2Ctrl::TH2Ctrl(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

void TH2Ctrl::fit_width(int width)
{
    const int a = static_cast<int>((width - 4) * split);
    const int height = std::max(left_top + left_bottom + left_control->Height(),
                                right_top + right_bottom + right_control->Height());
    left_control->SetBounds(2, left_top, a - 4, height - left_bottom - left_top);
    right_control->SetBounds(a + 2, right_top, width - a - 4, height - right_bottom - right_top);
    SetBounds(Left(), Top(), width, height);
}

// ---- panel ----

TFPPanel::TFPPanel(TComponent* owner) : sgui::TWinControl2(owner)
{
    erase_background = false;
    focus_on_click = false;
    for (int i = 0; i < page_count; ++i) {
        const page_definition& d = page_definitions[i];
        c_ctrl_list& page = pages[i];
        page.page_id = d.page_id;
        page.name = english_ui_flag ? d.english : d.japanese;
        page.panel = this;
        const auto add_slot = [&](int id) {
            auto* slot = new c_ctrl_info;
            slot->ctrl_id = id;
            slot->page = &page;
            if (id == 2063 || id == 2073 || id == 2058)
                slot->margin_left = slot->margin_top = slot->margin_right = slot->margin_bottom = 4;
            page.slots.push_back(slot);
        };
        add_slot(header_id);
        for (int id : d.controls) add_slot(id);
    }
    for (int id : display_order) page_order.push_back(find_page(id));
}

TFPPanel::~TFPPanel()
{
    for (c_ctrl_list& page : pages)
        for (c_ctrl_info* slot : page.slots)
            if (slot->control && slot->control->Parent() != this) {
                delete slot->control;
                slot->control = nullptr;
            }
}

c_ctrl_list* TFPPanel::find_page(int page_id)
{
    for (c_ctrl_list& page : pages)
        if (page.page_id == page_id) return &page;
    return nullptr;
}

TControl* TFPPanel::make_control(c_ctrl_info* slot)
{
    const int id = slot->ctrl_id;
    if (id == header_id) {
        auto* group = new TCtrlGroup(nullptr, slot->page, this);
        group->SetHeight(get_ui_int("group_height", 18));
        group->font_size = get_ui_int("group_font_size", 9);
        group->font_name = get_ui_string("group_font_name", "MSゴシック");
        return group;
    }
    if (id == 3842 || id == 4097) slot->weight = 10;
    if (id == 2562) return create_registered(2048 + 45);
    auto h2 = h2_rows.find(id);
    if (h2 == h2_rows.end()) return create_registered(id);
    // A row is made only when both of its controls can be.
    TControl* left = nullptr;
    if (h2->second.left_param >= 0) {
        left = create_registered(2048 + h2->second.left_param);
    } else {
        auto* label = new TLabel(nullptr);
        label->SetCaption(english_ui_flag ? "T effect" : "T 効果");
        left = label;
    }
    TControl* right = left ? create_registered(2048 + h2->second.right_param) : nullptr;
    if (!right) {
        delete left;
        return nullptr;
    }
    auto* row = new TH2Ctrl(nullptr);
    row->split = h2->second.split;
    row->left_top = h2->second.left_top;
    row->right_top = h2->second.right_top;
    row->left_bottom = h2->second.left_bottom;
    row->right_bottom = h2->second.right_bottom;
    row->left_control = left;
    row->right_control = right;
    left->SetParent(row);
    right->SetParent(row);
    return row;
}

void TFPPanel::create_control(c_ctrl_info* slot)
{
    if (!slot->visible || slot->control) return;
    slot->control = make_control(slot);
}

void TFPPanel::destroy_control(c_ctrl_info* slot)
{
    if (!slot->control) return;
    TControl* control = slot->control;
    slot->control = nullptr;
    control->Hide();
    control->SetParent(nullptr);
    detached_controls().add(control);
}

void TFPPanel::sync_page(c_ctrl_list* page)
{
    for (c_ctrl_info* slot : page->slots) {
        if (page->visible && slot->level >= 3)
            create_control(slot);
        else if (!page->visible)
            destroy_control(slot);
    }
}

void TFPPanel::set_control_visible(c_ctrl_info* slot, bool visible)
{
    if (slot->visible == visible) return;
    slot->visible = visible;
    // A control exists only while its page shows.
    if (visible && slot->page->visible)
        create_control(slot);
    else if (!visible)
        destroy_control(slot);
}

void TFPPanel::set_page_visible(c_ctrl_list* page, bool visible)
{
    if (page->visible == visible) return;
    page->visible = visible;
    sync_page(page);
}

void TFPPanel::sync_page_controls()
{
    for (c_ctrl_list* page : page_order) sync_page(page);
}

void TFPPanel::layout_controls()
{
    const int available = Width() - 2;
    const auto counts = [](const c_ctrl_info* slot) {
        return slot->control && slot->level <= 3 && slot->page->visible &&
               (slot->ctrl_id == header_id || !slot->page->fold);
    };
    int fixed = 0, weights = 0;
    for (c_ctrl_list* page : page_order) {
        bool any = false;
        for (c_ctrl_info* slot : page->slots) {
            if (!counts(slot)) continue;
            any = true;
            fixed += slot->margin_top;
            fit_control_width(slot->control, available - slot->margin_left - slot->margin_right);
            if (slot->weight == 0) fixed += slot->control->Height();
            fixed += slot->margin_bottom + 1;
            weights += slot->weight;
        }
        if (any) fixed += 2;
    }
    const double scale = weights <= 0 ? 0.0 : std::max(0.0, double(Height() - fixed) / weights);
    int y = 1;
    for (c_ctrl_list* page : page_order) {
        bool any = false;
        for (c_ctrl_info* slot : page->slots) {
            TControl* control = slot->control;
            if (!control) continue;
            if (!counts(slot)) {
                control->Hide();
                continue;
            }
            any = true;
            y += slot->margin_top;
            const int height = slot->weight > 0 ? static_cast<int>(slot->weight * scale) : control->Height();
            if (control->Left() != 1 + slot->margin_left || control->Top() != y || control->Height() != height)
                control->SetBounds(1 + slot->margin_left, y, control->Width(), height);
            y += control->Height();
            if (control->Parent() != this) control->SetParent(this);
            if (!control->Visible()) control->Show();
            y += slot->margin_bottom + 1;
        }
        if (any) y += 2;
    }
}

AnsiString TFPPanel::key_prefix(int window) const
{
    return "panel[" + AnsiString(window) + "," + AnsiString(index) + "]";
}

void TFPPanel::save_layout(c_config_file* file, int window) const
{
    const AnsiString p = key_prefix(window);
    write_config_bool(file, p + ".visible", visible);
    write_config_bool(file, p + ".show_always", show_always);
    for (const c_ctrl_list* page : page_order) {
        const AnsiString q = p + "[" + AnsiString(page->page_id) + "]";
        write_config_bool(file, q + ".visible", page->visible);
        write_config_bool(file, q + ".fold", page->fold);
        for (const c_ctrl_info* slot : page->slots)
            write_config_bool(file, q + ".ctrl[" + AnsiString(slot->ctrl_id) + "].visible", slot->visible);
    }
}

void TFPPanel::load_layout(c_config_file* file, int window)
{
    const AnsiString p = key_prefix(window);
    visible = read_config_bool(file, p + ".visible", visible);
    show_always = read_config_bool(file, p + ".show_always", show_always);
    SetVisible(visible);
    if (auto it = default_pages.find(index); it != default_pages.end())
        for (int id : it->second) find_page(id)->visible = true;
    for (c_ctrl_list* page : page_order) {
        const AnsiString q = p + "[" + AnsiString(page->page_id) + "]";
        page->visible = read_config_bool(file, q + ".visible", page->visible);
        page->fold = read_config_bool(file, q + ".fold", page->fold);
        for (c_ctrl_info* slot : page->slots)
            slot->visible = read_config_bool(file, q + ".ctrl[" + AnsiString(slot->ctrl_id) + "].visible", slot->visible);
    }
    if (visible) sync_page_controls();
}

void TFPPanel::on_paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

// ---- image-window panels ----

TPanelButton::TPanelButton(TComponent* owner, TFPPanel2* panel) : sgui::TGraphicControl2(owner), panel(panel) {}

void TPanelButton::on_paint()
{
    if (const c_dib24* icon = services().get_ui_icon(panel->visible ? 4 : 3)) {
        sgui::blit_dib_to_canvas(Canvas(), icon, 0, 0);
        return;
    }
    // Without the icon files the marks stand in.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextOut(0, 0, panel->visible ? "○" : "_");
}

void TPanelButton::on_left_down(int, int, int)
{
    panel->visible = !panel->visible;
    panel->SetVisible(panel->visible);
    panel->sync_page_controls();
    panel->on_visibility_changed();
    Repaint();
}

TFPPanel2::TFPPanel2(TComponent* owner, TFPPages* pages, int index, int side, bool visible)
    : TFPPanel(owner), pages(pages), side(side)
{
    this->index = index;
    this->visible = visible;
    SetVisible(visible);
    SetWidth(get_ui_int("panel" + AnsiString(index) + "_width", 150));
    button = new TPanelButton(this, this);
}

void TFPPanel2::on_visibility_changed()
{
    pages->layout_pages();
}

}  // namespace paint
