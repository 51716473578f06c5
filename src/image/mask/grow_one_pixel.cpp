// One-pixel growth of a fill mask with anti-aliased ramps along the new rim:
// the grown rim is not left at full strength but falls off linearly along
// each straight stretch, so a filled area's edge does not show stair steps.
#include <algorithm>
#include <cmath>

#include "image/bitmap/bitmap.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

struct grow_state {
    c_bitmap<unsigned char>& a;        // output
    const c_bitmap<unsigned char>& b;  // input
    int w, h;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool open(int x, int y) const { return b.at(x, y) == 0 && a.at(x, y) != 0; }

    // Steps from (x, y) along (dx, dy) to the end of the walk: the first
    // position that fails the test, or the last one inside the bitmap.
    int walk(int x, int y, int dx, int dy) const
    {
        int k = 0;
        for (;;) {
            if (!open(x + k * dx, y + k * dy))
                return k;
            if (!inside(x + (k + 1) * dx, y + (k + 1) * dy))
                return k;
            ++k;
        }
    }

    void lower(int x, int y, int value)
    {
        unsigned char& p = a.at(x, y);
        if (value < p)
            p = static_cast<unsigned char>(std::max(0, value));
    }

    // The ramp along one axis through the rim pixel (x, y); false when this
    // axis does not take one. (dx, dy) points from the first end to the
    // second.
    bool ramp(int x, int y, int dx, int dy, bool diagonal)
    {
        const int k1 = walk(x, y, -dx, -dy);
        const int k2 = walk(x, y, dx, dy);
        const int n = k1 + k2;  // steps from end to end
        const int between = n - 1;
        if (diagonal ? n <= 3 : between == 1)
            return false;
        const int ex = x - k1 * dx;  // first end
        const int ey = y - k1 * dy;
        const int f = b.at(ex, ey);
        const int g = b.at(x + k2 * dx, y + k2 * dy);
        if (n <= 0)
            return true;
        if (f == g && (f == 255 || f == 0)) {
            // Equal ends: a V (or an arch) from both ends toward the middle.
            const int c = f == 255 ? -510 / n : 510 / n;
            int value = f == 255 ? 255 + c : c;
            for (int i = 1, j = between; i <= j; ++i, --j) {
                lower(ex + i * dx, ey + i * dy, value);
                if (j != i)
                    lower(ex + j * dx, ey + j * dy, value);
                value += c;
            }
        } else {
            const double c = double(g - f) / n;
            double value = f + c;
            for (int i = 1; i <= between; ++i) {
                lower(ex + i * dx, ey + i * dy, int(std::trunc(value)));
                value += c;
            }
        }
        return true;
    }
};

}  // namespace

void c_bitmap<unsigned char>::grow_one_pixel(const c_bitmap& input, int x0, int y0, int x1, int y1)
{
    if (&input == this || input.width != width || input.height != height)
        throw Exception("error", "mask.grow_bad_input");
    const int w = int(width);
    const int h = height;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w, x1);
    y1 = std::min(h, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* b = input.row(y);
        unsigned char* a = row(y);
        for (int x = x0; x < x1; ++x) {
            bool on = b[x] != 0;
            on = on || (x > x0 && b[x - 1]);
            on = on || (x < x1 - 1 && b[x + 1]);
            on = on || (y > 0 && input.at(x, y - 1));
            on = on || (y < h - 1 && input.at(x, y + 1));
            a[x] = on ? 255 : 0;
        }
    }
    grow_state state{*this, input, w, h};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (input.at(x, y) != 0 || at(x, y) != 255)
                continue;
            bool any = false;
            any |= state.ramp(x, y, 1, 0, false);
            any |= state.ramp(x, y, 0, 1, false);
            any |= state.ramp(x, y, 1, 1, true);
            any |= state.ramp(x, y, -1, 1, true);
            if (!any)
                at(x, y) = 127;
        }
}

}  // namespace paint
