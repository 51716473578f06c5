// The services interface: the one way the engine (foundation, image, brush)
// reaches the application above it. The application implements it and
// installs it at start-up; tests install small fakes. Every operation has a
// harmless default, so a fake overrides only what its test needs.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class c_config;
class c_config_file;
class CPicture;
class ScTileMgr;
class TileMgr;

class app_services {
public:
    virtual ~app_services() = default;

    // The program folder without a trailing separator.
    virtual AnsiString app_dir() { return AnsiString("."); }

    // The application's tile managers (four-channel and one-channel buffer
    // pools); null before start-up creates them.
    virtual TileMgr* get_tile_mgr() { return nullptr; }
    virtual ScTileMgr* get_sc_tile_mgr() { return nullptr; }
    // Script handles of pictures: register returns the new entry's index
    // (-1 when there is no application); release marks the entry dead.
    virtual int register_pic_handle(CPicture*) { return -1; }
    virtual void release_pic_handle(CPicture*) {}
};

// The installed services; never null (a default instance stands in).
app_services& services();
// Installs s (null puts the default back). Returns the previous one.
app_services* install_services(app_services* s);

}  // namespace paint
