#include "tools/canvas_ui.h"
#include "tools/vec_prs_form.h"

#include "platform/core/exception.h"

namespace paint {

CCanvasUI::~CCanvasUI() { forget_pressure_view(this); }

namespace {

[[noreturn]] void no_canvas(const char* what) { throw ENotBuilt(what); }

}  // namespace

Pic* CCanvasUI::get_picture() { no_canvas("canvas view: picture"); }
void* CCanvasUI::edit_owner() { no_canvas("canvas view: edit owner"); }
double CCanvasUI::view_angle() const { no_canvas("canvas view: angle"); }
Pos2d CCanvasUI::view_center() const { no_canvas("canvas view: centre"); }
int CCanvasUI::client_width() const { no_canvas("canvas view: width"); }
int CCanvasUI::client_height() const { no_canvas("canvas view: height"); }
POINT CCanvasUI::client_origin() const { no_canvas("canvas view: client origin"); }
TCanvas* CCanvasUI::get_canvas() { no_canvas("canvas view: canvas"); }
std::uint8_t& CCanvasUI::fast_draw_flag() { no_canvas("canvas view: fast_draw"); }
std::uint8_t& CCanvasUI::hand_scrolling_flag() { no_canvas("canvas view: hand_scrolling"); }
std::uint8_t& CCanvasUI::popup_shown_flag() { no_canvas("canvas view: popup_shown"); }
std::uint8_t& CCanvasUI::freehand_active_flag() { no_canvas("canvas view: freehand_active"); }
std::uint8_t& CCanvasUI::pen_in_proximity_flag() { no_canvas("canvas view: pen_in_proximity"); }
std::uint16_t& CCanvasUI::stroke_tool_ref() { no_canvas("canvas view: stroke_tool"); }
c_tablet* CCanvasUI::get_tablet() { no_canvas("canvas view: tablet"); }
void CCanvasUI::feed_pen_points() { no_canvas("canvas view: pen feed"); }

}  // namespace paint
