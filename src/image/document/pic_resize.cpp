// Canvas resize: margins added or cut on the four sides of a picture without
// scaling it. Everything sized by the canvas is rebuilt: each layer's grid
// and mask, every alpha channel, the selection, the paper, the composite
// image and its reduced copies, the tile records. The new parts are all made
// before the picture changes, so a failed allocation leaves it as it was.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/dib.h"
#include "image/mask/alpha_channel.h"
#include "image/display/dib_cache.h"
#include "image/layer/layer.h"
#include "image/mask/selection_window.h"
#include "image/object/image_object.h"
#include "image/paper/paper.h"
#include "image/path/sub_path.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/resize_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The size-dependent parts of a picture for a new size, made ahead of the
// change. exchange() swaps them with the picture's; whatever the holder has
// when it goes (the picture's old parts after the exchange) is freed.
class c_canvas_size_temp {
public:
    c_canvas_size_temp(Pic* pic, int w, int h) : pic(pic), width(w), height(h)
    {
        const int columns = tiles_for(w), rows = tiles_for(h);
        paper = std::make_unique<c_paper>(pic, w, h);
        composite = make_framed_dib(w + 3, h + 3);
        for (int i = 0; i < 3; ++i) {
            reduced[i] = std::make_unique<c_dib_cache>(pic, w, h, 2 << i);
            // The cache sized its tile versions by the picture's present
            // grid.
            reduced[i]->versions = std::make_unique<TileProp>(columns, rows);
            reduced[i]->versions->fill(-1);
        }
        tile_records = std::make_unique<PicTilesInfo>(columns, rows);
        cached_composite = std::make_unique<Tiles>(pic->tile_mgr, columns, rows);
    }
    c_canvas_size_temp(const c_canvas_size_temp&) = delete;
    c_canvas_size_temp& operator=(const c_canvas_size_temp&) = delete;

    void exchange()
    {
        std::swap(pic->paper_object, paper);
        std::swap(pic->composite, composite);
        for (int i = 0; i < 3; ++i)
            std::swap(pic->reduced[i], reduced[i]);
        std::swap(pic->tile_records, tile_records);
        std::swap(pic->cached_composite, cached_composite);
        pic->selection = pic->paper_object->selection.get();
    }

    Pic* pic;
    std::unique_ptr<c_paper> paper;
    std::unique_ptr<c_dib24> composite;
    std::unique_ptr<c_dib_cache> reduced[3];
    std::unique_ptr<PicTilesInfo> tile_records;
    std::unique_ptr<Tiles> cached_composite;
    int width;
    int height;
};

// The margins of a resize and the old size.
struct margins {
    int left, top, right, bottom;
    int w, h;  // the size before the resize

    int new_width() const { return w + left + right; }
    int new_height() const { return h + top + bottom; }
    // Whether old tile (c, r) loses pixels to a negative margin.
    bool cuts(int c, int r) const
    {
        return (left < 0 && 64 * c < -left) || (right < 0 && right + w < 64 * c + 64)
            || (top < 0 && 64 * r < -top) || (bottom < 0 && bottom + h < 64 * r + 64);
    }
};

// The layer's colour type and drawing colour as its grid takes them.
std::uint32_t color_word(const Layer* layer)
{
    return std::uint32_t(layer->color_type) | std::uint32_t(layer->draw_color[0]) << 8
        | std::uint32_t(layer->draw_color[1]) << 16 | std::uint32_t(layer->draw_color[2]) << 24;
}

// An exact copy of a tile record, packed data and all; the buffer comes from
// the heap, where the managers' release finds it.
void duplicate_tile(tile_record* dest, const tile_record* source, int slack)
{
    if (!dest || !source || dest->data)
        return;
    dest->type = source->type;
    std::memcpy(dest->color, source->color, sizeof dest->color);
    if (!source->data)
        return;
    dest->data = new unsigned char[std::size_t(source->data_size) + std::size_t(slack)];
    std::memcpy(dest->data, source->data, std::size_t(source->data_size));
    dest->data_size = source->data_size;
    dest->kind = source->kind;
}

// Gives the tile's buffer back, keeping its type.
template <int N>
void empty_tile(t_tile_mgr<64, N>* mgr, t_tile<64, N>* tile)
{
    const std::uint8_t type = tile->type;
    mgr->release(tile);
    tile->type = type;
}

// Every pixel of the grid outside x0..x1-1, y0..y1-1 := 0; tiles wholly
// outside give their buffers back.
template <int N>
void clear_outside(t_tiles<64, N>& grid, int x0, int y0, int x1, int y1)
{
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            t_tile<64, N>* tile = grid.find(c, r);
            if (!tile || !tile->data)
                continue;
            const int tx = 64 * c, ty = 64 * r;
            if (tx >= x0 && ty >= y0 && tx + 64 <= x1 && ty + 64 <= y1)
                continue;
            if (tx >= x1 || ty >= y1 || tx + 64 <= x0 || ty + 64 <= y0) {
                grid.mgr->release(tile);
                continue;
            }
            t_tile_w<64, N> w(tile);
            if (!w.pixels)
                continue;
            const int ix0 = std::clamp(x0 - tx, 0, 64), ix1 = std::clamp(x1 - tx, 0, 64);
            for (int y = 0; y < 64; ++y) {
                unsigned char* row = w.pixels + y * 64 * N;
                if (ty + y < y0 || ty + y >= y1) {
                    std::memset(row, 0, 64 * N);
                    continue;
                }
                std::memset(row, 0, std::size_t(ix0) * N);
                std::memset(row + ix1 * N, 0, std::size_t(64 - ix1) * N);
            }
        }
}

// Every tile of source put into dest with its top-left pixel at (dx + 64 c,
// dy + 64 r).
template <int N>
void shift_tiles(t_tiles<64, N>& dest, const t_tiles<64, N>& source, int dx, int dy)
{
    if (!source.made())
        return;
    for (int r = 0; r < source.rows; ++r)
        for (int c = 0; c < source.columns; ++c)
            dest.put_tile(source.find(c, r), dx + 64 * c, dy + 64 * r);
}

// A mask tile without a buffer hides nothing. Where the shift made a mask
// tile present, its pixels that come from such a tile, or from beyond the
// old grid, must keep hiding nothing: they become 255.
void fill_mask_gaps(ScTiles& dest, const ScTiles& source, int dx, int dy)
{
    for (int r = 0; r < dest.rows; ++r)
        for (int c = 0; c < dest.columns; ++c) {
            t_tile<64, 1>* tile = dest.find(c, r);
            if (!tile || !tile->data)
                continue;
            t_tile_w<64, 1> w(tile);
            if (!w.pixels)
                continue;
            for (int y = 0; y < 64; ++y) {
                const int oy = 64 * r + y - dy;
                unsigned char* row = w.pixels + 64 * y;
                for (int x = 0; x < 64; ++x) {
                    const int ox = 64 * c + x - dx;
                    const t_tile<64, 1>* from = ox >= 0 && oy >= 0 ? source.find(ox / 64, oy / 64) : nullptr;
                    if (!from || !from->data)
                        row[x] = 255;
                }
            }
        }
}

void shift_point(Pos2d& p, double dx, double dy)
{
    p.x += dx;
    p.y += dy;
}

// Moves a layer's vector strokes (both point lists, the bounds and the
// fitted path) and its attached objects (offsets and outlines) by (dx, dy),
// so that they stay in register with the layer's shifted pixels.
void shift_layer_vectors(Layer* layer, int dx, int dy)
{
    for (c_pen_points* stroke : layer->strokes) {
        if (!stroke)
            continue;
        for (ptrvector<c_pen_point>* list : {&stroke->points, &stroke->curve_points})
            for (c_pen_point* p : *list)
                if (p) {
                    p->x += dx;
                    p->y += dy;
                }
        if (stroke->min_x <= stroke->max_x && stroke->min_y <= stroke->max_y) {
            stroke->min_x += dx;
            stroke->max_x += dx;
            stroke->min_y += dy;
            stroke->max_y += dy;
        }
        if (stroke->path)
            for (vec::c_path_item* item : stroke->path->items)
                if (item) {
                    shift_point(item->in, dx, dy);
                    shift_point(item->out, dx, dy);
                    shift_point(item->anchor, dx, dy);
                }
    }
    for (c_vec_object* object : layer->image->objects) {
        if (!object)
            continue;
        object->x += dx;
        object->y += dy;
        if (object->outline)
            for (c_path_item* item : object->outline->items)
                if (item) {
                    shift_point(item->in, dx, dy);
                    shift_point(item->out, dx, dy);
                    shift_point(item->anchor, dx, dy);
                }
    }
}

// Builds one layer's grids for the new size and saves the tiles the resize
// cuts off.
void prepare_layer_resize(Layer* layer, UndoCanvasSize* record, const margins& m)
{
    auto entry = std::make_unique<UndoCanvasSize::c_layer_data>(layer);
    UndoCanvasSize::c_layer_data* data = entry.get();
    record->layer_data.push_back(std::move(entry));
    const Tiles& base = *layer->image->base;
    const ScTiles* mask = layer->mask ? layer->mask->tiles.get() : nullptr;
    data->saved_tiles = std::make_unique<Tiles>(base.mgr, base.columns, base.rows);
    data->saved_tiles->set_tile_kind_and_color(color_word(layer));
    if (mask)
        data->saved_mask_tiles = std::make_unique<ScTiles>(mask->mgr, mask->columns, mask->rows);
    for (int r = 0; r < base.rows; ++r)
        for (int c = 0; c < base.columns; ++c) {
            if (!m.cuts(c, r))
                continue;
            // A grid without records is all empty tiles of its kind, which
            // the grids made for a restore start as.
            if (const auto* from = base.find(c, r))
                duplicate_tile(data->saved_tiles->tile_at(c, r), from, TileMgr::slack);
            if (const auto* from = mask ? mask->find(c, r) : nullptr)
                duplicate_tile(data->saved_mask_tiles->tile_at(c, r), from, ScTileMgr::slack);
        }
    const int W = m.new_width(), H = m.new_height();
    const int columns = tiles_for(W), rows = tiles_for(H);
    data->new_tiles = std::make_unique<Tiles>(base.mgr, columns, rows);
    data->new_tiles->set_tile_kind_and_color(color_word(layer));
    shift_tiles(*data->new_tiles, base, m.left, m.top);
    // Pixels beyond the old canvas edge never show; they must not come in
    // with a growing canvas either.
    clear_outside(*data->new_tiles, std::max(0, m.left), std::max(0, m.top), std::min(W, m.left + m.w),
        std::min(H, m.top + m.h));
    if (mask) {
        data->new_mask_tiles = std::make_unique<ScTiles>(mask->mgr, columns, rows);
        shift_tiles(*data->new_mask_tiles, *mask, m.left, m.top);
        fill_mask_gaps(*data->new_mask_tiles, *mask, m.left, m.top);
    }
    data->new_tile_info = std::make_unique<LayerTilesInfo>(columns, rows);
}

// Builds one layer's grids for the size before a resize from its present
// tiles; the saved tiles go in when the grids are installed.
void prepare_layer_restore(UndoCanvasSize::c_layer_data* data, const margins& m)
{
    Layer* layer = data->layer;
    data->new_tiles.reset();
    data->new_mask_tiles.reset();
    data->new_tile_info.reset();
    const int columns = tiles_for(m.w), rows = tiles_for(m.h);
    const Tiles& base = *layer->image->base;
    data->new_tiles = std::make_unique<Tiles>(base.mgr, columns, rows);
    data->new_tiles->set_tile_kind_and_color(color_word(layer));
    shift_tiles(*data->new_tiles, base, -m.left, -m.top);
    if (layer->mask) {
        const ScTiles& mask = *layer->mask->tiles;
        data->new_mask_tiles = std::make_unique<ScTiles>(mask.mgr, columns, rows);
        shift_tiles(*data->new_mask_tiles, mask, -m.left, -m.top);
        fill_mask_gaps(*data->new_mask_tiles, mask, -m.left, -m.top);
    }
    data->new_tile_info = std::make_unique<LayerTilesInfo>(columns, rows);
}

// The layer takes the entry's grids and tile records. When restoring, every
// cut-off tile first comes back from the saved grids, exactly as it was
// (an empty one included).
void install_layer_resize(UndoCanvasSize::c_layer_data* data, const margins* restore)
{
    Layer* layer = data->layer;
    if (restore) {
        for (int r = 0; r < data->new_tiles->rows; ++r)
            for (int c = 0; c < data->new_tiles->columns; ++c) {
                if (!restore->cuts(c, r))
                    continue;
                // A saved grid without records saved empty tiles only: the
                // new tile is emptied instead of swapped.
                if (auto* saved = data->saved_tiles->find(c, r))
                    std::swap(*data->new_tiles->tile_at(c, r), *saved);
                else if (auto* now = data->new_tiles->find(c, r))
                    empty_tile(data->new_tiles->mgr, now);
                if (data->new_mask_tiles && data->saved_mask_tiles) {
                    if (auto* saved = data->saved_mask_tiles->find(c, r))
                        std::swap(*data->new_mask_tiles->tile_at(c, r), *saved);
                    else if (auto* now = data->new_mask_tiles->find(c, r))
                        empty_tile(data->new_mask_tiles->mgr, now);
                }
            }
    }
    layer->image->base = std::move(data->new_tiles);
    layer->tile_states = std::move(data->new_tile_info);
    if (layer->mask && data->new_mask_tiles)
        layer->mask->tiles = std::move(data->new_mask_tiles);
}

// Owns grids until they are handed over.
struct grid_list {
    owned_ptrvector<ScTiles> grids;
};

}  // namespace

bool Pic::canvas_resize_allowed(int left, int top, int right, int bottom) const
{
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return false;
    const long long w = width, h = height;
    const long long l = left, t = top, r = right, b = bottom;
    if (-l >= w || -r >= w || -t >= h || -b >= h || -l - r >= w || -t - b >= h)
        return false;
    const long long new_w = w + l + r, new_h = h + t + b;
    return new_w >= 1 && new_w <= max_pic_side && new_h >= 1 && new_h <= max_pic_side;
}

bool Pic::resize_canvas(int left, int top, int right, int bottom)
{
    if (!canvas_resize_allowed(left, top, right, bottom))
        return false;
    const int new_w = width + left + right, new_h = height + top + bottom;
    std::unique_ptr<UndoCanvasSize> record(apply_canvas_resize(left, top, right, bottom));
    push_undo(record.get());
    record.release();
    if (width != new_w || height != new_h)
        throw Exception("error", "pic.resize_size_mismatch");
    return true;
}

UndoCanvasSize* Pic::apply_canvas_resize(int left, int top, int right, int bottom)
{
    end_pending_edit();
    if (!canvas_resize_allowed(left, top, right, bottom))
        throw Exception("error", "pic.canvas_resize_refused");
    const margins m{left, top, right, bottom, width, height};
    const int W = m.new_width(), H = m.new_height();
    const int columns = tiles_for(W), rows = tiles_for(H);
    auto record = std::make_unique<UndoCanvasSize>(left, top, right, bottom);
    for (Layer* layer : layers->layers)
        prepare_layer_resize(layer, record.get(), m);
    c_canvas_size_temp temp(this, W, H);
    grid_list channels;
    for (AlphaChannel* channel : alpha_channels) {
        auto made = std::make_unique<ScTiles>(channel->tiles->mgr, columns, rows);
        ScTiles* grid = made.get();
        channels.grids.push_back(std::move(made));
        shift_tiles(*grid, *channel->tiles, left, top);
        clear_outside(*grid, std::max(0, left), std::max(0, top), std::min(W, left + m.w), std::min(H, top + m.h));
    }
    record->old_channel_grids.resize(unsigned(alpha_channels.size()));
    listeners.notify([&](PicListener* l) { l->on_canvas_resizing(this, W, H); });

    // From here on nothing is allocated: the picture changes as a whole.
    copy_window_at(*temp.paper->selection, W, H, left, top, *selection, m.w, m.h);
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        record->saved_selection = std::move(paper_object->selection);
    }
    width = W;
    height = H;
    tile_columns = columns;
    tile_rows = rows;
    temp.exchange();
    for (UndoCanvasSize::c_layer_data* data : record->layer_data) {
        install_layer_resize(data, nullptr);
        shift_layer_vectors(data->layer, left, top);
    }
    for (int i = 0; i < alpha_channels.size(); ++i) {
        record->old_channel_grids[i] = alpha_channels[i]->tiles.release();
        alpha_channels[i]->tiles.reset(channels.grids[i]);
        channels.grids[i] = nullptr;
    }
    listeners.notify([&](PicListener* l) { l->on_canvas_resized(this); });

    delete_tree();
    rebuild_tree();
    check_sizes(W, H);
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c)
            mark_tile_dirty(nullptr, c, r);
    return record.release();
}

void Pic::check_canvas_resize_undo(const UndoCanvasSize* record) const
{
    auto fail = [](bool bad, const char* reason, source_place where = source_place::current()) {
        if (bad)
            throw Exception("error", reason, where);
    };
    fail(!record || float_object != nullptr, "canvas_undo.no_record_or_float");
    const long long w0 = (long long)width - record->left - record->right;
    const long long h0 = (long long)height - record->top - record->bottom;
    fail(w0 < 1 || w0 > max_pic_side || h0 < 1 || h0 > max_pic_side, "canvas_undo.side_out_of_range");
    const int columns = tiles_for(int(w0)), rows = tiles_for(int(h0));
    fail(record->layer_data.size() != layer_count(), "canvas_undo.layer_count");
    for (const UndoCanvasSize::c_layer_data* data : record->layer_data) {
        fail(!data || layer_index(data->layer) < 0 || !data->saved_tiles, "canvas_undo.layer_gone");
        fail(data->saved_tiles->columns != columns || data->saved_tiles->rows != rows, "canvas_undo.layer_grid_size");
        if (data->saved_mask_tiles)
            fail(data->saved_mask_tiles->columns != columns || data->saved_mask_tiles->rows != rows, "canvas_undo.mask_grid_size");
    }
    fail(record->old_channel_grids.size() != alpha_channels.size(), "canvas_undo.channel_count");
    for (const ScTiles* grid : record->old_channel_grids)
        fail(!grid || grid->columns != columns || grid->rows != rows, "canvas_undo.channel_grid_size");
    if (record->saved_selection)
        fail(record->saved_selection->width != 64 * columns || record->saved_selection->height != 64 * rows, "canvas_undo.selection_size");
}

RedoCanvasSize* Pic::undo_canvas_resize(UndoCanvasSize* record)
{
    check_canvas_resize_undo(record);
    auto redo = std::make_unique<RedoCanvasSize>(record->left, record->top, record->right, record->bottom);
    const int w0 = width - record->left - record->right;
    const int h0 = height - record->top - record->bottom;
    // The margins as the resize saw them, with its old size.
    const margins m{record->left, record->top, record->right, record->bottom, w0, h0};
    for (UndoCanvasSize::c_layer_data* data : record->layer_data)
        prepare_layer_restore(data, m);
    c_canvas_size_temp temp(this, w0, h0);
    listeners.notify([&](PicListener* l) { l->on_canvas_resizing(this, w0, h0); });

    // From here on nothing is allocated.
    if (record->saved_selection)
        std::swap(temp.paper->selection, record->saved_selection);
    else
        copy_window_at(*temp.paper->selection, w0, h0, -m.left, -m.top, *selection, width, height);
    width = w0;
    height = h0;
    tile_columns = tiles_for(w0);
    tile_rows = tiles_for(h0);
    temp.exchange();
    for (UndoCanvasSize::c_layer_data* data : record->layer_data) {
        install_layer_resize(data, &m);
        shift_layer_vectors(data->layer, -m.left, -m.top);
    }
    for (int i = 0; i < alpha_channels.size(); ++i)
        alpha_channels[i]->tiles.reset(record->old_channel_grids[i]);
    record->old_channel_grids.resize(0);
    listeners.notify([&](PicListener* l) { l->on_canvas_resized(this); });

    delete_tree();
    rebuild_tree();
    check_sizes(w0, h0);
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c)
            mark_tile_dirty(nullptr, c, r);
    return redo.release();
}

}  // namespace paint
