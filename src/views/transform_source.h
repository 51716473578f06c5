// The pixels a free transform lifts out of a layer, and the transformed
// floating object rendered from them tile by tile.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "views/transform_kernels.h"

namespace paint {

template <class T>
class c_bitmap_shift;
class FloatObject;
class Layer;
class Pic;
class UndoPaintData;

// The lifted pixels: (tiles across x 64 + 2) x (tiles down x 64 + 2) cells
// of blue, green, red and straight alpha, one row allocation per line.
// Picture pixel (x, y) is cell x + 1 of row y; the rows reach one above the
// first and one below the last, so the samples beside the content read 0.
class tf_bitmap {
public:
    // Every cell 0. A failed row allocation raises "error".
    tf_bitmap(int tiles_across, int tiles_down);
    ~tf_bitmap();
    tf_bitmap(const tf_bitmap&) = delete;
    tf_bitmap& operator=(const tf_bitmap&) = delete;

    // Row y, -1 to tiles down x 64; its cell 0 is picture column -1.
    unsigned char* row(int y) const { return rows_[std::size_t(y + 1)]; }
    // The row table from row 0, as the sampling kernels read it.
    tf_rows rows() const { return rows_.data() + 1; }
    // The cell of picture pixel (x, y).
    unsigned char* cell(int x, int y) const { return row(y) + std::size_t(x + 1) * 4; }

    const int width;   // cells across
    const int height;  // rows, from -1

private:
    void free_rows();

    std::vector<unsigned char*> rows_;  // each allocated with new[]
};

// The scale a free transform keeps to: far enough from 0 and from the
// infinite that every fixed-point position fits.
inline constexpr double min_transform_scale = 1.0 / 65536;
inline constexpr double max_transform_scale = 65536.0;

class c_transform_src {
public:
    // Lifts the layer's pixels (those under the selection when there is
    // one) into the bitmap; the layer keeps what is not lifted. The tiles
    // it changes are saved first into the undo record.
    c_transform_src(Pic* pic, Layer* layer);
    // Frees the flags and the bitmap; the undo record goes to whoever took it.
    ~c_transform_src();
    c_transform_src(const c_transform_src&) = delete;
    c_transform_src& operator=(const c_transform_src&) = delete;

    // The source point shown at picture point p with the stored parameters.
    Pos2d src_of(Pos2d p) const;
    // The floating object for the parameters: existing (or a new one)
    // cleared, and every tile whose footprint overlaps lifted content
    // rendered.
    FloatObject* build_float(double new_tx, double new_ty, double new_scale, double new_angle, FloatObject* existing);
    // build_float in parts: begin_build makes the object's tiles and
    // renders none that the workers render; each render_some renders them,
    // the threads taking a few at a time, until budget_ms have passed (0:
    // all of them; below 0: one part of tiles_per_part tiles, 0 for 32 a
    // thread), and says whether the object is complete. Until it is, the
    // object must not be shown; a new begin_build drops what was left.
    FloatObject* begin_build(double new_tx, double new_ty, double new_scale, double new_angle, FloatObject* existing);
    bool render_some(int budget_ms);
    std::size_t tiles_per_part = 0;
    // Whether the object begun last has a tile at (column, row) once built.
    bool builds_tile(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < tiles_across && row < tiles_down
            && wanted_[std::size_t(row) * tiles_across + column];
    }
    bool build_pending() const { return next_make_ < unmade_.size() || next_job_ < jobs_.size(); }
    // A floating tile left for the workers: its buffer and source start.
    struct tile_job {
        unsigned char* pixels;
        Pos2d start;
    };
    // One floating tile of 64 x 64 pixels from source start s, a step of
    // step source pixels per picture pixel, turned by the angle. Safe on a
    // worker: it only reads the source.
    void render_tile(unsigned char* pixels, Pos2d s, double step, double turn) const;
    // The fixed-point walk render_tile takes for those values.
    tf_walk walk_of(Pos2d s, double step, double turn) const;
    // Whether the source rectangle that picture tile (column, row) maps
    // from touches a lifted tile that holds a visible pixel.
    bool overlaps_content(int column, int row) const;

    double tx = 0, ty = 0, scale = 1.0, angle = 0;
    Pic* pic;
    Layer* layer;
    std::vector<std::uint8_t> flags;  // per picture tile: lifted content there
    std::unique_ptr<tf_bitmap> bitmap;
    int tiles_across = 0;
    int tiles_down = 0;
    UndoPaintData* undo = nullptr;  // the layer's tiles before the lift; not freed here
    int builds = 0;                 // floating objects built
    int tiles_rendered = 0;         // by the last build

private:
    struct turning {
        double cos, sin;  // of the angle
    };
    Pos2d src_of(Pos2d p, turning t) const;
    bool overlaps_content(int column, int row, turning t) const;
    void lift();
    // Lifts the cells of picture tile (c, r) from its pixels (those under
    // the selection when there is one), leaving the layer what is not
    // lifted; touches only that tile, its cells and its flags.
    void lift_tile(int c, int r, unsigned char* pixels, const c_bitmap_shift<unsigned char>* selection);
    // Whether every cell the walk could read is 0.
    bool samples_only_zero(const tf_walk& walk) const;

    // Makes the tiles begin_build found, in order, those the workers render
    // going to jobs_; when timed, stops once the clock reaches until and
    // says whether every tile is made.
    bool make_tiles(bool timed, std::chrono::steady_clock::time_point until);

    // The object being built, and the tiles begin_build found: each with
    // its source start, and the next to make.
    struct unmade_tile {
        int column, row;
        Pos2d start;
    };
    FloatObject* object_ = nullptr;
    std::vector<std::uint8_t> wanted_;  // per picture tile
    std::vector<unmade_tile> unmade_;
    std::size_t next_make_ = 0;
    // The tiles left for the workers, and the next to render.
    std::vector<tile_job> jobs_;
    std::size_t next_job_ = 0;

    // Per picture tile: some lifted cell there holds a byte that is not 0.
    // A floating tile that samples only cells of tiles without it is all 0.
    std::vector<std::uint8_t> nonzero_;
};

}  // namespace paint
