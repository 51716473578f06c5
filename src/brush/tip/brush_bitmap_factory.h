// The tip factory: turns one brush image (the source tip) into tips of any
// size, with a sub-pixel offset and, for rotating brushes, at any angle.
//
// A stroke asks for a tip at every dab, so the factory caches one tip per
// integer size, built as chains of halvings from 320, 240 and 200 pixels, and
// resamples small tips from the nearest larger cached one. The tips it
// resamples and rotates for strokes are remembered (tip_memo.h), so a request
// that repeats an earlier one's size, offset and angle copies the same pixels
// instead of computing them again.
#pragma once

#include <vector>

#include "brush/tip/bitmap32.h"
#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_column_sums.h"
#include "brush/tip/tip_memo.h"
#include "brush/tip/tip_rotation.h"
#include "foundation/ptrvector.h"
#include "foundation/settings/setting_values.h"

namespace paint {

class BrushBitmap_factory {
public:
    // max_size is the largest dab size asked of the factory (by default
    // setting::max_brush_size, 400 .. 800, read once); every buffer is sized from it.
    BrushBitmap_factory();
    explicit BrushBitmap_factory(double max_size);
    virtual ~BrushBitmap_factory();
    BrushBitmap_factory(const BrushBitmap_factory&) = delete;
    BrushBitmap_factory& operator=(const BrushBitmap_factory&) = delete;

    // Makes tip (not owned) the image all tips come from; another tip than
    // the present one empties the cache and rebuilds the three chains.
    void set_source(BrushBitmap* tip);
    // Serves the next count requests from tip (not owned) instead.
    void set_override(BrushBitmap* tip, int count);
    // The override and the requests it still serves.
    BrushBitmap* override_source() const { return override_tip; }
    int override_requests() const { return override_count; }

    // A tip of the size with sub-pixel offset (fx, fy); null when none can be
    // made. Above 60 pixels the cached tip (no offset); below, the work tip,
    // valid until the next request.
    BrushBitmap* get_tip(double size, double fx, double fy);
    // A tip of the size rotated by angle (radians) into output (or a new tip
    // the caller owns when output is null). margin receives how far the dab
    // grows on each side; the caller moves the dab by it.
    BrushBitmap* get_rotated_tip(double size, double fx, double fy, double angle, BrushBitmap* output,
                                 int& margin);

    BrushBitmap* cached_tip(int n) const;
    BrushBitmap* cached_tip_at_least(int n) const;

    // Area resampling of the best input to size x with offset (fx, fy), into
    // output or a new tip; null when x or the offsets are out of range.
    BrushBitmap* resample(double x, double fx, double fy, BrushBitmap* output);

    BrushBitmap* work() { return work_tip; }
    BrushBitmap* source_tip() const { return source; }
    int cache_slots() const { return tip_cache.size(); }
    int largest_dab() const { return largest; }
    tip_memo& memo() { return finished; }
    double max_size() const { return max_dab; }

private:
    void build_size_chain(int a);
    void ensure_size(int n);
    BrushBitmap* halve(const BrushBitmap* tip);
    void use_default_source();
    BrushBitmap* resample_input(double x, double fx, double fy, BrushBitmap* output, bool serve_override);
    // The override for one request, counted down; null when none is set.
    BrushBitmap* take_override();
    void clear_cache();

    ptrvector<BrushBitmap> tip_cache;  // owned; slot n holds the tip of size n
    BrushBitmap* source = nullptr;
    BrushBitmap* override_tip = nullptr;
    int override_count = 0;
    c_bitmap<unsigned int> horizontal;
    c_bitmap<unsigned int> vertical;
    int largest = 0;                      // D: the largest size resample makes
    BrushBitmap* work_tip = nullptr;      // owned, size L
    BrushBitmap* default_source = nullptr;  // owned, made on first need
    double max_dab = 0;
    tip_memo finished;
    // The column sums of the small tips a stroke shrinks, by horizontal
    // offset (tips made from the cached ones only).
    tip_column_sums column_sums;
    // The neighbour entries of the tips turned since the cache was cleared,
    // by size, each with the tip it was made from (null: none). A stroke
    // whose pressure changes its size turns many sizes in turn.
    std::vector<tip_neighbours> turned_cells;
    std::vector<const BrushBitmap*> turned_cells_of;
};

// The engine's holder of tip factories. With one factory every request goes
// to the same one.
class BrushBitmapFactory {
public:
    // One factory for dabs up to max_size (by default setting::max_brush_size).
    BrushBitmapFactory();
    explicit BrushBitmapFactory(double max_size);
    virtual ~BrushBitmapFactory();
    BrushBitmapFactory(const BrushBitmapFactory&) = delete;
    BrushBitmapFactory& operator=(const BrushBitmapFactory&) = delete;

    // Makes sure a current factory exists and returns it.
    BrushBitmap_factory* current_factory();
    // The next factory of the list in turn (the counter advances and wraps).
    BrushBitmap_factory* next_factory();

    ptrvector<BrushBitmap_factory> factories;  // owned
    BrushBitmap_factory* current = nullptr;
    int counter = 0;

private:
    double max_dab;
};

}  // namespace paint
