// A check box bound to one on/off parameter of the current brush: a click
// writes the brush (nothing goes to the settings), and the tick follows the
// brush's notifications.
#pragma once

#include "panels/brush_param_info.h"
#include "ui/check_box.h"

namespace paint {

class s_brush_check_box : public sgui::TFPCheckBox {
public:
    explicit s_brush_check_box(TComponent* owner);

    // Id, caption from the metadata, the tick from the current brush, then
    // the enabled state.
    static void bind_param(s_brush_check_box* box, int id);

    void on_changed() override;
    void paint_at(TCanvas* canvas, int x, int y) override;
    virtual void refresh_all(c_brush* brush, c_brush* old_brush);
    virtual void refresh_param(c_brush* brush, int code);

    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<s_brush_check_box>;
    int param_id = 0;
    c_brush_ctrl_ui listener{this};
};

}  // namespace paint
