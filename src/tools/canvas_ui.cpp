/*
 * Makes the pressure editor forget a canvas view being destroyed.
 */
#include "tools/canvas_ui.h"
#include "tools/vec_prs_form.h"

namespace paint {

CCanvasUI::~CCanvasUI() { forget_pressure_view(this); }

}  // namespace paint
