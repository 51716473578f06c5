// What a brush type paints on: the picture's paint paper (its 12-byte cells
// over the 64-rounded canvas), the selection mask, the open edit's tool id
// and the pixels of the layer that mixing samples. The document fills one
// for the running paint; tests make one over plain arrays.
//
// The tentative tail of a stabilised stroke keeps a copy of every paper tile
// it touches here, one slot per tile of the canvas's tile grid. A copy holds
// only the 8 x 8 cell blocks of its tile that rectangles prepared since it
// was begun reached: every cell a brush writes lies in a rectangle prepared
// first, so the blocks left out still hold what the copy would.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/stamp/dab_views.h"
#include "image/paper/paper_cell.h"

namespace paint {

class c_brush_canvas {
public:
    static constexpr int tile_size = 64;
    // A tile's copies keep blocks of block_size x block_size cells; bit
    // (by * 8 + bx) of a block_mask stands for block (bx, by) of the tile.
    // (A 17-pixel dab reaches 9 to 16 of a tile's 64 blocks; on a
    // scattering brush's tails the copies held 33 blocks a tile on
    // average, where every copy was a whole tile before.)
    static constexpr int block_size = 8;
    using block_mask = std::uint64_t;
    static constexpr block_mask all_blocks = ~block_mask{0};

    c_brush_canvas() = default;
    // Frees the tile copies kept here.
    virtual ~c_brush_canvas();
    c_brush_canvas(const c_brush_canvas&) = delete;
    c_brush_canvas& operator=(const c_brush_canvas&) = delete;

    // Makes the cells of the rectangle ready to paint (loaded from the
    // layer, the layer's tiles saved for undo); false when that failed.
    virtual bool prepare_rect(int left, int top, int width, int height)
    {
        (void)left, (void)top, (void)width, (void)height;
        return true;
    }
    // The secondary layer's alpha at the cell (x, y), inside the buffer. The
    // cell's reference byte here; a picture's canvas reads the copy stroke
    // tags leave alone, and 0 without a secondary layer.
    virtual int reference_at(int x, int y) { return paper.at(x, y).reference; }
    // The pixel (red, green, blue, alpha) of the layer that mix layer reads
    // at (x, y); false when there is no such layer.
    virtual bool sample_layer_pixel(int x, int y, std::uint8_t rgba[4])
    {
        (void)x, (void)y, (void)rgba;
        return false;
    }

    // The changed part of the picture is shown (at the end of a stroke's
    // closing curve).
    virtual void update_picture() {}
    // Makes every cell of tile (column, row) hold what the picture has
    // there, rows not prepared yet included: before the whole tile is copied
    // or written.
    virtual void load_whole_tile(int column, int row) { (void)column, (void)row; }

    int width() const { return picture.width; }
    int height() const { return picture.height; }
    int tile_columns() const { return (picture.width + tile_size - 1) / tile_size; }
    int tile_rows() const { return (picture.height + tile_size - 1) / tile_size; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < picture.width && y < picture.height; }

    // The writable selection mask byte at (x, y); null without a mask.
    std::uint8_t* selection_at(int x, int y) const
    {
        if (!selection_origin)
            return nullptr;
        return selection_origin + static_cast<std::intptr_t>(y) * selection_stride + x;
    }

    // The slot that keeps the saved copy of tile (column, row): a block of
    // 64 x 64 cells made with new[], null while none is saved; null outside
    // the tile grid. Kept here by default; the document's canvas keeps them
    // in the paper's tile snapshots.
    virtual paper_cell** tile_copy_slot(int column, int row);

    // The blocks of tile (column, row) that the rectangle reaches (none
    // outside the picture); a rectangle to the picture's last column or row
    // takes the tile's blocks right of it or below it as well.
    block_mask blocks_in(int column, int row, int left, int top, int width, int height) const;
    // The rectangle around the blocks (a tile's cells when none), in the
    // picture's cells.
    void blocks_bounds(int column, int row, block_mask blocks, int& left, int& top, int& width,
                       int& height) const;
    // Prepares the cells of the tile's blocks (prepare_rect) a band of
    // block rows at a time, each from its first block to its last, rows
    // whose blocks reach the same quarters of the tile (16 cells) together:
    // a slanting stroke's blocks leave most of the rectangle around them
    // alone, and only what is prepared is stored to the layer again at the
    // commit. False when a preparation failed (none when no blocks).
    bool prepare_blocks(int column, int row, block_mask blocks);

    // Tile snapshots: the saved copy of tile (column, row), null when none;
    // only the blocks tile_copy_blocks names hold the tile's cells.
    paper_cell* tile_copy(int column, int row);
    block_mask tile_copy_blocks(int column, int row);
    // Saves the paper cells of the tile's blocks not saved yet.
    void save_tile_copy(int column, int row, block_mask blocks = all_blocks);
    // Writes every saved tile back into the paper and drops the copies;
    // each tile's rectangle is prepared first.
    void restore_tile_copies();
    // Drops every saved copy, the paper kept as it is now.
    void drop_tile_copies();
    bool has_tile_copies();
    // The blocks of a tile prepared while a tail is drawn
    // (note_tile_written) may differ from its copy; put_back_written_tiles
    // writes back only those and keeps every copy, so that a tail laid next
    // on the same start finds its copies made. A copy's other blocks hold
    // what the paper holds: each block was written back after the tail that
    // wrote it, or not written since it was copied. False (nothing written
    // back) while no tile is tracked.
    void note_tile_written(int column, int row, block_mask blocks = all_blocks);
    bool put_back_written_tiles();
    // The same for the written blocks among `blocks` of one tile alone: the
    // others stay written, their copies due back later (or made needless by
    // going back to a checkpoint, which holds the paper as it is there).
    // False (nothing written back) while no tile is tracked.
    bool put_back_written_blocks(int column, int row, block_mask blocks);
    // Drops the copy of one tile, the paper kept as it is.
    void drop_tile_copy(int column, int row);
    // Drops the blocks from the tile's copy (written or not), which the
    // paper is about to change outside a tail: the copy's other blocks stay
    // what they were to the next tail's take-back.
    void drop_tile_blocks(int column, int row, block_mask blocks);

    // Checkpoints partway along the tail, each in a slot of its own: a
    // checkpoint copies a tile only when the tile is first written after
    // the hold (save_checkpoint_tile, before every write to the paper,
    // the tail's start put back included), so its copies are exactly the
    // tiles changed since; writing them back returns the paper to the
    // moment of the hold. A new checkpoint in a slot drops the slot's last.
    static constexpr int checkpoint_slots = 8;
    void hold_checkpoint(int slot);
    // Every held checkpoint takes the tile's blocks it has no copy of yet.
    // The blocks are copied once for all of them (none has changed since
    // any of their holds), into a copy of the tile that one of them already
    // keeps when that copy has no cells of those blocks yet, so that a
    // checkpoint's copy of a tile is one part or a few, each the blocks it
    // takes from a copy maybe shared with other checkpoints. Blocks the
    // paper holds as a checkpoint's write-back left them (none written
    // since) are not copied at all: they are taken from the copy written
    // back.
    void save_checkpoint_tile(int column, int row, block_mask blocks = all_blocks);
    // The blocks of tile (column, row) checkpoint slot holds (none when
    // it has no copy of the tile), and writing them back (the caller
    // prepares them first).
    block_mask checkpoint_blocks(int slot, int column, int row) const;
    void write_checkpoint_tile(int slot, int column, int row);
    // Writes the cells of the tile's blocks (the caller prepares them
    // first).
    void write_tile(int column, int row, const paper_cell* cells, block_mask blocks = all_blocks);
    // The slot's copies go to the blocks kept for the next checkpoint.
    void drop_checkpoint(int slot);
    // Every slot; free_blocks: the blocks kept for the next checkpoint go
    // too.
    void drop_checkpoints(bool free_blocks = false);
    bool checkpoint_held(int slot) const { return checkpoints[slot].on; }

    // Cells over the canvas rounded up to whole tiles (stride at least the
    // rounded width); width and height the picture's.
    paper_view paper;
    stamp_picture picture;
    // The selection mask pixel (0, 0), rows selection_stride bytes apart,
    // writable by the selection brush; the stamp reads picture.selection.
    std::uint8_t* selection_origin = nullptr;
    int selection_stride = 0;
    // The picture has a selection (its dabs are limited by the mask).
    std::uint8_t selection_exists = 0;

private:
    std::vector<paper_cell*> tile_copies;  // owned blocks
    // By tile: the blocks written since its copy took them or they were
    // last written back.
    std::vector<block_mask> written_blocks;
    // A copy of one tile's cells, shared by the checkpoints that copied
    // blocks into it, and the blocks it holds.
    struct tile_copy_cells {
        std::unique_ptr<paper_cell[]> cells;
        block_mask blocks = 0;
    };
    using tile_block = std::shared_ptr<tile_copy_cells>;
    // The blocks a checkpoint takes from one copy.
    struct tile_part {
        tile_block copy;
        block_mask blocks = 0;
    };
    // A checkpoint's copy of a tile: its parts (blocks apart) and all their
    // blocks.
    struct checkpoint_tile_copy {
        std::vector<tile_part> parts;
        block_mask blocks = 0;
    };
    // Each checkpoint's copies by tile, and blocks kept for the next one.
    struct checkpoint_copies {
        std::vector<checkpoint_tile_copy> tiles;
        bool on = false;
    };
    checkpoint_copies checkpoints[checkpoint_slots];
    std::vector<tile_block> spare_blocks;
    // By tile, while a checkpoint is held: the copy a checkpoint's write-back
    // last took the tile's blocks from, and the blocks of the paper that
    // still hold its cells (none written since). A checkpoint held later
    // takes those blocks from that copy rather than copying the same cells
    // again: a tail goes back to a checkpoint, then holds the next ones a
    // few points on, and the blocks its later dabs reach first are often
    // the ones the write-back left.
    std::vector<tile_part> written_back;
    // The tile's blocks change next (before every write to the paper).
    void forget_written_back(std::size_t at, block_mask blocks);
    void forget_all_written_back();
    // Whether any slot holds a checkpoint.
    bool any_checkpoint = false;
};

}  // namespace paint
