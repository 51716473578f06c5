/*
 * Builds the side panels' pages from fixed tables, makes and drops their controls, stacks them and
 * stores the layout. The constructor creates empty slots; load_layout or the visibility setters
 * decide what shows, and the sync functions then make or queue the controls through the creators
 * registered by id. A control made this way has no parent until layout_controls places it, so a
 * layout must follow a sync before anything new appears. Page visibility decides whether controls
 * exist, while folding merely hides them. Page and control ids also form the config keys, which
 * ties saved layouts to these tables.
 */
#include "ui/side_panels.h"

#include <algorithm>
#include <map>
#include <vector>

#include "brush/params/brush_param_table.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"
#include "platform/vcl/label.h"
#include "ui/gdi_utils.h"
#include "ui/panel_control_ids.h"
#include "ui/tab_set.h"

namespace paint {

namespace {

struct page_definition {
    int page_id;
    const char* english;
    const char* japanese;
    std::vector<int> controls;  // after the header
};

// Page ids have to be unique, since find_page returns the first match. Pages 40 and 41 list the
// same controls under the same name, but each keeps its own visible and fold keys, so the two can
// be shown at different places in the stack.
const page_definition page_definitions[TFPPanel::page_count] = {
    {0, "brush", "ブラシ",
     {ctrl::brush_bitmap, ctrl::blend_mode_type, ctrl::brush_param(bp_size), ctrl::brush_param(bp_opacity),
      ctrl::brush_param(bp_stroke_opacity), ctrl::brush_param(bp_spacing), ctrl::brush_param(bp_mix_a1),
      ctrl::brush_param(bp_mix_a2), ctrl::brush_param(bp_erase)}},
    {1, "brush prs curve", "ブラシ 筆圧曲線",
     {ctrl::brush_param(bp_curve_size), ctrl::brush_param(bp_curve_opacity), ctrl::brush_param(bp_curve_supplement),
      ctrl::brush_param(bp_curve_supplement_back), ctrl::brush_param(bp_curve_erase)}},
    {2, "brush mix", "ブラシ 混色",
     {ctrl::brush_param(bp_mix_mode), ctrl::brush_param(bp_mix), ctrl::brush_param(bp_supplement),
      ctrl::brush_param(bp_mix_s), ctrl::brush_param(bp_supplement_s), ctrl::brush_param(bp_blur),
      ctrl::brush_param(bp_mix_layer), ctrl::brush_param(bp_jitter_h), ctrl::brush_param(bp_jitter_s),
      ctrl::brush_param(bp_jitter_v)}},
    {3, "brush rotate", "ブラシ 回転 ジッター",
     {ctrl::brush_param(bp_rotation_mode), ctrl::brush_param(bp_rotation), ctrl::brush_param(bp_rotation_point),
      ctrl::brush_param(bp_random_rotation), ctrl::brush_param(bp_random_min_size), ctrl::brush_param(bp_jitter)}},
    {4, "brush border lattice", "ブラシ 境界 格子",
     {ctrl::brush_param(bp_border_width), ctrl::brush_param(bp_border_opacity), ctrl::brush_param(bp_lattice),
      ctrl::brush_param(bp_lattice_snap)}},
    {5, "brush prs", "ブラシ 筆圧",
     {ctrl::brush_param(bp_pressure_target), ctrl::brush_param(bp_min_size), ctrl::brush_param(bp_min_opacity)}},
    {6, "brush texture", "ブラシ テクスチャ", {ctrl::texture_effect, ctrl::texture_bitmap, ctrl::texture1}},
    {7, "brush 2", "ブラシ 2", {ctrl::correct1, ctrl::correct2, ctrl::aa_interpolate, ctrl::spray_brush_circle}},
    {8, "brush set", "ブラシセット", {ctrl::brush_set}},
    {9, "brush sample", "ブラシ サンプル", {ctrl::brush_sample}},
    {10, "brush text", "ブラシ テキスト", {ctrl::brush_text}},
    {20, "layer", "レイヤー", {ctrl::layer_controls1, ctrl::layer_list, ctrl::layer_controls2}},
    {30, "navigator", "ナビゲータ", {ctrl::navigator, ctrl::navigator_zoom, ctrl::navigator_rotate}},
    {40, "color", "カラー", {ctrl::hsv_control, ctrl::hsv_slider, ctrl::rgb_slider, ctrl::color_list}},
    {41, "color", "カラー", {ctrl::hsv_control, ctrl::hsv_slider, ctrl::rgb_slider, ctrl::color_list}},
    {50, "panel1 color", "パネル1 色", {ctrl::simple_color}},
    {51, "panel1 brush", "パネル1 ブラシ", {ctrl::simple_brush}},
    {60, "tool", "ツール", {ctrl::tool_box, ctrl::tool_option}},
};

// Page ids from top to bottom. Each must occur in page_definitions: the constructor puts
// find_page's result into page_order unchecked, and the loops over page_order dereference it.
const int display_order[TFPPanel::page_count] = {50, 51, 40, 0, 6, 7, 2, 5, 9, 10, 3, 4, 1, 8, 30, 60, 20, 41};

// The pages each panel shows before its layout keys are read.
const std::map<int, std::vector<int>> default_pages = {
    {0, {40, 0, 7, 2, 3, 4, 5}}, {1, {30, 20}}, {2, {1, 41}},     {3, {9, 10}},  {10, {20}},
    {11, {0, 7, 2, 3, 4, 5}},    {12, {8}},     {13, {50, 51}}, {15, {50}},    {20, {60}},
};

// The two-column rows: the brush parameters of their left and right
// controls and their own settings. A left parameter of -1 is the texture
// effect's label.
struct h2_definition {
    int left_param, right_param;
    double split;
    int left_top, right_top, left_bottom, right_bottom;
};

// The last four numbers are left_top, right_top, left_bottom and right_bottom in pixels. In the
// texture1 row, for instance, the left control gets 0.6 of the width and the right one starts 4
// pixels lower.
const std::map<int, h2_definition> h2_rows = {
    {ctrl::correct1, {bp_correct, bp_fubo_correct, 0.5, 0, 2, 0, 0}},
    {ctrl::texture1, {bp_texture_strength, bp_texture_plane, 0.6, 0, 4, 0, 0}},
    {ctrl::blend_mode_type, {bp_blend_mode, bp_brush_type, 0.5, 1, 1, 1, 1}},
    {ctrl::min_size_opacity, {bp_min_size, bp_min_opacity, 0.5, 0, 0, 0, 0}},
    {ctrl::aa_interpolate, {bp_curve_interpolation, bp_antialias, 0.5, 0, 0, 0, 0}},
    {ctrl::spray_brush_circle, {bp_spray, bp_brush_circle, 0.5, 0, 0, 0, 0}},
    {ctrl::texture_effect, {-1, bp_texture_effect, 0.3, 2, 1, 0, 1}},
};

std::map<int, control_creator>& creators()
{
    // A local static is constructed on the first call, so a registration that runs during another
    // source file's static initialization still finds a usable table.
    static std::map<int, control_creator> table;
    return table;
}

TControl* create_registered(int ctrl_id)
{
    // An id may be registered with an empty function; calling that would throw, so it counts as
    // having no creator.
    auto it = creators().find(ctrl_id);
    return it == creators().end() || !it->second ? nullptr : it->second();
}

void write_config_bool(c_config_file* file, const AnsiString& key, bool flag) { file->set_int(key, flag ? 1 : 0); }

bool read_config_bool(c_config_file* file, const AnsiString& key, bool fallback)
{
    // Any nonzero number reads as true; the fallback goes through the same 1 or 0 form that
    // write_config_bool stores.
    return file->get_int(key, fallback ? 1 : 0) != 0;
}

// Uses the control's own fit_width where it has one, which may change the height too, as TH2Ctrl's
// does. Callers therefore read Height() after this call, not before.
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

// Registering an id again replaces its earlier creator; controls already made are not affected.
void register_control_creator(int ctrl_id, control_creator creator) { creators()[ctrl_id] = std::move(creator); }

void unregister_control_creator(int ctrl_id) { creators().erase(ctrl_id); }

AnsiString get_ctrl_name(int ctrl_id)
{
    // The hook takes the parameter number, not the control id. While it is unset, a brush
    // parameter falls through to the table and then to the "@" form.
    if (ctrl::is_brush_param(ctrl_id) && brush_param_name) return brush_param_name(ctrl_id - ctrl::first_brush_param);
    for (const ctrl::named_control& c : ctrl::all)
        if (c.id == ctrl_id) return english_ui_flag ? c.english : c.japanese;
    return "@" + AnsiString(ctrl_id);
}

// ---- page header ----

TCtrlGroup::TCtrlGroup(TComponent* owner, c_ctrl_list* page, TFPPanel* panel)
    : sgui::TGraphicControl2(owner), page(page), panel(panel)
{
    SetHeight(18);
}

// Draws a flat grey band for a folded page and a shaded one for an open page, both leaving 2
// pixels free above and below. At a height of 18 the rows run from 2 to 15, and the colour falls
// from (214, 214, 244) to (175, 175, 205).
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
    // With a clear brush the text leaves the band behind it intact.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(2, 1, (page->fold ? "＋ " : "－ ") + page->name);
}

void TCtrlGroup::on_left_down(int, int, int)
{
    // Folding does not destroy controls. layout_controls hides the page's controls except the
    // header, which stays to be clicked again, and unfolding shows the same controls with their
    // state.
    page->fold = !page->fold;
    Repaint();
    panel->layout_controls();
}

// ---- two columns ----

TH2Ctrl::TH2Ctrl(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

// Both child controls must be set before this runs. With a width of 200 and a split of 0.5, a is
// 98: the left control covers 2 to 96 and the right one 100 to 198.
void TH2Ctrl::fit_width(int width)
{
    const int a = static_cast<int>((width - 4) * split);
    // The taller side with its offsets sets the row height, and both controls are stretched to
    // fill it. Repeating the call gives the same height: two controls of 20 with a right_top of 2
    // make 22, and the stretched 22 and 20 + 2 make 22 again.
    const int height = std::max(left_top + left_bottom + left_control->Height(),
                                right_top + right_bottom + right_control->Height());
    left_control->SetBounds(2, left_top, a - 4, height - left_bottom - left_top);
    right_control->SetBounds(a + 2, right_top, width - a - 4, height - right_bottom - right_top);
    SetBounds(Left(), Top(), width, height);
}

// ---- panel ----

TFPPanel::TFPPanel(TComponent* owner) : sgui::TWinControl2(owner)
{
    // on_paint fills the whole panel itself, so a separate background erase is not needed.
    erase_background = false;
    focus_on_click = false;
    // Only slots are made here. Pages start hidden, so no control exists until a page is made
    // visible and synced.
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
            // These three parameters get a 4 pixel margin on every side; other slots touch the
            // panel's 1 pixel border.
            if (id == ctrl::brush_param(bp_mix_mode) || id == ctrl::brush_param(bp_rotation_mode) ||
                id == ctrl::brush_param(bp_pressure_target))
                slot->margin_left = slot->margin_top = slot->margin_right = slot->margin_bottom = 4;
            page.slots.push_back(slot);
        };
        // The header goes in first because slot order is the order from top to bottom.
        add_slot(header_id);
        for (int id : d.controls) add_slot(id);
    }
    // page_order points into the pages array, whose elements do not move during the panel's life.
    for (int id : display_order) page_order.push_back(find_page(id));
}

TFPPanel::~TFPPanel()
{
    // This runs before the pages and the base class are destroyed, so slots and parents can still
    // be read. Controls handed to destroy_control have already left their slots and are not
    // deleted twice here.
    for (c_ctrl_list& page : pages)
        for (c_ctrl_info* slot : page.slots)
            if (slot->control && slot->control->Parent() != this) {
                delete slot->control;
                slot->control = nullptr;
            }
}

// Gives nullptr for an unknown id. The constructor and load_layout use the result unchecked, so
// the ids in their tables have to be defined pages.
c_ctrl_list* TFPPanel::find_page(int page_id)
{
    for (c_ctrl_list& page : pages)
        if (page.page_id == page_id) return &page;
    return nullptr;
}

// Picks the way to build a control by id: the header, the correct2 alias for one brush parameter,
// a two-column row, or a plain registered control. The result has no owner and no parent, so until
// layout_controls places it the slot holds the sole pointer to it.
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
    // A nonzero weight makes the slot stretch. Both lists get 10, so when both show they share the
    // spare height equally.
    if (id == ctrl::color_list || id == ctrl::layer_list) slot->weight = 10;
    if (id == ctrl::correct2) return create_registered(ctrl::brush_param(bp_correct_strength));
    auto h2 = h2_rows.find(id);
    if (h2 == h2_rows.end()) return create_registered(id);
    // A row is made only when both of its controls can be.
    TControl* left = nullptr;
    if (h2->second.left_param >= 0) {
        left = create_registered(ctrl::brush_param(h2->second.left_param));
    } else {
        auto* label = new TLabel(nullptr);
        label->SetCaption(english_ui_flag ? "T effect" : "T 効果");
        left = label;
    }
    // The right control is not attempted when the left one failed, so at most the left has to be
    // deleted again. Deleting a null left is harmless.
    TControl* right = left ? create_registered(ctrl::brush_param(h2->second.right_param)) : nullptr;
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
    // Once parented, the two controls are positioned relative to the row, as fit_width expects.
    left->SetParent(row);
    right->SetParent(row);
    return row;
}

void TFPPanel::create_control(c_ctrl_info* slot)
{
    // The check for an existing control makes repeated syncs harmless. A slot whose creator was
    // missing stays null, so a later sync tries again and picks up a creator registered meanwhile.
    if (!slot->visible || slot->control) return;
    slot->control = make_control(slot);
}

void TFPPanel::destroy_control(c_ctrl_info* slot)
{
    if (!slot->control) return;
    TControl* control = slot->control;
    // The slot is cleared first, so layout and sync treat it as empty from here on. Removing the
    // parent keeps the panel's destruction from reaching a control that now belongs to the
    // deletion queue. Deferred deletion also lets a control's own event handler lead here.
    slot->control = nullptr;
    control->Hide();
    control->SetParent(nullptr);
    detached_controls().add(control);
}

// Brings the controls in line with the page's visible flag, without laying them out. The panel's
// own visible flag plays no part, so callers decide whether a hidden panel should be synced.
void TFPPanel::sync_page(c_ctrl_list* page)
{
    for (c_ctrl_info* slot : page->slots) {
        if (page->visible && slot->level >= 3)
            create_control(slot);
        else if (!page->visible)
            destroy_control(slot);
    }
}

// Switching a slot on in a hidden page just records the flag; the control is made when sync_page
// runs with the page visible. The caller has to call layout_controls afterwards to place a new
// control or close the gap.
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

// Must count slots and gaps exactly as layout_controls does, or the height will not match the
// layout. It also really resizes the controls to the panel's width. An open page with an 18 pixel
// header and one stretching list needs 1 + (18 + 1) + (40 + 1) + 2 = 63.
int TFPPanel::needed_height()
{
    // A stretching control shows something at this height.
    constexpr int least_stretched = 40;
    const int available = Width() - 2;
    int height = 1;
    for (c_ctrl_list* page : page_order) {
        bool any = false;
        for (c_ctrl_info* slot : page->slots) {
            if (!slot->control || slot->level > 3 || !slot->page->visible ||
                (slot->ctrl_id != header_id && slot->page->fold))
                continue;
            any = true;
            fit_control_width(slot->control, available - slot->margin_left - slot->margin_right);
            height += slot->margin_top + (slot->weight > 0 ? least_stretched : slot->control->Height()) +
                      slot->margin_bottom + 1;
        }
        if (any)
            height += 2;
    }
    return height;
}

// Works in two passes: the first fits widths and adds up fixed heights and weights, the second
// places the controls from the top using the resulting scale. Slots without a control take no
// space, and a page with nothing to show adds no gap.
void TFPPanel::layout_controls()
{
    const int available = Width() - 2;
    // The header counts even in a folded page; the other slots need it open.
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
            // The width has to be fitted before the height is added, since fitting can change it.
            fit_control_width(slot->control, available - slot->margin_left - slot->margin_right);
            if (slot->weight == 0) fixed += slot->control->Height();
            fixed += slot->margin_bottom + 1;
            weights += slot->weight;
        }
        if (any) fixed += 2;
    }
    // Pixels per unit of weight. With a height of 400, 100 fixed and two slots of weight 10, the
    // scale is 300 / 20 = 15 and each gets 150. When the fixed part exceeds the panel, stretching
    // controls shrink to 0 instead of going negative.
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
            // Controls already in place are left alone, so a repeated layout does not move them
            // needlessly.
            if (control->Left() != 1 + slot->margin_left || control->Top() != y || control->Height() != height)
                control->SetBounds(1 + slot->margin_left, y, control->Width(), height);
            // Advances by the height the control actually has, which need not be the one
            // requested.
            y += control->Height();
            // A new control is attached after its bounds are set, so it enters the panel at its
            // final position.
            if (control->Parent() != this) control->SetParent(this);
            if (!control->Visible()) control->Show();
            y += slot->margin_bottom + 1;
        }
        if (any) y += 2;
    }
}

AnsiString TFPPanel::key_prefix(int window) const
{
    // For window 0 and panel index 11 this gives "panel[0,11]". The index must therefore be set
    // before a layout is saved or loaded.
    return "panel[" + AnsiString(window) + "," + AnsiString(index) + "]";
}

void TFPPanel::save_layout(c_config_file* file, int window) const
{
    const AnsiString p = key_prefix(window);
    write_config_bool(file, p + ".visible", visible);
    write_config_bool(file, p + ".show_always", show_always);
    for (const c_ctrl_list* page : page_order) {
        // Keys use page and control ids, not positions, so reordering the tables does not mix up
        // saved layouts.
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
    // The default pages are switched on first, so they serve as fallbacks for the reads below; a
    // stored 0 still hides such a page.
    if (auto it = default_pages.find(index); it != default_pages.end())
        for (int id : it->second) find_page(id)->visible = true;
    for (c_ctrl_list* page : page_order) {
        const AnsiString q = p + "[" + AnsiString(page->page_id) + "]";
        page->visible = read_config_bool(file, q + ".visible", page->visible);
        page->fold = read_config_bool(file, q + ".fold", page->fold);
        for (c_ctrl_info* slot : page->slots)
            slot->visible = read_config_bool(file, q + ".ctrl[" + AnsiString(slot->ctrl_id) + "].visible", slot->visible);
    }
    // A hidden panel gets no controls yet; TPanelButton syncs it when it is shown. Placing the
    // controls is left to the caller.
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

// Shows icon 4 while the panel is visible and icon 3 while it is hidden.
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
    // The flag changes first because save_layout and on_paint read it. The sync comes before
    // on_visibility_changed, so the controls of a newly shown panel exist when the pages are laid
    // out.
    panel->visible = !panel->visible;
    panel->SetVisible(panel->visible);
    panel->sync_page_controls();
    panel->on_visibility_changed();
    Repaint();
}

TFPPanel2::TFPPanel2(TComponent* owner, TFPPages* pages, int index, int side, bool visible)
    : TFPPanel(owner), pages(pages), side(side)
{
    // The parameters hide the members of the same name, hence this->. The index also selects the
    // width setting, such as "panel11_width".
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
