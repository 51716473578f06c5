#include "image/path/path.h"

namespace paint {

std::unique_ptr<Path> new_path() { return std::make_unique<Path>(); }

}  // namespace paint
