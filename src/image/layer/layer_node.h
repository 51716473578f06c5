// The composition tree: the flat layer list turned into levels for
// compositing. One node per raster layer and per ordinary folder; a
// pass-through folder dissolves into its level, passing its opacity,
// visibility and clipping to its members; layers clipped to the layer below
// hang under that base layer. Compositing a picture tile walks the tree
// bottom-up, keeping each folder's composite (in the folder's own base grid)
// and each clipping group's composite (in the base's clip-group cache) until
// something below them changes.
#pragma once

#include <functional>
#include <unordered_map>

#include "foundation/ptrvector.h"
#include "foundation/tasks/task_mgr.h"
#include "image/tiles/tile.h"

namespace paint {

class Layer;
struct LayerTileInfo;
class Pic;
struct compose_scratch;

class LayerNode {
public:
    // A node for the layer (null for the root) with no owner and empty lists.
    explicit LayerNode(Layer* layer);
    // Deletes the nodes of children (recursively) and empties the lists.
    virtual ~LayerNode();
    LayerNode(const LayerNode&) = delete;
    LayerNode& operator=(const LayerNode&) = delete;

    // Sorts the children of this node and of every node below into bases and
    // clipping groups, then invalidates each child's layer.
    void link_clip_groups();

    // Raises the change count of the layer's tile and gives the owner's
    // layer (null at the top level), which Layer::set_tile_render_flag marks
    // next, and so on up to the top.
    Layer* mark_tile(int column, int row);
    // The layer's display tile when it has a buffer, else its base tile.
    t_tile<64, 4>* display_tile(int column, int row) const;
    // The clip-group cache's tile when the layer has a cache (null outside
    // its grid), else display_tile.
    t_tile<64, 4>* source_tile(int column, int row) const;

    // The answers of has_content for folders below the node asked, by node.
    using content_answers = std::unordered_map<const LayerNode*, bool>;
    // Whether anything could show in the tile: a floating object on the
    // layer covering it, the layer's own pixels (a node without bases), or
    // content in any base. With known, the answers for the folders below
    // are taken from it where it has them and added to it: the tile's data
    // must not change while it is in use.
    bool has_content(Pic* doc, int column, int row, content_answers* known = nullptr) const;
    // Brings the folder composite and clipping-group composite of the tile up
    // to date where something changed since the last composition.
    void compose(Pic* doc, int column, int row);
    // The composite of the base with its clipped layers into the cache.
    void compose_clip_group(Pic* doc, int column, int row);
    // Blends every visible top-level node into the picture tile, which
    // already holds the background. Called on the root.
    void compose_root(Pic* doc, t_tile<64, 4>* picture_tile, int column, int row);
    // compose_root for count picture tiles at once (tile i at columns[i],
    // rows[i]). Without a pool each tile is done whole, one after the other.
    // With at least as many tiles as processors and tiles_compose_apart, one
    // pool run does each tile whole in a task of its own (folder and
    // clipping-group composites too). Otherwise the layers' sources of every
    // tile are made ready on this thread, then one pool run blends them, each
    // tile in ranges when there are fewer tiles than processors.
    // The same pixels as compose_root tile by tile. With a background, each
    // picture tile is first filled with it by the task that blends it (the
    // tiles then need only a buffer); with finish, finish(i) is called once
    // tile i is composited, inside the task that blended the whole tile, so
    // per-tile work after the blend is spread over the pool as well (it must
    // touch only what belongs to tile i).
    void compose_root_tiles(Pic* doc, t_tile<64, 4>* const* picture_tiles, const int* columns, const int* rows,
        int count, const unsigned char* background = nullptr, const std::function<void(int)>* finish = nullptr);

    // compose_root on this thread alone, the layers blended one after the
    // other over the whole tile. The whole-tile tasks run it on the workers.
    // With scratch, floating objects are drawn and masks applied in its
    // records (a run of tiles on one thread passes the same ones), else in
    // records of this call's own. With background (a whole tile of pixels)
    // the picture tile is composited over it instead of over the pixels it
    // holds, which are then not read.
    void compose_root_alone(Pic* doc, t_tile<64, 4>* picture_tile, int column, int row,
        compose_scratch* scratch = nullptr, const unsigned char* background = nullptr);
    // Whether compositing a tile touches only that tile's records, so that
    // tiles may be composited whole on several threads at once: no layer's
    // own floating object and no attached object anywhere (drawing those
    // writes the layer's display tiles), and no layer blended by a plug-in
    // (whose merge is not known to be safe off this thread). The document's
    // floating objects do not stand in the way: they are drawn into each
    // composition's own scratch records.
    static bool tiles_compose_apart(const Pic* doc);
    // Gives every visible node with clipped layers its clip-group cache and
    // takes it from those without, as compose_clip_group would, before the
    // tiles are composited on several threads.
    void prepare_clip_caches(Pic* doc);

    // What is done with a composited picture tile: given the work tile that
    // holds it and its column and row.
    using tile_finish = std::function<void(const t_tile<64, 4>*, int, int)>;
    // For documents where tiles_compose_apart holds: composites count tiles
    // (tile i at columns[i], rows[i]) over the background (a whole tile of
    // pixels) in one pool run, each tile whole, in tasks of a few
    // neighbouring tiles with a work tile from the document's manager that
    // each gives back after its last finish. The tasks are taken one by one
    // as threads come free, so a worker that the system holds back delays
    // only its own tiles. Without a pool (null) the tiles are composited in
    // order on this thread.
    void compose_root_tiles_apart(c_task_mgr* pool, Pic* doc, const int* columns, const int* rows, int count,
        const unsigned char* background, const tile_finish& finish);

    LayerNode* owner = nullptr;  // the level's node, or the base of a clipped node
    Layer* layer;                // null for the root
    ptrvector<LayerNode> clipped;   // clipped to this layer, bottom to top; not owned
    ptrvector<LayerNode> bases;     // unclipped nodes of this level, bottom to top; not owned
    owned_ptrvector<LayerNode> children;  // every node of this level, top to bottom

    // How compose_root spreads the top-level blend over the "blend" pool.
    // per_layer: one pool run per layer, split into one run per processor
    // (a share of the tile's 4096 pixels rounded up to a multiple of 16, so
    // that no run ends inside a kernel step). batched: every layer's source
    // is made ready first and one pool run blends them all, each task
    // taking a range of pixels through every layer bottom to top (the same
    // blends in the same order per pixel, so the same result).
    enum class pool_split { per_layer, batched };
    // Batched by default. Measured with bench/recomposite_bench on 8
    // (heavily shared) processors: an empty pool run costs 2.5 us against
    // 1.5 us for blending a whole tile once, so one run per layer made a
    // 4000 x 4000 picture of ten layers slower on eight processors than on
    // one (216 against 280 megapixel-layers per second); one run per tile
    // with the layers batched gave 296, and one run per row of tiles
    // (compose_root_tiles) 653.
    static pool_split split;

private:
    // The sorting of link_clip_groups for this node's own children.
    void link_own_clip_groups();
    // compose's checks for this node: null when nothing below it is to be
    // composited (the root, a hidden layer, a folder under a floating
    // object, nothing changed), else the tile's state, the layer rendered.
    LayerTileInfo* compose_begin(Pic* doc, int column, int row);
    // The folder composite of the tile from the bases' sources, once every
    // base is up to date.
    void compose_folder(Pic* doc, int column, int row, content_answers& known);
    // compose_root with the blend of each layer spread over the pool, or on
    // this thread alone when pool is null; scratch and background as for
    // compose_root_alone.
    void compose_root_on(c_task_mgr* pool, Pic* doc, t_tile<64, 4>* picture_tile, int column, int row,
        compose_scratch* scratch = nullptr, const unsigned char* background = nullptr);
    // compose_root_tiles with one pool task per tile, each task doing the
    // whole of its tile (folder and clipping-group composites, blend,
    // finish); for documents where tiles_compose_apart holds and at least as
    // many tiles as processors.
    void compose_whole_tiles(c_task_mgr* pool, Pic* doc, t_tile<64, 4>* const* picture_tiles, const int* columns,
        const int* rows, int count, const unsigned char* background, const std::function<void(int)>* finish);
};

// One run of pixels of one picture tile blended with one layer's settings.
class c_blend_tile : public c_task {
public:
    c_blend_tile(unsigned char* dest, const unsigned char* source, const unsigned char* alpha, int alpha_stride,
        int count, const Layer* layer)
        : dest(dest), source(source), alpha(alpha), alpha_stride(alpha_stride), count(count), layer(layer)
    {
    }
    void run() override;

    unsigned char* dest;          // into the picture tile, four bytes a pixel
    const unsigned char* source;  // into the layer's tile
    const unsigned char* alpha;   // the first weight
    int alpha_stride;             // 4: the source's own alpha; 1: scaled alpha
    int count;
    const Layer* layer;
};

}  // namespace paint
