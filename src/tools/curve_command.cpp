#include "tools/ctools.h"

namespace paint {

void c_curve_command::on_next_command(int id)
{
    if (!is_path_command(id))
        finish();
}

void c_curve_command::finish() {}

}  // namespace paint
