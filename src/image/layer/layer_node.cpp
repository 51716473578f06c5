#include "image/layer/layer_node.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_modes.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"
#include "image/layer/layer.h"
#include "image/layer/layer_blend.h"
#include "image/object/image_object.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/exception.h"

namespace paint {

LayerNode::pool_split LayerNode::split = LayerNode::pool_split::batched;

// The scratch records of a composition: one takes a layer tile with
// floating objects drawn over it, one a tile with its mask applied, and a
// run of picture tiles on one thread may keep its work tile in the third.
// They are written over from tile to tile, so one set serves every tile a
// thread composites in turn; their buffers go back to the document's
// manager at the end.
struct compose_scratch {
    explicit compose_scratch(TileMgr* mgr) : mgr(mgr) {}
    ~compose_scratch()
    {
        mgr->release(&objects);
        mgr->release(&masked);
        mgr->release(&work);
    }
    compose_scratch(const compose_scratch&) = delete;
    compose_scratch& operator=(const compose_scratch&) = delete;

    TileMgr* mgr;
    standalone_tile objects;
    standalone_tile masked;
    standalone_tile work;
};

namespace {

// The layer pixels of the next picture tile a thread will composite,
// asked of memory one layer tile at a time while the current tile is
// blended, so that the reads from memory overlap the blend instead of
// stalling it (one thread on the page benchmark: 450 layer-megapixels per
// second without, 680 with; the variants tried are in
// bench/page_recomposite_notes.md). A prefetch never faults, so a buffer
// given back meanwhile costs only the request.
struct tile_prefetch {
    static constexpr int capacity = 64;
    // Every member has its initial value written here, so the thread's copy
    // is set up with the thread rather than behind a check on every use.
    const unsigned char* pixels[capacity] = {};
    int count = 0;
    int next = 0;
    int line = 0;  // of the tile next asks for

    // Only plain tiles: their pixels are the buffer's 16384 bytes.
    void add(const t_tile<64, 4>* tile)
    {
        if (tile_has_data(tile) && tile->type == tile_type_full && tile->kind <= tile_kind_raw_fixed && count < capacity)
            pixels[count++] = tile->data;
    }
    // The tiles below root in the order the composition of the tile reads
    // them, so that each is asked for about one picture tile ahead of its
    // first read: every level's folders and clipping groups made anew first,
    // as compose walks them (a folder's members, their own levels first,
    // then a base with clipped layers and those layers), then the top
    // level's nodes bottom to top, as the page's blends take them. Walked in
    // list order (the children's, top to bottom) the blends' first layers
    // came last, asked for just before they were read. A level made anew is
    // made in a thread's buffer and streamed into its tile, never read from
    // it, so it is not asked for. Walked with a stack of its own so that a
    // tree of any depth costs no call stack (the thread's, kept from tile to
    // tile so that a tile costs no allocation).
    void add_below(const LayerNode* root, int column, int row)
    {
        struct frame {
            const LayerNode* node;
            int step;  // its bases, one step for their tiles, its clipped layers, one step for theirs
        };
        thread_local std::vector<frame> open;
        open.clear();
        // Whether compose makes the node's folder composite or clipping
        // group anew in this tile.
        auto made_anew = [&](const LayerNode* node) {
            if (!node->layer->effective_visible || (node->bases.empty() && node->clipped.empty()))
                return false;
            const LayerTileInfo* state = node->layer->tile_states->find(column, row);
            return state && state->change_count > state->composed_count;
        };
        auto add_own = [&](Layer* layer) {
            add(layer->find_base_tile(column, row));
            add(layer->image->display->find(column, row));
        };
        // The tiles a level's merge or blend reads of its nodes: the pixels,
        // composite or clipping group each keeps, for every node not made
        // anew.
        auto add_level = [&](const ptrvector<LayerNode>& nodes) {
            for (const LayerNode* node : nodes) {
                Layer* layer = node->layer;
                if (!layer->effective_visible || made_anew(node))
                    continue;
                add_own(layer);
                if (layer->clip_cache)
                    add(layer->clip_cache->find(column, row));
            }
        };
        // Frames are written where they lie (see compose).
        auto enter = [&](const LayerNode* node) {
            frame& f = open.emplace_back();
            f.node = node;
            f.step = 0;
        };
        enter(root);
        while (!open.empty() && count < capacity) {
            const LayerNode* node = open.back().node;
            const int step = open.back().step++;
            const int bases = node->bases.size();
            const int clipped = node->clipped.size();
            if (step < bases) {
                if (made_anew(node->bases[step]))
                    enter(node->bases[step]);
            } else if (step == bases) {
                add_level(node->bases);
                // A clipping group starts from its base's pixels; a folder's
                // from its composite, just made.
                if (clipped > 0 && !node->layer->is_folder())
                    add_own(node->layer);
            } else if (step <= bases + clipped) {
                if (made_anew(node->clipped[step - bases - 1]))
                    enter(node->clipped[step - bases - 1]);
            } else {
                add_level(node->clipped);
                open.pop_back();
            }
        }
    }
};

constinit thread_local tile_prefetch next_tile;

// The composites a thread keeps while it composites one picture tile alone
// (a folder's, a clipping group's): each is made in a buffer of the
// thread's own, which stays in the first-level cache, and then streamed
// into its tile past the caches. The tile's lines are thus never read from
// memory only to be overwritten, and whatever reads the composite later in
// the same picture tile (the blend onto the page) reads the buffer instead
// of lines just sent to memory; a clipping group takes its base's buffer
// over, the base's composite being in its tile already. The buffer
// and the tile hold the same bytes, so a reader that is not told of the
// buffer still reads the right pixels. Only for plain tiles (their pixels
// are the buffer's 16384 bytes); with every buffer in use a composite is
// written in place as before.
struct kept_composites {
    static constexpr int capacity = 2;
    alignas(64) unsigned char buffers[capacity][tile_sizes<64, 4>::full];
    const unsigned char* tiles[capacity] = {};
    int count = 0;
    bool active = false;

    bool takes(const t_tile<64, 4>* tile) const
    {
        return active && tile_has_data(tile) && tile->type == tile_type_full && tile->kind <= tile_kind_raw_fixed &&
            (reinterpret_cast<std::uintptr_t>(tile->data) & 15) == 0;
    }
    // The buffer a composite bound for the tile is to be made in, or null
    // where it is written in place.
    unsigned char* begin(const t_tile<64, 4>* tile) { return takes(tile) && count < capacity ? buffers[count] : nullptr; }
    // The buffer that keeps pixels, taken over for a composite bound for the
    // tile that starts as a copy of them (a clipping group over its base),
    // or null. What pixels belong to is already in its own tile.
    unsigned char* take_over(const t_tile<64, 4>* tile, const unsigned char* pixels)
    {
        if (!takes(tile))
            return nullptr;
        const unsigned char* buffer = find(pixels);
        return buffer == pixels ? nullptr : buffers[(buffer - buffers[0]) / tile_sizes<64, 4>::full];
    }
    // The composite made in begin's or take_over's buffer: streamed into the
    // tile and kept for it.
    void end(t_tile<64, 4>* tile, const unsigned char* made)
    {
        stream_bytes(tile->data, made, tile_sizes<64, 4>::full);
        const int i = int((made - buffers[0]) / tile_sizes<64, 4>::full);
        for (const unsigned char*& other : tiles)
            if (other == tile->data)
                other = nullptr;  // a buffer given back and handed out again
        tiles[i] = tile->data;
        count = std::max(count, i + 1);
    }
    // The kept copy of a tile's pixels, or pixels themselves.
    const unsigned char* find(const unsigned char* pixels) const
    {
        for (int i = 0; i < count; ++i)
            if (tiles[i] == pixels)
                return buffers[i];
        return pixels;
    }
};

thread_local kept_composites kept;

// Composites one picture tile with the kept composites in use, and forgets
// them at the end.
class keeping_composites {
public:
    keeping_composites() : was(kept.active) { kept.active = true; }
    ~keeping_composites()
    {
        kept.active = was;
        kept.count = 0;
    }
    keeping_composites(const keeping_composites&) = delete;
    keeping_composites& operator=(const keeping_composites&) = delete;

private:
    bool was;
};

// A tile is blended in bands of four rows. Before each band sixteen lines
// of the next tile's layers are asked of memory, so that the requests go out
// spread through the blend instead of in one burst of a layer tile's 256
// lines that fills the line-fill buffers and stalls on its own prefetches.
// At that pace (one line per sixteen pixels blended, twice a layer tile's
// own) the next tile is all asked for by about the middle of this one's
// blends, and its lines have the rest to arrive. Two rows and eight lines
// (the same pace) measured 995 layer-megapixels per second on one thread of
// the page benchmark, four rows and sixteen lines 975, within the swing, and
// the burst 875; four rows halve the calls into the kernels, which were
// about a fifth of a normal blend's instructions (a sixteenth fewer for the
// normal page in all; bench/page_recomposite_notes.md).
constexpr int tile_lines = tile_sizes<64, 4>::full / 64;
constexpr int band_pixels = 4 * tile_edge;
constexpr int band_lines = 16;
static_assert(tile_pixel_count % band_pixels == 0, "bands cover a tile exactly");

// The next tile's lines are asked for into every cache level (prefetcht0).
// With both alternating pass by pass in one process over the normal page
// (2048 x 2048, one AVX2 core of the 8-processor AMD EPYC Zen 5, load 9-11)
// the passes were faster than with prefetcht2 in nine runs of ten, by 2 % in
// the mean (the same comparison of one variant with itself read 1 % either
// way); on the Xeon the two measured within the swing
// (bench/page_recomposite_notes.md).
constexpr int next_tile_locality = 3;

// Asks for the next lines of the queue (all of them with lines < 0), one
// run of a layer tile's lines at a time with the queue's place in
// registers: the same lines in the same order as one line a step.
void prefetch_lines(int lines)
{
    tile_prefetch& q = next_tile;
    int next = q.next, line = q.line;
    while (lines != 0 && next < q.count) {
        const int run = lines < 0 || lines > tile_lines - line ? tile_lines - line : lines;
        const unsigned char* const p = q.pixels[next] + 64 * line;
        for (int k = 0; k < run; ++k)
            __builtin_prefetch(p + 64 * k, 0, next_tile_locality);
        if (lines > 0)
            lines -= run;
        line += run;
        if (line == tile_lines) {
            line = 0;
            ++next;
        }
    }
    q.next = next;
    q.line = line;
}

// prefetch_lines(band_lines) written out for the common case, a band's lines
// all in the layer tile the queue has reached (its runs stay whole bands, as
// every request is a whole number of them): a tenth of a pass's instructions
// went to the general loop's counting.
inline void prefetch_band()
{
    static_assert(tile_lines % band_lines == 0, "a layer tile's lines are whole bands");
    tile_prefetch& q = next_tile;
    const int line = q.line;
    if (q.next >= q.count || line > tile_lines - band_lines) {
        prefetch_lines(band_lines);
        return;
    }
    const unsigned char* const p = q.pixels[q.next] + 64 * line;
#pragma GCC unroll 8
    for (int k = 0; k < band_lines; ++k)
        __builtin_prefetch(p + 64 * k, 0, next_tile_locality);
    if (line + band_lines == tile_lines) {
        q.line = 0;
        ++q.next;
    } else {
        q.line = line + band_lines;
    }
}

// Before compositing a tile: what is still unasked of it is asked now, and
// the tile after it (none when column is negative) is queued.
void prefetch_next(const LayerNode* root, int column, int row)
{
    prefetch_lines(-1);
    next_tile = {};
    if (column >= 0)
        next_tile.add_below(root, column, row);
}

// Runs band(first, count) over a whole tile band by band, asking for the
// next tile's lines before each band. A layer with a plug-in's blend takes
// the tile in one piece, as the plug-in has always been given it.
template <class Band>
void in_bands(const Layer* layer, const Band& band)
{
    if (layer->blend_func) {
        prefetch_lines(tile_lines);
        band(0, tile_pixel_count);
        return;
    }
    for (int first = 0; first < tile_pixel_count; first += band_pixels) {
        prefetch_band();
        band(first, band_pixels);
    }
}

bool floats_on(const FloatObject* object, const Layer* layer) { return object && object->layer == layer; }

bool float_lies_on(const Pic* doc, const Layer* layer)
{
    return floats_on(doc->float_object.get(), layer) || floats_on(doc->float_object2, layer);
}

// A layer tile as it is composited: the document's floating objects on the
// layer drawn over it, then the layer's mask applied.
t_tile<64, 4>* prepared_tile(Pic* doc, Layer* layer, t_tile<64, 4>* tile, int column, int row, compose_scratch& s)
{
    // An object tile that the drawing would only copy (an opaque one over
    // the transparent hole a lift left) is read where it lies: a free
    // transform's preview drew every tile of the object so, a tenth of its
    // compositing's instructions. A composition only reads its sources.
    auto draw = [&](const ImageObject* object) {
        if (const t_tile<64, 4>* as_is = object_tile_as_drawn(tile, column, row, object))
            return const_cast<t_tile<64, 4>*>(as_is);
        return draw_object_on_tile(doc->tile_mgr, &s.objects, tile, column, row, object);
    };
    if (floats_on(doc->float_object.get(), layer))
        tile = draw(doc->float_object.get());
    if (floats_on(doc->float_object2, layer))
        tile = draw(doc->float_object2);
    return apply_layer_mask(layer, tile, column, row, &s.masked);
}

// The weight stream of a layer's pixels: their own alpha (stride 4) at full
// opacity, else the alpha through the layer's opacity table into weights.
const unsigned char* weights_for(const Layer* layer, const unsigned char* pixels, unsigned char* weights, int& stride)
{
    if (layer->effective_opacity == 255) {
        stride = 4;
        return pixels + 3;
    }
    layer_alpha_weights(layer, weights, pixels + 3, 4, tile_pixel_count);
    stride = 1;
    return weights;
}

// One layer's blend over a tile, worked out once for the tile instead of
// for every band: its kernel (none for a plug-in's blend, which goes
// through the layer), and below full opacity whether its weights can be
// computed from the opacity (its table is that opacity's, as a layer's
// always is) instead of looked up one by one. The same bytes either way.
class band_blend {
public:
    explicit band_blend(const Layer* layer)
        : layer(layer),
          entry(layer->blend_func && layer->blend_func->blend ? nullptr : composite_kernel_for(layer->blend_key)),
          kernel(entry ? composite_kernel_path(entry) : nullptr),
          computed(layer->effective_opacity != 255 && is_opacity_table(layer->opacity_table, layer->opacity_table[255])),
          normal_opacity(computed && entry == blend_row_normal ? normal_opacity_path() : nullptr),
          normal_onto(entry == blend_row_normal && (layer->effective_opacity == 255 || computed) ? normal_onto_path()
                                                                                                 : nullptr)
    {
    }

    // Whether the blend can read the pixels it goes over from elsewhere
    // than its destination (the overload with below).
    bool blends_onto() const { return normal_onto != nullptr; }

    // Blends pixels first to first + count - 1 of a layer tile into the same
    // pixels of dest, weighted by their alpha (through the layer's opacity
    // into weights, count bytes, below full opacity).
    void operator()(unsigned char* dest, const unsigned char* source, unsigned char* weights, int first, int count) const
    {
        const unsigned char* pixels = source + 4 * first;
        dest += 4 * first;
        if (layer->effective_opacity == 255) {
            run(dest, pixels, pixels + 3, 4, count);
            return;
        }
        if (normal_opacity) {
            // The weights worked out in the kernel's registers: the same bytes.
            normal_opacity(dest, pixels, layer->opacity_table[255], count);
            return;
        }
        if (computed)
            scale_alpha_by_opacity(layer->opacity_table[255], weights, pixels + 3, 4, count);
        else
            layer_alpha_weights(layer, weights, pixels + 3, 4, count);
        run(dest, pixels, weights, 1, count);
    }

    // The same blend over the same pixels of below, written to dest, which
    // is not read (as a copy of below followed by the blend); blends_onto.
    void operator()(unsigned char* dest, const unsigned char* below, const unsigned char* source, int first,
        int count) const
    {
        const int opacity = layer->effective_opacity == 255 ? 255 : layer->opacity_table[255];
        normal_onto(dest + 4 * first, below + 4 * first, source + 4 * first, opacity, count);
    }

private:
    void run(unsigned char* dest, const unsigned char* pixels, const unsigned char* weights, int stride, int count) const
    {
        if (kernel)
            kernel(dest, pixels, weights, stride, count);
        else
            blend_row(dest, pixels, weights, stride, count, layer);
    }

    const Layer* layer;
    composite_kernel entry;   // the kernel of the layer's mode, which picks its path
    composite_kernel kernel;  // the path it picks, taken for every band
    bool computed;
    normal_opacity_kernel normal_opacity;
    normal_onto_kernel normal_onto;  // the normal kernel at full opacity or through a computed one
};

void blend_band(unsigned char* dest, const unsigned char* source, unsigned char* weights, int first, int count,
    const Layer* layer)
{
    const band_blend blend(layer);
    blend(dest, source, weights, first, count);
}

// The table a layer's alpha goes through in a merge: the shared identity
// table at full opacity (the kernels then take the alpha as it is, without
// comparing the table with an opacity table's every band), else its own.
const unsigned char* merge_alpha_table(const Layer* layer)
{
    const unsigned char* table = layer->opacity_table;
    return table[255] == 255 && is_opacity_table(table, 255) ? identity_alpha_table() : table;
}

// The runs of one layer's blend, queued one per stack frame and run together
// when the last is queued; every task is gone before this returns.
void queue_blend_runs(c_task_mgr* pool, unsigned char* dest, const unsigned char* source, const unsigned char* alpha,
    int stride, int remaining, int chunk, const Layer* layer)
{
    if (remaining <= 0) {
        pool->execute();
        return;
    }
    const int n = remaining < chunk ? remaining : chunk;
    c_blend_tile task(dest, source, alpha, stride, n, layer);
    task.keep = 1;
    pool->add_task(&task);
    queue_blend_runs(pool, dest + 4 * n, source + 4 * n, alpha + stride * n, stride, remaining - n, chunk, layer);
}

int processors_for(const c_task_mgr* pool) { return pool->worker_count() + 1; }

// The pixels of one of pieces runs a tile's blend is cut into: a share of
// the tile rounded up to a whole number of the widest kernel's steps, so
// that every run ends where a kernel step ends. The normal kernel's last
// one to three pixels of a run take its scalar formula, which may give 1
// more or less than the vector one: cut anywhere else, a pixel's bytes
// would depend on the number of processors and on how many tiles were
// composited together.
int run_pixels(int pieces)
{
    constexpr int step = 16;
    const int share = (tile_pixel_count + pieces - 1) / pieces;
    return std::min(tile_pixel_count, (share + step - 1) / step * step);
}

// The pixels of one top-level layer, ready for the batched blend. A layer
// below full opacity is weighted through its opacity table by the task that
// blends it.
struct layer_run {
    const Layer* layer;
    const unsigned char* pixels;
};

// One range of pixels of a picture tile: filled with the background when
// there is one, blended through every prepared layer bottom to top, then
// handed to the finishing step when the range is the whole tile.
class c_blend_layers : public c_task {
public:
    c_blend_layers(unsigned char* dest, int first, int count, const std::vector<layer_run>* runs)
        : dest(dest), first(first), count(count), runs(runs)
    {
    }
    void run() override
    {
        if (fill)
            std::memcpy(dest + 4 * first, fill + 4 * first, std::size_t(4 * count));
        unsigned char weights[tile_pixel_count];
        for (const layer_run& r : *runs)
            blend_band(dest, r.pixels, weights, first, count, r.layer);
        if (finish)
            (*finish)(index);
    }

    unsigned char* dest;
    int first;
    int count;
    const std::vector<layer_run>* runs;
    const unsigned char* fill = nullptr;
    const std::function<void(int)>* finish = nullptr;
    int index = 0;
};

// One picture tile from start to end on one thread: the background, the
// folder and clipping-group composites below it, the blend of every
// top-level layer, then the finishing step.
class c_compose_tile : public c_task {
public:
    c_compose_tile(LayerNode* root, Pic* doc, t_tile<64, 4>* tile, int column, int row)
        : root(root), doc(doc), tile(tile), column(column), row(row)
    {
    }
    void run() override
    {
        root->compose_root_alone(doc, tile, column, row, nullptr, fill);
        if (finish)
            (*finish)(index);
    }

    LayerNode* root;
    Pic* doc;
    t_tile<64, 4>* tile;
    int column, row;
    const unsigned char* fill = nullptr;
    const std::function<void(int)>* finish = nullptr;
    int index = 0;
};

// A run of picture tiles (tiles first to last - 1 of the lists) one after
// the other in one work tile, taken from the document's manager for the
// run's duration; each tile is handed to finish with its place. The next
// tile's layers are asked of memory while one is blended.
class c_compose_scratch_tiles : public c_task {
public:
    c_compose_scratch_tiles(LayerNode* root, Pic* doc, const int* columns, const int* rows, int first, int last,
        const unsigned char* fill, const LayerNode::tile_finish* finish)
        : root(root), doc(doc), columns(columns), rows(rows), first(first), last(last), fill(fill), finish(finish)
    {
    }
    void run() override
    {
        // The scratch records give their buffers back however the task
        // ends; they serve every tile of the run, the work tile among them.
        compose_scratch scratch(doc->tile_mgr);
        t_tile<64, 4>* work = &scratch.work;
        doc->tile_mgr->alloc(work);
        prefetch_next(root, columns[first], rows[first]);
        for (int i = first; i < last; ++i) {
            prefetch_next(root, i + 1 < last ? columns[i + 1] : -1, i + 1 < last ? rows[i + 1] : -1);
            root->compose_root_alone(doc, work, columns[i], rows[i], &scratch, fill);
            (*finish)(work, columns[i], rows[i]);
        }
    }

    LayerNode* root;
    Pic* doc;
    const int* columns;
    const int* rows;
    int first, last;
    const unsigned char* fill;
    const LayerNode::tile_finish* finish;
};

void check_plain_work_tile(const t_tile<64, 4>* tile)
{
    if (!tile_has_data(tile) || tile->kind > tile_kind_raw_fixed || tile->type != tile_type_full)
        throw Exception("error", "layer_node.work_tile_not_plain");  // a work tile is plain pixels
}

}  // namespace

void LayerNode::compose_whole_tiles(c_task_mgr* pool, Pic* doc, t_tile<64, 4>* const* picture_tiles,
    const int* columns, const int* rows, int count, const unsigned char* background,
    const std::function<void(int)>* finish)
{
    for (int i = 0; i < count; ++i)
        check_plain_work_tile(picture_tiles[i]);
    prepare_clip_caches(doc);
    std::vector<std::unique_ptr<c_compose_tile>> tasks;
    tasks.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        tasks.emplace_back(new c_compose_tile(this, doc, picture_tiles[i], columns[i], rows[i]));
        tasks.back()->keep = 1;
        tasks.back()->fill = background;
        tasks.back()->finish = finish;
        tasks.back()->index = i;
        pool->add_task(tasks.back().get());
    }
    pool->execute();
}

void LayerNode::compose_root_tiles_apart(c_task_mgr* pool, Pic* doc, const int* columns, const int* rows, int count,
    const unsigned char* background, const tile_finish& finish)
{
    prepare_clip_caches(doc);
    if (!pool) {
        if (count > 0)
            c_compose_scratch_tiles(this, doc, columns, rows, 0, count, background, &finish).run();
        return;
    }
    // Runs of up to eight neighbouring tiles per task: each thread then
    // knows its next tile and asks for its layers ahead, and a page still
    // gives every thread well over a hundred tasks to take as it comes free.
    const int processors = pool->worker_count() + 1;
    const int run = std::clamp(count / (16 * processors), 1, 8);
    std::vector<std::unique_ptr<c_compose_scratch_tiles>> tasks;
    tasks.reserve(std::size_t((count + run - 1) / run));
    for (int first = 0; first < count; first += run) {
        tasks.emplace_back(new c_compose_scratch_tiles(
            this, doc, columns, rows, first, std::min(count, first + run), background, &finish));
        tasks.back()->keep = 1;
        pool->add_task(tasks.back().get());
    }
    pool->execute();
}

void c_blend_tile::run() { blend_row(dest, source, alpha, alpha_stride, count, layer); }

LayerNode::LayerNode(Layer* layer) : layer(layer) {}

LayerNode::~LayerNode()
{
    // The nodes below are taken apart here one by one rather than each by
    // its owner's destructor in turn, which a deep tree would nest as deep.
    std::vector<std::unique_ptr<LayerNode>> pending;
    while (!children.empty())
        pending.push_back(children.take(children.size() - 1));
    while (!pending.empty()) {
        std::unique_ptr<LayerNode> node = std::move(pending.back());
        pending.pop_back();
        while (!node->children.empty())
            pending.push_back(node->children.take(node->children.size() - 1));
    }
}

namespace {

// This node and every node below it, each before the nodes of its level;
// walked without recursion.
std::vector<LayerNode*> nodes_from(LayerNode* top)
{
    std::vector<LayerNode*> nodes{top};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (LayerNode* child : nodes[i]->children)
            nodes.push_back(child);
    return nodes;
}

}  // namespace

void LayerNode::link_clip_groups()
{
    // Deepest levels first, as each level's own link once did after those
    // below it.
    const std::vector<LayerNode*> nodes = nodes_from(this);
    for (auto at = nodes.rbegin(); at != nodes.rend(); ++at)
        (*at)->link_own_clip_groups();
}

void LayerNode::link_own_clip_groups()
{
    LayerNode* base = nullptr;
    for (int i = children.size() - 1; i >= 0; --i) {
        LayerNode* child = children[i];
        if (!base || !child->layer->clipped) {
            bases.push_back(child);
            child->owner = this;
            base = child;
        } else {
            base->clipped.push_back(child);
            child->owner = base;
        }
    }
    for (LayerNode* child : children)
        child->layer->doc->invalidate_layer(child->layer);
}

Layer* LayerNode::mark_tile(int column, int row)
{
    if (layer)
        if (LayerTileInfo* state = layer->tile_states->at(column, row))
            ++state->change_count;
    return owner ? owner->layer : nullptr;
}

t_tile<64, 4>* LayerNode::display_tile(int column, int row) const { return layer->display_tile(column, row); }

t_tile<64, 4>* LayerNode::source_tile(int column, int row) const
{
    if (layer->clip_cache)
        return layer->clip_cache->find(column, row);
    return display_tile(column, row);
}

bool LayerNode::has_content(Pic* doc, int column, int row, content_answers* known) const
{
    auto floats_here = [&](const Layer* on) {
        return (floats_on(doc->float_object.get(), on) && doc->float_object->covers_tile(column, row)) ||
            (floats_on(doc->float_object2, on) && doc->float_object2->covers_tile(column, row));
    };
    auto own_pixels = [&](const LayerNode* node) { return tile_has_data(node->layer->display_tile(column, row)); };
    if (layer && floats_here(layer))
        return true;
    if (bases.empty())
        return layer && own_pixels(this);
    // The bases of every level below, depth first on a path of its own. A
    // folder's answer (whether anything below it shows, its own floating
    // object aside) is kept in known, so that the folders above it, asked
    // later in the same composition, do not walk its levels again.
    struct step {
        const LayerNode* node;
        int next;
    };
    std::vector<step> path{{this, 0}};
    while (!path.empty()) {
        step& top = path.back();
        if (top.next == top.node->bases.size()) {
            if (known)
                (*known)[top.node] = false;
            path.pop_back();
            continue;
        }
        const LayerNode* base = top.node->bases[top.next++];
        bool found = false;
        if (floats_here(base->layer)) {
            found = true;
        } else if (base->bases.empty()) {
            found = own_pixels(base);
        } else {
            const auto answer = known ? known->find(base) : content_answers::iterator();
            if (!known || answer == known->end()) {
                path.push_back({base, 0});
                continue;
            }
            found = answer->second;
        }
        if (found) {
            if (known)
                for (const step& open : path)
                    (*known)[open.node] = true;
            return true;
        }
    }
    return false;
}

LayerTileInfo* LayerNode::compose_begin(Pic* doc, int column, int row)
{
    if (!layer)
        return nullptr;  // the root is composited by compose_root
    // A folder keeps its previous composite while a floating object sits on
    // it.
    if (float_lies_on(doc, layer) && layer->is_folder())
        return nullptr;
    if (!layer->effective_visible)
        return nullptr;
    layer->render_tile(column, row);
    LayerTileInfo* state = layer->tile_states->find(column, row);
    // A layer of its own (no folder, no clipped layers) has nothing to
    // compose: one whose states were never made keeps them so.
    if (!state && (layer->is_folder() || !bases.empty() || !clipped.empty()))
        state = layer->tile_states->at(column, row);
    if (!state || state->change_count <= state->composed_count)
        return nullptr;  // nothing below this layer changed since the last composition
    return state;
}

void LayerNode::compose(Pic* doc, int column, int row)
{
    // The levels below are walked with a stack of frames of their own, so
    // that a tree nested however deep costs no more call stack than one
    // level: each node's bases first, then its folder composite, then its
    // clipped layers, then its clipping group.
    struct frame {
        LayerNode* node;
        LayerTileInfo* state;
        int next;  // bases, then one step for the folder composite, then the clipped layers
    };
    thread_local std::vector<frame> spare;
    std::vector<frame> open;
    open.swap(spare);
    open.clear();
    // A frame is written member by member where it lies: built aside and
    // copied in, its two pointers were stored apart and read back as one
    // wide load, which waits for both stores to reach the cache (about a
    // thirtieth of a normal page's recomposite on one core).
    auto enter = [&](LayerNode* node) {
        if (LayerTileInfo* state = node->compose_begin(doc, column, row)) {
            frame& f = open.emplace_back();
            f.node = node;
            f.state = state;
            f.next = 0;
        }
    };
    // The folders' content checks of this tile, which the folders above
    // them use again.
    content_answers known;
    enter(this);
    while (!open.empty()) {
        LayerNode* node = open.back().node;
        const int step = open.back().next++;
        const int bases_count = node->bases.size();
        if (step < bases_count) {
            LayerNode* base = node->bases[step];
            if (base->layer->effective_visible)
                enter(base);
            continue;
        }
        if (step == bases_count) {
            node->compose_folder(doc, column, row, known);
            continue;
        }
        if (step - bases_count - 1 < node->clipped.size()) {
            LayerNode* clipped_node = node->clipped[step - bases_count - 1];
            if (clipped_node->layer->effective_visible)
                enter(clipped_node);
            continue;
        }
        node->compose_clip_group(doc, column, row);
        open.back().state->composed_count = open.back().state->change_count;
        open.pop_back();
    }
    spare.swap(open);
}

void LayerNode::compose_folder(Pic* doc, int column, int row, content_answers& known)
{
    if (!bases.empty()) {
        if (has_content(doc, column, row, &known)) {
            t_tile<64, 4>* own = layer->base_tile(column, row);
            if (!own)
                return;
            if (!own->data)
                doc->tile_mgr->alloc(own);
            unsigned char* const hot = kept.begin(own);
            t_tile_w<64, 4> out(own);
            unsigned char* const made = hot ? hot : out.pixels;
            compose_scratch scratch(doc->tile_mgr);
            // The folder's composite starts empty: the first layer merged
            // into it writes it whole instead of a clear and a merge. That
            // layer is held back where it lies in its own tile, and the
            // layer after it, in a built-in mode, is merged over it in the
            // same pass (merge_over_first), the same bytes without writing
            // the first layer's merge out and reading it back.
            bool empty = true;
            struct first_layer {
                const Layer* layer;
                const unsigned char* pixels;
                const unsigned char* table;
            };
            std::optional<first_layer> first;
            auto write_first = [&] {
                if (!first)
                    return;
                in_bands(first->layer, [&](int from, int count) {
                    merge_row_over_empty(made + 4 * from, first->pixels + 4 * from, count, first->table);
                });
                first.reset();
                empty = false;
            };
            for (LayerNode* base : bases) {
                if (!base->layer->effective_visible)
                    continue;
                t_tile<64, 4>* source =
                    prepared_tile(doc, base->layer, base->source_tile(column, row), column, row, scratch);
                if (!tile_has_data(source))
                    continue;
                t_tile_r<64, 4> in(source);
                if (!in.pixels) {
                    prefetch_lines(tile_lines);
                    continue;
                }
                const unsigned char* const upper_pixels = kept.find(in.pixels);
                const Layer* upper = base->layer;
                if (!upper->blend_func) {
                    const merge_kernel merge = merge_kernel_for(upper->blend_key);
                    const unsigned char* upper_table = merge_alpha_table(upper);
                    // Pixels that stay where they are until the next layer
                    // is merged: not expanded or drawn into scratch records.
                    const bool in_place =
                        in.pixels != in.scratch && source != &scratch.objects && source != &scratch.masked;
                    if (empty && !first && in_place) {
                        first = first_layer{upper, upper_pixels, upper_table};
                        continue;
                    }
                    const std::optional<merge_mode> mode = first ? built_in_merge(merge) : std::nullopt;
                    if (mode) {
                        // Two layer tiles a band: the next tile's lines are
                        // asked for at the pace of two bands.
                        for (int from = 0; from < tile_pixel_count; from += band_pixels) {
                            prefetch_band();
                            prefetch_band();
                            merge_over_first(*mode, made + 4 * from, first->pixels + 4 * from,
                                upper_pixels + 4 * from, band_pixels, first->table, upper_table);
                        }
                        first.reset();
                        empty = false;
                        continue;
                    }
                    write_first();
                    in_bands(upper, [&](int from, int count) {
                        unsigned char* lower = made + 4 * from;
                        const unsigned char* pixels = upper_pixels + 4 * from;
                        if (empty)
                            merge_row_over_empty(lower, pixels, count, upper_table);
                        else
                            merge(lower, lower, pixels, count, identity_alpha_table(), upper_table);
                    });
                } else {
                    write_first();
                    prefetch_lines(tile_lines);
                    if (empty)
                        std::memset(made, 0, tile_sizes<64, 4>::full);
                    merge_tile(made, upper_pixels, upper);
                }
                empty = false;
            }
            write_first();
            if (empty)
                std::memset(made, 0, tile_sizes<64, 4>::full);
            if (hot)
                kept.end(own, hot);
        } else if (t_tile<64, 4>* own = layer->find_base_tile(column, row)) {
            doc->tile_mgr->release(own);
        }
    } else if (layer->is_folder()) {
        doc->tile_mgr->release(layer->find_base_tile(column, row));  // an empty folder
    }
}

void LayerNode::compose_clip_group(Pic* doc, int column, int row)
{
    if (clipped.empty()) {
        // Read before it is written: tiles composited at once on several
        // threads all find it gone already (prepare_clip_caches).
        if (layer->clip_cache)
            layer->clip_cache.reset();
        return;
    }
    if (!layer->clip_cache)
        layer->clip_cache = std::make_unique<Tiles>(doc->tile_mgr, doc->tile_columns, doc->tile_rows);
    t_tile<64, 4>* base = display_tile(column, row);
    t_tile<64, 4>* cache = layer->clip_cache->tile_at(column, row);
    if (!cache)
        return;
    if (!tile_has_data(base)) {
        doc->tile_mgr->release(cache);  // clipped layers over nothing show nothing
        return;
    }
    if (!cache->data)
        doc->tile_mgr->alloc(cache);
    // The base's composite kept by this thread becomes the group's;
    // otherwise the group starts as a copy of the base.
    unsigned char* hot = nullptr;
    {
        t_tile_r<64, 4> below(base);
        if (below.pixels && !(hot = kept.take_over(cache, below.pixels)) && (hot = kept.begin(cache)))
            std::memcpy(hot, below.pixels, tile_sizes<64, 4>::full);
    }
    if (!hot)
        copy_tile_data(cache, base);
    t_tile_w<64, 4> out(cache);
    unsigned char* const made = hot ? hot : out.pixels;
    compose_scratch scratch(doc->tile_mgr);
    unsigned char weights[tile_pixel_count];
    for (LayerNode* node : clipped) {
        Layer* top = node->layer;
        if (!top->effective_visible)
            continue;
        t_tile<64, 4>* source = prepared_tile(doc, top, top->render_tile(column, row), column, row, scratch);
        if (!tile_has_data(source))
            continue;
        t_tile_r<64, 4> in(source);
        if (!in.pixels)
            continue;
        // The composite kernels leave the cache's alpha alone, so the clipped
        // layers show only where the base has alpha.
        const unsigned char* const pixels = kept.find(in.pixels);
        const band_blend blend(top);
        in_bands(top, [&](int first, int count) { blend(made, pixels, weights, first, count); });
    }
    if (hot)
        kept.end(cache, hot);
}

void LayerNode::compose_root(Pic* doc, t_tile<64, 4>* picture_tile, int column, int row)
{
    c_task_mgr* pool = get_task_mgr("blend");
    if (pool && split == pool_split::batched) {
        compose_root_tiles(doc, &picture_tile, &column, &row, 1);
        return;
    }
    compose_root_on(pool, doc, picture_tile, column, row);
}

void LayerNode::compose_root_alone(Pic* doc, t_tile<64, 4>* picture_tile, int column, int row,
    compose_scratch* scratch, const unsigned char* background)
{
    const keeping_composites keeping;
    compose_root_on(nullptr, doc, picture_tile, column, row, scratch, background);
}

void LayerNode::compose_root_on(c_task_mgr* pool, Pic* doc, t_tile<64, 4>* picture_tile, int column, int row,
    compose_scratch* reuse, const unsigned char* background)
{
    for (LayerNode* base : bases)
        base->compose(doc, column, row);
    t_tile_w<64, 4> out(picture_tile);
    if (!out.pixels)
        return;
    // The background still to go into the picture tile: the first layer
    // blended reads it as the pixels it goes over where its blend can, so
    // the tile is written once instead of filled and then blended.
    const unsigned char* below = background;
    auto fill = [&] {
        if (below)
            std::memcpy(out.pixels, below, tile_sizes<64, 4>::full);
        below = nullptr;
    };

    // Each layer's prepared source is blended before the next one is
    // prepared, so one set of scratch records serves them all.
    std::optional<compose_scratch> own;
    compose_scratch& scratch = reuse ? *reuse : own.emplace(doc->tile_mgr);
    unsigned char weights[tile_pixel_count];
    for (LayerNode* node : bases) {
        Layer* layer = node->layer;
        if (!layer->effective_visible)
            continue;
        t_tile<64, 4>* source = prepared_tile(doc, layer, node->source_tile(column, row), column, row, scratch);
        if (!tile_has_data(source))
            continue;
        t_tile_r<64, 4> in(source);
        if (!in.pixels)
            continue;
        if (pool) {
            fill();
            int stride = 4;
            const unsigned char* alpha = weights_for(layer, in.pixels, weights, stride);
            queue_blend_runs(pool, out.pixels, in.pixels, alpha, stride, tile_pixel_count,
                run_pixels(processors_for(pool)), layer);
        } else {
            const unsigned char* const pixels = kept.find(in.pixels);
            const band_blend blend(layer);
            if (below && blend.blends_onto()) {
                in_bands(layer, [&](int first, int count) { blend(out.pixels, below, pixels, first, count); });
                below = nullptr;
                continue;
            }
            fill();
            in_bands(layer, [&](int first, int count) { blend(out.pixels, pixels, weights, first, count); });
        }
    }
    fill();
}

bool LayerNode::tiles_compose_apart(const Pic* doc)
{
    // The document's floating objects are only read: each composition
    // draws them into scratch records of its own.
    for (int i = 0; i < doc->layer_count(); ++i) {
        const Layer* layer = doc->layer_at(i);
        // A plug-in's merge has only ever run on this thread.
        if (layer->blend_func)
            return false;
        const LayerImage* image = layer->image.get();
        if (image->float_object)
            return false;
        for (const c_vec_object* object : image->objects)
            if (object)
                return false;
    }
    return true;
}

void LayerNode::prepare_clip_caches(Pic* doc)
{
    // Every visible node under visible levels, on a stack of its own.
    std::vector<LayerNode*> open{this};
    while (!open.empty()) {
        LayerNode* node = open.back();
        open.pop_back();
        for (LayerNode* child : node->children) {
            if (!child->layer->effective_visible)
                continue;
            if (child->clipped.empty())
                child->layer->clip_cache.reset();
            else if (!child->layer->clip_cache)
                child->layer->clip_cache = std::make_unique<Tiles>(doc->tile_mgr, doc->tile_columns, doc->tile_rows);
            open.push_back(child);
        }
    }
}

void LayerNode::compose_root_tiles(Pic* doc, t_tile<64, 4>* const* picture_tiles, const int* columns,
    const int* rows, int count, const unsigned char* background, const std::function<void(int)>* finish)
{
    if (count <= 0)
        return;
    c_task_mgr* pool = get_task_mgr("blend");
    if (!pool) {
        // On one thread each tile is done whole before the next, so its
        // layers' pixels are still in the cache for the blend.
        for (int i = 0; i < count; ++i) {
            check_plain_work_tile(picture_tiles[i]);
            prefetch_next(this, i + 1 < count ? columns[i + 1] : -1, i + 1 < count ? rows[i + 1] : -1);
            c_compose_tile task(this, doc, picture_tiles[i], columns[i], rows[i]);
            task.fill = background;
            task.finish = finish;
            task.index = i;
            task.run();
        }
        return;
    }
    if (count >= processors_for(pool) && tiles_compose_apart(doc)) {
        compose_whole_tiles(pool, doc, picture_tiles, columns, rows, count, background, finish);
        return;
    }
    // Per tile: where its pixels are written and the layers to blend there.
    struct tile_job {
        unsigned char* dest = nullptr;
        std::vector<layer_run> runs;
    };
    std::vector<tile_job> jobs(static_cast<std::size_t>(count));
    // Sources that cannot be read in place (packed or one-channel tiles,
    // floating objects drawn in, masks applied) are held here until the run
    // is over.
    std::vector<std::unique_ptr<unsigned char[]>> held;
    {
        compose_scratch scratch(doc->tile_mgr);
        for (int i = 0; i < count; ++i) {
            const int column = columns[i], row = rows[i];
            for (LayerNode* base : bases)
                base->compose(doc, column, row);
            t_tile<64, 4>* picture_tile = picture_tiles[i];
            check_plain_work_tile(picture_tile);
            jobs[std::size_t(i)].dest = picture_tile->data;
            for (LayerNode* node : bases) {
                Layer* layer = node->layer;
                if (!layer->effective_visible)
                    continue;
                t_tile<64, 4>* source = prepared_tile(doc, layer, node->source_tile(column, row), column, row, scratch);
                if (!tile_has_data(source))
                    continue;
                t_tile_r<64, 4> in(source);
                if (!in.pixels)
                    continue;
                const unsigned char* pixels = in.pixels;
                if (pixels == in.scratch || source == &scratch.objects || source == &scratch.masked) {
                    held.emplace_back(new unsigned char[tile_sizes<64, 4>::full]);
                    std::memcpy(held.back().get(), pixels, tile_sizes<64, 4>::full);
                    pixels = held.back().get();
                }
                jobs[std::size_t(i)].runs.push_back({layer, pixels});
            }
        }
    }

    // A tile with nothing to blend and no background to fill is done.
    auto has_work = [&](const tile_job& job) { return background || finish || !job.runs.empty(); };
    // Whole tiles per task when there are enough tiles to go round (each
    // task then finishes its tile too), else each tile in ranges of
    // run_pixels(processors per tile) and the tiles finished here once all
    // their ranges are blended; one tile alone is cut as compose_root cuts
    // it.
    const int processors = processors_for(pool);
    const int pieces = (processors + count - 1) / count;
    const int chunk = run_pixels(pieces);
    std::vector<std::unique_ptr<c_blend_layers>> tasks;
    for (int i = 0; i < count; ++i) {
        tile_job& job = jobs[std::size_t(i)];
        if (!has_work(job))
            continue;
        for (int first = 0; first < tile_pixel_count; first += chunk) {
            const int n = tile_pixel_count - first < chunk ? tile_pixel_count - first : chunk;
            tasks.emplace_back(new c_blend_layers(job.dest, first, n, &job.runs));
            tasks.back()->keep = 1;
            tasks.back()->fill = background;
            if (n == tile_pixel_count) {
                tasks.back()->finish = finish;
                tasks.back()->index = i;
            }
        }
    }
    if (tasks.empty())
        return;
    for (auto& task : tasks)
        pool->add_task(task.get());
    pool->execute();
    if (finish && chunk < tile_pixel_count)
        for (int i = 0; i < count; ++i)
            (*finish)(i);
}

}  // namespace paint
