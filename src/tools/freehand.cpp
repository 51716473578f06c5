#include "tools/ctools.h"

namespace paint {

void c_ctools::freehand_down(int, int, int) { }
void c_ctools::freehand_move(int, int, int) { }
void c_ctools::freehand_up(int, int, int) { }
void c_ctools::vec_freehand_down(int, int, int) { }
void c_ctools::vec_freehand_move(int, int, int) { }
void c_ctools::vec_freehand_feed() { }
void c_ctools::vec_freehand_up(int, int, int) { }

}  // namespace paint
