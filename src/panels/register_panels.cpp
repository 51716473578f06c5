/*
 * Fills the application's registries with functions that make panel controls on demand, looked up
 * by control id or by hosted panel kind. A control is made when its lambda runs, so code that asks
 * for one by id has to run after the registration. register_panels does the whole job by calling
 * the layer and brush groups below, which can also be called alone. It also installs a naming
 * function that turns a live control into a text with its state, for the desktop tests.
 */
#include "panels/register_panels.h"

#include <string>

#include "app/test_positions.h"
#include "panels/brush_pickers.h"
#include "panels/brush_set_panel.h"
#include "panels/layer_hosting.h"
#include "panels/layer_list.h"
#include "panels/layer_rows.h"
#include "panels/navi_controls.h"
#include "panels/simple_panel.h"
#include "panels/tool_button.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_panel.h"
#include "ui/hosted_panels.h"
#include "ui/panel_control_ids.h"
#include "ui/side_panels.h"

namespace paint {

namespace {

// The layer view window's one control.
class hosted_layer_view : public i_hosted_panel {
public:
    // The member initializer has already made the control when this body runs, so it can be
    // parented and aligned at once.
    explicit hosted_layer_view(TWinControl* parent)
    {
        control->SetParent(parent);
        control->SetAlign(alClient);
    }
    ~hosted_layer_view() override { delete control; }
    TControl* root_control() override { return control; }

    TLayerViewCtrl* control = new TLayerViewCtrl();
};

AnsiString flag(bool on) { return on ? "1" : "0"; }

// The names the desktop tests find the tool and navigator controls by.
AnsiString test_name(TControl* c)
{
    // The class of the parent decides which name applies, and a null parent simply fails those
    // casts. A name ends in a space and a state, such as "tool_panel.5 1" for tool 5 pressed; the
    // zoom slider gives its value there instead. The number in a side panel's name counts all of
    // the window's controls, so side panels need not be numbered consecutively.
    TWinControl* parent = c->Parent();
    if (auto* b = dynamic_cast<TFPToolModeButton*>(c); b && dynamic_cast<TLassoOptionCtrl*>(parent))
        return "option_ctrl.lasso." + AnsiString(b->mode) + " " + flag(b->down);
    if (auto* b = dynamic_cast<TFPToolButton*>(c); b && dynamic_cast<TToolPanel*>(parent))
        return "tool_panel." + AnsiString(b->tool) + " " + flag(b->down);
    if (auto* box = dynamic_cast<TParamCheckBox*>(c); box && dynamic_cast<TMagicWandOptionCtrl*>(parent))
        return "option_ctrl.wand." + AnsiString(box->Tag) + " " + flag(box->ticked);
    if (auto* b = dynamic_cast<TCommandButton*>(c); b && dynamic_cast<TNaviScaleCtrl*>(parent))
        return "navi_scale." + AnsiString(b->command_id) + " " + flag(b->Enabled());
    if (auto* slider = dynamic_cast<TNaviScaleSlider*>(c))
        return "navi_scale.slider " + AnsiString(std::to_string(slider->value).c_str());
    // An image window's side panels, by their place among the window's
    // controls: the tests keep floating windows off them.
    if (dynamic_cast<TFPPanel2*>(c) && parent)
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (parent->Controls(i) == c)
                return "side_panel." + AnsiString(i) + " 1";
    // Controls that match no rule get an empty name.
    return "";
}

}  // namespace

void register_layer_page_controls()
{
    register_control_creator(ctrl::layer_list, [] { return new TLayerCtrls(nullptr); });
    register_control_creator(ctrl::layer_controls1, [] { return new TLayerPanel1(nullptr); });
    register_control_creator(ctrl::layer_controls2, [] { return new TLayerPanel2(nullptr); });
}

void register_brush_panels()
{
    register_brush_pickers();
    register_control_creator(ctrl::brush_set, [] { return new TBrushSetPanel(nullptr); });
    register_simple_panels();
}

void register_panels()
{
    // Guards the namer alone: a second call does not add it twice, but repeats every registration
    // below.
    static bool named = false;
    if (!named)
        add_control_namer(test_name);
    named = true;
    register_layer_page_controls();
    register_layer_panel_kinds();
    register_brush_panels();
    // The tool page: the tool panel and the tool option panel.
    register_control_creator(ctrl::tool_box, [] { return new TToolPanel(); });
    register_control_creator(ctrl::tool_option, [] { return new TToolOptionPanel(); });
    // The navigator page, and the layer view window.
    register_control_creator(ctrl::navigator, [] {
        // The height is set before the control is handed over, so whoever asked for it receives it
        // 130 high.
        auto* navigator = new TNaviCtrl();
        navigator->SetHeight(130);
        return navigator;
    });
    register_control_creator(ctrl::navigator_zoom, [] { return new TNaviScaleCtrl(); });
    register_control_creator(ctrl::navigator_rotate, [] { return new TNaviRotCtrl(); });
    register_hosted_panel("layer_view", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new hosted_layer_view(parent);
    });
    register_color_panels();
    register_brush_param_controls();
}

}  // namespace paint
