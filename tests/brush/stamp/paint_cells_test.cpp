/*
 * Compares two forms of the paint cell step, mix_paint_cells and mix_paint_cells_scalar, with a
 * plain reference kept here. The reference and the tested form start from identical random cells
 * and receive the same refill, pick and weights for each dab. Their cells carry over from dab to
 * dab, and both the cells and the resulting colour must agree exactly.
 */
#include "brush/stamp/paint_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace paint {
namespace {

// The paint cells' step as mix_dab_color took it before it moved into
// mix_paint_cells, kept as written then.
void old_mix(std::uint16_t (&paint_cells)[8][4], const std::uint32_t (&refill)[4], const std::uint32_t (&pick)[4],
             std::uint32_t s, std::uint32_t wgt, std::uint16_t (&result)[3])
{
    // Weights count in 256ths. Above 256 the term 256 - k wraps, yet the unsigned sum can still
    // come out right: a = 100, b = 200, k = 300 gives 55600 >> 8 = 217.
    const auto lerp16 = [](std::uint32_t a, std::uint32_t b, std::uint32_t k) {
        return static_cast<std::uint16_t>((a * (256 - k) + b * k) >> 8);
    };
    for (int k = 0; k < 4; ++k)
        paint_cells[7][k] = lerp16(paint_cells[7][k], refill[k], s);
    // Runs downwards so that each cell mixes with its already updated neighbour; with s = 256 the
    // refill reaches cell 0 in one step.
    for (int n = 6; n >= 0; --n)
        for (int k = 0; k < 4; ++k)
            paint_cells[n][k] = lerp16(paint_cells[n][k], paint_cells[n + 1][k], s);
    // Taken between the two passes: the colour includes this dab's refill, but its pick shows only
    // from the next dab on.
    std::uint16_t out[3] = {paint_cells[0][0], paint_cells[0][1], paint_cells[0][2]};
    for (int k = 0; k < 4; ++k)
        paint_cells[0][k] = lerp16(paint_cells[0][k], pick[k], wgt);
    // Runs upwards for the same reason, carrying the pick from cell 0 towards cell 7.
    for (int n = 1; n < 8; ++n)
        for (int k = 0; k < 4; ++k)
            paint_cells[n][k] = lerp16(paint_cells[n][k], paint_cells[n - 1][k], wgt);
    std::memcpy(result, out, sizeof out);
}

// Both forms of the step leave the same cells and colour as the old step,
// over many dabs in a row from random cells: weights 0, 256 and between,
// values at 0 and 65535, and weights above 256 (the scalar form's wrap).
TEST(PaintCells, StepMatchesTheOldStepOverRandomDabs)
{
    std::mt19937 random(2024);
    const auto value = [&] {
        const std::uint32_t r = random();
        return r % 8 == 0 ? 0u : r % 8 == 1 ? 65535u : r & 0xFFFF;
    };
    const auto weight = [&] {
        const std::uint32_t r = random();
        // One draw in 16 gives a weight from 256 to 555, which reaches the wrapping case.
        return r % 16 == 0 ? 0u : r % 16 == 1 ? 256u : r % 16 == 2 ? 256 + r % 300 : r % 257;
    };
    using step = void (*)(std::uint16_t(&)[8][4], const std::uint32_t(&)[4], const std::uint32_t(&)[4],
                          std::uint32_t, std::uint32_t, std::uint16_t(&)[3]);
    const struct {
        const char* name;
        step run;
    } forms[] = {{"words", mix_paint_cells}, {"scalar", mix_paint_cells_scalar}};
    for (const auto& form : forms)
        for (int stroke = 0; stroke < 200; ++stroke) {
            std::uint16_t expected[8][4], cells[8][4];
            for (auto& cell : expected)
                for (auto& v : cell)
                    v = static_cast<std::uint16_t>(value());
            std::memcpy(cells, expected, sizeof cells);
            // The cells are not reset between dabs, so a small deviation has 20 dabs in which to
            // surface.
            for (int dab = 0; dab < 20; ++dab) {
                SCOPED_TRACE(testing::Message() << form.name << " stroke " << stroke << " dab " << dab);
                const std::uint32_t refill[4] = {value(), value(), value(), 0x7F00};
                const std::uint32_t pick[4] = {value(), value(), value(), value()};
                const std::uint32_t s = weight(), wgt = weight();
                std::uint16_t expected_out[3], out[3];
                old_mix(expected, refill, pick, s, wgt, expected_out);
                form.run(cells, refill, pick, s, wgt, out);
                ASSERT_EQ(0, std::memcmp(expected, cells, sizeof cells));
                ASSERT_EQ(0, std::memcmp(expected_out, out, sizeof out));
            }
        }
}

}  // namespace
}  // namespace paint
