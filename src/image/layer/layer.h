// A layer of a document: a raster layer, a folder or a folder's end marker.
// It holds its own pixels in the base grid, a display grid in which the
// image objects attached to it (vector-stroke rasters) and a floating object
// are composed with those pixels, an optional 8-bit mask, one state record
// per tile, the opacity table of compositing and what the PSD format keeps.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "image/layer/clayer.h"
#include "image/layer/layer_extra_data.h"
#include "image/tiles/tile_info.h"
#include "image/tiles/tile.h"
#include "image/tiles/tile_mgr.h"

class c_dib8b_base;
class c_dib24_base;
class c_dib32b_base;

namespace paint {

class Layer;
class LayerNode;
class ScTiles;
class Tiles;

// A layer's pixels and attached objects.
class LayerImage {
public:
    // Two empty grids of columns x rows tiles drawing from mgr.
    LayerImage(Layer* layer, TileMgr* mgr, int columns, int rows);
    // Deletes both grids and the attached objects.
    virtual ~LayerImage();
    LayerImage(const LayerImage&) = delete;
    LayerImage& operator=(const LayerImage&) = delete;

    // Makes the topmost attached object with a visible pixel at picture
    // (x, y) the selected one; when none has, the selection stays.
    void select_object_at(int x, int y);
    void set_selected_object(c_vec_object* object) { selected = object; }
    // The base tile has a buffer, or an attached object covers the tile
    // (the floating object does not count).
    bool has_content_at(int column, int row) const;

    // After rendering every tile: first used tile row and column, last used
    // row and column + 1, over both grids together; -1 when none is used.
    int used_top();
    int used_left();
    int used_bottom();
    int used_right();

    // Replaces the display grid by an empty one when it is not ceil(width /
    // 64) x ceil(height / 64) tiles; the base grid must already be that
    // size, else "error".
    void resize_display(int width, int height);

    std::unique_ptr<Tiles> display;  // base pixels with the objects drawn in
    std::unique_ptr<Tiles> base;     // the layer's own pixels
    Layer* layer;
    owned_ptrvector<c_vec_object> objects;  // drawn first to last
    c_vec_object* selected = nullptr;
    ImageObject* float_object = nullptr;  // not owned

private:
    int used_bound(int which);
};

// A layer's 8-bit mask. Compositing multiplies the layer's alpha by it; a
// mask tile without a buffer hides nothing.
class LayerMask {
public:
    // Empty mask tiles of the layer's document size, from the document's
    // one-channel manager. A null layer or one without a document raises
    // "error".
    explicit LayerMask(Layer* layer);
    virtual ~LayerMask();
    LayerMask(const LayerMask&) = delete;
    LayerMask& operator=(const LayerMask&) = delete;

    std::uint8_t default_color = 0;  // the PSD mask record's, written back
    std::unique_ptr<ScTiles> tiles;
    Layer* layer;
    std::uint8_t disabled = 0;  // bit 1 of the PSD mask flags: switched off, applied nowhere
    std::uint8_t inverted = 0;  // bit 2 of the PSD mask flags, kept and written back
};

// Colour types: every tile of a layer has the layer's type.
enum layer_color_type : std::uint8_t {
    layer_color_full = 0,
    layer_color_1bit = 1,
    layer_color_8bit = 2,
};

class Layer : public CLayer {
public:
    using c_psd_data = paint::c_psd_data;
    using c_psd_channel = paint::c_psd_channel;

    // A new layer of the document (not yet in any list): visible, opacity
    // 255, "norm", kind 0, empty grids and tile states of the document's
    // size; takes the document's next serial id. A null document raises
    // "error".
    explicit Layer(Pic* doc);
    ~Layer() override;

    Pic* detach_object(ImageObject* object) override;
    c_vec_object* new_vec_object() override;
    Pic* picture() override { return doc; }
    // The pixel of the display tile, or of the base tile when the display
    // tile has no buffer; (255, 255, 255, 0) when neither has one; (0, 0, 0,
    // 0) outside the picture.
    layer_pixel pixel_at(int x, int y) override;
    // Makes the base grid's records when it has none (for writing).
    t_tile<64, 4>* base_tile(int column, int row) override;
    t_tile<64, 4>* display_tile(int column, int row) override;
    // The base grid's record for reading: null while the grid has no
    // records (the tile is empty) and outside it.
    t_tile<64, 4>* find_base_tile(int column, int row) const;
    bool is_open_folder() override { return kind == layer_kind_open_folder; }
    bool is_folder() override { return kind == layer_kind_open_folder || kind == layer_kind_closed_folder; }
    bool is_folder_end() override { return kind == layer_kind_folder_end; }
    virtual bool is_closed_folder() { return kind == layer_kind_closed_folder; }

    bool has_mask() const { return mask != nullptr; }
    // Rebuilds the opacity table from the effective opacity.
    void update_opacity_table();

    // Appends an object, marks the tiles it covers and selects it.
    void attach_object(c_vec_object* object);
    // Sets the floating object; marks the tiles the old and the new one
    // cover.
    void set_float_object(ImageObject* object);
    // Swaps the two objects' offsets, grids and outlines, then marks the
    // tiles either covers.
    void exchange_objects(c_vec_object* a, c_vec_object* b);
    // Marks every picture tile the object covers.
    void mark_object_tiles(const ImageObject* object);

    // Brings the display tile up to date when its render flag is set and
    // returns it when it has a buffer, else the base tile.
    t_tile<64, 4>* render_tile(int column, int row);
    void render_all();
    // Sets the tile's render flag; a non-zero flag also sends the tile and
    // the layer's thumbnail back to level 0, and marks the owners' tiles up
    // the tree. A layer that holds nothing keeps its tile states unmade.
    void set_tile_render_flag(int column, int row, std::uint8_t flag);
    // Neither grid has records, no object is attached or floats on the
    // layer, and it is no folder, clipping base or folder node: nothing of it
    // can be drawn, so its tile states need not be made.
    bool holds_nothing() const;

    // The layer's own visibility and that of every folder on its parent-
    // folder chain (as the last tree build set it).
    bool ancestors_visible() const;
    // listed := 0 for an end marker and for a layer with a closed folder on
    // its parent-folder chain, else 1.
    void update_listed_flag();

    // Checks the grids and tile states against the new size (see
    // LayerImage::resize_display); returns the number of tile columns.
    int resize(int width, int height);

    // Packs base tiles row by row, then the attached objects' tiles, until
    // the deadline (timeGetTime) passes; only when packing layers is on, and
    // for the current layer only when packing the active layer is on too.
    void compress_idle(std::uint32_t deadline);

    // Thumbnails. The scale is the smallest s >= 1 with min(tile columns,
    // tile rows) x s > 80, at most 32; the bitmap is (columns x s) x (rows x
    // s). create_thumbnail_bitmap sizes it anew (keeping a bitmap of that
    // size) and sends the thumbnail back to level 0; ensure_thumbnail_bitmap
    // does so only when the document's tile grid changed.
    void create_thumbnail_bitmap();
    void ensure_thumbnail_bitmap();
    // Redraws the tiles whose thumbnail level is below level, a tile row at
    // a time, taking each row's milliseconds off the budget; a negative
    // budget clears done and stops after the row. Once every row is drawn
    // the version grows, the listeners hear of it and the layer is at level.
    void update_thumbnail(std::int32_t& budget, std::uint8_t& done, int level);
    // Thumbnail pixels of tile (column, row); the tile is then at level.
    void draw_thumbnail_tile(int column, int row, int level);

    // The stroke nearest to (x, y) (earlier strokes win ties); null when
    // there is none.
    static c_pen_points* nearest_stroke(const Layer* layer, double x, double y);

    std::unique_ptr<Tiles> clip_cache;  // made and dropped by compositing
    std::int32_t serial_id;
    owned_ptrvector<LayerExtraData> extra_data;
    std::unique_ptr<LayerImage> image;
    std::int32_t file_opacity = -1;
    std::uint8_t effective_visible = 1;
    std::uint8_t clipped = 0;
    std::uint8_t effective_opacity = 255;
    Layer* parent_folder = nullptr;
    LayerNode* tree_node = nullptr;
    std::int32_t thumbnail_version = -1;
    std::int32_t thumbnail_level = 0;
    std::int32_t thumbnail_scale = 0;
    std::unique_ptr<LayerMask> mask;
    std::uint8_t color_type = layer_color_full;
    std::uint8_t draw_color[3] = {0, 0, 0};  // red, green, blue
    std::int32_t full_bytes = 0;
    std::int32_t stored_bytes = 0;
    unsigned char opacity_table[256];
    Pic* doc;
    std::unique_ptr<LayerTilesInfo> tile_states;
    c_psd_data psd;
};

// The layer's pixel through pixel_at; (0, 0, 0, 0) for a null layer.
layer_pixel get_layer_pixel(CLayer* layer, int x, int y);
// False for a null layer.
bool call_layer_is_folder(CLayer* layer);
bool is_layer_1bit(CLayer* layer);
bool is_layer_8bit(CLayer* layer);

// Draws a DIB's rectangle (source x, y, width, height) into a layer's base
// grid at (x, y); anything but a Layer is left alone. 8-bit DIBs come in as
// opaque grey; a 32-bit DIB's alpha is used when keep_alpha is set.
void draw_dib24_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib24_base* dib);
void draw_dib32_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib32b_base* dib, bool keep_alpha);
void draw_dib8_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib8b_base* dib);

}  // namespace paint
