// The brush types' work buffer on a real document: the picture's paper
// cells, its selection mask, the tool id of its open edit and the layer
// that mixing samples. Preparing a rectangle makes the document load its
// tiles for the open edit (saving the layer's former tiles for undo); the
// tentative tail keeps its tile copies in the paper's tile snapshots.
#pragma once

#include "brush/types/brush_canvas.h"

namespace paint {

class BrushEngine;
class Pic;

class c_pic_canvas : public c_brush_canvas {
public:
    explicit c_pic_canvas(BrushEngine* engine) : engine(engine) {}

    // Views the picture's paper and selection as they are now, and the tool
    // id of its open edit; null (or a picture without paper) views nothing.
    void attach(Pic* picture);
    // Views nothing.
    void detach();
    Pic* pic() const { return doc; }

    // The document prepares the rectangle for its open edit.
    bool prepare_rect(int left, int top, int width, int height) override;
    // The picture's reference value (Pic::reference_value).
    int reference_at(int x, int y) override;
    // Mix layer: the secondary layer, else the layer below the current one.
    bool sample_layer_pixel(int x, int y, std::uint8_t rgba[4]) override;
    // The engine commits the paper and recomposites.
    void update_picture() override;
    void load_whole_tile(int column, int row) override;
    paper_cell** tile_copy_slot(int column, int row) override;

    // Hands what the dabs changed of the document's own state back to it
    // (a selection brush that added to the selection).
    void sync_document();

private:
    BrushEngine* engine;  // not owned
    Pic* doc = nullptr;   // not owned
};

}  // namespace paint
