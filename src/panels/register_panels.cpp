#include "panels/register_panels.h"

#include "panels/layer_list.h"
#include "panels/layer_rows.h"
#include "panels/navi_controls.h"
#include "panels/tool_option_panel.h"
#include "ui/hosted_panels.h"
#include "ui/side_panels.h"

namespace paint {

namespace {

// The layer view window's one control.
class hosted_layer_view : public i_hosted_panel {
public:
    explicit hosted_layer_view(TWinControl* parent)
    {
        control->SetParent(parent);
        control->SetAlign(alClient);
    }
    ~hosted_layer_view() override { delete control; }
    TControl* root_control() override { return control; }

    TLayerViewCtrl* control = new TLayerViewCtrl();
};

}  // namespace

void register_layer_page_controls()
{
    register_control_creator(4097, [] { return new TLayerCtrls(nullptr); });
    register_control_creator(4098, [] { return new TLayerPanel1(nullptr); });
    register_control_creator(4099, [] { return new TLayerPanel2(nullptr); });
}

void register_panels()
{
    // The tool page: the tool panel and the tool option panel.
    register_control_creator(7685, [] { return new TToolPanel(); });
    register_control_creator(7686, [] { return new TToolOptionPanel(); });
    // The navigator page, and the layer view window.
    register_control_creator(4353, [] {
        auto* navigator = new TNaviCtrl();
        navigator->SetHeight(130);
        return navigator;
    });
    register_control_creator(4354, [] { return new TNaviScaleCtrl(); });
    register_control_creator(4355, [] { return new TNaviRotCtrl(); });
    register_hosted_panel("layer_view", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new hosted_layer_view(parent);
    });
    // TODO: call register_layer_page_controls here. With the layer page on
    // the side panel, the lasso half of the desktop fill program
    // (tests/desktop/fill_program_test.cpp) no longer fills its whole loop;
    // that has to be understood first.
    register_color_panels();
    register_brush_param_controls();
}

}  // namespace paint
