// Feeds arbitrary bytes to the spill reader as the file of a fixed grid: a
// four-channel grid with every storage kind and type, and a one-channel
// grid. Whatever the bytes, the reader either installs exactly the released
// tiles or installs nothing; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/undo/undo_spill.h"

namespace {

using namespace paint;

template <int Channels>
struct fixed_grid {
    fixed_grid() : spill(nullptr, records, 4, 3), files(nullptr, nullptr)
    {
        spill.owner = &files;
        const std::uint8_t kinds[] = {tile_kind_raw, tile_kind_raw_fixed, tile_kind_color_alpha, tile_kind_plane_runs};
        for (int i = 0; i < 12; ++i) {
            records[i].kind = kinds[i % 4];
            records[i].type = i >= 8 ? std::uint8_t(i % 3) : tile_type_full;
        }
        // The tiles a finished spill released, in written order.
        for (int index : {0, 1, 2, 3, 5, 7, 8, 9, 10})
            spill.written_tiles.push_back(index);
    }
    void run(const std::uint8_t* data, std::size_t size)
    {
        const bool installed = spill.read_back(data, size);
        for (tile_record& t : records) {
            if (t.data && !installed)
                std::abort();  // a failed read must install nothing
            delete[] t.data;
            t.data = nullptr;
            t.data_size = 0;
        }
    }
    t_tile<64, Channels> records[12];
    c_utf_paint spill;
    c_temp_files files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fixed_grid<4> four;
    static fixed_grid<1> one;
    four.run(data, size);
    one.run(data, size);
    return 0;
}
