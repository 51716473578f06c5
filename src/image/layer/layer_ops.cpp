#include "image/layer/layer_ops.h"

#include "image/pic.h"

namespace paint {

c_layer_ops* get_layer_ops(Pic* doc) { return doc ? doc->layer_ops : nullptr; }

}  // namespace paint
