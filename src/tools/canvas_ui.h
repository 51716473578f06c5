// What a tool may ask of the canvas view it works on: outline paths shown
// over the picture. Tools hold their view only through this interface; the
// views implement it.
#pragma once

namespace paint {

class SubPath;

class CCanvasUI {
public:
    virtual ~CCanvasUI() = default;
    // Drops the general outline overlay.
    virtual void clear_path_overlay() = 0;
    // Adds a sub path to the general outline overlay, which takes it over.
    virtual void add_path_overlay(SubPath* sub_path) = 0;
    // Shows every screen tile again with the current overlays.
    virtual void redraw_all() = 0;
};

}  // namespace paint
