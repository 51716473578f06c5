#include "image/mask/alpha_channel.h"

namespace paint {

AlphaChannel::AlphaChannel(ScTileMgr* mgr, int columns, int rows, Pic* d)
    : tiles(new ScTiles(mgr, columns, rows))
    , doc(d)
{
}

AlphaChannel::~AlphaChannel() { delete tiles; }

}  // namespace paint
