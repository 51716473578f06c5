// Vector-layer files (".fv", magic "fvec"): one vector layer's strokes with
// their points, colours, brushes and paths, read back scaled to the canvas
// they are read into; and the replay that draws a vector layer's strokes
// into its pixels again.
//
// Layout, little-endian: magic, version 1, the canvas width and height, the
// stroke count, then per stroke both point lists (count, then x, y and
// pressure as floats and a tag byte), three 16-bit colour values, the brush
// record (written against the previous stroke's brush) and an optional path.
// Strings are a 32-bit length and the bytes.
#pragma once

#include <memory>
#include <vector>

#include "foundation/streams/binary_stream.h"
#include "platform/core/ansi_string.h"

namespace vec {
class Path;
}

namespace paint {

class Layer;
class Pic;
class c_brush;
class c_pen_point;
class c_pen_points;

// Draws the layer's strokes into it again with each stroke's brush and
// colour, leaving no undo step. The current brush and the foreground colour
// are restored on every path; when a draw fails the strokes not yet drawn
// go back to the layer's list and the failure goes on to the caller.
void replay_vector_layer(Layer* layer);

// Writing.
void write_fv(Pic* doc, Layer* layer, c_write_stream* stream);
void write_fv_stroke(const c_pen_points* stroke, const c_brush* previous, c_write_stream* stream);
void write_pen_point(const c_pen_point* point, c_write_stream* stream);
void write_brush_record(const c_brush* brush, const c_brush* previous, c_write_stream* stream);
void write_path(const vec::Path* path, c_write_stream* stream);

// Reading. The strokes of a file, each with its brush, checked whole before
// any of them joins a layer; a damaged file raises "error" or the load
// error.
struct fv_contents {
    bool read = false;  // false: a wrong magic or a newer version
    std::vector<std::unique_ptr<c_pen_points>> strokes;
};
fv_contents read_fv_strokes(Pic* doc, c_read_stream* stream);
void read_fv(Pic* doc, Layer* layer, c_read_stream* stream);
void read_fv_stroke(c_pen_points* stroke, const c_brush* previous, double sx, double sy, c_read_stream* stream);
c_pen_point* read_pen_point(c_read_stream* stream, double sx, double sy);
void read_brush_record(c_brush* brush, const c_brush* previous, c_read_stream* stream);
vec::Path* read_path(double sx, double sy, c_read_stream* stream);

// 1 when the file was written and put in place, else 0.
int save_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer);
void load_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer);

}  // namespace paint
