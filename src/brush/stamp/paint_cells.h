// The eight paint cells of mix modes 3 and 4, carried from dab to dab: each
// dab refills the last cell toward the dab colour and passes the paint on
// toward the first, takes the first cell's colour, then lets the first cell
// pick up the cell under the dab and passes that back along the chain.
#pragma once

#include <cstdint>

namespace paint {

// One dab's step over the cells (blue, green, red, flags each): refill
// (blue, green, red, 0x7F00) at weight s, the first cell's colour after the
// refill into out (blue, green, red), then pick (the cell under the dab:
// blue, green, red, flags) at weight wgt. Every step mixes two cells as
// (a (256 - k) + b k) >> 8; weights above 256 go through the scalar form.
void mix_paint_cells(std::uint16_t (&cells)[8][4], const std::uint32_t (&refill)[4], const std::uint32_t (&pick)[4],
                     std::uint32_t s, std::uint32_t wgt, std::uint16_t (&out)[3]);

// The same one cell (of four values) at a time, the reference.
void mix_paint_cells_scalar(std::uint16_t (&cells)[8][4], const std::uint32_t (&refill)[4],
                            const std::uint32_t (&pick)[4], std::uint32_t s, std::uint32_t wgt,
                            std::uint16_t (&out)[3]);

}  // namespace paint
