// The document's abstract base: the parts of a picture that the tile level
// needs (size, tile grid size, tile managers, alpha channels, the recorder
// and the script handle). The full document builds on this.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;
class Path;
class ScTileMgr;
class TileMgr;
class i_anime_logger;

class CPicture {
public:
    // A picture of width x height pixels drawing four-channel tiles from
    // mgr; the one-channel manager comes from the application, which also
    // gives the picture its script handle.
    CPicture(int width, int height, TileMgr* mgr);
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;
    // Deletes the recorder, tells the application the picture is gone and
    // drops the channel list (the channels belong to the document).
    virtual ~CPicture();

    virtual void set_current_path(Path*) {}
    virtual int path_count() { return 0; }
    virtual Path* path_at(int) { return nullptr; }

    bool contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Command recording of pictures is not kept; the branches that test it
    // never run.
    bool is_recording() const { return false; }

    std::int32_t script_handle = -1;
    std::int32_t tile_columns = 0;
    std::int32_t tile_rows = 0;
    AnsiString file_folder;
    AnsiString file_name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    i_anime_logger* recorder = nullptr; // owned
    AlphaChannel* current_alpha = nullptr;
    ptrvector<AlphaChannel> alpha_channels;
    TileMgr* tile_mgr = nullptr;       // not owned
    ScTileMgr* sc_tile_mgr = nullptr;  // not owned
};

}  // namespace paint
