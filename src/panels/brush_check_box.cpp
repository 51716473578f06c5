/*
 * Keeps a check box and one on/off parameter of the current brush in step. A click passes through
 * on_changed into the brush; notifications come back through refresh_param, which sets the tick,
 * and the enabled state is refreshed after it. Code 999 makes refresh_param act whatever the bound
 * id is.
 */
#include "panels/brush_check_box.h"

namespace paint {

s_brush_check_box::s_brush_check_box(TComponent* owner) : TFPCheckBox(owner) {}

void s_brush_check_box::bind_param(s_brush_check_box* box, int id)
{
    // Stored first, because refresh_param ignores a code that differs from param_id.
    box->param_id = id;
    box->set_caption(get_brush_param_name(id));
    box->refresh_param(get_current_brush(), id);
    refresh_brush_param_enabled(box, id);
}

void s_brush_check_box::on_changed()
{
    c_brush_mgr* manager = get_brush_mgr();
    c_brush* brush = manager ? manager->current_brush() : nullptr;
    if (!brush)
        return;
    // Antialias is read from a field of the brush and written by its own setter, not through the
    // manager's numbered parameters.
    if (param_id == bp_antialias)
        brush->set_antialias(ticked, true);
    else
        manager->set_param(brush, static_cast<std::int16_t>(param_id), ticked ? 1 : 0);
}

void s_brush_check_box::paint_at(TCanvas* canvas, int x, int y)
{
    font_color = TColor(30 + 30 * 256 + 30 * 65536);
    TFPCheckBox::paint_at(canvas, x, y);
}

void s_brush_check_box::refresh_param(c_brush* brush, int code)
{
    c_brush_mgr* manager = get_brush_mgr();
    if (!manager || !brush || (code != 999 && code != param_id))
        return;
    // The value is cut to a whole number before the test, so 0.5 would show as unticked.
    const bool on = param_id == bp_antialias
                        ? brush->antialias != 0
                        : static_cast<int>(manager->get_param(brush, static_cast<std::int16_t>(param_id))) != 0;
    set_checked(on);
}

void s_brush_check_box::refresh_all(c_brush* brush, c_brush*) { refresh_param(brush, 999); }

void s_brush_check_box::on_brush_changed(c_brush* new_brush, c_brush* old_brush)
{
    refresh_all(new_brush, old_brush);
    refresh_brush_param_enabled(this, param_id);
}

void s_brush_check_box::on_brush_param_changed(c_brush* brush, int code)
{
    refresh_param(brush, code);
    refresh_brush_param_enabled(this, param_id);
}

}  // namespace paint
