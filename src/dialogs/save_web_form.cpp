/*
 * Asks for the output size of a web copy and then hands the picture to the raster writer.
 * run_save_web() shows the size dialog, then the file chooser, and passes both answers on. Inside
 * the dialog, on_box_change() keeps scale, width and height in proportion as text only; the result
 * fields are filled from the width and height boxes after OK, so the scale box has no direct say
 * in the output.
 */
#include "dialogs/save_web_form.h"

#include <climits>
#include <memory>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "foundation/text_utils.h"
#include "formats/raster_files.h"
#include "image/document/pic.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// trunc(v), at least 1; past the int range the largest int (the writer
// then refuses the size).
int truncated_size(double v)
{
    // The test is negated because every comparison with NaN is false. Both limits are handled
    // before the cast, since converting a double outside the int range is undefined. 0.4 gives 1
    // and 99.9 gives 99.
    if (!(v >= 1))  // also NaN
        return 1;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(v);
}

// A size box read on OK: a whole number of at least 0, 0 read as 1.
int read_size(TComboBox* box)
{
    const int v = str_to_int(box->Text());
    if (v < 0)
        throw EConvertError("'" + box->Text() + "' is not a valid size");
    return v == 0 ? 1 : v;
}

}  // namespace

int c_save_web_form::show(Pic* target)
{
    // Kept for on_box_change(), which computes from the picture's size. With a null picture the
    // boxes show 0 and do not follow each other.
    picture = target;
    auto object = std::make_unique<TSaveWebFormObject>();
    form_object = object.get();
    struct forget {
        TSaveWebFormObject*& field;
        ~forget() { field = nullptr; }
    } forget_on_exit{form_object};

    object->Form->SetCaption("web用に保存");
    object->ScaleSlider->Hide();
    object->WidthSlider->Hide();
    object->HeightSlider->Hide();
    object->ScaleBox->SetText("100");
    object->ScaleBox->SetItemsText("12.5\n25\n33.3\n50\n100");
    object->HeightBox->SetText(int_to_str(picture ? picture->height : 0));
    object->WidthBox->SetText(int_to_str(picture ? picture->width : 0));
    // Attached after the starting texts are set, so that filling the boxes does not run the
    // recalculation.
    for (TComboBox* box : {object->ScaleBox, object->WidthBox, object->HeightBox})
        box->OnChange = [this, box](TObject*) { on_box_change(box); };
    object->OkButton->SetDefault(true);
    object->CancelButton->Cancel = true;

    const int result = show_modal(object->Form);
    // Only an OK reads the boxes: a cancelled command has nothing to report.
    if (result == 1) {
        result_width = read_size(object->WidthBox);
        result_height = read_size(object->HeightBox);
    }
    return result;
}

void c_save_web_form::on_box_change(TComboBox* box)
{
    if (!form_object || !picture)
        return;
    // Each change is computed from the picture's own size, not from the other boxes, so rounding
    // does not build up over several edits. For 800 by 600, a scale of 33.3 gives 266.4 and 199.8,
    // cut to 266 and 199.
    const double w = picture->width, h = picture->height;
    TSaveWebFormObject& o = *form_object;
    if (box == o.ScaleBox) {
        const double s = str_to_float(box->Text()) * 0.01;
        o.WidthBox->SetText(int_to_str(truncated_size(w * s)));
        o.HeightBox->SetText(int_to_str(truncated_size(h * s)));
    } else if (box == o.WidthBox) {
        // Dividing by a double keeps the fraction: width 400 of 800 gives 0.5, so the scale
        // becomes 50 and a height of 600 becomes 300.
        const double a = str_to_int(box->Text()) / w;
        o.ScaleBox->SetText(float_to_str(a * 100));
        o.HeightBox->SetText(int_to_str(truncated_size(h * a)));
    } else if (box == o.HeightBox) {
        const double a = str_to_int(box->Text()) / h;
        o.ScaleBox->SetText(float_to_str(a * 100));
        o.WidthBox->SetText(int_to_str(truncated_size(w * a)));
    }
}

int run_save_web(Pic* picture)
{
    c_paint_app* app = get_app();
    if (!picture || !app)
        return 0;
    c_save_web_form dialog;
    int result;
    {
        // The inner block ends the modal scope before the file chooser opens.
        c_modal_topmost scope;
        result = dialog.show(picture);
    }
    if (result != 1)
        return 0;
    c_fp_save_dialog& chooser = app->png_save_dialog;
    chooser.set_filter("jpgﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
    chooser.set_default_ext("jpg");
    if (!chooser.execute(picture->file_name))
        return 0;
    return save_raster_image_scaled(chooser.get_file_name(), picture, dialog.result_width, dialog.result_height);
}

}  // namespace paint
