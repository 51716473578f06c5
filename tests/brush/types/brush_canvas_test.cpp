// The brush canvas's tile copies (a tail's copies, a checkpoint's and the
// write-backs) move every byte of a tile's cells and nothing around them,
// as a plain copy of each row does, on rows that start at every alignment.
// Copies that keep only the blocks prepared rectangles reached leave the
// paper as copies of whole tiles did, whatever a tail does in between, also
// when dabs outside a tail put back only the blocks of the tail's start they
// prepare and drop only those from its copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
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

            // The checkpoint's copy goes back over it: the paper as it was.
            canvas.write_checkpoint_tile(3, column, row);
            ASSERT_TRUE(same_cells(canvas.cells.data(), before.data(), before.size()))
                << "checkpoint copy of tile " << column << ", " << row;
            canvas.write_tile(column, row, written.data());

            // The tail's copy goes back over it: the paper as it was.
            canvas.restore_tile_copies();
            ASSERT_TRUE(same_cells(canvas.cells.data(), before.data(), before.size()))
                << "restore of tile " << column << ", " << row;
            canvas.drop_checkpoints(true);
        }
}

// The tail's copies as they were made before copies kept blocks: every copy
// a whole tile, over a plain picture of cells. A brush's steps reach it
// through the same calls as the canvas below (prepare, then write inside the
// rectangle prepared; hold, go back to and drop checkpoints; put the tail's
// start back).
class whole_tile_copies {
public:
    whole_tile_copies(std::vector<paper_cell> cells, int stride, int columns, int rows, int width, int height)
        : cells(std::move(cells)), stride(stride), columns(columns), rows(rows), width(width), height(height)
    {
    }

    using tile_cells = std::shared_ptr<std::vector<paper_cell>>;

    tile_cells copy_of(int column, int row) const
    {
        auto out = std::make_shared<std::vector<paper_cell>>(static_cast<std::size_t>(tile) * tile);
        for (int y = 0; y < tile; ++y)
            std::memcpy(&(*out)[static_cast<std::size_t>(y) * tile], &at(column * tile, row * tile + y),
                        sizeof(paper_cell) * tile);
        return out;
    }
    void write(int column, int row, const std::vector<paper_cell>& from)
    {
        for (int y = 0; y < tile; ++y)
            std::memcpy(&at(column * tile, row * tile + y), &from[static_cast<std::size_t>(y) * tile],
                        sizeof(paper_cell) * tile);
    }
    paper_cell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * stride + x]; }
    const paper_cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * stride + x]; }

    void save_checkpoint_tile(int column, int row)
    {
        tile_cells fresh;
        for (auto& checkpoint : checkpoints)
            if (checkpoint.first && !checkpoint.second.count({column, row})) {
                if (!fresh)
                    fresh = copy_of(column, row);
                checkpoint.second[{column, row}] = fresh;
            }
    }
    void prepare(bool tail, int left, int top, int w, int h)
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width, left + w), y1 = std::min(height, top + h);
        if (x1 <= x0 || y1 <= y0)
            return;
        for (int row = y0 / tile; row < std::min(rows, (y1 + tile - 1) / tile); ++row)
            for (int column = x0 / tile; column < std::min(columns, (x1 + tile - 1) / tile); ++column) {
                save_checkpoint_tile(column, row);
                if (tail) {
                    if (!tail_copies.count({column, row}))
                        tail_copies[{column, row}] = copy_of(column, row);
                    written[{column, row}] = true;
                }
            }
    }
    void go_back_to(bool tail, int slot)
    {
        for (const auto& [at, copy] : checkpoints[slot].second) {
            prepare(tail, at.first * tile, at.second * tile, tile, tile);
            write(at.first, at.second, *copy);
        }
    }
    void put_back_written_tiles()
    {
        for (auto& [at, copy] : tail_copies)
            if (written[at]) {
                written[at] = false;
                save_checkpoint_tile(at.first, at.second);
                write(at.first, at.second, *copy);
            }
    }
    void restore_tile_copies()
    {
        for (auto& [at, copy] : tail_copies)
            if (written[at]) {
                save_checkpoint_tile(at.first, at.second);
                write(at.first, at.second, *copy);
            }
        tail_copies.clear();
        written.clear();
    }

    std::vector<paper_cell> cells;
    int stride, columns, rows, width, height;
    std::map<std::pair<int, int>, tile_cells> tail_copies;
    std::map<std::pair<int, int>, bool> written;
    std::array<std::pair<bool, std::map<std::pair<int, int>, tile_cells>>, c_brush_canvas::checkpoint_slots>
        checkpoints{};
};

// Three tiles by three of paper over a picture that ends partway into the
// last column and row of tiles, rows 3 x 64 + 5 cells apart.
class block_canvas : public c_brush_canvas {
public:
    static constexpr int stride = 3 * tile + 5;

    block_canvas(const std::vector<paper_cell>& start, int width, int height) : cells(start)
    {
        rows = contiguous_paper_rows(cells.data(), stride, 3 * tile);
        paper.rows = rows.data();
        paper.stride = stride;
        paper.width = width;
        paper.height = height;
        picture.width = width;
        picture.height = height;
    }

    // As a brush type prepares a rectangle while a tail or a checkpoint is
    // held.
    void prepare(bool tail, int left, int top, int w, int h)
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width(), left + w), y1 = std::min(height(), top + h);
        if (x1 <= x0 || y1 <= y0)
            return;
        for (int row = y0 / tile; row < std::min(tile_rows(), (y1 + tile - 1) / tile); ++row)
            for (int column = x0 / tile; column < std::min(tile_columns(), (x1 + tile - 1) / tile); ++column)
                keep(tail, column, row, blocks_in(column, row, left, top, w, h));
    }
    void keep(bool tail, int column, int row, block_mask blocks)
    {
        save_checkpoint_tile(column, row, blocks);
        if (tail) {
            save_tile_copy(column, row, blocks);
            note_tile_written(column, row, blocks);
        }
    }
    // As a brush type prepares a rectangle for a dab outside a tail while
    // the tail's start is due back: the written blocks the rectangle
    // reaches go back first, and then leave the copies.
    void prepare_due(int left, int top, int w, int h)
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width(), left + w), y1 = std::min(height(), top + h);
        if (x1 <= x0 || y1 <= y0)
            return;
        for (int row = y0 / tile; row < std::min(tile_rows(), (y1 + tile - 1) / tile); ++row)
            for (int column = x0 / tile; column < std::min(tile_columns(), (x1 + tile - 1) / tile); ++column) {
                const block_mask blocks = blocks_in(column, row, left, top, w, h);
                ASSERT_TRUE(put_back_written_blocks(column, row, blocks));
                keep(false, column, row, blocks);
                drop_tile_blocks(column, row, blocks);
            }
    }
    // As a brush type goes back to a checkpoint: the copies take the blocks
    // written back.
    void go_back_to(bool tail, int slot)
    {
        for (int row = 0; row < tile_rows(); ++row)
            for (int column = 0; column < tile_columns(); ++column)
                if (const block_mask blocks = checkpoint_blocks(slot, column, row)) {
                    keep(tail, column, row, blocks);
                    write_checkpoint_tile(slot, column, row);
                }
    }

    std::vector<paper_cell> cells;
    std::vector<paper_cell*> rows;
};

TEST(BrushCanvasTiles, BlockCopiesLeaveThePaperAsWholeTileCopiesDid)
{
    std::mt19937 random(20261218);
    const auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        const int width = 2 * tile + 1 + draw(tile), height = 2 * tile + 1 + draw(tile);
        std::vector<paper_cell> start(static_cast<std::size_t>(block_canvas::stride) * 3 * tile);
        auto* bytes = reinterpret_cast<unsigned char*>(start.data());
        for (std::size_t i = 0; i < start.size() * sizeof(paper_cell); ++i)
            bytes[i] = static_cast<unsigned char>(random());
        block_canvas canvas(start, width, height);
        whole_tile_copies reference(start, block_canvas::stride, 3, 3, width, height);
        bool tail = false;
        // The tail's start is due back on the paper: the dabs outside the
        // tail put back the blocks they prepare, while the reference put
        // back every written tile before the first of them; going back to a
        // checkpoint makes the rest needless. Until then the two papers
        // differ where the tail wrote.
        bool due = false, reference_due = false;
        // Written outside a tail: the copies kept of the tiles go (the
        // rectangle's blocks alone in every other column, and always while
        // the start is due, where prepare_due dropped them).
        const auto drop_copies = [&](int left, int top, int w, int h) {
            for (int row = std::max(top, 0) / tile; row <= std::min(height - 1, top + h - 1) / tile; ++row)
                for (int column = std::max(left, 0) / tile; column <= std::min(width - 1, left + w - 1) / tile;
                     ++column) {
                    if (!due && column % 2)
                        canvas.drop_tile_blocks(column, row, canvas.blocks_in(column, row, left, top, w, h));
                    else if (!due)
                        canvas.drop_tile_copy(column, row);
                    reference.tail_copies.erase({column, row});
                    reference.written.erase({column, row});
                }
        };
        const auto put_back_due = [&] {
            if (due)
                canvas.put_back_written_tiles();
            if (reference_due)
                reference.put_back_written_tiles();
            due = reference_due = false;
        };
        std::array<bool, c_brush_canvas::checkpoint_slots> held{};
        for (int step = 0; step < 300; ++step) {
            const int what = draw(20);
            if (what < 12) {
                // A dab: its rectangle prepared, then cells inside it written
                // (and now and then the picture's edge and beyond it).
                const int w = 1 + draw(what < 2 ? 3 * tile : 40), h = 1 + draw(what < 2 ? 3 * tile : 40);
                const int left = draw(width + 20) - 10 - w / 2, top = draw(height + 20) - 10 - h / 2;
                if (std::exchange(reference_due, false))
                    reference.put_back_written_tiles();
                if (due)
                    canvas.prepare_due(left, top, w, h);
                else
                    canvas.prepare(tail, left, top, w, h);
                reference.prepare(tail, left, top, w, h);
                if (!tail)
                    drop_copies(left, top, w, h);
                for (int n = draw(30); n > 0; --n) {
                    const int x = std::clamp(left + draw(w), 0, width - 1);
                    const int y = std::clamp(top + draw(h), 0, height - 1);
                    if (x < left || x >= left + w || y < top || y >= top + h)
                        continue;
                    const paper_cell cell{static_cast<std::uint16_t>(random()), 1, 2, 3, 4, 5, 6, 7};
                    canvas.paper.at(x, y) = cell;
                    reference.at(x, y) = cell;
                }
            } else if (what == 12) {
                put_back_due();
                tail = true;
            } else if (due && what <= 17) {
                // The next tail goes back to a checkpoint.
                const int slot = draw(c_brush_canvas::checkpoint_slots);
                if (!held[static_cast<std::size_t>(slot)])
                    continue;
                due = reference_due = false;
                tail = true;
                canvas.go_back_to(tail, slot);
                reference.go_back_to(tail, slot);
            } else if (!tail) {
                continue;
            } else if (what == 13 || what == 19) {
                // The tail taken back for good (or kept): its copies and the
                // checkpoints go.
                if (what == 13) {
                    canvas.restore_tile_copies();
                    reference.restore_tile_copies();
                }
                canvas.drop_tile_copies();
                canvas.drop_checkpoints();
                reference.tail_copies.clear();
                reference.written.clear();
                for (auto& checkpoint : reference.checkpoints)
                    checkpoint = {};
                held.fill(false);
                tail = false;
            } else if (what == 14) {
                // Taken back with its copies kept for the next tail, also
                // while checkpoints are held (the tail's start due back
                // before the next tail goes back to one).
                if (std::count(held.begin(), held.end(), true) && draw(2)) {
                    due = reference_due = true;
                } else {
                    canvas.put_back_written_tiles();
                    reference.put_back_written_tiles();
                }
                tail = false;
            } else if (what == 15) {
                const int slot = draw(c_brush_canvas::checkpoint_slots);
                canvas.hold_checkpoint(slot);
                reference.checkpoints[static_cast<std::size_t>(slot)] = {true, {}};
                held[static_cast<std::size_t>(slot)] = true;
            } else if (what <= 17) {
                const int slot = draw(c_brush_canvas::checkpoint_slots);
                if (held[static_cast<std::size_t>(slot)]) {
                    canvas.go_back_to(tail, slot);
                    reference.go_back_to(tail, slot);
                }
            } else {
                const int slot = draw(c_brush_canvas::checkpoint_slots);
                canvas.drop_checkpoint(slot);
                reference.checkpoints[static_cast<std::size_t>(slot)] = {};
                held[static_cast<std::size_t>(slot)] = false;
            }
            if (!due) {
                ASSERT_TRUE(same_cells(canvas.cells.data(), reference.cells.data(), start.size()))
                    << "step " << step << " (" << what << ")";
            }
        }
        put_back_due();
        ASSERT_TRUE(same_cells(canvas.cells.data(), reference.cells.data(), start.size()));
        canvas.drop_checkpoints(true);
        canvas.drop_tile_copies();
    }
}

// A checkpoint held after the tail went back to another takes the blocks
// that write-back left from the copy written back rather than copying them
// again; a dab between the write-back and the hold changes its blocks, which
// the later checkpoint must then copy as they are. Each case goes back to an
// older checkpoint, writes (or not) partway over the blocks written back,
// holds the next one, writes over the blocks again and goes back to it: the
// paper must be what it was at that hold, as whole tile copies leave it.
TEST(BrushCanvasTiles, CheckpointsHeldAfterAWriteBackTakeThePaperAtTheirHold)
{
    struct step_case {
        const char* what;
        bool write_between;  // a dab between the write-back and the next hold
        int between_left;    // where it lies (over the written-back blocks or not)
        int next_slot;       // the slot of the next checkpoint
        bool drop_older;     // the older checkpoint dropped before the go-back
    };
    const step_case cases[] = {
        {"nothing written between", false, 0, 1, false},
        {"a dab over the written-back blocks", true, 20, 1, false},
        {"a dab beside them", true, 100, 1, false},
        {"a dab over them, the older slot taken again", true, 20, 0, false},
        {"a dab over them, the older one dropped", true, 20, 1, true},
        {"nothing between, the older one dropped", false, 0, 2, true},
    };
    std::mt19937 random(20261218);
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        const int width = 3 * tile, height = 3 * tile;
        std::vector<paper_cell> start(static_cast<std::size_t>(block_canvas::stride) * 3 * tile);
        auto* bytes = reinterpret_cast<unsigned char*>(start.data());
        for (std::size_t i = 0; i < start.size() * sizeof(paper_cell); ++i)
            bytes[i] = static_cast<unsigned char>(random());
        block_canvas canvas(start, width, height);
        whole_tile_copies reference(start, block_canvas::stride, 3, 3, width, height);
        // A dab: the rectangle prepared and every cell of it written.
        const auto dab = [&](int left, int top, int w, int h) {
            canvas.prepare(true, left, top, w, h);
            reference.prepare(true, left, top, w, h);
            const paper_cell cell{static_cast<std::uint16_t>(random()), 1, 2, 3, 4, 5, 6, 7};
            for (int y = top; y < top + h; ++y)
                for (int x = left; x < left + w; ++x)
                    canvas.paper.at(x, y) = reference.at(x, y) = cell;
        };
        const auto hold = [&](int slot) {
            canvas.hold_checkpoint(slot);
            reference.checkpoints[static_cast<std::size_t>(slot)] = {true, {}};
        };
        const auto go_back_to = [&](int slot) {
            canvas.go_back_to(true, slot);
            reference.go_back_to(true, slot);
        };
        const auto same_paper = [&] { return same_cells(canvas.cells.data(), reference.cells.data(), start.size()); };
        hold(2);
        dab(10, 10, 30, 30);
        hold(0);
        dab(30, 30, 60, 40);
        go_back_to(0);
        ASSERT_TRUE(same_paper()) << "the older checkpoint";
        if (c.write_between)
            dab(c.between_left, 36, 24, 20);
        if (c.drop_older) {
            canvas.drop_checkpoint(0);
            reference.checkpoints[0] = {};
        }
        hold(c.next_slot);
        const std::vector<paper_cell> at_hold = canvas.cells;
        dab(24, 24, 90, 60);
        dab(70, 40, 20, 20);
        go_back_to(c.next_slot);
        ASSERT_TRUE(same_cells(canvas.cells.data(), at_hold.data(), start.size())) << "the paper at the hold";
        ASSERT_TRUE(same_paper());
        go_back_to(2);
        ASSERT_TRUE(same_paper()) << "the first checkpoint";
        canvas.drop_checkpoints(true);
        canvas.drop_tile_copies();
    }
}

// A canvas that counts, for each cell of a picture of 3 x 3 tiles, the
// rectangles prepared over it, and fails a preparation when told to.
class counting_canvas : public c_brush_canvas {
public:
    counting_canvas()
    {
        picture.width = picture.height = 3 * tile;
        times.assign(std::size_t(9 * tile * tile), 0);
    }
    bool prepare_rect(int left, int top, int width, int height) override
    {
        for (int y = std::max(top, 0); y < std::min(top + height, 3 * tile); ++y)
            for (int x = std::max(left, 0); x < std::min(left + width, 3 * tile); ++x)
                ++times[std::size_t(y * 3 * tile + x)];
        return !fail;
    }
    std::vector<int> times;
    bool fail = false;
};

// The blocks of a tile are prepared a band of block rows at a time: each
// block's cells once, and no cell outside the quarters of the tile (16
// cells) its row's blocks reach, nor outside the rectangle around all the
// blocks (blocks_bounds, which was prepared whole before); random masks,
// bands and single blocks in every tile of the picture, edges included.
TEST(BrushCanvasTiles, PreparedBlocksCoverTheirBlocksAndTheirRowsSpansOnly)
{
    constexpr int side = c_brush_canvas::block_size, across = tile / side;
    std::mt19937_64 random(1218);
    std::vector<c_brush_canvas::block_mask> masks = {c_brush_canvas::all_blocks, 1, std::uint64_t(1) << 63,
        0x8040201008040201ull, 0x00FF00FF00FF00FFull, 0x0000181818180000ull, 0x8100000000000081ull};
    for (int k = 0; k < 200; ++k) {
        std::uint64_t mask = random() & random();
        if (k % 4 == 0)
            mask &= 0x0F0F0F0F0F0F0F0Full << (random() % 5);
        masks.push_back(mask);
    }
    for (const c_brush_canvas::block_mask blocks : masks)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) {
                SCOPED_TRACE(testing::Message() << "blocks " << std::hex << blocks << std::dec << " tile " << column
                                                << ", " << row);
                counting_canvas canvas;
                ASSERT_TRUE(canvas.prepare_blocks(column, row, blocks));
                int left, top, width, height;
                canvas.blocks_bounds(column, row, blocks, left, top, width, height);
                for (int y = 0; y < 3 * tile; ++y)
                    for (int x = 0; x < 3 * tile; ++x) {
                        const int times = canvas.times[std::size_t(y * 3 * tile + x)];
                        const int bx = x % tile / side, by = y % tile / side;
                        const bool own = x / tile == column && y / tile == row;
                        const unsigned band = own ? unsigned(blocks >> (by * across)) & 0xFFu : 0u;
                        const bool in_block = band >> bx & 1;
                        // Within the quarters (two blocks) the row's blocks reach.
                        const int quarter = bx / 2;
                        const bool in_span = band && (band & ((4u << (2 * quarter)) - 1)) && (band >> (2 * quarter));
                        const bool in_bounds = x >= left && x < left + width && y >= top && y < top + height;
                        if (in_block) {
                            ASSERT_EQ(times, 1) << "block cell " << x << ", " << y;
                        } else if (!in_span || !in_bounds) {
                            ASSERT_EQ(times, 0) << "cell " << x << ", " << y;
                        }
                    }
                if (blocks) {
                    canvas.fail = true;
                    EXPECT_FALSE(canvas.prepare_blocks(column, row, blocks));
                }
            }
}

}  // namespace
}  // namespace paint
