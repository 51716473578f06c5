/*
 * Refreshes layer thumbnails within a budget shared by all layers, and hands out the stored ones.
 */
#include "image/document/pic_thumbnails.h"

#include "foundation/dib.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"

namespace paint {

void update_layer_thumbnails(Pic* doc, std::int32_t& budget, std::uint8_t& done, int level)
{
    if (!doc)
        return;
    for (int i = 0; i < doc->layer_count(); ++i) {
        if (budget <= 0) {
            done = 0;
            continue;
        }
        doc->layer_at(i)->update_thumbnail(budget, done, level);
    }
}

// The pointer is borrowed: the layer keeps ownership, so it must not be deleted here.
c_dib24* get_layer_thumbnail(CLayer* layer) { return layer ? layer->thumbnail.get() : nullptr; }

}  // namespace paint
