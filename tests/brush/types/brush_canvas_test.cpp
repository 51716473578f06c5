// The brush canvas's tile copies (a tail's copies, a checkpoint's and the
// write-backs) move every byte of a tile's cells and nothing around them,
// as a plain copy of each row does, on rows that start at every alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/stamp/dab_views.h"
#include "brush/types/brush_canvas.h"

namespace paint {
namespace {

constexpr int tile = c_brush_canvas::tile_size;

// Two tiles by two of paper whose rows lie 129 cells apart, so that
// consecutive rows start 12, 8, 4 and 0 bytes past a 16-byte boundary, with
// every byte random.
class odd_stride_canvas : public c_brush_canvas {
public:
    static constexpr int stride = 2 * tile + 1;

    explicit odd_stride_canvas(std::mt19937& random)
        : cells(static_cast<std::size_t>(stride) * 2 * tile)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(cells.data());
        for (std::size_t i = 0; i < cells.size() * sizeof(paper_cell); ++i)
            bytes[i] = static_cast<unsigned char>(random());
        rows = contiguous_paper_rows(cells.data(), stride, 2 * tile);
        paper.rows = rows.data();
        paper.stride = stride;
        paper.width = 2 * tile;
        paper.height = 2 * tile;
        picture.width = 2 * tile;
        picture.height = 2 * tile;
    }

    // Tile (column, row) as the plain row copies took it.
    std::vector<paper_cell> tile_cells(int column, int row)
    {
        std::vector<paper_cell> out(static_cast<std::size_t>(tile) * tile);
        for (int y = 0; y < tile; ++y)
            std::memcpy(&out[static_cast<std::size_t>(y) * tile], &paper.at(column * tile, row * tile + y),
                        sizeof(paper_cell) * tile);
        return out;
    }

    std::vector<paper_cell> cells;
    std::vector<paper_cell*> rows;
};

bool same_cells(const paper_cell* a, const paper_cell* b, std::size_t count)
{
    return std::memcmp(a, b, sizeof(paper_cell) * count) == 0;
}

TEST(BrushCanvasTiles, CopiesAndWriteBacksMoveEveryByteOfTheTileAlone)
{
    std::mt19937 random(20261217);
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 2; ++row) {
            odd_stride_canvas canvas(random);
            const std::vector<paper_cell> before = canvas.cells;
            const std::vector<paper_cell> expected = canvas.tile_cells(column, row);

            // The tail's copy and a checkpoint's hold the tile as it is.
            canvas.save_tile_copy(column, row);
            ASSERT_TRUE(same_cells(canvas.tile_copy(column, row), expected.data(), expected.size()))
                << "tail copy of tile " << column << ", " << row;
            canvas.hold_checkpoint(3);
            canvas.save_checkpoint_tile(column, row);
            ASSERT_TRUE(same_cells(canvas.checkpoint_tile(3, column, row), expected.data(), expected.size()))
                << "checkpoint copy of tile " << column << ", " << row;
            ASSERT_TRUE(same_cells(canvas.cells.data(), before.data(), before.size())) << "a copy changed the paper";

            // A written tile takes the cells given, every cell around it
            // stays.
            std::vector<paper_cell> written(expected.size());
            auto* bytes = reinterpret_cast<unsigned char*>(written.data());
            for (std::size_t i = 0; i < written.size() * sizeof(paper_cell); ++i)
                bytes[i] = static_cast<unsigned char>(random());
            canvas.write_tile(column, row, written.data());
            std::vector<paper_cell> after = before;
            for (int y = 0; y < tile; ++y)
                std::memcpy(&after[static_cast<std::size_t>(row * tile + y) * odd_stride_canvas::stride + column * tile],
                            &written[static_cast<std::size_t>(y) * tile], sizeof(paper_cell) * tile);
            ASSERT_TRUE(same_cells(canvas.cells.data(), after.data(), after.size()))
                << "write-back of tile " << column << ", " << row;

            // The tail's copy goes back over it: the paper as it was.
            canvas.restore_tile_copies();
            ASSERT_TRUE(same_cells(canvas.cells.data(), before.data(), before.size()))
                << "restore of tile " << column << ", " << row;
            canvas.drop_checkpoints(true);
        }
}

}  // namespace
}  // namespace paint
