/*
 * Gives the brush engine a view of a document's paper and selection for the length of one paint.
 * attach fills the view when a stroke is prepared, and detach empties it when the engine releases
 * the canvas. In between, requests for tiles, undo preparation and reference pixels are passed on
 * to the document. The selection flag is a copy, which sync_document carries back before the
 * engine commits the paper.
 */
#include "brush/engine/pic_canvas.h"

#include "brush/engine/brush_engine.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"

namespace paint {

void c_pic_canvas::attach(Pic* picture)
{
    // Clearing first means a null picture or one without cells leaves an empty canvas, not the
    // former document's view.
    detach();
    be_bitmap* cells = picture ? picture->paper_cells_for_brush() : nullptr;
    if (!cells)
        return;
    doc = picture;
    paper.rows = cells->rows;
    paper.stride = cells->width;
    paper.width = picture->width;
    paper.height = picture->height;
    this->picture.width = picture->width;
    this->picture.height = picture->height;
    this->picture.edit_tool_id = picture->edit_tool_id;
    if (c_bitmap_shift<unsigned char>* mask = picture->selection_bitmap()) {
        // The window lies inside its bitmap with a margin; the stamp may read
        // the margin, and nothing beyond it.
        selection_view& view = this->picture.selection;
        view.origin = mask->data;
        view.stride = mask->stride;
        // Bounds are in picture coordinates, margin included: with mask->x = 16 and a bitmap 1032
        // wide, left is -16 and right is 1016.
        view.left = -mask->x;
        view.top = -mask->y;
        view.right = static_cast<int>(mask->bitmap->width) - mask->x;
        view.bottom = mask->bitmap->height - mask->y;
        selection_origin = mask->data;
        selection_stride = mask->stride;
    }
    selection_exists = picture->selection_exists;
}

void c_pic_canvas::detach()
{
    doc = nullptr;
    paper = paper_view{};
    picture = stamp_picture{};
    selection_origin = nullptr;
    selection_stride = 0;
    selection_exists = 0;
}

bool c_pic_canvas::prepare_rect(int left, int top, int width, int height)
{
    if (!doc)
        return false;
    // The document readies the area for undo, so this has to run before cells in it are changed.
    doc->prepare_paper_rect_undo(left, top, width, height);
    return true;
}

void c_pic_canvas::load_whole_tile(int column, int row)
{
    if (doc)
        doc->paper()->load_due_rows(column, row);
}

int c_pic_canvas::reference_at(int x, int y)
{
    return doc ? doc->reference_value(x, y) : 0;
}

bool c_pic_canvas::sample_layer_pixel(int x, int y, std::uint8_t rgba[4])
{
    if (!doc)
        return false;
    Layer* layer = doc->secondary_layer();
    if (!layer) {
        // Without a secondary layer, the sample comes from the layer one index below the current
        // one. At index 0 there is none, so the call fails and leaves rgba untouched.
        int index = doc->layer_index(doc->current_layer());
        if (index < 1)
            return false;
        layer = doc->layer_at(index - 1);
    }
    layer_pixel p = get_layer_pixel(layer, x, y);
    rgba[0] = p.red;
    rgba[1] = p.green;
    rgba[2] = p.blue;
    rgba[3] = p.alpha;
    return true;
}

void c_pic_canvas::update_picture()
{
    if (engine)
        engine->update_picture();
}

// Hands out the address of the tile's own cells pointer, so a write through it changes the tile
// itself; null when there is no document, paper or tile.
paper_cell** c_pic_canvas::tile_copy_slot(int column, int row)
{
    c_paper* sheet = doc ? doc->paper() : nullptr;
    if (!sheet)
        return nullptr;
    CanvasTile* tile = sheet->canvas_tile(column, row);
    return tile ? &tile->cells : nullptr;
}

void c_pic_canvas::sync_document()
{
    // Only ever raises the document's flag; a zero here does not clear a selection the document
    // has.
    if (doc && selection_exists)
        doc->selection_exists = 1;
}

}  // namespace paint
