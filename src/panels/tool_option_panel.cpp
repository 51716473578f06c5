#include "panels/tool_option_panel.h"

#include "app/app_registry.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/tool_kinds.h"
#include "panels/tool_option_ctrls.h"
#include "tools/tool_data.h"

namespace paint {

void c_tool_option_panel::create_control()
{
    if (control)
        return;
    switch (tool) {
    case tool_brush:
    case tool_eraser:
    case tool_selection_brush:
    case tool_selection_eraser: control = new TBrushOptionCtrl(); break;
    case tool_lasso: control = new TLassoOptionCtrl(); break;
    case tool_shape: control = new TShapeOptionCtrl(); break;
    case tool_gradation: control = new TGradOptionCtrl(); break;
    case tool_eyedropper: control = new TSpuitOptionCtrl(); break;
    case tool_magic_wand: control = new TMagicWandOptionCtrl(); break;
    case tool_bucket: control = new TBucketOptionCtrl(); break;
    default: break;
    }
}

}  // namespace paint

TToolOptionPanel::TToolOptionPanel() : TWinControl2(nullptr)
{
    focus_on_click = false;
    for (short tool : {2, 3, 5, 6, 8, 13, 15, 17, 11, 7})
        add_entry(tool);
    paint::register_win_control(this);
}

// The option controls are children and go with the panel, each leaving the
// idle lists as it goes.
TToolOptionPanel::~TToolOptionPanel() { paint::unregister_win_control(this); }

void TToolOptionPanel::add_entry(short tool) { entries.push_back(new paint::c_tool_option_panel(tool)); }

paint::c_tool_option_panel* TToolOptionPanel::find_entry(short tool) const
{
    for (paint::c_tool_option_panel* entry : entries)
        if (entry->tool == tool)
            return entry;
    return nullptr;
}

void TToolOptionPanel::on_idle()
{
    const short tool = paint::get_current_tool();
    if (tool == shown_tool)
        return;
    if (current && current->control)
        current->control->Hide();
    shown_tool = tool;
    current = find_entry(tool);
    if (!current)
        return;
    if (!current->control) {
        current->create_control();
        if (!current->control)
            return;
        current->control->SetParent(this);
    }
    // Setting the bounds lays the control out.
    current->control->SetBounds(0, 0, Width(), Height());
    current->control->Show();
}

void TToolOptionPanel::fit_width(int width)
{
    SetBounds(Left(), Top(), width, get_ui_int("tool_option_panel_height", 200));
}
