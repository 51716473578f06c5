/*
 * Builds a channel around a newly allocated tile grid, freed with the channel.
 */
#include "image/mask/alpha_channel.h"

namespace paint {

AlphaChannel::AlphaChannel(ScTileMgr* mgr, int columns, int rows, Pic* d)
    : tiles(std::make_unique<ScTiles>(mgr, columns, rows))
    , doc(d)
{
}

AlphaChannel::~AlphaChannel() = default;

}  // namespace paint
