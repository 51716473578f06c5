/*
 * Makes the control for a brush parameter id and keeps it in step with the current brush in both
 * directions. A user's edit goes from the control's change handler to the brush, while brush
 * events arrive through the embedded listener and make the control read its value again. The
 * stored param_id ties the two directions together, so it has to be set before a control can
 * follow its parameter. Slider set-up draws on the local table first and on the parameter metadata
 * for the ids that table lacks.
 */
#include "panels/brush_param_controls.h"

#include "foundation/app_globals.h"
#include "foundation/geometry/spline.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "panels/brush_check_box.h"
#include "panels/brush_image_choosers.h"
#include "panels/brush_option_lists.h"
#include "platform/core/exception.h"
#include "ui/gdi_utils.h"

namespace paint {

namespace {

// The panel sliders' own ranges, apart from the compact sliders' table.
struct slider_row {
    int id;
    const char* english;
    const char* japanese;
    double min, max;
    // Zero in display_max or step means "not given": setup_brush_slider then leaves the slider's
    // own value alone.
    double display_max = 0;  // 0: the slider's default
    int step = 0;
};

// These ranges differ in places from the metadata in brush_param_info.cpp: spacing starts at 2
// here and at 0.7 there, and lattice ends at 200 here and at 100 there. A change to one table does
// not reach the other.
const slider_row slider_rows[] = {
    {2, "opacity", "濃度", 0, 256},
    {3, "spacing", "間隔", 2, 512, 200},
    {4, "mix", "混色", 0, 256},
    {5, "supplement", "補充", 0, 256},
    {6, "texture", "テクスチャ", 0, 256},
    {13, "mix S", "混色 S", 0, 256},
    {14, "supplement S", "補充 S", 0, 256},
    {16, "correct", "補正", 1, 15, 15, 1},
    {18, "blur", "ぼかし", 0, 256},
    {24, "jitter", "ジッター", 0, 50, 50},
    {26, "random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100},
    {27, "random rot", "ﾗﾝﾀﾞﾑ 回転", 0, 360, 360},
    {28, "min size", "最小サイズ", 0, 100},
    {29, "min opacity", "最小濃度", 0, 100},
    {31, "rot", "回転", 0, 360, 360},
    {32, "rot point", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360},
    {35, "lattice", "格子", 0, 200},
    {36, "lattice snap", "格子 吸着", 0, 1},
    {37, "border size", "境界ｻｲｽﾞ", 1, 100},
    {38, "border", "境界", 0, 256},
    {45, "correct strength", "フボ補正 強度", 0, 8, 8},
    {48, "ps opacity", "ps 不透明度", 0, 256},
    {49, "mix a1", "混α1", 0, 256},
    {50, "mix a2", "混α2", 0, 1024},
    {51, "erase", "消去", 0, 256},
    {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256},
    {53, "jitter H", "ｼﾞｯﾀｰ H", 0, 180},
    {54, "jitter S", "ｼﾞｯﾀｰ S", 0, 255},
    {55, "jitter V", "ｼﾞｯﾀｰ V", 0, 255},
};

// Returns a pointer into the static table, or null for an id without a row, such as the size or 56
// to 59.
const slider_row* slider_row_of(int id)
{
    for (const slider_row& row : slider_rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The two brush slider classes each declare their own param_id, so both types have to be tried.
// The result points at the member itself so that the caller can write the id; it is null for any
// other slider.
int* slider_param_id(sgui::TFPSlider* slider)
{
    if (auto* s = dynamic_cast<TBrushSlider*>(slider))
        return &s->param_id;
    if (auto* s = dynamic_cast<TBrushSlider2*>(slider))
        return &s->param_id;
    return nullptr;
}

// The slider's value from the current brush.
void refresh_slider(sgui::TFPSlider* slider, int id)
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    // An id of 0 marks a slider that is not bound yet; it is left untouched, as is any slider
    // while there is no current brush.
    if (brush && id > 0)
        slider->set_value(manager->get_param(brush, static_cast<std::int16_t>(id)));
}

// A width of 0 keeps the width the slider was constructed with. The font_size argument only serves
// when ui.cfg has no "slider_font_size".
template <class Slider>
Slider* new_sized_slider(int width, int font_size)
{
    auto* slider = new Slider(nullptr);
    if (width > 0)
        slider->SetWidth(width);
    slider->SetHeight(get_ui_int("slider_height", 20));
    slider->font_size = get_ui_int("slider_font_size", font_size);
    slider->font_name = get_ui_string("slider_font_name", "MSゴシック");
    return slider;
}

}  // namespace

// ---- sliders ----

TBrushSlider::TBrushSlider(TComponent* owner) : TFPSlider(owner) {}

// The dragging flag matters only for the size; set_brush_param ignores it for other ids.
void TBrushSlider::after_change() { set_brush_param(param_id, value, dragging); }

void TBrushSlider::on_brush_changed(c_brush*, c_brush*)
{
    refresh_slider(this, param_id);
    refresh_brush_param_enabled(this, param_id);
}

void TBrushSlider::on_brush_param_changed(c_brush*, int code)
{
    if (code == 999 || code == param_id)
        refresh_slider(this, param_id);
    // This runs for every code because the enabled state can depend on another parameter. When the
    // rotation mode (25) changes, the slider of id 31 keeps its value but has to be greyed or
    // enabled.
    refresh_brush_param_enabled(this, param_id);
}

TBrushSlider2::TBrushSlider2(TComponent* owner) : TFPSlider2(owner) {}

void TBrushSlider2::after_change() { set_brush_param(param_id, value, dragging); }

// Unlike TBrushSlider, this class never updates its enabled state. The ids the factory gives it
// (1, 3, 5 and 24) have no enabling rule, so an id with a rule would stay usable here when it
// should be grey.
void TBrushSlider2::on_brush_changed(c_brush*, c_brush*) { refresh_slider(this, param_id); }

void TBrushSlider2::on_brush_param_changed(c_brush*, int code)
{
    if (code == 999 || code == param_id)
        refresh_slider(this, param_id);
}

// ---- curve ----

TBrushSplineCtrl::TBrushSplineCtrl(TComponent* owner) : TSplineCtrl(owner) {}

bool TBrushSplineCtrl::has_curve_text() const { return param_id >= bp_curve_size && param_id <= bp_curve_erase; }

void TBrushSplineCtrl::on_changed()
{
    TSplineCtrl::on_changed();
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager || !current || !current->spline || !has_curve_text())
        return;
    // last_text is updated before the brush is, so a notification that returns the same text is
    // skipped by refresh_curve and does not reload the curve being edited.
    last_text = spline_to_text(current->spline.get());
    manager->set_string_param(manager->current_brush(), param_id, last_text);
}

void TBrushSplineCtrl::refresh_curve()
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager || !has_curve_text())
        return;
    const AnsiString text = manager->get_string_param(manager->current_brush(), param_id);
    // last_text starts empty, so a brush without curve text leaves a new control's initial curve
    // in place.
    if (text == last_text)
        return;
    try {
        // last_text is set only after the text has parsed. A text that throws is therefore tried
        // again at the next refresh instead of being taken as loaded.
        set_curve_text(text);
        last_text = text;
    } catch (const Exception&) {
        // A hand-edited brush file may hold a curve that does not parse; the
        // engine paints with its fallback and the control keeps its curve.
    }
}

// An id outside the curve range is disabled directly, because is_brush_param_enabled answers true
// for ids without a rule.
void TBrushSplineCtrl::refresh_enabled()
{
    if (has_curve_text())
        refresh_brush_param_enabled(this, param_id);
    else
        sgui::set_control_enabled(this, false);
}

void TBrushSplineCtrl::on_brush_changed(c_brush*, c_brush*)
{
    refresh_curve();
    refresh_enabled();
}

void TBrushSplineCtrl::on_brush_param_changed(c_brush*, int code)
{
    if (code == 999 || code == param_id)
        refresh_curve();
    refresh_enabled();
}

// ---- set-up ----

void bind_brush_slider(sgui::TFPSlider* slider, int id, const AnsiString& caption, double min, double max)
{
    slider->caption = caption;
    slider->set_range(min, max);
    // Another slider class has nowhere to keep the id, but it still gets the value once, since
    // refresh_slider takes the id as an argument.
    if (int* param = slider_param_id(slider))
        *param = id;
    refresh_slider(slider, id);
}

void setup_brush_slider(sgui::TFPSlider* slider, int id)
{
    // The size is handled apart from the table because its upper limit is a setting, read at each
    // call. The display maximum equals that limit, so the slider shows the size itself.
    if (id == bp_size) {
        slider->caption = english_ui_flag ? "size" : "サイズ";
        slider->display_max = max_brush_size;
        if (int* param = slider_param_id(slider))
            *param = id;
        slider->set_range(1, max_brush_size);
        if (c_brush* brush = get_current_brush())
            slider->set_value(brush->size);
        return;
    }
    if (const slider_row* row = slider_row_of(id)) {
        // These go in only when the row gives them. Spacing, for example, is stored up to 512 but
        // reads 200 at its maximum.
        if (row->display_max > 0)
            slider->display_max = row->display_max;
        if (row->step > 0)
            slider->step = row->step;
        bind_brush_slider(slider, id, english_ui_flag ? row->english : row->japanese, row->min, row->max);
        return;
    }
    // The sine and cosine rotations have no panel row: they take the
    // caption and range of the parameter metadata.
    if (id >= bp_rotation_sin && id <= bp_rotation_cos_amp) {
        slider->display_max = get_brush_param_display_max(id);
        bind_brush_slider(slider, id, get_brush_param_name(id), get_brush_param_min(id), get_brush_param_max(id));
    }
}

// ---- factory ----

TBrushSlider* create_brush_slider(int id)
{
    auto* slider = new_sized_slider<TBrushSlider>(0, 8);
    setup_brush_slider(slider, id);
    // The listener reacts only to later events, so the first enabled state has to be set here.
    refresh_brush_param_enabled(slider, id);
    return slider;
}

TBrushSlider2* create_brush_slider2(int id)
{
    auto* slider = new_sized_slider<TBrushSlider2>(100, 9);
    setup_brush_slider(slider, id);
    return slider;
}

TBrushSplineCtrl* create_brush_curve_control(int id)
{
    auto* curve = new TBrushSplineCtrl(nullptr);
    curve->SetWidth(100);
    curve->SetHeight(get_ui_int("curve_control_height", 100));
    // The id must be stored before the two refresh calls: with param_id still 0, has_curve_text is
    // false, so no curve would load and the control would be disabled.
    curve->param_id = static_cast<std::int16_t>(id);
    curve->refresh_curve();
    curve->caption = get_brush_param_name(id);
    curve->refresh_enabled();
    return curve;
}

s_brush_check_box* create_brush_check_box(int id)
{
    auto* box = new s_brush_check_box(nullptr);
    box->SetHeight(get_ui_int("check_box_height", 20));
    box->font_size = get_ui_int("check_box_font_size", 9);
    box->font_name = get_ui_string("check_box_font_name", "MSゴシック");
    s_brush_check_box::bind_param(box, id);
    return box;
}

TControl* create_brush_param_control(int id)
{
    // Ids 1, 3, 5 and 24 get the exponential slider. The option lists are returned as constructed,
    // without the ui.cfg sizing that sliders, curves and check boxes receive.
    switch (id) {
    case 1: case 3: case 5: case 24:
        return create_brush_slider2(id);
    case 2: case 4: case 6: case 13: case 14: case 16: case 18: case 26: case 27: case 28: case 29: case 31:
    case 32: case 35: case 36: case 37: case 38: case 45:
        return create_brush_slider(id);
    case 8: return new s_brush_blend_mode_list(nullptr);
    case 10: return new s_brush_prs_mode_list(nullptr);
    case 11: case 12: case 23: case 30: case 33: case 34:
        return create_brush_check_box(id);
    case 15: return new s_brush_mix_mode_list(nullptr);
    case 21: return new TBrushTextureEffectList(nullptr);
    case 22: return new s_brush_type_list(nullptr);
    case 25: return new s_brush_rot_mode_list(nullptr);
    default:
        // What remains becomes a curve control. Only 201 to 205 work as curves; another id that
        // ends up here, such as 39, gives a disabled control that neither reads nor writes the
        // brush.
        if (id >= 48 && id <= 59)
            return create_brush_slider(id);
        return create_brush_curve_control(id);
    }
}

}  // namespace paint
