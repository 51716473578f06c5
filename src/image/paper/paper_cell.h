// One cell of the document's paint work buffer (the paper): 12 bytes per
// pixel. Colour and alpha are 16-bit, an 8-bit value v held as v x 256.
//
// The brush engine's dab kernels work on these cells directly, so the layout
// is fixed here, apart from the paper object that owns them.
#pragma once

#include <cstdint>

namespace paint {

struct paper_cell {
    std::uint16_t a;  // alpha
    std::uint16_t b;
    std::uint16_t g;
    std::uint16_t r;
    // Two flag bytes, cleared whenever a tile is loaded into the paper. The
    // border brush keeps its inner and outer dab coverage in them; mix modes
    // 3 and 4 read them together as one 16-bit value (flags16).
    std::uint8_t inner;
    std::uint8_t outer;
    // The secondary (reference) layer's alpha; a tagging stroke overwrites it
    // with its stroke tag.
    std::uint8_t reference;
    // The secondary layer's alpha as loaded, which stroke tags leave alone:
    // what the particles of the p3 brush are held back by.
    std::uint8_t reference_alpha;

    std::uint16_t flags16() const { return static_cast<std::uint16_t>(inner | (outer << 8)); }
};

static_assert(sizeof(paper_cell) == 12, "the paper's tile snapshots and transfers assume 12-byte cells");

}  // namespace paint
