// The paint work buffer ("paper"): 16-bit cells over the whole canvas
// rounded up to whole tiles, the document's 8-bit selection mask and one
// state per tile saying whether the paper holds the layer's pixels there.
// Tools and the brush engine paint into the cells; the commit writes dirty
// tiles back into the layer.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/bitmap/bitmap.h"
#include "image/tiles/tile.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_info.h"

namespace paint {

class Layer;
class Pic;

// The current layer's own visibility flag; 0 without a document or a current
// layer. Painting, cutting and filling test it first.
std::uint8_t current_layer_visible(Pic* doc);

// A copy of one tile's 64 x 64 cells that a brush type keeps under a stroke;
// null when none. A remaining buffer is freed with the record.
class CanvasTile {
public:
    CanvasTile() = default;
    ~CanvasTile() { delete[] cells; }
    CanvasTile(const CanvasTile&) = delete;
    CanvasTile& operator=(const CanvasTile&) = delete;

    static constexpr int bytes = 64 * 64 * int(sizeof(paper_cell));
    paper_cell* cells = nullptr;
};

// Tile states of the paper.
enum paper_state : std::int32_t {
    paper_state_clean = 0,   // the paper does not hold the layer's pixels
    paper_state_dirty = 1,   // taken for painting in this edit, not written back
    paper_state_stored = 2,  // written back or prepared: the paper agrees with the layer
    // Agrees with the layer, each cell the one the tile's cell table gives
    // for its pixel (as a fill over a few opaque colours leaves them, with
    // more than the pixels hold), the cells not written yet: whatever takes
    // or reads the tile writes them first (Pic::write_table_cells), but a
    // fill's take (Pic::paper_tiles) hands the table to the workers, which
    // load the tile's rows through it.
    paper_state_table = 3,
};

struct c_paper_tile_info {
    std::int32_t state = paper_state_clean;
    // The document's edit counter when the tile was last taken for painting.
    std::int32_t edit_counter = 0;
};

class c_paper_tiles_info : public t_tile_info<c_paper_tile_info> {
public:
    using t_tile_info::t_tile_info;
};

class CPaper {
public:
    CPaper() = default;
    virtual ~CPaper() = default;
    CPaper(const CPaper&) = delete;
    CPaper& operator=(const CPaper&) = delete;

    virtual Pic* pic() = 0;
    virtual CanvasTile* canvas_tile(int column, int row) = 0;
    virtual bool tile_has_selection(int column, int row) = 0;
    // Sets every tile state; returns the number of tiles.
    virtual int set_all_states(int value) = 0;

    std::unique_ptr<c_bitmap_shift<unsigned char>> selection;  // with its bitmap
    std::unique_ptr<be_bitmap> bitmap;
};

// Bytes of paper rows that stay in memory between edits although they hold
// nothing the paper still needs: the whole paper of a 4000 x 4000 picture
// (192 MB), so a bucket or a stroke that follows another over the same
// rows does not fault its memory in again.
constexpr std::size_t idle_paper_bytes = std::size_t(256) << 20;

class c_paper : public CPaper {
public:
    // The paper of a width x height canvas: a (64 columns) x (64 rows) cell
    // bitmap (cells not cleared), a cleared selection mask with a one-pixel
    // margin above and left and 14 pixels below and right, every state 0.
    // Sizes outside 1..30000 raise "error" before anything is allocated.
    c_paper(Pic* doc, int width, int height);

    Pic* pic() override { return doc; }
    // Null outside the grid.
    CanvasTile* canvas_tile(int column, int row) override;
    bool tile_has_selection(int column, int row) override;
    int set_all_states(int value) override;

    // Raises "error" unless the tile counts, the cell bitmap, the state grid
    // and the selection bitmap all fit a width x height canvas.
    void check_size(int width, int height) const;
    // A new current layer: every state goes back to 0 (the source layer
    // field stays null, so any layer counts as a change).
    void invalidate_for_layer(Layer* layer);
    // The state record of a tile; null outside the grid.
    c_paper_tile_info* state_at(int column, int row) const { return states->at(column, row); }

    // The left border cell of rows first_row .. first_row + count - 1, or
    // the top border cell of those columns: alpha, blue, green and red := 0.
    // Rows and columns outside the bitmap are skipped.
    void clear_left_border(int first_row, int count);
    void clear_top_border(int first_column, int count);

    // Tile (column, row) into and out of the cells at (64 column, 64 row):
    // a layer tile (an empty or transparent pixel loads as white with alpha
    // 0), a mask tile into the alpha (an empty tile loads as fill), the
    // secondary layer's alpha into the reference bytes (an empty tile loads
    // 0); back again (nothing for a tile without a buffer); and the cells'
    // colour where alpha_source has alpha, with alpha_source's alpha
    // everywhere (alpha_source may be tile itself).
    void load_tile(const t_tile<64, 4>* tile, int column, int row);
    void load_mask_tile(const t_tile<64, 1>* tile, int column, int row, int fill);
    void load_reference_alpha(const t_tile<64, 4>* tile, int column, int row);
    void store_tile(t_tile<64, 4>* tile, int column, int row) const;
    void store_mask_tile(t_tile<64, 1>* tile, int column, int row) const;
    void store_tile_keep_alpha(t_tile<64, 4>* tile, int column, int row, const t_tile<64, 4>* alpha_source) const;

    // The cell table of a tile in paper_state_table; the grid of them is
    // made when first asked for. Null outside the grid.
    paper_rows::cell_table* cell_table_at(int column, int row)
    {
        if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
            return nullptr;
        const std::size_t tiles = std::size_t(columns) * std::size_t(rows);
        if (tables_.size() != tiles)
            make_cell_tables(tiles);
        return &tables_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }

    // Records that tile (column, row) was taken for painting in the edit
    // with this counter; returns its entry (null outside the grid).
    c_paper_tile_info* mark_taken(int column, int row, int edit_counter);

    // Hands the cell memory of whole tile rows back to the system where it
    // holds nothing the paper still needs: every tile of the row is clean
    // (state 0) and no cell carries a reference byte (a secondary layer's
    // alpha or a stroke tag). Only rows loaded into since they were last
    // handed back are looked at. Called when no edit is open. Returns the
    // bytes given back.
    std::size_t release_unused_rows();
    // As release_unused_rows, but the rows loaded into most recently stay,
    // up to keep_bytes of their cells: the next stroke or fill over them
    // finds the memory there instead of faulting every page in again (on
    // this kind of machine a first write to a page costs tens of
    // microseconds, most of a small dab's time). Rows within the budget
    // are not read.
    std::size_t release_unused_rows_beyond(std::size_t keep_bytes);

    std::unique_ptr<CanvasTile[]> snapshots;  // columns x rows, row by row
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::unique_ptr<c_paper_tiles_info> states;
    Layer* source_layer = nullptr;
    Pic* doc = nullptr;  // not owned

    // The rows of a tile taken for painting from a layer tile without
    // pixels whose cells are not loaded yet, bit j for the tile's row j: a
    // stroke loads only the cells it prepares (a small dab's band of a
    // tile's 64 rows, and of those rows the quarters of 16 cells its
    // rectangle reaches), the others stay due to load as an empty tile loads
    // them. Whatever else reads or writes the tile's cells loads them first
    // (load_due_rows); the store writes due cells as the transparent pixels
    // they stand for. rows_due has a row's bit while any quarter of it is
    // due, quarters_due one mask of rows for each quarter (cells 16 q ..
    // 16 q + 15 of each row).
    std::uint64_t rows_due(int column, int row) const
    {
        const due_quarters* due = due_at(column, row);
        return due ? ((*due)[0] | (*due)[1] | (*due)[2] | (*due)[3]) : 0;
    }
    using due_quarters = std::array<std::uint64_t, 4>;
    due_quarters quarters_due(int column, int row) const
    {
        const due_quarters* due = due_at(column, row);
        return due ? *due : due_quarters{};
    }
    // Every quarter of the rows in due (bit j for row j) due, the others not.
    void set_rows_due(int column, int row, std::uint64_t due);
    // Loads the tile's due cells among rows first .. first + count - 1 of it.
    void load_due_rows(int column, int row, int first = 0, int count = 64);
    // As load_due_rows, only in the quarters that columns from .. from +
    // width - 1 of the tile reach.
    void load_due_cells(int column, int row, int first, int count, int from, int width);
    // Loads every due row of the paper (nothing to look at when none is,
    // as when workers painting the paper ask for it).
    void load_all_due_rows();

    // The commit's store of a tile it stored before in the same edit, into
    // the same buffer, writes only the cells changed since: a stroke
    // prepares (note_changed_cells) a few rows of a tile at a pen event,
    // and the rest of the tile's pixels already are what its cells store
    // as. Whatever takes, loads or stores the tile otherwise makes its next
    // store whole (store_whole_next). changed_only_stores turns it off
    // (every store whole), as the tests' reference.
    static inline bool changed_only_stores = true;
    // Stores the tile as store_tile does, only the cells noted changed when
    // the last store was this edit's into the same buffer, and notes that
    // the buffer now holds what every cell stores as.
    // Returns the rectangle of the tile's cells stored (whole or around
    // the changed ones).
    struct stored_part {
        int left = 0, top = 0, right = 64, bottom = 64;
    };
    stored_part commit_store_tile(t_tile<64, 4>* tile, int column, int row, std::int32_t edit);
    // Cells of rows first .. first + count - 1, columns from .. from + width
    // - 1 of the tile (their quarters) may change before the next store.
    void note_changed_cells(int column, int row, int first, int count, int from, int width);
    void store_whole_next(int column, int row)
    {
        if (unsigned(column) < unsigned(columns) && unsigned(row) < unsigned(rows))
            stores_[std::size_t(row) * std::size_t(columns) + std::size_t(column)].edit = no_edit;
    }

    // Notes that the cells of a tile may be written by whoever prepared it,
    // so its row is looked at before the row's memory goes back.
    void mark_in_use(int column, int row)
    {
        if (unsigned(column) < unsigned(columns) && unsigned(row) < unsigned(rows)) {
            in_use_[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = 1;
            row_loaded_[std::size_t(row)] = ++load_clock_;
        }
    }
    // False while the tile's cells hold nothing written since the paper was
    // made or its row was handed back.
    bool in_use(int column, int row) const
    {
        return unsigned(column) < unsigned(columns) && unsigned(row) < unsigned(rows)
            && in_use_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }

private:
    bool row_in_use(int row) const;
    bool row_releasable(int row) const;

    std::vector<paper_rows::cell_table> tables_;
    void make_cell_tables(std::size_t tiles);
    const due_quarters* due_at(int column, int row) const
    {
        return unsigned(column) < unsigned(columns) && unsigned(row) < unsigned(rows)
                   ? &due_[std::size_t(row) * std::size_t(columns) + std::size_t(column)]
                   : nullptr;
    }

    // Per tile: the edit whose commit last stored it (no_edit when its next
    // store is whole), the buffer it stored into, and the quarter rows
    // (as due_) noted changed since.
    static constexpr std::int64_t no_edit = INT64_MIN;
    struct commit_store {
        std::int64_t edit = no_edit;
        const unsigned char* buffer = nullptr;
        due_quarters changed{};
    };
    std::vector<commit_store> stores_;

    // Per tile: its cells due to load (quarters_due), and how many tiles
    // have any.
    std::vector<due_quarters> due_;
    std::atomic<std::size_t> tiles_due_{0};
    // Per tile: 1 once something was loaded into its cells.
    std::vector<std::uint8_t> in_use_;
    // Per tile row: when a tile of it was last loaded or taken (a count).
    std::vector<std::uint64_t> row_loaded_;
    std::uint64_t load_clock_ = 0;
};

}  // namespace paint
