// The stamp buffer: turns a dab's tip into the 16-bit coverage the dab
// kernels read, by applying the dab opacity, the selection, the brush
// texture and the antialias switch. The engine owns one for its whole life.
#pragma once

#include <cstdint>

#include "brush/stamp/dab_views.h"
#include "brush/tip/brush_bitmap.h"

namespace paint {

class c_brush;

// out[j] = the low 16 bits of opacity x tip[j]: a dab row's coverage without
// selection or texture.
void scale_tip_row(std::uint16_t* out, const std::uint16_t* tip, int count, std::uint32_t opacity);

class c_brush_data {
public:
    // Buffers for dabs of up to s x s pixels (the engine's dab limit,
    // 1.5 x the maximum brush size). Raises fp_bad_alloc.
    explicit c_brush_data(int s);
    virtual ~c_brush_data() = default;
    c_brush_data(const c_brush_data&) = delete;
    c_brush_data& operator=(const c_brush_data&) = delete;

    // Fills the coverage (and, for texture effect 1 under the brush or the
    // eraser, the texture limit) of the dab whose top-left pixel lies at
    // (x, y) of the picture; opacity 0..256. A tip larger than the buffers
    // raises "error".
    void prepare_dab(const BrushBitmap* dab_tip, const stamp_picture& picture, int x, int y, int opacity,
                     const c_brush& brush, bool use_selection);
    // The same with the texture plane given (empty: no texture), as the
    // document-facing overload resolves it from the brush.
    void prepare_dab(const BrushBitmap* dab_tip, const stamp_picture& picture, int x, int y, int opacity,
                     const c_brush& brush, bool use_selection, const texture_plane_view& plane);

    int limit() const { return coverage.capacity(); }
    // The size of the dab last prepared.
    int dab_size() const { return coverage.size; }

    const BrushBitmap* tip = nullptr;  // not owned
    BrushBitmap coverage;
    BrushBitmap texture_limit;
    // Brush parameter 21 while the texture limit holds for the prepared dab,
    // else -1.
    std::int32_t texture_effect = -1;
};

}  // namespace paint
