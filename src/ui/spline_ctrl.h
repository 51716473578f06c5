// The curve editor: a plot with a quarter grid in which the user edits one
// of the control's curves. In spline mode a press near a control point grabs
// it, a press elsewhere on the curve's span inserts a point, a drag moves the
// grabbed point (an inner one dragged past a neighbour is deleted) and a
// right click resets the curve to the diagonal. In freehand mode a drag draws
// the value table directly.
#pragma once

#include <functional>

#include "foundation/ptrvector.h"
#include "ui/control_bases.h"
#include "ui/tone_curve.h"

namespace sgui {

class TSplineCtrl : public TGraphicControl2 {
public:
    explicit TSplineCtrl(TComponent* owner);
    ~TSplineCtrl() override;

    // Appends a new curve; the current one stays.
    void add_curve();
    // Makes curve i current and repaints; out of range does nothing. Ends
    // any drag.
    void select_curve(int i);
    // Replaces the current curve's spline by the parsed text ("" gives the
    // diagonal) and repaints. The text is parsed first: one that does not
    // parse raises EConvertError and leaves the curve as it was. Ends any
    // drag.
    void set_curve_text(const AnsiString& text);

    // Coordinate conversions between the unit square, the control's pixels
    // and the current curve's table (results truncated toward zero).
    int point_x_to_pixel(double x) const;
    int point_y_to_pixel(double y) const;
    double pixel_to_x(int px) const;
    double pixel_to_y(int py) const;
    int pixel_to_entry(int px) const;
    int pixel_to_value(int py) const;
    int value_to_pixel(int value) const;
    // Presses and drags need a plot to map the pointer into.
    bool has_plot() const { return plot_width > 0 && plot_height > 0; }

    virtual void press(int x, int y);
    virtual void drag_to(int x, int y);
    virtual void on_changed();

    void on_left_down(int x, int y, int keys) override;
    void on_left_drag(int x, int y, int keys) override;
    void on_right_down(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;

    c_tone_curve* current = nullptr;
    owned_ptrvector<c_tone_curve> curves;
    AnsiString caption;
    int plot_width = 0, plot_height = 0;
    int margin_left = 10, margin_top = 10, margin_right = 10, margin_bottom = 10;
    int last_x = 0, last_y = 0;
    bool painting = false;
    int drag_index = -1;
    double min_spacing = 0.02;
    int font_size;
    AnsiString font_name;
    std::function<void(TSplineCtrl*)> on_change;

private:
    void draw(TCanvas* canvas);
    void freehand_line(int x0, int y0, int x1, int y1);
    void after_edit();
};

}  // namespace sgui
