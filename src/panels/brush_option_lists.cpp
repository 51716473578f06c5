/*
 * Fills the lists of brush options from static tables and ties each list to one parameter of the
 * current brush. The base class writes the chosen row's number with set_param and reads it back in
 * refresh_param. Blend mode and pressure target override both to work with the row's text instead.
 * Notifications enter through on_brush_changed and on_brush_param_changed, which refresh the
 * selection and then the enabled state. The option constructors set param_id first, add the rows
 * and then read the current brush.
 */
#include "panels/brush_option_lists.h"

#include <iterator>

#include "foundation/app_globals.h"

namespace paint {

namespace {

// The values are all 0 because this list hands the brush its text, not a number. Changing a
// caption therefore changes what set_blend_mode receives.
const brush_list_item blend_items[] = {
    {"normal", "通常", 0},
    {"multiply", "乗算", 0},
    {"screen", "スクリーン", 0},
    {"border", "境界", 0},
    {"add", "加算", 0},
    {"linear burn", "焼き込み(リニア)", 0},
    {"hardlight", "ハードライト", 0},
    {"linearlight", "リニアライト", 0},
    {"pinlight", "ピンライト", 0},
    {"overlay", "オーバーレイ", 0},
    {"darken", "比較(暗)", 0},
    {"lighten", "比較(明)", 0},
    {"diff", "差の絶対値", 0},
    {"beta", "beta", 0},
    {"add α", "α加算", 0, true},
    {"hsv", "hsv", 0},
    {"none", "なし", 0},
};

// The number is what gets written to the brush parameter, independent of the row: "t1" is the
// tenth entry and writes 201. Rows can be reordered, but a changed number changes what is written.
// A trailing true marks a row shown only in developer mode.
const brush_list_item type_items[] = {
    {"normal", "ノーマル", 1}, {"letter", "文字", 4}, {"S1", "S1", 5, true}, {"S2", "S2", 6, true},
    {"p1", "p1", 10},          {"p2", "p2", 11},      {"p3", "p3", 12},      {"p4", "p4", 13, true},
    {"a1", "a1", 51},          {"t1", "t1", 201},     {"t3", "t3", 203, true}, {"t4", "t4", 204},
    {"t5", "t5", 205, true},   {"t6", "t6", 206, true},
};

// The numbers skip 4, so the fourth row, "fine2", writes 5.
const brush_list_item mix_items[] = {
    {"rough", "粗く", 1}, {"fine", "細かく", 2}, {"rough2", "粗く2", 3}, {"fine2", "細かく2", 5},
};

const brush_list_item rotation_items[] = {
    {"none", "なし", 0},
    {"traveling direction", "進行方向", 1},
    {"traveling direction R", "進行方向 逆", 2},
    {"constant", "一定", 3},
    {"tilt", "傾き", 4},
};

const brush_list_item texture_effect_items[] = {
    {"brush opacity", "ブラシ 濃度", 0},
    {"layer opacity", "ﾚｲﾔｰ 透明度", 1},
    {"foreground color・background color", "前景色・背景色", 2},
};

// Takes the table by reference so that the compiler supplies its length; a new row needs no count
// updated. The tables have static storage, so the pointer stays valid.
template <std::size_t N>
brush_list_items items_of(const brush_list_item (&table)[N])
{
    return {table, int(N)};
}

const char* pick(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

c_brush* current_brush_of_manager()
{
    c_brush_mgr* manager = get_brush_mgr();
    return manager ? manager->current_brush() : nullptr;
}

}  // namespace

brush_list_items brush_type_items() { return items_of(type_items); }
brush_list_items brush_blend_mode_items() { return items_of(blend_items); }
brush_list_items brush_mix_mode_items() { return items_of(mix_items); }
brush_list_items brush_rot_mode_items() { return items_of(rotation_items); }
brush_list_items brush_texture_effect_items() { return items_of(texture_effect_items); }

void add_brush_list_items(sgui::TMenuList* list, brush_list_items items)
{
    for (int i = 0; i < items.count; ++i) {
        const brush_list_item& item = items.items[i];
        // Hidden rows are left out altogether, so row positions shift while values do not: of the
        // 14 brush types, 8 appear without developer mode. The language is picked when the list is
        // filled, and rows already added keep their captions.
        if (!item.developer || developer_mode_flag)
            list->add_item(pick(item.english, item.japanese), item.value);
    }
}

void add_pressure_target_items(sgui::TMenuList* list)
{
    list->add_item(pressure_word_none, 0);
    list->add_item(pressure_word_size, 0);
    list->add_item(pressure_word_opacity, 0);
    // Built from the same words as the single rows. The values are 0 because the text is what
    // reaches the brush.
    list->add_item(AnsiString(pressure_word_size) + "+" + pressure_word_opacity, 0);
}

// ---- s_brush_menu_list ----

s_brush_menu_list::s_brush_menu_list(TComponent* owner) : TMenuList(owner)
{
    font_color = TColor(30 + 30 * 256 + 30 * 65536);
}

void s_brush_menu_list::on_select()
{
    c_brush_mgr* manager = get_brush_mgr();
    // Does nothing without a manager or a current brush, so a choice made then is not written.
    if (manager && manager->current_brush())
        manager->set_param(manager->current_brush(), param_id, value);
}

// 999 passes the code test in refresh_param for any param_id, which forces a reread.
void s_brush_menu_list::refresh_all(c_brush* brush, c_brush*) { refresh_param(brush, 999); }

void s_brush_menu_list::refresh_param(c_brush* brush, int code)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (manager && brush && (code == 999 || code == param_id))
        set_value(static_cast<int>(manager->get_param(brush, param_id)));
}

void s_brush_menu_list::on_brush_changed(c_brush* new_brush, c_brush* old_brush)
{
    // Ends in the virtual refresh_param, so lists that work by text run their own version here.
    refresh_all(new_brush, old_brush);
    refresh_brush_param_enabled(this, param_id);
}

void s_brush_menu_list::on_brush_param_changed(c_brush* brush, int code)
{
    refresh_param(brush, code);
    refresh_brush_param_enabled(this, param_id);
}

// ---- the option lists ----

s_brush_blend_mode_list::s_brush_blend_mode_list(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_blend_mode;
    Hint = "描画";
    ShowHint = true;
    add_brush_list_items(this, brush_blend_mode_items());
    // A virtual call in a constructor runs the version of the class being built, here the override
    // below that shows the blend mode's text. It needs param_id already set, because the code is
    // compared with it.
    refresh_param(get_current_brush(), param_id);
}

void s_brush_blend_mode_list::on_select()
{
    if (c_brush* brush = current_brush_of_manager())
        brush->set_blend_mode(text, true);
}

void s_brush_blend_mode_list::refresh_param(c_brush* brush, int code)
{
    if (brush && (code == 999 || code == param_id))
        set_text(brush->blend_mode);
}

s_brush_type_list::s_brush_type_list(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_brush_type;
    Hint = "種類";
    ShowHint = true;
    add_brush_list_items(this, brush_type_items());
    refresh_param(get_current_brush(), param_id);
}

s_brush_prs_mode_list::s_brush_prs_mode_list(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_pressure_target;
    // The brush's own words in both languages: the brush reads the text.
    add_pressure_target_items(this);
    refresh_param(get_current_brush(), param_id);
}

void s_brush_prs_mode_list::on_select()
{
    // The text is the stored form, which is why the rows are the same in both languages.
    if (c_brush* brush = current_brush_of_manager())
        brush->set_pressure_target_text(text, true);
}

void s_brush_prs_mode_list::refresh_param(c_brush* brush, int code)
{
    if (brush && (code == 999 || code == param_id))
        set_text(brush->get_pressure_target_text());
}

s_brush_mix_mode_list::s_brush_mix_mode_list(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_mix_mode;
    add_brush_list_items(this, brush_mix_mode_items());
    refresh_param(get_current_brush(), param_id);
}

s_brush_rot_mode_list::s_brush_rot_mode_list(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_rotation_mode;
    font_size = 8;
    // No row has the value -1, so none matches until a refresh finds a manager and a brush.
    value = -1;
    add_brush_list_items(this, brush_rot_mode_items());
    refresh_param(get_current_brush(), param_id);
}

void s_brush_rot_mode_list::refresh_param(c_brush* brush, int)
{
    // Passes 999 whatever code arrived, so this list rereads its value after a change to any
    // parameter, not just its own.
    s_brush_menu_list::refresh_param(brush, 999);
}

TBrushTextureEffectList::TBrushTextureEffectList(TComponent* owner) : s_brush_menu_list(owner)
{
    param_id = bp_texture_effect;
    value = -1;
    Hint = pick("texture effect", "テクスチャ効果");
    add_brush_list_items(this, brush_texture_effect_items());
    // Sets the enabled state at construction too; otherwise it would wait for the first brush
    // notification.
    refresh_brush_param_enabled(this, param_id);
    refresh_param(get_current_brush(), param_id);
}

}  // namespace paint
