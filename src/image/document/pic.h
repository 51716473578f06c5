// The document: one open image. It owns everything that holds the image's
// pixels and state: the flat layer list and its composition tree, the tile
// records of the composite, the 24-bit composite image and its reduced
// copies, the paper with the selection mask, the alpha channels, the paths,
// the floating objects, the undo and redo lists and the list of listeners.
// Every other part of the program reaches the image through its slots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/ptrvector.h"
#include "image/bitmap/bitmap.h"
#include "image/layer/layer_list.h"
#include "image/document/pic_grid.h"
#include "image/document/pic_listener.h"
#include "image/document/picture.h"
#include "image/paper/paper_cell.h"
#include "image/paper/paper_rows.h"
#include "image/tiles/tile_info.h"
#include "image/tiles/tile.h"

class c_dib24;

namespace paint {

class FloatObject;
class Layer;
class LayerNode;
class Path;
class PsdImageResource;
class SubPath;
class Tiles;
class RedoCanvasSize;
class ScTiles;
class UndoAlphaSaveSelect;
class UndoCanvasSize;
class UndoData;
class UndoPaintData;
class c_dib_cache;
class c_layer_ops;
class c_paper;
class c_trans_object;
class c_undo_move_select2;
class UndoMoveSelect;
class c_undo_vec_brush_transform;

// The largest width and height of a document.
constexpr int max_pic_side = 30000;

// Paints picture row y of tile i into that row's 64 cells from the tile's
// left edge (Pic::paper_tiles).
using paper_row_paint = std::function<void(int i, int y, paper_cell* cells)>;
// Whether row y of tile i is painted as row y - above of it is (above 1 or
// 2, that row lying in the same tile), so that the same cells come out the
// same (Pic::paper_tiles); only for a paint that leaves the cells' reference
// and spare bytes alone.
using paper_row_repeats = std::function<bool(int i, int y, int above)>;

class Pic : public CPicture {
public:
    // An empty document of width x height pixels (no layer yet: the creator
    // adds the first one), drawing four-channel tiles from mgr. A side
    // outside 1..30000 or a null manager raises "error" before anything is
    // allocated.
    Pic(TileMgr* mgr, int width, int height);
    ~Pic() override;

    // ---- the slot table (declared by CPicture, then three of its own) ----
    // Dots per inch: the integer part of the horizontal resolution.
    int resolution() const override;
    // Red, green and blue of picture pixel (x, y) in the composite image (no
    // range check).
    void composite_color_at(int x, int y, std::uint8_t rgb[3]) const override;
    void begin_command(int id, void* scope) override;
    // Nothing happens while an edit is open, for the current layer or for a
    // layer not in the list. Otherwise commits a floating object, makes the
    // layer current, resets the paper and tells the listeners.
    void set_current_layer(Layer* layer) override;
    // Stores the layer (null allowed), tells the listeners and loads its
    // alpha into the paper over the whole canvas.
    void set_secondary_layer(Layer* layer) override;
    Layer* current_layer() const override { return current; }
    // Marks every tile where the layer shows (its pixels, attached objects,
    // floating objects on it, and for a pass-through folder its members).
    // Anything but a Layer raises "nop".
    void invalidate_layer(CLayer* layer) override;
    // The stored secondary layer while it is still in the list, else null.
    Layer* secondary_layer() const override;
    Layer* new_layer(int index, const AnsiString& name) override;
    int layer_count() const override { return layers->count(); }
    // Index 0 is the bottom layer; outside the list the pointer list's range
    // error.
    Layer* layer_at(int index) const override { return layers->at(index); }
    // -1 when the layer is not in the list.
    int layer_index(const Layer* layer) const override { return layers->index_of(layer); }
    Layer* layer_at_point(int x, int y, int threshold) override { return layers->layer_at_point(x, y, threshold); }
    Layer* layer_at_point_visible(int x, int y, int threshold) override
    {
        return layers->layer_at_point_visible(x, y, threshold);
    }
    void notify_path_segment(c_path_item* from, c_path_item* to, int mode, unsigned char flag) override;
    void notify_subpath(SubPath* sub_path, int mode, unsigned char flag) override;
    void notify_path(Path* path, int mode, unsigned char flag) override;
    Path* temp_path() override;
    void float_selection() override;
    // Puts the floating object back over its layer, the overwritten tiles
    // saved into the float record (into the open edit's paint record for a
    // float without one: "error" when no edit is open); a folder float moves
    // every member layer and pushes one record set. Nothing without a float.
    void commit_float() override;
    void reset_work_path() override;
    void delete_work_subpath() override;
    void new_work_subpath() override;
    void add_work_subpath(SubPath* sub_path) override;
    void reset_work_path2() override;
    void new_work_subpath2() override;
    void replace_work_subpath2(SubPath* sub_path) override;
    void recomposite_tile(int column, int row, int mask) override;
    void commit_paper() override;
    void prepare_paper_rect(int x, int y, int w, int h) override;
    void preload_paper_tile(int column, int row) override;
    void paper_tile(int column, int row) override;
    // paper_tile for distinct tiles (columns[i], rows[i]), with
    // paint(i, y, cells) called for each of the tile's 64 picture rows y in
    // turn, once the row's 64 cells from the tile's left edge hold the
    // layer's pixels (rows past the picture's edge too, for the caller to
    // pass over). The records and states change on this thread; the cells
    // are loaded and painted on the workers where there are enough tiles, so
    // paint(i, y, cells) must write only those cells and read no others.
    // The cells are the paper's, or, for a tile that paint_past_paper lets
    // go past it, a row of scratch cells that goes into the layer tile as
    // soon as it is painted (the paper keeps the tile only where its cells
    // hold more than the pixels do); the layer's pixels and the paper end
    // as the commit would leave them either way. Where repeats answers that
    // a row is painted as the row above, a row past the paper whose pixels
    // are the row above's takes that row's result without being painted.
    void paper_tiles(const int* columns, const int* rows, int count, const paper_row_paint& paint,
                     const paper_row_repeats& repeats = {});
    // Saves a selection tile once into the open selection edit's record and
    // adds 1 to the tile's change count (tile_info gives the tile's record).
    void backup_selection_tile(int column, int row) override;
    void prepare_paper_rect_undo(int x, int y, int w, int h) override;
    void set_layer_kind(Layer* layer, int kind) override;
    // Builds a new composition tree from the flat list and drops the old one.
    void rebuild_tree() override;
    ClipObject* copy_selection() override;
    ClipObject* cut_selection() override;
    Layer* paste_as_layer(ClipObject* clip) override;
    void begin_transform() override;
    void begin_edit(void* owner, int tool_id) override;
    void begin_layer_edit(void* owner, int tool_id) override;
    void end_edit() override;
    // Commits a floating object, then closes an open edit.
    void end_pending_edit() override;
    // Empties a layer with undo: its tile buffers move into one paint record.
    // Nothing while an edit record is open, for null or for a layer not in
    // the list.
    void clear_layer(Layer* layer) override;
    void push_saved_marker() override;
    // Grows (positive margins) or shrinks (negative) the canvas on its four
    // sides, one undo step. False, and nothing changed, when the request is
    // refused: all margins 0, a side cut down to nothing, or a new side
    // outside 1..30000.
    bool resize_canvas(int left, int top, int right, int bottom) override;
    c_pic_tile_info* tile_info(int column, int row) const override { return tile_records->at(column, row); }
    void commit_and_recomposite() override;
    int tile_change_count(int column, int row) const override;
    // Gives a stroke the geometry (points and bounds) of another and redraws
    // it on the current layer, one undo step inside command cmd::transform_stroke; the
    // record takes the geometry object, which then holds the former one.
    // A throw gives geometry its own points back and changes no history.
    void transform_vec_brush(CBrushEngine* engine, Layer* layer, void* owner, c_pen_points* stroke,
        c_pen_points* geometry) override;
    void move_float(int x, int y) override;
    // Marks composite tile (column, row) changed for a layer: the tile's
    // change bits := 1 and its change count + 1, the paper's state of the
    // tile := 0, then the layer's render flag of the tile (every layer's
    // when layer is null).
    void mark_tile_dirty(Layer* layer, int column, int row) override;
    void push_undo(UndoData* record) override;
    // Takes a stroke out of its layer, one undo step inside command cmd::remove_stroke;
    // nothing for a stroke its layer does not hold.
    void remove_stroke(Layer* layer, c_pen_points* stroke) override;
    // The nearest stroke of any visible layer: a tie goes to the lower
    // layer, then to the earlier stroke; null when there is none.
    c_pen_points* nearest_stroke(double x, double y) override;
    void set_background_color(std::uint32_t color) override;
    // Appends; a listener added twice is notified twice.
    void add_listener(PicListener* listener) override { listeners.add(listener); }
    // Removes every occurrence.
    void remove_listener(PicListener* listener) override { listeners.remove(listener); }
    void select_all() override;
    void select_from_layer_alpha(Layer* layer) override;
    void deselect() override;
    void set_current_channel(AlphaChannel* channel) override;
    void rename_channel(AlphaChannel* channel, const AnsiString& name) override;
    int selection_left() override;
    int selection_top() override;
    int selection_right() override;
    int selection_bottom() override;
    // The paper's 8-bit selection mask (the canvas rounded up to whole tiles).
    c_bitmap_shift<unsigned char>* selection_bitmap() const override;
    // The paper's 16-bit work bitmap, every cell loaded.
    be_bitmap* paper_bitmap() const override;
    // The same bitmap with rows of freshly taken empty tiles possibly not
    // loaded yet (c_paper::rows_due): for the brush, which prepares every
    // rectangle it reads or writes (prepare_paper_rect_undo loads its rows)
    // and has a tile's other rows loaded before it copies the whole tile.
    be_bitmap* paper_cells_for_brush() const;
    // Draws a stroke into a vector layer (the current layer) through the
    // engine; returns the record that removes it again (the caller pushes
    // it). Raises "error" when the replay leaves no paint record with a
    // stroke; a replay that throws leaves the history as it was.
    UndoData* add_vec_brush_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) override;
    void set_current_path(Path* path) override;
    int path_count() override;
    Path* path_at(int index) override;
    Layer* current_layer2() override { return current_layer(); }
    int listener_count() const override { return listeners.count(); }
    PicListener* listener_at(int index) const override { return listeners.at(index); }
    // The same operations for the base type: a CLayer that is not a Layer of
    // this program (or null) counts as null.
    int layer_index_c(CLayer* layer) override;
    void set_current_layer_c(CLayer* layer) override;
    void set_secondary_layer_c(CLayer* layer) override;
    CLayer* secondary_layer_c() override;
    CLayer* layer_at_c(int index) override;
    void select_from_layer_alpha_c(CLayer* layer) override;
    CLayer* new_layer_c(int index, const AnsiString& name) override;
    c_paper* paper() const override { return paper_object.get(); }
    virtual void clear_selection_area();
    // Puts the second floating object back, saving each overwritten tile
    // once into the open edit's paint record ("error" without one); nothing
    // without a second floating object.
    virtual void commit_float2();
    virtual void mask_paper_tile(int column, int row);

    // ---- other operations ----
    // A new empty path with the name at the end of the path list; tells the
    // listeners.
    Path* add_path(const AnsiString& name);
    // Paths stay in the list until the document goes.
    void delete_path(Path*) {}
    // The transform of transform_vec_brush without the push: returns the
    // record that gives the stroke its former geometry back.
    c_undo_vec_brush_transform* transform_stroke(CBrushEngine* engine, Layer* layer, void* owner,
        c_pen_points* stroke, c_pen_points* geometry);

    // The serial id for a new layer; the counter moves on.
    std::int32_t take_layer_serial() { return next_layer_serial++; }
    // Whether the selection has a non-zero pixel in tile (column, row).
    bool tile_has_selection(int column, int row) const;

    // Replaces the composite image and the three reduced copies by new ones
    // of the current size, white inside a grey frame.
    void make_display_images();
    // Raises "error" at the first part whose size disagrees with width x
    // height: size, tile grid, tile records, composite image, then the
    // reduced copies, the paper and every layer check themselves.
    void check_sizes(int w, int h) const;

    // ---- the history ----
    // Applies the newest undo (redo) record and puts its inverse on the
    // other list; returns the kind applied, 0 when nothing was.
    int undo();
    int redo();
    bool can_undo() const;
    bool can_redo() const;
    // No change since the document was created or last saved.
    bool is_unmodified() const;
    // The dispatcher: applies a record by its kind and returns the inverse
    // (or null). The caller keeps the record.
    UndoData* apply_undo_record(UndoData* record);
    // Idle packing of layer tiles and undo records until the deadline.
    void idle_work(std::uint32_t deadline);

    // Empties the redo list and deletes every undo record, leaving one
    // c_undo_none; with the keep-redo switch on, only the redo list goes.
    void clear_undo_history();
    // Deletes every redo record, unless the keep-redo switch is on.
    void clear_redo();
    // Takes the newest undo record off the list; the caller owns it. Null
    // when the list is empty.
    UndoData* pop_newest_undo();

    // ---- paper, stroke commit and edits ----
    // The show-only-the-current-layer display switch: stores the flag and
    // marks every composite tile for a rebuild (change bits 1, change count
    // + 1, paper state 0), after committing any painted paper tile.
    void set_current_layer_only(bool flag);
    // Every paper tile's state := value.
    void reset_paper_states(int value);
    // Commits any painted paper tile, then marks every composite tile for a
    // rebuild (change bits 1, change count + 1, paper state 0) and
    // recomposites the committed ones (mask 2).
    void mark_all_for_rebuild();
    // Discards the cached partial composite of tile (column, row) unless the
    // layer lies above the level at which it stops; drop_all_composite_tiles
    // discards every one.
    void drop_composite_tile(Layer* layer, int column, int row);
    void drop_all_composite_tiles();
    // commit_paper, then recomposite_tile with mask for every tile.
    void recomposite_dirty(int mask);
    // recomposite_tile with mask for every tile of columns c0 .. c1 - 1 and
    // rows r0 .. r1 - 1 (clipped to the grid), the same pixels, change
    // counts and 1/2 copy, in batches over the "blend" pool, a band of
    // rows of about band_tiles tiles at a time from the top; the paper is
    // not committed. With a budget above 0, no further band starts once
    // budget_ms have passed; below 0, one band a call. Returns whether every
    // tile of the range is done (a tile done stays done, so a later call
    // goes on where this one stopped).
    bool recomposite_range(int c0, int r0, int c1, int r1, int mask, int budget_ms = 0, int band_tiles = 512);
    // Brings the reduced copies down to 1/divisor (2, 4 or 8) up to date over
    // the tiles of columns c0 .. c1 - 1 and rows r0 .. r1 - 1 (clipped to
    // the grid). Recompositing a tile brings its 1/2 copy up to date at
    // once; the 1/4 and 1/8 copies wait for this, which a view calls before
    // it reads them.
    void update_reduced_copies(int divisor, int c0, int r0, int c1, int r1);
    // Composites every tile into the composite image in one timed pass, whose
    // milliseconds go to the debug output and are returned. Change bits and
    // counts stay as they are.
    int recomposite_all();
    // The composite of tile (column, row) over the background into work,
    // which has a four-channel buffer.
    void composite_tile_into(t_tile<64, 4>* work, int column, int row);
    // A composited tile into the composite image, clipped to the canvas.
    void copy_to_composite(const t_tile<64, 4>* work, int column, int row);
    // Composites every tile for which wanted(column, row) holds over the
    // background through the tree, in batches spread over the "blend" pool,
    // and calls finish(work tile, column, row) for each inside the task that
    // composited it (finish touches only what belongs to its tile).
    void composite_in_batches(const std::function<bool(int, int)>& wanted,
        const std::function<void(const t_tile<64, 4>*, int, int)>& finish);
    // The tile range a pixel rectangle covers once clipped to the canvas.
    void paper_tile_range(int x, int y, int w, int h, int& c0, int& r0, int& c1, int& r1) const;
    // Loads the secondary layer's alpha of tile (column, row) into the paper
    // unless the tile record says it is already there.
    void load_reference_tile(int column, int row);
    // The secondary layer's alpha at pixel (x, y) of the picture as the
    // paper holds it (its tile loaded first when it is not yet there or
    // the layer changed since), untouched by the stroke tags written over
    // the cell's reference byte; 0 without a secondary layer.
    int reference_value(int x, int y);
    // ---- history ----
    // Above 0 while the history applies a record. A record that an apply
    // pushes (through a public operation with undo) then neither trims the
    // list being worked on nor clears the redo list.
    std::int32_t applying_record = 0;
    // One undo (from the undo list to the redo list) or redo step; the kind
    // applied, 0 when nothing was.
    int history_step(owned_ptrvector<UndoData>& from, owned_ptrvector<UndoData>& to);
    // ---- layers ----
    // A new pixel layer with the automatic name inserted at index, without
    // an event or an undo record (the layer operations that build copies
    // use it).
    Layer* new_named_layer(int index);
    // A new open folder with the automatic folder name and its end marker
    // directly below it, both at index; tells the listeners of the folder
    // and pushes one record for both. The current layer stays.
    Layer* new_folder(int index);
    // The first listed entry at or above index (a negative index counts as
    // 0); the top entry when none is listed, null for an empty list.
    Layer* first_listed_layer_from(int index) const;
    // The end marker that closes the folder, by the nesting count; null
    // when the folder is not in the list (or the list is not well formed).
    Layer* folder_end(Layer* folder) const;
    // ---- selection and alpha channels ----
    // Selection from the alpha of a layer's pixels, with undo: without merge
    // the layer's alpha replaces the mask (tiles without pixels become
    // unselected), with merge each mask byte keeps the larger of the two.
    // Nothing for a null layer; "error" while an edit is open.
    void select_from_layer_alpha(Layer* layer, bool merge);
    // Inverts the mask inside the canvas (255 - value) and pushes an
    // UndoSelectReverse; the selection-exists flag stays as it is.
    void select_inverse();
    // The inversion itself: every canvas byte of the mask, the change count
    // of every tile, the paper commit. Returns the record that inverts back.
    UndoData* apply_select_inverse();
    // Replaces the mask by a bitmap of the selection window's size (64 x
    // tile columns by 64 x tile rows) in one selection edit that saves only
    // the tiles that differ; sets the selection-exists flag. A smaller
    // bitmap raises "error" before anything changes.
    void set_selection(const c_bitmap<unsigned char>& bitmap);
    // Black lines from the current layer's pixels: colour 0 and alpha scaled
    // by the pixel's darkness, in one layer edit with undo. Nothing for a
    // null layer; any layer but the current one raises "error", since the
    // edit's record belongs to the current layer.
    void extract_line(Layer* layer);

    // Adds an empty channel with the automatic name after the current one
    // (first without one), makes it current and pushes its record.
    AlphaChannel* new_alpha_channel();
    // Takes a channel out of the list with undo; nothing for null.
    void delete_alpha_channel(AlphaChannel* channel);
    // The three channel changes without pushing; each returns the record
    // that reverses it. insert_channel raises "error" for a null channel,
    // one already in the list or an index outside 0..count; remove_channel
    // and rename_channel_record for a channel not in the list (null
    // included).
    UndoData* insert_channel(AlphaChannel* channel, int index);
    UndoData* remove_channel(AlphaChannel* channel);
    UndoData* rename_channel_record(AlphaChannel* channel, const AnsiString& name);
    // The first channel whose name is exactly the text; null when none.
    AlphaChannel* channel_by_name(const AnsiString& name) const;
    // "アルファ" + the first of 1..9999 that no channel carries; empty when
    // every one is taken.
    AnsiString new_channel_name() const;
    // ---- floating selections ----
    // Lifts the current layer's selected pixels (all of its pixels without a
    // selection) into the floating object, a pixel under selection value s
    // leaving s / 255 of its alpha to the float and the rest to the layer.
    // The returned record (the caller pushes it) becomes the float record.
    // Raises "error" without a current layer; a floating object already
    // there is committed first.
    UndoMoveSelect* float_layer();
    // Moves the selected pixels (all pixels without a selection) of one
    // layer by (x, y) in one step and returns the record of the move.
    // Raises "error" for a null layer.
    c_undo_move_select2* move_layer_pixels(Layer* layer, int x, int y);
    // Whether folder is one of the layer's enclosing folders at any depth
    // (as the last tree build set them); false when either is null.
    bool layer_in_folder(const Layer* folder, const Layer* layer) const;
    // Marks the tiles of the (second) floating object's layer, deletes the
    // object, forgets it and commits the paper; nothing without one.
    void drop_float();
    void drop_float2();
    // Makes record (null allowed) the float record. The record clears the
    // field itself when it is deleted first.
    void set_float_record(UndoMoveSelect* record);
    // The record of the current float's lift; null when nothing floats, for
    // a folder float and once that record has been deleted.
    UndoMoveSelect* live_float_record() const;

    // Set when the record of a floating lift was deleted (the history was
    // trimmed or cleared) while its pixels still float: the float is then
    // put back without a record.
    std::uint8_t float_record_lost = 0;

    // The composition tree built from the flat list; the caller installs it.
    // Writes depth, parent folder, tree node, effective opacity and
    // visibility, clipped, listed and the opacity table of every layer.
    std::unique_ptr<LayerNode> build_tree();
    // Drops the tree, every clip-group cache and every tree-node link.
    void delete_tree();
    // The layer of the node that owns the layer's node (its folder, or its
    // clipping base); null without a node or at the top level.
    Layer* parent_node_layer(const Layer* layer) const;
    // Every layer's listed flag from the folders the last build found
    // (parent_folder), top down, each folder's answer kept for its members.
    void update_listed_flags();

    // ---- canvas resize, selection growth and channel transfer ----
    // Whether resize_canvas would take these margins.
    bool canvas_resize_allowed(int left, int top, int right, int bottom) const;
    // Resizes and returns the record that undoes it (the caller owns it). A
    // floating object is committed and an open edit closed first. Vector
    // strokes and attached objects move with the pixels.
    UndoCanvasSize* apply_canvas_resize(int left, int top, int right, int bottom);
    // Brings back the canvas a resize record was made from; returns the
    // record that resizes again. "error" while a floating object exists or
    // when the record does not fit the document (see check_canvas_resize_undo).
    RedoCanvasSize* undo_canvas_resize(UndoCanvasSize* record);
    // Raises "error" when undo_canvas_resize could not apply the record.
    void check_canvas_resize_undo(const UndoCanvasSize* record) const;

    // Grows (shrinks) the selection by a disk of the radius: each canvas
    // pixel becomes the largest (smallest) selection value within the
    // radius, counting canvas pixels only. Nothing without a selection.
    void expand_selection(int radius);
    void contract_selection(int radius);
    // The grown (expand) or shrunk selection as a bitmap of the selection
    // window's size; the caller owns it. Outside the canvas it is 0.
    c_bitmap<unsigned char>* grown_selection(int radius, bool expand) const;
    // The selection replaced by a channel, or by the larger of both, with
    // undo.
    void load_selection_from_channel(AlphaChannel* channel);
    void add_channel_to_selection(AlphaChannel* channel);
    // The channel replaced by the selection, or by the larger of both, with
    // undo.
    void save_selection_to_channel(AlphaChannel* channel);
    void add_selection_to_channel(AlphaChannel* channel);
    // The change of save_selection_to_channel (add_selection_to_channel with
    // add) without the push; returns the record that undoes it.
    UndoAlphaSaveSelect* apply_selection_to_channel(AlphaChannel* channel, bool add);
    // Fills every tile of a one-channel grid of the document's tile size
    // with its block of the selection (every tile gets a buffer).
    void copy_selection_to_tiles(ScTiles* grid);
    void copy_selection_to_tile(t_tile<64, 1>* tile, int column, int row);
    // Copies every tile of a one-channel grid into the bitmap at (64 column,
    // 64 row), clipped to the bitmap; a tile without buffer writes zeros.
    // Nothing for a null grid or bitmap.
    void grid_to_bitmap(const ScTiles* grid, c_bitmap<unsigned char>* bitmap) const;

    // ---- fields ----
    std::int32_t command_id = 0;
    void* command_scope = nullptr;
    UndoPaintData* paint_record = nullptr;  // the open edit's paint record
    void* edit_owner = nullptr;
    std::uint16_t edit_tool_id = 0;
    std::uint8_t selection_exists = 0;
    std::unique_ptr<c_dib24> composite;        // (width + 3) x (height + 3)
    std::unique_ptr<c_dib_cache> reduced[3];   // 1/2, 1/4, 1/8 (update_reduced_copies)
    std::uint8_t ruler_shown = 0;
    std::unique_ptr<Path> guide_path;
    SubPath* guide_subpath = nullptr;
    std::unique_ptr<SubPath> cursor_outline;
    SubPath* work_subpath = nullptr;
    std::unique_ptr<Path> work_path;
    Path* temp_path_object = nullptr;
    Path* current_path = nullptr;
    SubPath* current_subpath = nullptr;
    std::unique_ptr<FloatObject> float_object;
    FloatObject* float_object2 = nullptr;  // ended by whoever started it
    c_trans_object* trans_object = nullptr;
    std::int32_t next_layer_serial = 0;
    Layer* secondary = nullptr;      // may be stale; see secondary_layer
    std::unique_ptr<c_layer_list> layers;  // with its layers

    std::int32_t deepest_nesting = 0;
    // While an invalidation marks many layers at once, its pass number, else
    // 0. A layer's tile marked in the pass has had every owner above it
    // marked as well, so a later mark of the same pass stops there: marking
    // every layer of a deep tree costs once its size, not its size times its
    // depth. The tree must not change within a pass.
    std::uint32_t mark_pass = 0;
    std::uint32_t last_mark_pass = 0;
    std::unique_ptr<LayerNode> tree;       // null until first needed
    ptrvector<Layer> folder_owners;  // per list index, as the last build saw it
    owned_ptrvector<Path> paths;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    // Resolution record as PSD resource 1005 holds it: 600 dpi in 16.16.
    std::int32_t resolution_record[6] = {600 << 16, 1, 1, 600 << 16, 1, 1};
    // The word an APD file keeps in its header; 0 for a document made here.
    std::uint16_t apd_header_word = 0;
    std::unique_ptr<Tiles> cached_composite;
    // The perspective grid of the grid rulers; null until placed.
    std::unique_ptr<i_pic_grid> grid;
    std::uint8_t stroke_opacity_paper = 1;
    // Whether paper_tiles may paint a clean plain tile past the paper.
    std::uint8_t paint_past_paper = 1;
    std::int32_t stroke_opacity = 80;
    std::uint8_t layer_mask_mode_seen = 0;
    std::int32_t edit_counter = 0;
    standalone_tile background;  // opaque white
    std::unique_ptr<PicTilesInfo> tile_records;
    std::unique_ptr<c_paper> paper_object;
    std::unique_ptr<c_layer_ops> layer_ops;
    std::uint8_t show_current_only = 0;
    UndoData* open_edit = nullptr;
    UndoData* float_record = nullptr;
    owned_ptrvector<UndoData> undo_list;  // newest last
    owned_ptrvector<UndoData> redo_list;  // next to redo last
    std::uint8_t keep_redo = 0;
    owned_ptrvector<PsdImageResource> image_resources;
    pic_listener_list listeners;  // not owned
    Layer* current = nullptr;

    // The paper's selection window (the paper owns it).
    c_bitmap_shift<unsigned char>* selection = nullptr;

private:
    std::unique_ptr<UndoPaintData> replay_stroke(CBrushEngine* engine, void* owner, c_pen_points* stroke);
    // The commit into the current layer's mask (layer-mask mode).
    void commit_paper_to_mask();
    // paper_tile's changes to the records and states, leaving the cells:
    // load says whether they need loading, source is the record that holds
    // the pixels to load.
    // rows_only: the caller notes the cells it prepares as changed (the
    // commit may then store only those, see c_paper::commit_store_tile);
    // otherwise the tile's next store is whole.
    void take_for_later_load(int column, int row, const t_tile<64, 4>*& source, unsigned char& load,
                             bool rows_only = false);
    // The cells of a tile taken so from source (null loads transparent
    // white), with the paper's left and top border beside it cleared.
    void load_paper_cells(int column, int row, const t_tile<64, 4>* source);
    // paper_tile for rows first .. first + count - 1 and columns from ..
    // from + width - 1 of the tile: a tile taken from a layer tile without
    // pixels loads only the quarter rows those reach, the others stay due
    // (c_paper::rows_due); a tile taken before loads its due cells among
    // them.
    void paper_tile_rows(int column, int row, int first, int count, int from = 0, int width = 64);
    // paper_tiles, while the windows are kept answering: the memory of the
    // cells of the tile rows the tiles lie in, provided before the workers
    // write it.
    void provide_cell_rows(const int* rows, int count);
    // The memory of the tile buffers handed out new since the last call,
    // provided a large page at a time with answers between while the
    // windows are kept answering.
    void provide_new_tile_memory();
    // paper_tiles' work on tile i once taken: when load is set or the tile
    // was held as the cell table held, its border is cleared and each row's
    // cells are loaded from source (through held) just before
    // paint(i, y, cells) paints them.
    void load_and_paint_rows(int i, int column, int row, const t_tile<64, 4>* source, bool load,
                             const paper_rows::cell_table* held, const paper_row_paint& paint);
    // Has the system provide the memory of the open edit's record slots for
    // the tiles at once, before they are taken (many tiles only).
    void provide_record_slots(const int* columns, const int* rows, int count);
    // Whether the tile is in paper_state_table.
    bool holds_cell_table(int column, int row);
    // A tile in paper_state_table hands its cell table over (into table)
    // and becomes clean, its cells left unwritten; false, and nothing
    // changed, for any other tile.
    bool take_cell_table(int column, int row, paper_rows::cell_table& table);
    // paper_tiles' take of a clean tile of plain pixels that goes past the
    // paper: the layer's buffer moves into the open edit's record as
    // paper_tile moves it, the live tile gets a new buffer (or keeps its
    // own, written in place), and source is where its pixels now are (null
    // for none). False, and nothing changed, for any other tile.
    bool take_past_paper(int column, int row, const t_tile<64, 4>*& source);
    // What the paper holds of a tile painted past it.
    enum class past_paper_result : unsigned char {
        plain,   // nothing: the pixels loaded give the cells
        table,   // the cell table the cells follow
        kept,    // the cells, written into the paper
    };
    // paper_tiles' work on tile i so taken: each row loaded from source
    // (through held, the cell table the tile was held as, when not null)
    // into scratch cells, painted and stored into the live tile. Where the
    // cells hold more than the pixels do, the paper keeps them (what loading
    // and painting them there would have left), unless each is the one a
    // few pixel values stand for, which goes into table.
    past_paper_result paint_rows_past_paper(int i, int column, int row, const t_tile<64, 4>* source,
                                            const paper_rows::cell_table* held, const paper_row_paint& paint,
                                            const paper_row_repeats& repeats, paper_rows::cell_table& table);
    // Whether row j of a tile past the paper loads as row j - above did:
    // both from no pixels, or from the same pixels of a source other than
    // out, the live tile's buffer being written.
    static bool repeats_row_above(const unsigned char* pixels, const unsigned char* out, int j, int above);
    // A tile in paper_state_table gets its cells from its cell table and
    // the live layer tile's pixels, with the paper's border beside it
    // cleared, and is stored; any other tile is left as it is.
    void write_table_cells(int column, int row);
    // Lays the stroke now in the live tile over the layer's former tile at
    // the stroke opacity (stroke-opacity paper mode).
    void merge_stroke_tile(int column, int row, t_tile<64, 4>* live);
    // The layer's tile (column, row) as it was before the open edit: the
    // paint record's saved tile when the record holds one, else the live
    // tile, which was never moved.
    t_tile<64, 4>* former_tile(int column, int row, t_tile<64, 4>* live);
    void build_tree_level(LayerNode* node, int& cursor, int opacity, bool visible, bool clip,
        const std::vector<bool>& unmatched);
    // Marks one tile for invalidate_layer: record, paper, render flag and
    // the change counts of the enclosing folders.
    void mark_layer_tile(Layer* layer, int column, int row);
    // Step 2 of invalidate_layer over every tile; the second floating object
    // only when asked.
    void invalidate_layer_tiles(Layer* layer, bool second_float);
};

// The picture of the active view as a Pic; null without an active view or
// when its picture is of another kind.
Pic* get_current_pic();

// Display names of blend keys, in English when the interface is, else in
// Japanese; the empty text for a key outside the table.
AnsiString blend_key_name(std::int32_t key);
// The key of a displayed name in either language (exact match); "norm" for
// any other text.
std::int32_t blend_name_key(const AnsiString& text);

}  // namespace paint
