// An extra channel of a document: a one-channel grid of the document's size
// and a name. Naming, creating, deleting and choosing the current channel
// belong to the document.
#pragma once

#include <memory>

#include "image/tiles/tile_grid.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Pic;

class AlphaChannel {
public:
    // An empty channel of columns x rows tiles drawing from mgr, belonging
    // to doc (may be null while the document is being built).
    AlphaChannel(ScTileMgr* mgr, int columns, int rows, Pic* doc = nullptr);
    AlphaChannel(const AlphaChannel&) = delete;
    AlphaChannel& operator=(const AlphaChannel&) = delete;
    virtual ~AlphaChannel();

    std::unique_ptr<ScTiles> tiles;
    Pic* doc;       // not owned
    AnsiString name;
};

}  // namespace paint
