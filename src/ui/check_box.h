// A check box bound to a numbered boolean setting through its Tag (0: none):
// a click flips it, writes the setting, then tells on_change.
#pragma once

#include <functional>

#include "ui/control_bases.h"

namespace sgui {

// Draws one row of a small glyph: '1' is ink (black, grey when disabled),
// '2' white, anything else leaves the pixel.
void draw_bit_row(TCanvas* canvas, int x, int y, const char* pattern, bool enabled);
// The check box's tick, eight by eight pixels from (x, y).
void draw_tick(TCanvas* canvas, int x, int y, bool enabled);

class TFPCheckBox : public TGraphicControl2 {
public:
    explicit TFPCheckBox(TComponent* owner);

    virtual void on_changed();

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void paint_at(TCanvas* canvas, int x, int y) override;

    bool is_checked() const { return ticked; }
    // Store and paint at once.
    void set_checked(bool checked);
    void set_caption(const AnsiString& text);
    // Clears the box's rectangle through its parent and paints it again.
    void repaint_on_parent();

    std::function<void(TFPCheckBox*)> on_change;
    bool ticked = false;
    AnsiString caption;
    TColor font_color = clBlack;
    int font_size;
    AnsiString font_name;
    bool show_caption = true;
};

}  // namespace sgui
