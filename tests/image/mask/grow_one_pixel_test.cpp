// The one-pixel growth against the plain pixel-by-pixel form it replaced,
// on the row kernels of every instruction set this processor runs: fill
// results of several shapes and random masks, whole bitmaps and rectangles
// inside them, over output that holds leftovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "image/bitmap/bitmap.h"
#include "image/mask/grow_one_pixel.h"
#include "platform/core/cpu.h"

namespace paint {
namespace {

using bitmap8 = c_bitmap<unsigned char>;

// The growth as first written: every test through the bitmap's at().
struct plain_grow {
    // The output is also the working state. Walks read it while lower() changes it, so the order
    // in which pixels and directions are handled affects the final bytes.
    bitmap8& a;
    const bitmap8& b;
    int w, h;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool open(int x, int y) const { return b.at(x, y) == 0 && a.at(x, y) != 0; }
    // Counts the steps from (x, y) to the end of its run. It stops on the first pixel that is not
    // open, or on the last one inside the bitmap, so ramp() can read the end pixel without a
    // bounds check. A start that is not open gives 0.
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
    // Returns false if the run is too short to shape: n of 2 on a straight line, or up to 3 on a
    // diagonal. A straight n of 0 or 1 has nothing between its ends, yet returns true and so keeps
    // run() from writing 127.
    bool ramp(int x, int y, int dx, int dy, bool diagonal)
    {
        const int k1 = walk(x, y, -dx, -dy);
        const int k2 = walk(x, y, dx, dy);
        const int n = k1 + k2;
        const int between = n - 1;
        if (diagonal ? n <= 3 : between == 1)
            return false;
        const int ex = x - k1 * dx;
        const int ey = y - k1 * dy;
        const int f = b.at(ex, ey);
        const int g = b.at(x + k2 * dx, y + k2 * dy);
        if (n <= 0)
            return true;
        // Equal hard ends are filled from both sides towards the middle. Ends of 0 with n = 9 give
        // 56, 112, 168, 224 and back down; ends of 255 with n = 4 give 128, 1, 128. Above n = 510
        // the integer step is 0.
        if (f == g && (f == 255 || f == 0)) {
            const int c = f == 255 ? -510 / n : 510 / n;
            int value = f == 255 ? 255 + c : c;
            for (int i = 1, j = between; i <= j; ++i, --j) {
                lower(ex + i * dx, ey + i * dy, value);
                if (j != i)
                    lower(ex + j * dx, ey + j * dy, value);
                value += c;
            }
        } else {
            // Other ends get a straight line: f = 0, g = 255, n = 5 gives 51, 102, 153, 204. The
            // step is added up in doubles and cut off per pixel, so another way of summing could
            // round differently.
            const double c = double(g - f) / n;
            double value = f + c;
            for (int i = 1; i <= between; ++i) {
                lower(ex + i * dx, ey + i * dy, int(std::trunc(value)));
                value += c;
            }
        }
        return true;
    }

    void run(int x0, int y0, int x1, int y1)
    {
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w, x1), y1 = std::min(h, y1);
        if (x0 >= x1 || y0 >= y1)
            return;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                bool on = b.at(x, y) != 0;
                // Side neighbours count only inside the rectangle, but the rows above and below
                // are read up to the bitmap's borders.
                on = on || (x > x0 && b.at(x - 1, y));
                on = on || (x < x1 - 1 && b.at(x + 1, y));
                on = on || (y > 0 && b.at(x, y - 1));
                on = on || (y < h - 1 && b.at(x, y + 1));
                a.at(x, y) = on ? 255 : 0;
            }
        // The first pass must be finished before this one, because walks look ahead in the output.
        // They stop at the bitmap's borders, not the rectangle's, so leftovers outside can
        // lengthen a run and be lowered too.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // A pixel that an earlier ramp has lowered no longer starts its own, though it
                // still carries walks while it is above 0.
                if (b.at(x, y) != 0 || a.at(x, y) != 255)
                    continue;
                bool any = false;
                // All four directions run, without short-circuiting, and each one sees what the
                // previous ones lowered.
                any |= ramp(x, y, 1, 0, false);
                any |= ramp(x, y, 0, 1, false);
                any |= ramp(x, y, 1, 1, true);
                any |= ramp(x, y, -1, 1, true);
                if (!any)
                    a.at(x, y) = 127;
            }
    }
};

// Shapes a fill leaves: a disc, a grating of one-pixel posts, a staircase,
// a ring with a gap, and noise of a given density (a few soft values too).
void draw(bitmap8& m, int shape, std::mt19937& rng)
{
    // Shape 1 clears just the pixels with both coordinates odd. From shape 4 on the density is
    // shape * 10 percent, so shapes 10 to 12 start out full and get their variation from the soft
    // values alone.
    const int w = int(m.width), h = m.height;
    std::uniform_int_distribution<int> any(0, 99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool on = false;
            switch (shape) {
            case 0: on = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 6; break;
            case 1: on = !(x % 2 && y % 2); break;
            case 2: on = x + 3 * (y / 3) < w; break;
            case 3: {
                const int d = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2);
                on = d > w * h / 16 && d < w * h / 5 && std::abs(x - w / 2) > 2;
                break;
            }
            default: on = any(rng) < shape * 10; break;
            }
            m.at(x, y) = on ? 255 : 0;
            if (shape >= 4 && any(rng) < 3)
                m.at(x, y) = static_cast<unsigned char>(any(rng) * 2);
        }
}

TEST(GrowOnePixel, GivesTheBytesOfThePlainGrowth)
{
    std::vector<instruction_set> sets;
    // The comparison relies on the enumerators ascending with the instruction sets.
    for (instruction_set set : {instruction_set::sse2, instruction_set::avx2, instruction_set::avx512})
        if (kernel_instruction_set() >= set)
            sets.push_back(set);
    // One generator feeds every case in turn, so a case's data depends on all the cases before it.
    std::mt19937 rng(62);
    // Widths that end inside and on a group of each width, and one of many
    // sixty-four pixel groups.
    const int sizes[][2] = {{1, 1}, {7, 3}, {64, 64}, {97, 41}, {130, 131}, {290, 37}};
    for (const auto& size : sizes)
        for (int shape = 0; shape < 13; ++shape)
            for (int rect = 0; rect < 3; ++rect) {
                const int w = size[0], h = size[1];
                bitmap8 in(w, h), slow(w, h);
                draw(in, shape, rng);
                // Leftovers outside the rectangle, as a reused spare holds.
                std::uniform_int_distribution<int> byte(0, 255);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        slow.at(x, y) = static_cast<unsigned char>(rect == 2 ? byte(rng) : 0);
                int x0 = 0, y0 = 0, x1 = w, y1 = h;
                // The random corners may lie up to two pixels outside the bitmap, and both may
                // fall on the middle and leave an empty rectangle, so clipping and the early
                // return are covered.
                if (rect > 0) {
                    x0 = std::uniform_int_distribution<int>(-2, w / 2)(rng);
                    y0 = std::uniform_int_distribution<int>(-2, h / 2)(rng);
                    x1 = std::uniform_int_distribution<int>(w / 2, w + 2)(rng);
                    y1 = std::uniform_int_distribution<int>(h / 2, h + 2)(rng);
                }
                std::vector<std::unique_ptr<bitmap8>> fast;
                // Entry 0 is for the member function and entry i + 1 for sets[i]. The copies are
                // taken before the plain form overwrites slow, so all of them start from the same
                // leftovers.
                for (std::size_t i = 0; i <= sets.size(); ++i) {
                    fast.push_back(std::make_unique<bitmap8>(w, h));
                    for (int y = 0; y < h; ++y)
                        std::copy(slow.row(y), slow.row(y) + w, fast.back()->row(y));
                }
                fast[0]->grow_one_pixel(in, x0, y0, x1, y1);
                for (std::size_t i = 0; i < sets.size(); ++i)
                    grow_one_pixel_on(sets[i], *fast[i + 1], in, x0, y0, x1, y1);
                plain_grow{slow, in, w, h}.run(x0, y0, x1, y1);
                // Whole rows are compared, so a stray write outside the rectangle fails as well.
                for (std::size_t i = 0; i < fast.size(); ++i)
                    for (int y = 0; y < h; ++y)
                        ASSERT_TRUE(std::equal(fast[i]->row(y), fast[i]->row(y) + w, slow.row(y)))
                            << w << "x" << h << " shape " << shape << " rect " << rect << " row " << y << " on "
                            << (i == 0 ? "the program's set" : instruction_set_name(sets[i - 1]));
            }
}

}  // namespace
}  // namespace paint
