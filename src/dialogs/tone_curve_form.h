// The tone-curve and HSV-curve dialogs. Every edit of a curve turns the
// curves into the lookup tables of the picture filter the command made
// (the curve target), and the picture previews the result while the dialog
// is open; the command commits the filter on OK and restores the layer
// otherwise.
//
// RGB: five curves (master, red, green, blue, opacity) → the filter's
// master, red, green, blue and alpha tables; entry 0 of the alpha table is
// always 0. HSV: hue (a 360-entry table curve), saturation and value → the
// hue table and the two halves of the saturation-value table, with two hue
// bars beside the curve editor.
#pragma once

#include "dialogs/dialog_layouts.h"
#include "dialogs/gene_form.h"
#include "foundation/dib.h"
#include "ui/control_bases.h"

namespace paint {
class Filter;
}

// Shows an owned 24-bit bitmap at (0, 0); a new size makes a new bitmap of
// the control's size (its pixels are the owner's to fill).
class TBitmapView : public sgui::TGraphicControl2 {
public:
    explicit TBitmapView(TComponent* owner) : sgui::TGraphicControl2(owner) {}
    ~TBitmapView() override;
    void on_paint() override;
    void on_resized() override;

    c_dib24* bitmap = nullptr;
};

class TToneCurveFormObject : public TToneCurveFormObjectBase {
public:
    paint::Filter* curve_target = nullptr;
};

namespace paint {

class c_tone_curve_form : public c_gene_form {
public:
    c_tone_curve_form() : c_gene_form("tone_curve_dialog") {}

    int show_rgb(Filter* target);
    int show_hsv(Filter* target);

    // The tables from the curves (the spline control's change callback).
    static void build_rgb_tables(const sgui::TSplineCtrl& spline, Filter& target);
    static void build_hsv_tables(const sgui::TSplineCtrl& spline, Filter& target);
    // A curve's output for input i: its table entry in table mode, else the
    // spline at i / (n - 1) scaled to 0 .. n - 1, clamped and truncated.
    static int curve_output(const c_tone_curve& curve, int i);
    // The hue bars: column x of a horizontal bar W wide gets hue
    // (W - x) · 360 div W, row y of a vertical bar H high hue y · 360 div H,
    // each at full saturation and value with green and blue exchanged.
    static void fill_hue_bar(c_dib24& bitmap, bool horizontal);

    // While shown (tests drive the dialog through them).
    TToneCurveFormObject* form_object = nullptr;
    TBitmapView* horizontal_bar = nullptr;
    TBitmapView* vertical_bar = nullptr;

private:
    int run(TToneCurveFormObject& object);
};

}  // namespace paint
