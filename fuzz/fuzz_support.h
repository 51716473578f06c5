// What the document-format fuzz targets share: services with both tile
// managers, installed once, and a file in memory-backed storage holding the
// bytes of one run (the readers read through file streams).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

#include "foundation/services.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/file_functions.h"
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

// The files a run wrote, removed when the process ends.
struct written_files {
    std::set<std::string> paths;
    ~written_files()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

// Writes the bytes to a per-process file with the extension; returns its path.
inline std::string as_file(const std::uint8_t* data, std::size_t size, const char* extension)
{
    static written_files written;
    const std::string path = "/dev/shm/fp_fuzz_" + std::to_string(::getpid()) + extension;
    written.paths.insert(path);
    platform::write_whole_file(path.c_str(), std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

}  // namespace fuzz_support
