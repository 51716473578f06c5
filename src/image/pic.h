// The document: one open image. This holds the document's structure (its
// size and tile grid, tile managers, composite image and reduced copies,
// per-tile records, background tile, layer list, serial counter, listeners,
// current and secondary layer, selection and floating objects) and the tile
// marking its layers rely on. Editing, undo, paper and composition build on
// it.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "image/bitmap/bitmap.h"
#include "image/layer/layer_list.h"
#include "image/pic_listener.h"
#include "image/picture.h"
#include "image/tile_info.h"
#include "image/tiles/tile.h"

class c_dib24;

namespace paint {

class FloatObject;
class Layer;
class LayerNode;
class Path;
class SubPath;
class Tiles;
class UndoData;
class c_dib_cache;
class c_layer_ops;
class c_paper;
class c_trans_object;

class Pic : public CPicture {
public:
    // An empty document of width x height pixels (no layer yet: the creator
    // adds the first one), drawing four-channel tiles from mgr.
    Pic(TileMgr* mgr, int width, int height);
    ~Pic() override;

    // --- layers ---
    int layer_count() const { return layers->count(); }
    // Index 0 is the bottom layer; outside the list the pointer list's range
    // error.
    Layer* layer_at(int index) const { return layers->at(index); }
    // -1 when the layer is not in the list.
    int layer_index(const Layer* layer) const { return layers->index_of(layer); }
    Layer* current_layer() const { return current; }
    // The stored secondary layer while it is still in the list, else null.
    Layer* secondary_layer() const;
    // The serial id for a new layer; the counter moves on.
    std::int32_t take_layer_serial() { return next_layer_serial++; }

    // --- listeners ---
    void add_listener(PicListener* listener) { listeners.add(listener); }
    void remove_listener(PicListener* listener) { listeners.remove(listener); }
    int listener_count() const { return listeners.count(); }
    PicListener* listener_at(int index) const { return listeners.at(index); }

    // --- composite tiles ---
    c_pic_tile_info* tile_info(int column, int row) const { return tile_records->at(column, row); }
    int tile_change_count(int column, int row) const;
    // Marks composite tile (column, row) changed for a layer: the tile's
    // change bits := 1 and its change count + 1, then the layer's render flag
    // of the tile (every layer's when layer is null).
    // TODO: the paper's tile state is reset here too once the paint work
    // buffer exists.
    void mark_tile_dirty(Layer* layer, int column, int row);

    // Red, green and blue of picture pixel (x, y) in the composite image (no
    // range check).
    void composite_color_at(int x, int y, std::uint8_t rgb[3]) const;
    // Replaces the composite image and the three reduced copies by new ones
    // of the current size, white inside a grey frame.
    void make_display_images();
    // Raises "error" at the first part whose size disagrees with width x
    // height: size, tile grid, tile records, composite image, reduced copies.
    void check_sizes(int w, int h) const;

    // --- selection ---
    // The 8-bit selection mask (the canvas rounded up to whole tiles).
    c_bitmap_shift<unsigned char>* selection_bitmap() const { return selection; }
    // Whether the selection has a non-zero pixel in tile (column, row).
    bool tile_has_selection(int column, int row) const;
    // Saves a selection tile once into the open selection edit for undo.
    // TODO: records the tile once the undo history exists; nothing to save
    // into before that.
    virtual void backup_selection_tile(int column, int row);

    // Fields of the document. The lists of paths, undo and redo records and
    // kept PSD resources come with the code that fills and owns them.
    std::int32_t command_id = 0;
    void* command_scope = nullptr;
    void* paint_record = nullptr;  // the open edit's paint record
    void* edit_owner = nullptr;
    std::uint16_t edit_tool_id = 0;
    std::uint8_t selection_exists = 0;
    c_dib24* composite = nullptr;        // owned, (width + 3) x (height + 3)
    c_dib_cache* reduced[3] = {};        // owned: 1/2, 1/4, 1/8
    std::uint8_t ruler_shown = 0;
    Path* guide_path = nullptr;
    SubPath* guide_subpath = nullptr;
    SubPath* cursor_outline = nullptr;
    SubPath* work_subpath = nullptr;
    Path* work_path = nullptr;
    Path* temp_path = nullptr;
    Path* current_path = nullptr;
    SubPath* current_subpath = nullptr;
    FloatObject* float_object = nullptr;   // owned
    FloatObject* float_object2 = nullptr;  // ended by whoever started it
    c_trans_object* trans_object = nullptr;
    std::int32_t next_layer_serial = 0;
    Layer* secondary = nullptr;      // may be stale; see secondary_layer
    c_layer_list* layers = nullptr;  // owned, with its layers

    std::int32_t deepest_nesting = 0;
    LayerNode* tree = nullptr;
    ptrvector<Layer> folder_owners;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    // Resolution record as PSD resource 1005 holds it: 600 dpi in 16.16.
    std::int32_t resolution_record[6] = {600 << 16, 1, 1, 600 << 16, 1, 1};
    Tiles* cached_composite = nullptr;  // owned
    std::uint8_t stroke_opacity_paper = 1;
    std::int32_t stroke_opacity = 80;
    std::uint8_t layer_mask_mode_seen = 0;
    std::int32_t edit_counter = 0;
    standalone_tile background;  // opaque white
    PicTilesInfo* tile_records = nullptr;  // owned
    c_paper* paper = nullptr;
    c_layer_ops* layer_ops = nullptr;
    std::uint8_t show_current_only = 0;
    UndoData* open_edit = nullptr;
    UndoData* float_record = nullptr;
    std::uint8_t keep_redo = 0;
    pic_listener_list listeners;  // not owned
    Layer* current = nullptr;

    // The selection window and the bitmap it owns.
    c_bitmap_shift<unsigned char>* selection = nullptr;

private:
    void release_parts();
};

}  // namespace paint
