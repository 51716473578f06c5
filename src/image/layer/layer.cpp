/*
 * Keeps a layer's pixels in two tile grids and composes one into the other on demand. Edits change
 * the base grid or the objects, then mark the picture tiles concerned; a mark sets the tile's
 * render flag and climbs the owners in the layer tree. render_tile later rebuilds the display tile
 * of a flagged position, and readers take the display tile when it has a buffer, else the base
 * tile. So a change to pixels or objects has to be followed by marking, or the old composition
 * stays. Idle time is used to pack the tiles of the base grid and of the attached objects.
 */
#include "image/layer/layer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/dib.h"
#include "foundation/settings/setting_values.h"
#include "image/blend/alpha_tables.h"
#include "image/blend/over_rows.h"
#include "image/layer/layer_node.h"
#include "image/object/image_object.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_pack.h"
#include "image/transfer/dib_transfer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"

namespace paint {

// ---- LayerImage ----

LayerImage::LayerImage(Layer* layer, TileMgr* mgr, int columns, int rows)
    : display(std::make_unique<Tiles>(mgr, columns, rows))
    , base(std::make_unique<Tiles>(mgr, columns, rows))
    , layer(layer)
{
}

// Defined here because the header forward declares Tiles, and unique_ptr needs the complete type
// to delete the grids.
LayerImage::~LayerImage() = default;

namespace {

// The object's pixel at picture (x, y); transparent black off its tiles.
layer_pixel object_pixel(const ImageObject* object, int x, int y)
{
    const t_tile<64, 4>* tile = object->tile_under(x, y);
    if (!tile_has_data(tile))
        return {};
    t_tile_r<64, 4> r(tile);
    if (!r.pixels)
        return {};
    // A tile row is 64 pixels of 4 bytes, so 256 bytes, and bytes lie blue, green, red, alpha.
    // With the object at x = 10, picture x = 80 is 70 pixels in: column 6 of its second tile, byte
    // 24 of the row.
    const unsigned char* p = r.pixels + ((y - object->y) % 64) * 256 + ((x - object->x) % 64) * 4;
    return {p[2], p[1], p[0], p[3]};
}

}  // namespace

void LayerImage::select_object_at(int x, int y)
{
    // Objects are drawn first to last, so the search runs backwards to meet the topmost one first.
    // An alpha of 1 is enough to hit.
    for (int i = objects.size() - 1; i >= 0; --i)
        if (objects[i] && object_pixel(objects[i], x, y).alpha != 0) {
            selected = objects[i];
            return;
        }
}

bool LayerImage::has_content_at(int column, int row) const
{
    if (tile_has_data(base->find(column, row)))
        return true;
    for (const c_vec_object* object : objects)
        if (object && object->covers_tile(column, row))
            return true;
    return false;
}

int LayerImage::used_bound(int which)
{
    // The bounds below look at display tiles, which may be out of date until flagged tiles are
    // rendered.
    layer->render_all();
    // which: 0 top, 1 left, 2 bottom, 3 right.
    auto bound = [which](const Tiles* grid) {
        int result = -1;
        if (!grid->made())
            return result;
        for (int r = 0; r < grid->rows; ++r)
            for (int c = 0; c < grid->columns; ++c) {
                if (!tile_has_data(grid->find(c, r)))
                    continue;
                // Bottom and right give one past the tile, so that they work as exclusive ends.
                // With tiles used in rows 2 and 5, top is 2 and bottom is 6.
                const int v = which == 0 ? r : which == 1 ? c : which == 2 ? r + 1 : c + 1;
                if (result < 0 || (which < 2 ? v < result : v > result))
                    result = v;
            }
        return result;
    };
    const int a = bound(display.get());
    const int b = bound(base.get());
    // An unused grid reports -1, which has to be sorted out before the min below: min(-1, 3) would
    // report no content for a layer whose other grid starts at 3.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return which < 2 ? std::min(a, b) : std::max(a, b);
}

int LayerImage::used_top() { return used_bound(0); }
int LayerImage::used_left() { return used_bound(1); }
int LayerImage::used_bottom() { return used_bound(2); }
int LayerImage::used_right() { return used_bound(3); }

void LayerImage::resize_display(int width, int height)
{
    const int columns = tiles_for(width);
    const int rows = tiles_for(height);
    // The display grid can be thrown away because it is derived: render_tile composes it again
    // from the base and the objects. The base holds the layer's own pixels, so a wrong size there
    // is an error instead of a reason to replace it.
    if (display->columns != columns || display->rows != rows)
        display = std::make_unique<Tiles>(display->mgr, columns, rows);
    if (base->columns != columns || base->rows != rows)
        throw Exception("error", "layer.base_grid_size");
}

// ---- LayerMask ----

LayerMask::LayerMask(Layer* layer) : layer(layer)
{
    if (!layer || !layer->doc)
        throw Exception("error", "layer_mask.no_layer");
    Pic* doc = layer->doc;
    tiles = std::make_unique<ScTiles>(doc->sc_tile_mgr, doc->tile_columns, doc->tile_rows);
}

LayerMask::~LayerMask() = default;

// ---- Layer ----

namespace {

// Lets the null check run inside the constructor's initializer list, before the document is first
// dereferenced.
Pic* checked_doc(Pic* doc)
{
    if (!doc)
        throw Exception("error", "layer.no_document");
    return doc;
}

}  // namespace

// Members are initialized in the order the class declares them, and serial_id comes before image
// and tile_states, which read the document too. Declaring either ahead of serial_id would
// dereference a null document before checked_doc could throw.
Layer::Layer(Pic* document)
    : serial_id(checked_doc(document)->take_layer_serial())
    , image(std::make_unique<LayerImage>(this, document->tile_mgr, document->tile_columns, document->tile_rows))
    , doc(document)
    , tile_states(std::make_unique<LayerTilesInfo>(document->tile_columns, document->tile_rows))
{
    // opacity_table has no initializer, so it holds no usable values until this call fills it from
    // effective_opacity.
    update_opacity_table();
}

Layer::~Layer() = default;

t_tile<64, 4>* Layer::base_tile(int column, int row) { return image->base->tile_at(column, row); }

t_tile<64, 4>* Layer::find_base_tile(int column, int row) const { return image->base->find(column, row); }

t_tile<64, 4>* Layer::display_tile(int column, int row)
{
    t_tile<64, 4>* display = image->display->find(column, row);
    return tile_has_data(display) ? display : image->base->find(column, row);
}

layer_pixel Layer::pixel_at(int x, int y)
{
    if (x < 0 || y < 0 || x >= doc->width || y >= doc->height)
        return {};
    const auto* tile = display_tile(x / 64, y / 64);
    if (!tile_has_data(tile))
        return {255, 255, 255, 0};
    t_tile_r<64, 4> r(tile);
    if (!r.pixels)
        return {255, 255, 255, 0};
    // Reads what the last render left and does not render by itself. For (130, 70) the tile is (2,
    // 1) and the byte offset 6 x 256 + 2 x 4 = 1544; the bytes are then reordered from blue-first
    // to red-first.
    const unsigned char* p = r.pixels + (y % 64) * 256 + (x % 64) * 4;
    return {p[2], p[1], p[0], p[3]};
}

// Has to be called after each change of effective_opacity, since blending reads the table and not
// the opacity.
void Layer::update_opacity_table() { make_opacity_table(opacity_table, effective_opacity); }

void Layer::mark_object_tiles(const ImageObject* object)
{
    if (!object)
        return;
    // An object on the tile grid (a new stroke's, at 0, 0) has one of its
    // tiles under each picture tile: the picture tile is covered when that
    // tile has a buffer, and a grid without records covers nothing.
    if (object->x % tile_edge == 0 && object->y % tile_edge == 0) {
        const Tiles& grid = *object->tiles;
        const t_tile<64, 4>* records = grid.made_records();
        if (!records)
            return;
        // Offset of the object's grid in picture tiles, negative when it starts left of or above
        // the picture. The ranges are clipped to both grids; with dc = -1, picture column 0 reads
        // the object's column 1.
        const int dc = object->x / tile_edge, dr = object->y / tile_edge;
        const int c0 = std::max(0, dc), c1 = std::min(doc->tile_columns, dc + grid.columns);
        const int r0 = std::max(0, dr), r1 = std::min(doc->tile_rows, dr + grid.rows);
        for (int r = r0; r < r1; ++r) {
            const t_tile<64, 4>* row = records + std::ptrdiff_t(r - dr) * grid.columns;
            for (int c = c0; c < c1; ++c)
                if (row[c - dc].data)
                    doc->mark_tile_dirty(this, c, r);
        }
        return;
    }
    // Elsewhere a picture tile's four corners may lie on four object tiles.
    for (int r = 0; r < doc->tile_rows; ++r)
        for (int c = 0; c < doc->tile_columns; ++c)
            if (object->covers_tile(c, r))
                doc->mark_tile_dirty(this, c, r);
}

void Layer::attach_object(c_vec_object* object)
{
    // From here the list owns the object and deletes it with the layer's image.
    image->objects.push_back(object);
    mark_object_tiles(object);
    image->selected = object;
}

Pic* Layer::detach_object(ImageObject* object)
{
    // Runs backwards so that an erase does not shift entries still to be compared. The tiles are
    // marked even if the object was not in the list.
    for (int i = image->objects.size() - 1; i >= 0; --i)
        if (static_cast<ImageObject*>(image->objects[i]) == object)
            image->objects.erase(i);
    mark_object_tiles(object);
    return doc;
}

void Layer::set_float_object(ImageObject* object)
{
    // The old floating object must still exist at this point, since its position and tiles are
    // read to mark what it covered. Null is accepted and takes the floating object away.
    ImageObject* old = image->float_object;
    image->float_object = object;
    // The old object's tiles too, so that nothing of it stays on screen.
    if (old && old != object)
        mark_object_tiles(old);
    mark_object_tiles(object);
}

void Layer::exchange_objects(c_vec_object* a, c_vec_object* b)
{
    // Places in the object list stay as they are, so the contents trade stacking positions.
    // Marking after the swap still reaches both areas, as each object now covers what the other
    // did.
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    std::swap(a->tiles, b->tiles);
    std::swap(a->outline, b->outline);
    mark_object_tiles(a);
    mark_object_tiles(b);
}

c_vec_object* Layer::new_vec_object()
{
    auto* object = new c_vec_object(doc);
    // The object takes the base pixels and leaves its empty grid as the base.
    std::swap(image->base, object->tiles);
    // Attaching has to follow the swap: the tiles are marked from the object's grid, which now
    // holds the former base pixels. The returned object stays owned by the layer.
    attach_object(object);
    return object;
}

t_tile<64, 4>* Layer::render_tile(int column, int row)
{
    // Only the display grid is written, and only where an object covers the
    // tile: a layer without objects makes no records here.
    const LayerTileInfo* state = tile_states->find(column, row);
    t_tile<64, 4>* base = image->base->find(column, row);
    // The flag is not cleared here, so the tile is composed again on each call until
    // set_tile_render_flag is given 0.
    if (state && state->render_flag) {
        bool covered = image->float_object && image->float_object->covers_tile(column, row);
        for (const c_vec_object* object : image->objects)
            covered = covered || (object && object->covers_tile(column, row));
        t_tile_mgr<64, 4>* mgr = image->display->mgr;
        if (covered) {
            t_tile<64, 4>* display = image->display->tile_at(column, row);
            if (!display)
                return base;
            if (!display->data)
                mgr->alloc(display);
            {
                // A buffer left from an earlier render still holds the old composition, and the
                // objects are drawn onto what is there, so it starts from transparent black. The
                // block ends the write access before the record is handed to draw_object_on_tile.
                t_tile_w<64, 4> w(display);
                if (w.pixels)
                    std::memset(w.pixels, 0, tile_sizes<64, 4>::full);
            }
            for (const c_vec_object* object : image->objects)
                if (object)
                    draw_object_on_tile(mgr, display, display, column, row, object);
            // The base pixels are combined after the attached objects and before the floating one;
            // changing this order changes the picture.
            if (tile_has_data(base)) {
                t_tile_r<64, 4> r(base);
                t_tile_w<64, 4> w(display);
                if (r.pixels && w.pixels)
                    over_rows(w.pixels, w.pixels, r.pixels, tile_pixel_count);
            }
            if (image->float_object)
                draw_object_on_tile(mgr, display, display, column, row, image->float_object);
        } else if (t_tile<64, 4>* display = image->display->find(column, row); display && display->data) {
            // Without objects the base tile alone is the result. Dropping the buffer makes readers
            // fall back to it; a kept one would go on showing an object that has moved away or
            // been detached.
            mgr->release(display);
        }
    }
    t_tile<64, 4>* display = image->display->find(column, row);
    return tile_has_data(display) ? display : base;
}

void Layer::render_all()
{
    for (int r = 0; r < image->display->rows; ++r)
        for (int c = 0; c < image->display->columns; ++c)
            render_tile(c, r);
}

bool Layer::holds_nothing() const
{
    // Grids count as soon as they have records, even if no tile has a buffer, so false does not
    // promise visible pixels.
    if (image->base->made() || image->display->made() || !image->objects.empty() || image->float_object
        || kind == layer_kind_open_folder || kind == layer_kind_closed_folder || clip_cache)
        return false;
    return !tree_node || (tree_node->bases.empty() && tree_node->clipped.empty());
}

void Layer::set_tile_render_flag(int column, int row, std::uint8_t flag)
{
    // Up through the owners one by one, without calling itself, however deep
    // the tree.
    const std::uint32_t pass = doc ? doc->mark_pass : 0;
    for (Layer* layer = this; layer;) {
        LayerTileInfo* state = layer->tile_states->find(column, row);
        if (!state && layer->holds_nothing()) {
            // Nothing of the layer is drawn again and its tile states stay
            // as new (a thumbnail redrawn whole): the mark only goes on up.
            if (!flag)
                return;
            // The layer has no state record for this tile, so the thumbnail level is reset in the
            // layer and in the blank record instead.
            layer->thumbnail_level = 0;
            layer->tile_states->blank.thumbnail_level = 0;
            layer = layer->tree_node && layer->tree_node->owner ? layer->tree_node->owner->layer : nullptr;
            continue;
        }
        // The first mark on a layer that holds something makes its state records here.
        if (!state)
            state = layer->tile_states->at(column, row);
        if (!state)
            return;
        // Saves climbing the same owners again and again. If two layers of one folder mark the
        // same tile in pass 7, the second climb ends at the first shared owner already carrying 7
        // and the same flag. Pass 0 switches the shortcut off.
        if (flag && pass && state->marked_in == pass && state->render_flag == flag)
            return;  // marked up to the top earlier in this pass
        state->render_flag = flag;
        // Clearing stays with this layer; the owners keep their own flags, as they may still have
        // to be drawn.
        if (!flag)
            return;
        state->marked_in = pass;
        state->thumbnail_level = 0;
        layer->thumbnail_level = 0;
        if (!layer->tree_node)
            return;
        layer = layer->tree_node->mark_tile(column, row);
    }
}

bool Layer::ancestors_visible() const
{
    if (!visible)
        return false;
    for (const Layer* folder = parent_folder; folder; folder = folder->parent_folder)
        if (!folder->visible)
            return false;
    return true;
}

void Layer::update_listed_flag()
{
    listed = 1;
    if (kind == layer_kind_folder_end) {
        listed = 0;
        return;
    }
    // The walk passes open folders, so a layer in an open folder inside a closed one is unlisted
    // as well. It starts at the parent, which keeps a closed folder itself in the list.
    for (const Layer* folder = parent_folder; folder; folder = folder->parent_folder)
        if (folder->kind == layer_kind_closed_folder) {
            listed = 0;
            return;
        }
}

int Layer::resize(int width, int height)
{
    // Just the display grid can change size here; the base grid and the tile states must already
    // fit or an exception is raised. A width of 130 needs 3 columns.
    image->resize_display(width, height);
    if (tile_states->columns != tiles_for(width) || tile_states->rows != tiles_for(height))
        throw Exception("error", "layer.resize_tile_states");
    return tile_states->columns;
}

namespace {

// The signed difference keeps working when the millisecond counter wraps: with a deadline of
// 0xFFFFFFF0 and a time of 0x10 it is 32, so the deadline has passed. The two must lie less than
// 2^31 ms, about 24 days, apart.
bool past(std::uint32_t deadline) { return static_cast<std::int32_t>(timeGetTime() - deadline) > 0; }

// Packs a grid row by row until the deadline passes; false when it did.
bool pack_grid(Tiles* grid, std::uint32_t deadline)
{
    if (!grid->made())
        return true;
    for (int r = 0; r < grid->rows; ++r) {
        // Checked once a row, so packing may overrun the deadline by up to one row of tiles.
        if (past(deadline))
            return false;
        for (int c = 0; c < grid->columns; ++c)
            pack_tile(grid->find(c, r));
    }
    return true;
}

}  // namespace

void Layer::compress_idle(std::uint32_t deadline)
{
    if (!compress_active_layer && doc->current_layer() == this)
        return;
    if (!compress_other_layers)
        return;
    // Both totals cover the base grid alone and are taken before this call packs anything, so they
    // show the result of earlier calls.
    full_bytes = 0;
    stored_bytes = 0;
    const Tiles* base = image->base.get();
    if (const t_tile<64, 4>* tiles = base->made_records())
        for (int i = 0; i < base->columns * base->rows; ++i)
            if (tiles[i].data) {
                full_bytes += tile_sizes<64, 4>::full;
                stored_bytes += tiles[i].data_size;
            }
    // No position is remembered when time runs out; the next call starts again at the first row of
    // the base grid.
    if (!pack_grid(image->base.get(), deadline))
        return;
    for (c_vec_object* object : image->objects) {
        if (past(deadline))
            return;
        if (object && !pack_grid(object->tiles.get(), deadline))
            return;
    }
}

c_pen_points* Layer::nearest_stroke(const Layer* layer, double x, double y)
{
    if (!layer)
        return nullptr;
    c_pen_points* best = nullptr;
    double best_distance = 0;
    for (c_pen_points* stroke : layer->strokes) {
        if (!stroke)
            continue;
        const double d = stroke->distance_to_point(x, y);
        // The first stroke is taken whatever its distance, so the initial 0 in best_distance is
        // never compared. The strict comparison keeps the earlier stroke on a tie.
        if (!best || d < best_distance) {
            best = stroke;
            best_distance = d;
        }
    }
    return best;
}

// ---- free functions ----

layer_pixel get_layer_pixel(CLayer* layer, int x, int y) { return layer ? layer->pixel_at(x, y) : layer_pixel{}; }

bool call_layer_is_folder(CLayer* layer) { return layer && layer->is_folder(); }

bool is_layer_1bit(CLayer* layer)
{
    // dynamic_cast gives null both for a null pointer and for a CLayer of another class, so both
    // answer false.
    auto* l = dynamic_cast<Layer*>(layer);
    return l && l->color_type == layer_color_1bit;
}

bool is_layer_8bit(CLayer* layer)
{
    auto* l = dynamic_cast<Layer*>(layer);
    return l && l->color_type == layer_color_8bit;
}

void draw_dib24_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib24_base* dib)
{
    // The source position comes first in this function's parameters but last in the call. The
    // pixels go to the base grid and no tile is marked here; where a display tile has a buffer,
    // its old pixels are shown until the tile is marked and rendered.
    if (auto* l = dynamic_cast<Layer*>(layer))
        draw_dib24_into_tiles(mgr, l->image->base.get(), x, y, width, height, dib, src_x, src_y);
}

void draw_dib32_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib32b_base* dib, bool keep_alpha)
{
    if (auto* l = dynamic_cast<Layer*>(layer))
        draw_dib32_into_tiles(mgr, l->image->base.get(), x, y, width, height, dib, src_x, src_y, keep_alpha);
}

void draw_dib8_into_layer(TileMgr* mgr, CLayer* layer, int src_x, int src_y, int width, int height, int x, int y,
    const c_dib8b_base* dib)
{
    if (auto* l = dynamic_cast<Layer*>(layer))
        draw_dib8_into_tiles(mgr, l->image->base.get(), x, y, width, height, dib, src_x, src_y);
}

}  // namespace paint
