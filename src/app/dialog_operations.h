// The picture operations that run around a modal dialog or reach the
// application through its slots: the tone-curve filters, the canvas crop
// to the selection and the selection fill (c_app0::fill_selection and
// c_app0::crop_to_selection are defined with them).
#pragma once

#include <functional>

namespace paint {

class Pic;
class Filter;

// Runs a tone-curve (or, with hsv, an HSV) filter over the picture's
// current layer while `show` shows its dialog: the filter previews in idle
// time, OK (1) commits it as one undo step, any other answer restores the
// layer. A dialog that throws restores the layer too before the exception
// goes on. Nothing without a picture, a current layer or an application.
void run_filter_dialog(Pic* picture, bool hsv, const std::function<int(Filter*)>& show);

// Resizes the canvas by the margins (negative removes); a refused resize
// shows "キャンバスサイズ変更失敗" and changes nothing. All four 0: nothing.
void resize_canvas_or_report(Pic* picture, int left, int top, int right, int bottom);

}  // namespace paint
