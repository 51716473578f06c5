// Services for the benchmark programs: the two tile managers every document
// draws from, installed once for the whole program.
#pragma once

#include "image/tiles/tile_mgr.h"
#include "tests/support/test_services.h"

namespace paint::bench {

struct tile_services : test::test_services {
    TileMgr mgr;
    ScTileMgr sc_mgr;
    TileMgr* get_tile_mgr() override { return &mgr; }
    ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

// One services object of type T, made and installed on first use, kept for
// the rest of the program.
template <class T = tile_services>
T& installed_services()
{
    static T* services = [] {
        auto* created = new T;
        install_services(created);
        return created;
    }();
    return *services;
}

}  // namespace paint::bench
