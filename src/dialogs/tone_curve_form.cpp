/*
 * Runs the two curve dialogs and turns their curves into a filter's lookup tables. show_rgb and
 * show_hsv each create a form object for the length of the call, hook the spline control's
 * on_change to the matching table builder, fill the channel list and pass control to run, which
 * shows the form modally. Both builders take their values from curve_output, so range limits are
 * kept in one place. The HSV dialog also adds two TBitmapView bars, filled once after they get
 * their size.
 */
#include "dialogs/tone_curve_form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/geometry/color.h"
#include "image/filter/filter.h"
#include "ui/gdi_utils.h"

// ---- TBitmapView ----

TBitmapView::~TBitmapView() { delete bitmap; }

void TBitmapView::on_paint()
{
    if (bitmap)
        sgui::blit_dib_to_canvas(Canvas(), bitmap, 0, 0);
}

void TBitmapView::on_resized()
{
    // Cleared before the early return and before create can fail, so bitmap is either null or of
    // the current size, never dangling.
    delete bitmap;
    bitmap = nullptr;
    if (Width() <= 0 || Height() <= 0)
        return;
    auto made = std::make_unique<c_dib24>();
    if (made->create(Width(), Height()))
        bitmap = made.release();
}

namespace paint {

namespace {

// Keeps the form object's pointers current for the showing only.
struct showing_scope {
    c_tone_curve_form& dialog;
    // Declared after the form object in both callers, so it is destroyed first and the pointers
    // are null before the form goes.
    ~showing_scope()
    {
        dialog.form_object = nullptr;
        dialog.horizontal_bar = nullptr;
        dialog.vertical_bar = nullptr;
    }
};

}  // namespace

int c_tone_curve_form::curve_output(const c_tone_curve& curve, int i)
{
    const int n = curve.count;
    if (curve.freehand) {
        if (curve.table.empty())
            return 0;
        // An input past the end reads the last entry: 400 on a 360-entry table gives entry 359.
        return curve.table[std::size_t(std::clamp(i, 0, int(curve.table.size()) - 1))];
    }
    // A curve of one point or none would divide by zero below.
    const int c = n - 1;
    if (c <= 0)
        return 0;
    // With n = 256, a spline value of 0.5 becomes 127.5 and is returned as 127; an overshoot above
    // 1 ends at 255.
    const double v = curve.spline->evaluate(double(i) / c) * c;
    if (!(v > 0))  // also NaN
        return 0;
    return int(std::min(v, double(c)));
}

void c_tone_curve_form::build_rgb_tables(const sgui::TSplineCtrl& spline, Filter& target)
{
    std::uint8_t* tables[5] = {target.master, target.red, target.green, target.blue, target.alpha};
    // With fewer than five curves the remaining tables keep their contents.
    const int curves = std::min(5, int(spline.curves.size()));
    for (int k = 0; k < curves; ++k) {
        const c_tone_curve& curve = *spline.curves[unsigned(k)];
        for (int i = 0; i < 256; ++i)
            tables[k][i] = std::uint8_t(curve_output(curve, i));
    }
    // Must follow the loop, which writes this entry from the opacity curve; input 0 then gives 0
    // however the curve's left end is dragged.
    target.alpha[0] = 0;
    target.invalidate();
}

void c_tone_curve_form::build_hsv_tables(const sgui::TSplineCtrl& spline, Filter& target)
{
    // Nothing is written until all three curves exist; show_hsv installs its callback before
    // adding the last two.
    if (spline.curves.size() < 3)
        return;
    const c_tone_curve& hue = *spline.curves[0];
    const c_tone_curve& saturation = *spline.curves[1];
    const c_tone_curve& value = *spline.curves[2];
    for (int i = 0; i < 360; ++i)
        target.hue[i] = curve_output(hue, i);
    // Saturation fills entries 0 to 255 and value 256 to 511, so value input 10 is stored at 266.
    for (int i = 0; i < 256; ++i) {
        target.sv[i] = std::uint8_t(curve_output(saturation, i));
        target.sv[256 + i] = std::uint8_t(curve_output(value, i));
    }
    target.invalidate();
}

void c_tone_curve_form::fill_hue_bar(c_dib24& bitmap, bool horizontal)
{
    const int w = bitmap.width, h = bitmap.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Multiplying before dividing keeps the precision. At a width of 180 the hue falls
            // from 360 at x = 0 to 2 at x = 179; at a height of 180 it rises from 0 to 358.
            const int hue = horizontal ? (w - x) * 360 / w : y * 360 / h;
            // A hue of 360 (the horizontal bar's first column) is black.
            Rgb c;
            if (hue < 360)
                hsv_to_rgb(c, c_hsv(hue, 255, 255));
            // Stored with green and blue exchanged: the bars run red,
            // yellow, green, blue.
            BYTE* p = bitmap.pixel_ptr(x, y);
            p[0] = c.g;
            p[1] = c.b;
            p[2] = c.r;
        }
}

int c_tone_curve_form::run(TToneCurveFormObject& object)
{
    // The caller must have filled the channel list already, since entry 0 is chosen here. An
    // entry's index is the index of the curve it selects.
    object.ChannelBox->SetStyle(csDropDownList);
    object.ChannelBox->SetItemIndex(0);
    object.ChannelBox->OnChange = [&object](TObject*) { object.Spline->select_curve(object.ChannelBox->ItemIndex()); };
    return show_modal(object.Form);
}

int c_tone_curve_form::show_rgb(Filter* target)
{
    auto object = std::make_unique<TToneCurveFormObject>();
    showing_scope scope{*this};
    form_object = object.get();
    object->Form->SetCaption("トーンカーブ");
    object->curve_target = target;
    TToneCurveFormObject* o = object.get();
    object->Spline->on_change = [o](sgui::TSplineCtrl* spline) {
        if (o->curve_target)
            build_rgb_tables(*spline, *o->curve_target);
    };
    // With the curve the control starts with, this makes one for each of the five channel entries.
    for (int i = 0; i < 4; ++i)
        object->Spline->add_curve();
    object->ChannelBox->SetItemsText("RGB\n赤\n緑\n青\n不透明度");
    return run(*object);
}

int c_tone_curve_form::show_hsv(Filter* target)
{
    auto object = std::make_unique<TToneCurveFormObject>();
    showing_scope scope{*this};
    form_object = object.get();
    object->Form->SetCaption("トーンカーブ HSV");
    object->curve_target = target;
    TToneCurveFormObject* o = object.get();
    sgui::TSplineCtrl* spline = object->Spline;
    spline->on_change = [o](sgui::TSplineCtrl* s) {
        if (o->curve_target)
            build_hsv_tables(*s, *o->curve_target);
    };
    // Freehand makes curve_output read the hue from the table instead of the spline.
    spline->curves[0]->reset(360, -1);
    spline->curves[0]->freehand = true;
    spline->add_curve();
    spline->add_curve();

    // The bars belong to the form and go with it.
    horizontal_bar = new TBitmapView(nullptr);
    horizontal_bar->SetParent(object->Form);
    // The size comes before the fill because on_resized makes the bitmap; it stays null if the
    // area is empty.
    horizontal_bar->SetBounds(spline->Left() + spline->margin_left, spline->Top() + spline->Height(),
                              spline->Width() - spline->margin_left - spline->margin_right, 10);
    if (horizontal_bar->bitmap)
        fill_hue_bar(*horizontal_bar->bitmap, true);
    vertical_bar = new TBitmapView(nullptr);
    vertical_bar->SetParent(object->Form);
    vertical_bar->SetBounds(spline->Left() - 10, spline->Top() + spline->margin_top, 10,
                            spline->Height() - spline->margin_top - spline->margin_bottom);
    if (vertical_bar->bitmap)
        fill_hue_bar(*vertical_bar->bitmap, false);

    object->ChannelBox->SetItemsText("色相\n彩度\n明度");
    return run(*object);
}

}  // namespace paint
