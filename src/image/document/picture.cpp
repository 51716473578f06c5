/*
 * Ties a picture's script handle to its lifetime, derives the tile grid from the pixel size, and
 * looks up layers by name.
 */
#include "image/document/picture.h"

#include "foundation/services.h"
#include "image/document/anime_logger.h"
#include "image/layer/layer.h"
#include "image/mask/alpha_channel.h"
#include "image/tiles/tile_grid.h"

namespace paint {

CPicture::CPicture(int w, int h, TileMgr* mgr)
    : tile_columns(tiles_for(w))
    , tile_rows(tiles_for(h))
    , width(w)
    , height(h)
    , tile_mgr(mgr)
    , sc_tile_mgr(services().get_sc_tile_mgr())
{
    // Only the base part exists yet, so registration must not call the picture's pure virtual
    // methods.
    script_handle = services().register_pic_handle(this);
}

CPicture::~CPicture()
{
    recorder.reset();
    services().release_pic_handle(this);
    alpha_channels.clear();
}

Layer* CPicture::find_layer_by_name(const AnsiString& text) const
{
    for (int i = 0; i < layer_count(); ++i)
        if (Layer* layer = layer_at(i); layer && layer->name == text)
            return layer;
    return nullptr;
}

}  // namespace paint
