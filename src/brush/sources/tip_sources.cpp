#include "brush/sources/tip_sources.h"

namespace paint {

BrushBitmapSource::~BrushBitmapSource() = default;

}  // namespace paint
