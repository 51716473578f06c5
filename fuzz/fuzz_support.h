// What the document-format fuzz targets share: services with both tile
// managers, installed once, and a file in memory-backed storage holding the
// bytes of one run (the readers read through file streams).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/services.h"
#include "fuzz_input_file.h"
#include "image/tiles/tile_mgr.h"
#include "support/test_services.h"

namespace fuzz_support {

struct services : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

inline services& installed()
{
    static services s;
    static bool done = (paint::install_services(&s), true);
    (void)done;
    return s;
}

// Writes the bytes to a per-process file with the extension; returns its path.
inline std::string as_file(const std::uint8_t* data, std::size_t size, const char* extension)
{
    return fuzz_input_file(extension, data, size);
}

}  // namespace fuzz_support
