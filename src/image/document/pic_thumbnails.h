// The layer thumbnails of a document, brought up to date in idle time.
#pragma once

#include <cstdint>

class c_dib24;

namespace paint {

class CLayer;
class Pic;

// For each layer from the bottom up: with the budget (milliseconds) at 0
// or below, clears done and skips the layer; else updates its thumbnail to
// level. The idle loop calls it with what remains of its budget, level 2.
void update_layer_thumbnails(Pic* doc, std::int32_t& budget, std::uint8_t& done, int level);
// The layer's thumbnail; null for a null layer and before the first one
// is drawn.
c_dib24* get_layer_thumbnail(CLayer* layer);

}  // namespace paint
