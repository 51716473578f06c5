// The control row under a navigator: a rotation slider, a zoom slider and
// six buttons (zoom in, zoom out, 100 %, rotate back, rotate forward, reset)
// acting on the active view. It shows the active view's zoom and angle from
// its construction on (sync_from_view, which the application's view changes
// call again), and the idle update enables its controls. It keeps no state.
#pragma once

#include "panels/panel_layouts.h"

class TNaviPanelObject : public TNaviPanelObjectBase {
public:
    TNaviPanelObject();

    void idle_update(int* budget, bool* done) override;
    // The sliders := the active view's negated angle (tenths) and zoom;
    // nothing without a view.
    void sync_from_view();
    // The sliders at 4, W - 71 wide; the buttons at W - 65, W - 46, W - 23.
    void layout_controls();

private:
    void on_slider_changed(sgui::TFPSlider* sender);
    void on_button_click(TObject* sender);
};

namespace paint {

// Registers the navigator ("navi": the navigator with its row under it).
void register_navi_panel_object();

}  // namespace paint
