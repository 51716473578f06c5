#include "tools/conv_vec.h"

namespace paint {

c_cv_bezier::~c_cv_bezier()
{
    delete first_half;
    delete second_half;
}

void c_cv_bezier::split(int) {}
void c_cv_bezier::subdivide_and_score(int) {}
int c_cv_bezier::leaf_score() const { return 0; }
bool c_cv_bezier::box_holds(const c_cv_point&) const { return false; }

void c_conv_vec::add_point(double, double, double) {}
void c_conv_vec::convert() {}
void c_conv_vec::clear()
{
    points.clear();
    result.clear();
}
c_cv_bezier* c_conv_vec::fit_range(int) { return nullptr; }
c_cv_bezier* c_conv_vec::try_candidate(int, int, c_cv_bezier* best) { return best; }

}  // namespace paint
