#include "tools/ctools.h"

namespace paint {

void c_ctools::hand_down(int, int, int) { }
void c_ctools::hand_move(int, int, int) { }
void c_ctools::hand_up(int, int, int) { }
void c_ctools::move_down(int, int, int) { }
void c_ctools::move_move(int, int, int) { }
void c_ctools::zoom_down(int, int, int) { }
void c_ctools::zoom_move(int, int, int) { }
void c_ctools::rotate_down(int, int, int) { }
void c_ctools::rotate_move(int, int, int) { }
void c_ctools::rotate_up(int, int, int) { }
void c_ctools::rotate_to_line_down(int, int, int) { }
void c_ctools::rotate_to_line_move(int, int, int) { }
void c_ctools::rotate_to_line_up(int, int, int) { }
void c_ctools::centre_view_down(int, int, int) { }
void c_ctools::zoom_rect_down(int, int, int) { }
void c_ctools::zoom_rect_move(int, int, int) { }
void c_ctools::zoom_rect_up(int, int, int) { }
void c_ctools::zoom_out_down(int, int, int) { }
void c_ctools::begin_drag_track(int, int) { }
void c_ctools::track_drag(int, int) { }
bool c_ctools::is_click() const { return false; }
void c_ctools::end_view_drag() { }
bool c_ctools::is_stale(std::uint32_t) const { return false; }

}  // namespace paint
