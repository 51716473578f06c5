/*
 * Builds and takes down the document, makes its display images, checks that its parts agree on the
 * size, and switches the current and secondary layers. The constructor makes the parts one after
 * another and ends the size-bound ones with check_sizes; the destructor frees them by hand, in an
 * order of its own. Pixel changes are noted per tile by mark_tile_dirty, in the tile record, the
 * paper state and the layers' render flags. Listeners hear of a layer switch after the new pointer
 * is stored.
 */
#include "image/document/pic.h"

#include <algorithm>
#include <cstring>

#include "foundation/dib.h"
#include "foundation/services.h"
#include "image/document/anime_logger.h"
#include "image/mask/alpha_channel.h"
#include "image/bitmap/bitmap.h"
#include "image/display/dib_cache.h"
#include "image/layer/layer.h"
#include "image/layer/layer_node.h"
#include "image/layer/layer_ops.h"
#include "image/object/image_object.h"
#include "image/paper/paper.h"
#include "image/paper/paper_transfer.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/document/psd_image_resource.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/dib_transfer.h"
#include "image/undo/undo_data.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// A side of a new document; anything outside 1..30000 is refused before
// the base part or any buffer exists.
int checked_side(int n)
{
    if (n < 1 || n > max_pic_side)
        throw Exception("error", "pic.side_out_of_range");
    return n;
}

TileMgr* checked_mgr(TileMgr* mgr)
{
    if (!mgr)
        throw Exception("error", "pic.no_tile_store");
    return mgr;
}

}  // namespace

// The parts receive this while the document is still being built, so a part may rely only on what
// was made above it. The selection pointer, for instance, can be taken only once the paper exists.
Pic::Pic(TileMgr* mgr, int w, int h) : CPicture(checked_side(w), checked_side(h), checked_mgr(mgr))
{
    register_image_undo_kinds();
    // A part that fails to come goes with the parts made before it (their
    // holders free them; the background tile frees its own buffer).
    layer_ops = std::make_unique<c_layer_ops>(this);
    next_layer_serial = 0;
    mgr->alloc(&background);
    std::memset(background.data, 0xFF, background.data_size);
    make_display_images();
    paper_object = std::make_unique<c_paper>(this, w, h);
    selection = paper_object->selection.get();
    tile_records = std::make_unique<PicTilesInfo>(tile_columns, tile_rows);
    cached_composite = std::make_unique<Tiles>(mgr, tile_columns, tile_rows);
    layers = std::make_unique<c_layer_list>(this);
    undo_list.push_back(std::make_unique<c_undo_none>());
    work_path = new_path();
    guide_path = new_path();
    // Has to follow the tile records, display images, paper and layer list, because a missing one
    // counts as a failure and raises the error.
    check_sizes(w, h);
    // The recorder stays empty while the picture does not record (see
    // is_recording).
    recorder = std::make_unique<c_anime_logger>();
}

// The parts go in this order: the tree and the history before the layers
// they point to, the layers before the paper and the tile stores.
Pic::~Pic()
{
    delete_tree();
    cursor_outline.reset();
    undo_list.clear();
    // A document closed in the middle of an edit takes the edit's record.
    delete open_edit;
    open_edit = nullptr;
    paint_record = nullptr;
    // clear_redo does nothing while this switch is on, so it is turned off first to let the redo
    // records go here, ahead of the layers.
    keep_redo = 0;
    clear_redo();
    alpha_channels.clear();
    current_alpha = nullptr;
    layers.reset();
    current = nullptr;
    secondary = nullptr;
    float_object.reset();
    // The paper owns this window, so the plain pointer is cleared before the paper goes.
    selection = nullptr;
    paper_object.reset();
    tile_records.reset();
    cached_composite.reset();
    paths.clear();
    temp_path_object = nullptr;
    current_path = nullptr;
    current_subpath = nullptr;
    guide_path.reset();
    guide_subpath = nullptr;
    work_path.reset();
    work_subpath = nullptr;
    composite.reset();
    for (std::unique_ptr<c_dib_cache>& cache : reduced)
        cache.reset();
    image_resources.clear();
    if (tile_mgr)
        tile_mgr->release(&background);
    layer_ops.reset();
}

// ---- size and display images ----

int Pic::resolution() const { return resolution_record[0] / 65536; }

void Pic::composite_color_at(int x, int y, std::uint8_t rgb[3]) const
{
    // The image has a frame, so picture pixel (0, 0) lies at row 1, column 1. Pixel (10, 4) is
    // read from row 5 at byte 3 * 11 = 33, with blue at 33, green at 34 and red at 35, which is
    // why the order is turned round below.
    const unsigned char* p = dib_row(composite, y + 1) + 3 * (x + 1);
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

void Pic::make_display_images()
{
    // Everything new is built in locals first, so a failed allocation leaves the former composite
    // and reduced copies in place. The moves that follow replace them together.
    std::unique_ptr<c_dib24> image = make_framed_dib(width + 3, height + 3);
    std::unique_ptr<c_dib_cache> caches[3];
    // 2 << i gives the divisors 2, 4 and 8 for reduced[0], reduced[1] and reduced[2].
    for (int i = 0; i < 3; ++i)
        caches[i] = std::make_unique<c_dib_cache>(this, width, height, 2 << i);
    composite = std::move(image);
    for (int i = 0; i < 3; ++i)
        reduced[i] = std::move(caches[i]);
}

void Pic::check_sizes(int w, int h) const
{
    auto check = [](bool ok, const char* reason, source_place where = source_place::current()) {
        if (!ok)
            throw Exception("error", reason, where);
    };
    // The order matters: a failed check throws, so each null check shields the uses of that part
    // after it. Moving a size check ahead of its null check would follow a null pointer.
    check(width == w, "pic.sizes_width");
    check(height == h, "pic.sizes_height");
    check(tile_columns == tiles_for(w) && tile_rows == tiles_for(h), "pic.sizes_tile_counts");
    check(tile_records && tile_records->columns == tile_columns && tile_records->rows == tile_rows, "pic.sizes_tile_records");
    check(composite && composite->width == w + 3 && dib_rows(composite) == h + 3, "pic.sizes_composite");
    for (const std::unique_ptr<c_dib_cache>& cache : reduced) {
        check(cache != nullptr, "pic.sizes_no_reduced_cache");
        cache->check_size(w, h);
    }
    check(paper_object != nullptr, "pic.sizes_no_paper");
    paper_object->check_size(w, h);
    check(layers != nullptr, "pic.sizes_no_layers");
    layers->resize_all(w, h);
}

// ---- layers ----

void Pic::set_current_layer(Layer* layer)
{
    if (edit_tool_id != 0 || layer == current || layer_index(layer) < 0)
        return;
    // The float is put back while its own layer is still the current one; current changes only
    // afterwards.
    commit_float();
    Layer* before = current;
    current = layer;
    // The paper held cells for the former layer, so it is invalidated before listeners run and
    // might ask for them.
    paper_object->invalidate_for_layer(layer);
    paper_object->release_unused_rows_beyond(idle_paper_bytes);
    listeners.notify([&](PicListener* l) { l->on_current_layer_changed(layer, before); });
    // When only the current layer is shown, the whole composite depends on which layer that is, so
    // every tile is out of date after the switch.
    if (show_current_only)
        mark_all_for_rebuild();
}

void Pic::set_secondary_layer(Layer* layer)
{
    Layer* before = secondary;
    // The layer is stored without asking whether it is in the list; secondary_layer makes that
    // check each time it is called.
    secondary = layer;
    listeners.notify([&](PicListener* l) { l->on_secondary_layer_changed(layer, before); });
    prepare_paper_rect_undo(0, 0, width, height);
}

Layer* Pic::secondary_layer() const
{
    return secondary && layers->index_of(secondary) >= 0 ? secondary : nullptr;
}

int Pic::tile_change_count(int column, int row) const
{
    const c_pic_tile_info* info = tile_info(column, row);
    return info ? info->change_count : 0;
}

void Pic::mark_tile_dirty(Layer* layer, int column, int row)
{
    c_pic_tile_info* info = tile_info(column, row);
    // A tile without a record changes nothing at all, the layers' render flags included.
    if (!info)
        return;
    info->change_bits = 1;
    // The count only rises here, so a caller that kept an earlier tile_change_count can tell that
    // the tile has changed since.
    ++info->change_count;
    if (c_paper_tile_info* state = paper_object->state_at(column, row))
        state->state = paper_state_clean;
    if (layer) {
        layer->set_tile_render_flag(column, row, 1);
        return;
    }
    for (Layer* l : layers->layers)
        l->set_tile_render_flag(column, row, 1);
}

// The base type's operations: a foreign or null layer counts as null.
static Layer* as_layer(CLayer* layer) { return dynamic_cast<Layer*>(layer); }

// These forwards hand on null for a layer of another class, and the effect depends on the target:
// set_secondary_layer_c then clears the secondary layer instead of leaving it as it was.
int Pic::layer_index_c(CLayer* layer) { return layer_index(as_layer(layer)); }
void Pic::set_current_layer_c(CLayer* layer) { set_current_layer(as_layer(layer)); }
void Pic::set_secondary_layer_c(CLayer* layer) { set_secondary_layer(as_layer(layer)); }
CLayer* Pic::secondary_layer_c() { return secondary_layer(); }
CLayer* Pic::layer_at_c(int index) { return layer_at(index); }
void Pic::select_from_layer_alpha_c(CLayer* layer) { select_from_layer_alpha(as_layer(layer)); }
CLayer* Pic::new_layer_c(int index, const AnsiString& name) { return new_layer(index, name); }

// ---- selection and paper ----

c_bitmap_shift<unsigned char>* Pic::selection_bitmap() const { return paper_object->selection.get(); }

be_bitmap* Pic::paper_bitmap() const
{
    paper_object->load_all_due_rows();
    return paper_object->bitmap.get();
}

be_bitmap* Pic::paper_cells_for_brush() const { return paper_object->bitmap.get(); }

bool Pic::tile_has_selection(int column, int row) const
{
    // There is no paper until the constructor has made it, nor after the destructor has reset it;
    // the answer is then false.
    return paper_object && paper_object->tile_has_selection(column, row);
}

// ---- undo lists ----

void Pic::clear_undo_history()
{
    clear_redo();
    if (keep_redo)
        return;
    undo_list.clear();
    undo_list.push_back(std::make_unique<c_undo_none>());
}

void Pic::clear_redo()
{
    if (keep_redo)
        return;
    redo_list.clear();
}

UndoData* Pic::pop_newest_undo()
{
    if (undo_list.empty())
        return nullptr;
    UndoData* record = undo_list.back();
    undo_list.pop_back();
    return record;
}

// ---- floating objects and edits ----

void Pic::end_pending_edit()
{
    // The float has to go back before the edit closes: a float without a record of its own saves
    // the tiles it overwrites into the open edit's paint record, and raises an error when no edit
    // is open.
    commit_float();
    if (edit_tool_id != 0)
        end_edit();
}

// ---- listeners' forwarding of path events ----

void Pic::notify_path_segment(c_path_item* from, c_path_item* to, int mode, unsigned char flag)
{
    listeners.notify([&](PicListener* l) { l->on_path_segment_changed(from, to, mode, flag); });
}

void Pic::notify_subpath(SubPath* sub_path, int mode, unsigned char flag)
{
    listeners.notify([&](PicListener* l) { l->on_subpath_changed(sub_path, mode, flag); });
}

// ---- the active picture ----

Pic* get_current_pic() { return dynamic_cast<Pic*>(services().active_view_picture()); }

}  // namespace paint
