// Colour filters of a layer through lookup tables, shown live while their
// dialog is open. A filter copies the layer's tiles when it starts, filters
// from those copies into the layer a tile row at a time in idle time, and on
// commit finishes the rest and records one undo step; restore copies the
// saved tiles back. The base class is the tone curve; c_filter_hsv maps
// hue, saturation and value instead.
#pragma once

#include <cstdint>
#include <memory>

#include "image/tiles/tile.h"
#include "image/tiles/tile_info.h"

namespace paint {

class Layer;
class Pic;
class Tiles;

// Per tile: byte 0 set once the tile is filtered with the current tables,
// byte 1 once the layer tile holds filtered pixels.
struct c_filter_tile_info {
    std::uint8_t filtered = 0;
    std::uint8_t changed = 0;
};

class c_filter_tiles_info : public t_tile_info<c_filter_tile_info> {
public:
    using t_tile_info::t_tile_info;
};

class Filter {
public:
    // Saves a copy of every base tile of the layer that has a buffer, from
    // the application's four-channel manager; every table the identity.
    explicit Filter(Layer* layer);
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // The tone-curve step from the saved tile (input) into the layer tile
    // (output); nothing unless both have pixels. With a selection only
    // tiles holding selected pixels change, each pixel blended towards the
    // filtered value by its selection value.
    virtual void apply(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row);

    // Every tile is filtered again from its saved copy (the tables changed).
    void invalidate();
    // Filters the tiles not yet filtered, row by row from the top; after a
    // row, stops when more than budget - 10 ms have passed (finished :=
    // false, budget := 0). Ends with the document's paper commit.
    void preview_step(std::int32_t& budget, bool& finished);
    // Filters what is left and pushes one paint record holding every saved
    // tile.
    void commit();
    // Copies the saved tiles back over the tiles that were filtered.
    void restore();

    std::unique_ptr<c_filter_tiles_info> states;
    std::unique_ptr<Tiles> saved;
    Pic* doc;
    Layer* layer;
    std::uint8_t master[256];
    std::uint8_t red[256];
    std::uint8_t green[256];
    std::uint8_t blue[256];
    std::uint8_t alpha[256];
    // Entries 0-255 map saturation, 256-511 value.
    std::uint8_t sv[512];
    std::int32_t hue[360];

protected:
    // Runs apply on tile (column, row), marks it for the layer and sets
    // both state bytes.
    void filter_tile(int column, int row);
    // The selection value of picture pixel (x, y) of the tile; null without
    // a selection.
    const std::uint8_t* selection_row(int column, int row, int y) const;
    // The walk both filters share (defined in filter_walk.h): every pixel of
    // tile (column, row) from input to output as per_pixel(s, d, mask), mask
    // pointing at the pixel's selection value or null without a selection.
    // Nothing unless both tiles have pixels; with a selection, nothing for a
    // tile holding no selected pixel.
    template <class PerPixel>
    void walk_tile(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row, PerPixel&& per_pixel);
};

// The HSV filter: each pixel's hue, saturation and value through the hue
// and saturation-value tables; alpha is kept.
class c_filter_hsv : public Filter {
public:
    using Filter::Filter;
    void apply(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row) override;
};

}  // namespace paint
