#include "image/layer/layer_list.h"

#include "image/layer/layer.h"

namespace paint {

c_layer_list::~c_layer_list()
{
    for (Layer* layer : layers)
        delete layer;
    layers.resize(0);
}

}  // namespace paint
