// TFPCheckBox: a check box drawn by our own code. Bound to a boolean
// numbered setting through its Tag (0: none), a click writes the setting
// at once and then calls on_change; the setters never call it, so a panel
// can mirror a model into the box without feedback.
#pragma once

#include "platform/vcl/classes.h"
#include "platform/vcl/colors.h"
#include "ui/control_bases.h"

namespace sgui {

class TFPCheckBox : public TGraphicControl2 {
public:
    explicit TFPCheckBox(TComponent* owner);

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    // After a change by the user: the bound setting, then on_change.
    virtual void on_changed();

    bool is_checked() const { return ticked; }
    // Store and paint at once.
    void set_checked(bool checked);
    void set_caption(const AnsiString& text);

    TNotifyEvent on_change;
    bool ticked = false;
    AnsiString caption;
    TColor font_color = clBlack;
    int font_size;
    AnsiString font_name;
    bool show_caption = true;
};

// One row of a small bitmap drawn pixel by pixel: "1" black (grey when
// disabled), "2" white, anything else left as it is.
void draw_bit_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled);

}  // namespace sgui
