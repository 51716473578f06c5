#include "brush/sources/tip_sources.h"

namespace paint {

BrushBitmapSource::~BrushBitmapSource() { delete tip; }

}  // namespace paint
