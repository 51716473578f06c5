#include "brush/tip/brush_bitmap_factory.h"
#include "brush/tip/tip_column_sums.h"
#include "brush/tip/tip_shrink.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/tip/tip_rotation.h"
#include "foundation/dib.h"
#include "image/blend/composite_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace paint {
namespace {

constexpr double max_size = 400;  // the default maximum brush size

// A tip of size n holding an antialiased disc that fills it, each pixel
// sampled 8 x 8 times.
std::unique_ptr<BrushBitmap> disc_tip(int n)
{
    auto tip = std::make_unique<BrushBitmap>(n);
    double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 8; ++sy)
                for (int sx = 0; sx < 8; ++sx) {
                    double dx = x + (sx + 0.5) / 8 - r;
                    double dy = y + (sy + 0.5) / 8 - r;
                    inside += dx * dx + dy * dy <= r * r;
                }
            tip->at(x, y) = static_cast<std::uint16_t>((inside * 255 + 32) / 64);
        }
    return tip;
}

std::unique_ptr<BrushBitmap> solid_tip(int n, std::uint16_t value = 255)
{
    auto tip = std::make_unique<BrushBitmap>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            tip->at(x, y) = value;
    return tip;
}

// The paint a tip lays down, in pixels of full coverage.
double coverage(const BrushBitmap& tip)
{
    double sum = 0;
    for (int y = 0; y < tip.size; ++y)
        for (int x = 0; x < tip.size; ++x)
            sum += tip.at(x, y);
    return sum / 255;
}

double disc_area(double diameter) { return std::numbers::pi * diameter * diameter / 4; }

const int chain_sizes[] = {320, 160, 80, 40, 20, 10, 5, 240, 120, 60, 30, 15, 7, 3, 200, 100, 50, 25, 12, 6};

TEST(BrushBitmapFactory, SetSource_FillsExactlyTheChainSizes)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    factory.set_source(disc.get());

    std::set<int> expected(std::begin(chain_sizes), std::end(chain_sizes));
    EXPECT_EQ(expected.size(), 20u);
    for (int n = 0; n < factory.cache_slots(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(factory.cached_tip(n) != nullptr, expected.count(n) == 1);
        if (factory.cached_tip(n)) {
            EXPECT_EQ(factory.cached_tip(n)->size, n);
        }
    }
}

TEST(BrushBitmapFactory, SetSource_SameTipKeepsCacheOtherTipRebuildsIt)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    auto solid = solid_tip(600);
    factory.set_source(disc.get());
    factory.get_tip(77, 0, 0);
    ASSERT_NE(factory.cached_tip(77), nullptr);

    factory.set_source(disc.get());
    EXPECT_NE(factory.cached_tip(77), nullptr);

    factory.set_source(solid.get());
    EXPECT_EQ(factory.cached_tip(77), nullptr);
    EXPECT_EQ(factory.cached_tip(100)->at(50, 50), 255);
}

TEST(BrushBitmapFactory, ChainTipsOfDiscSource_CoverTheDiscArea)
{
    // A 640 source halves exactly into the first chain, so what is measured
    // is the chain itself rather than the first scale step.
    BrushBitmap_factory factory(800);
    auto disc = disc_tip(640);
    factory.set_source(disc.get());
    for (int n : chain_sizes) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(coverage(*factory.cached_tip(n)), disc_area(n), disc_area(n) * 0.02);
    }
}

// Small tips are resampled from the next larger cached tip, keeping its paint
// scaled by the square of the size ratio.
TEST(BrushBitmapFactory, GetTip_SmallSizesKeepThePaintOfTheirCachedInput)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    factory.set_source(disc.get());
    const double sizes[] = {4.5, 9.3, 17, 33.3, 59.9};
    const double offsets[] = {0, 0.25, 0.5, 0.99};
    for (double size : sizes)
        for (double f : offsets) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(f);
            BrushBitmap* input = factory.cached_tip_at_least(static_cast<int>(std::max(2.0, 1.2 * size)));
            double h = std::trunc(size * 256 / input->size) / 256;
            double expected = coverage(*input) * h * h;
            BrushBitmap* tip = factory.get_tip(size, f, 1 - f);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip, factory.work());
            EXPECT_EQ(tip->size, static_cast<int>(std::ceil(size + std::max(f, 1 - f))));
            EXPECT_NEAR(coverage(*tip), expected, expected * 0.02);
            EXPECT_NEAR(coverage(*tip), disc_area(size), disc_area(size) * 0.05);
        }
}

TEST(BrushBitmapFactory, GetTip_LargeSizeComesFromCacheWithoutOffset)
{
    BrushBitmap_factory factory(max_size);
    BrushBitmap* tip = factory.get_tip(100, 0.3, 0.3);
    EXPECT_EQ(tip, factory.cached_tip(100));
    EXPECT_EQ(tip->size, 100);
}

TEST(BrushBitmapFactory, GetTip_NegativeOffsetWrapsIntoThePixel)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    factory.set_source(disc.get());
    BrushBitmap* wrapped = factory.get_tip(10, -0.25, 0);
    std::vector<std::uint16_t> first;
    for (int y = 0; y < wrapped->size; ++y)
        for (int x = 0; x < wrapped->size; ++x)
            first.push_back(wrapped->at(x, y));
    int size = wrapped->size;

    BrushBitmap* direct = factory.get_tip(10, 0.75, 0);
    ASSERT_EQ(direct->size, size);
    std::size_t i = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            EXPECT_EQ(direct->at(x, y), first[i++]);
}

TEST(BrushBitmapFactory, Resample_DefaultSourceGivesFullInnerPixels)
{
    BrushBitmap_factory factory(max_size);
    std::unique_ptr<BrushBitmap> tip(factory.resample(100, 0, 0, nullptr));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->size, 100);
    for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 99; ++x)
            ASSERT_EQ(tip->at(x, y), 255) << x << "," << y;
}

TEST(BrushBitmapFactory, Resample_RejectsOutOfRangeRequests)
{
    BrushBitmap_factory factory(max_size);
    EXPECT_EQ(factory.resample(-1, 0, 0, factory.work()), nullptr);
    EXPECT_EQ(factory.resample(factory.largest_dab() + 1, 0, 0, factory.work()), nullptr);
    EXPECT_EQ(factory.resample(10, 1.5, 0, factory.work()), nullptr);
    EXPECT_EQ(factory.resample(10, 0, -0.1, factory.work()), nullptr);
    EXPECT_EQ(factory.resample(10, NAN, 0, factory.work()), nullptr);
}

// Shrinking and enlarging both keep the paint of the input, scaled by the
// square of the size ratio.
TEST(BrushBitmapFactory, Resample_ConservesArea)
{
    struct resample_case {
        int input;
        double size;
        double fx, fy;
    };
    const resample_case cases[] = {
        {40, 13.7, 0.3, 0.6}, {40, 39.5, 0, 0}, {12, 11, 0.5, 0.5}, {8, 30, 0.2, 0.7}, {5, 57, 0.9, 0.1},
    };
    for (const resample_case& c : cases) {
        SCOPED_TRACE(c.input);
        SCOPED_TRACE(c.size);
        BrushBitmap_factory factory(max_size);
        auto input = disc_tip(c.input);
        factory.set_override(input.get(), 1);
        BrushBitmap* out = factory.resample(c.size, c.fx, c.fy, factory.work());
        ASSERT_NE(out, nullptr);
        double h = std::trunc(c.size * 256 / c.input) / 256;  // the scale the resampler works with
        double expected = coverage(*input) * h * h;
        EXPECT_NEAR(coverage(*out), expected, expected * 0.02 + 1);
    }
}

TEST(BrushBitmapFactory, Resample_EnlargingLeavesNoEmptyRowsOrColumns)
{
    BrushBitmap_factory factory(max_size);
    auto input = solid_tip(4);
    factory.set_override(input.get(), 1);
    BrushBitmap* out = factory.resample(20, 0, 0, factory.work());
    ASSERT_EQ(out->size, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out->at(x, y), 255) << x << "," << y;
}

TEST(BrushBitmapFactory, Override_ServesExactlyItsCount)
{
    BrushBitmap_factory factory(max_size);
    auto small = solid_tip(2, 100);
    factory.set_override(small.get(), 2);
    EXPECT_EQ(factory.get_tip(2, 0, 0)->at(0, 0), 100);
    int margin = 0;
    EXPECT_EQ(factory.get_rotated_tip(2, 0, 0, 0, factory.work(), margin)->at(0, 0), 100 * 65025 >> 16);
    EXPECT_EQ(factory.get_tip(2, 0, 0)->at(0, 0), 255);  // the default source again
}

TEST(BrushBitmapFactory, RotatedTip_ByZeroGives253Inside)
{
    BrushBitmap_factory factory(max_size);
    auto solid = solid_tip(600);
    factory.set_source(solid.get());
    int margin = -1;
    BrushBitmap* tip = factory.get_rotated_tip(100, 0, 0, 0, factory.work(), margin);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(margin, 0);
    EXPECT_EQ(tip->size, 103);
    for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 99; ++x)
            ASSERT_EQ(tip->at(x, y), 253) << x << "," << y;
    EXPECT_EQ(tip->at(101, 50), 0);
}

TEST(BrushBitmapFactory, RotatedTip_MarginAtQuarterTurnOfPi)
{
    struct margin_case {
        double size;
        int margin;
    };
    const margin_case cases[] = {{100, 21}, {30, 7}, {400, 83}};
    BrushBitmap_factory factory(max_size);
    for (const margin_case& c : cases) {
        int margin = 0;
        BrushBitmap* tip = factory.get_rotated_tip(c.size, 0, 0, std::numbers::pi / 4, factory.work(), margin);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(margin, c.margin);
        EXPECT_EQ(tip->size, static_cast<int>(c.size + 3) + 2 * c.margin);
    }
}

TEST(BrushBitmapFactory, RotatedTip_OfDiscCoversTheDiscArea)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    factory.set_source(disc.get());
    const double sizes[] = {10, 30, 57.5, 100, 400};
    for (double size : sizes) {
        SCOPED_TRACE(size);
        int margin = 0;
        BrushBitmap* tip = factory.get_rotated_tip(size, 0.4, 0.2, std::numbers::pi / 4, factory.work(), margin);
        ASSERT_NE(tip, nullptr);
        // Bilinear weights sum to 255 x 255, so full paint comes out as 253.
        double expected = disc_area(size) * 253 / 255;
        EXPECT_NEAR(coverage(*tip), expected, expected * 0.02);
    }
}

// The rotation written plainly from its formulas, every output pixel tested
// on its own.
std::vector<std::uint16_t> reference_rotation(const BrushBitmap& s, double x, double fx, double fy, double a)
{
    int n = s.size;
    double k = n / x;
    double w_ = std::max(std::fabs(std::cos(a) - std::sin(a)), std::fabs(std::cos(a) + std::sin(a))) - 1;
    int g = std::max(0, static_cast<int>(std::ceil(w_ * x * 0.5)));
    int w = static_cast<int>(x + 3) + 2 * g;
    double c = n / 2.0;
    double qx = (1 - fx - g - x / 2) * k, qy = (1 - fy - g - x / 2) * k;
    auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536); };
    std::int64_t s0x = fixed(c + qx * std::cos(a) - qy * std::sin(a));
    std::int64_t s0y = fixed(c + qx * std::sin(a) + qy * std::cos(a));
    std::int64_t ux = fixed(k * std::cos(a)), uy = fixed(k * std::sin(a));
    std::int64_t vx = fixed(k * std::cos(a + std::numbers::pi / 2)), vy = fixed(k * std::sin(a + std::numbers::pi / 2));
    std::vector<std::uint16_t> out;
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < w; ++i) {
            std::int64_t sx = s0x + i * ux + j * vx, sy = s0y + i * uy + j * vy;
            std::int64_t cx = (sx >> 16) - 1, cy = (sy >> 16) - 1;
            if (cx < -1 || cx >= n || cy < -1 || cy >= n) {
                out.push_back(0);
                continue;
            }
            std::uint32_t fxb = (sx >> 8) & 255, fyb = (sy >> 8) & 255;
            int px = static_cast<int>(cx), py = static_cast<int>(cy);
            std::uint32_t v = (255 - fxb) * (255 - fyb) * s.at(px, py) + fxb * (255 - fyb) * s.at(px + 1, py) +
                              (255 - fxb) * fyb * s.at(px, py + 1) + fxb * fyb * s.at(px + 1, py + 1);
            out.push_back(static_cast<std::uint16_t>((v >> 16) & 255));
        }
    return out;
}

// Sizes taken in turn, each turned by several angles, then the same again
// from another source: the factory keeps what it made from the first
// source's tips only until the source changes.
TEST(BrushBitmapFactory, RotatedTip_MatchesThePlainFormulaEverywhere)
{
    BrushBitmap_factory factory(max_size);
    auto disc = disc_tip(600);
    auto solid = solid_tip(600, 200);
    const double sizes[] = {1, 2.5, 13, 64, 199.7};
    const double angles[] = {0, 0.3, std::numbers::pi / 4, 1.9, std::numbers::pi, -2.2, 5.5};
    for (BrushBitmap* source : {disc.get(), solid.get()}) {
        factory.set_source(source);
        for (double size : sizes)
            for (double a : angles) {
                SCOPED_TRACE(size);
                SCOPED_TRACE(a);
                int margin = 0;
                BrushBitmap* tip = factory.get_rotated_tip(size, 0.3, 0.8, a, factory.work(), margin);
                ASSERT_NE(tip, nullptr);
                const BrushBitmap* input = factory.cached_tip(static_cast<int>(std::max(1.0, size)));
                std::vector<std::uint16_t> expected = reference_rotation(*input, size, 0.3, 0.8, a);
                ASSERT_EQ(expected.size(), static_cast<std::size_t>(tip->size) * tip->size);
                std::size_t i = 0;
                for (int y = 0; y < tip->size; ++y)
                    for (int x = 0; x < tip->size; ++x, ++i)
                        ASSERT_EQ(tip->at(x, y), expected[i]) << x << "," << y;
            }
    }
}

// Every path of a turned tip's row against the one-by-one path, on a source
// of any 16-bit values (the mix wraps as it does there) and on one of bytes
// through its neighbour entries too, from points inside, on and beyond its
// border, moving any way, rows of any length.
TEST(BrushBitmapFactory, RotatedTipRow_EveryPathMatchesPixelByPixel)
{
    struct path {
        const char* name;
        decltype(&rotate_tip_row_scalar) row;
        bool available;
    };
    const path paths[] = {{"AVX-512", rotate_tip_row_avx512, avx512_available()},
                          {"AVX2", rotate_tip_row_avx2, avx2_available()},
                          {"current", rotate_tip_row, true}};
    struct entries_path {
        const char* name;
        void (*row)(std::uint16_t*, const BrushBitmap&, const tip_neighbours&, int, std::int64_t, std::int64_t,
                    std::int64_t, std::int64_t);
        bool available;
    };
    const entries_path entries_paths[] = {{"AVX-512 entries", rotate_tip_row_avx512, avx512_available()},
                                          {"AVX2 entries", rotate_tip_row_avx2, avx2_available()},
                                          {"current entries", rotate_tip_row, true}};
    const tip_neighbours* cells = nullptr;
    const auto compare = [&](const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy, std::int64_t ux,
                             std::int64_t uy) {
        std::vector<std::uint16_t> expected(std::size_t(count) + 1, 0xABCD);
        rotate_tip_row_scalar(expected.data(), source, count, sx, sy, ux, uy);
        for (const path& p : paths) {
            if (!p.available)
                continue;
            std::vector<std::uint16_t> got(std::size_t(count) + 1, 0xABCD);
            p.row(got.data(), source, count, sx, sy, ux, uy);
            ASSERT_EQ(got, expected) << p.name << ", size " << source.size << ", from " << sx << ", " << sy << " by "
                                     << ux << ", " << uy << ", " << count << " pixels";
        }
        for (const entries_path& p : entries_paths) {
            if (!cells || !p.available)
                continue;
            std::vector<std::uint16_t> got(std::size_t(count) + 1, 0xABCD);
            p.row(got.data(), source, *cells, count, sx, sy, ux, uy);
            ASSERT_EQ(got, expected) << p.name << ", size " << source.size << ", from " << sx << ", " << sy << " by "
                                     << ux << ", " << uy << ", " << count << " pixels";
        }
    };
    std::mt19937 random(239);
    for (int n : {1, 2, 7, 33}) {
        for (int highest : {65535, 255}) {
            BrushBitmap source(40);
            source.size = n;
            std::uniform_int_distribution<int> value(0, highest);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    source.at(x, y) = std::uint16_t(value(random));
            source.clear_border();
            // Entries only from bytes: a larger cell gives none.
            tip_neighbours entries;
            ASSERT_EQ(entries.make(source), highest == 255);
            cells = highest == 255 ? &entries : nullptr;
            std::uniform_int_distribution<std::int64_t> start(std::int64_t(-4) << 16, std::int64_t(n + 4) << 16),
                move(std::int64_t(-3) << 16, std::int64_t(3) << 16);
            std::uniform_int_distribution<int> length(0, 41);
            for (int trial = 0; trial < 400; ++trial) {
                const std::int64_t sx = start(random), sy = start(random);
                const std::int64_t ux = trial % 7 == 0 ? 0 : move(random), uy = trial % 5 == 0 ? 0 : move(random);
                const int count = length(random);
                compare(source, count, sx, sy, ux, uy);
                if (HasFatalFailure())
                    return;
            }
            // Rows from points beyond 32 bits, and rows that cross the source
            // coming from there or going there.
            const std::int64_t far = std::int64_t(1) << 33, near = std::int64_t(n) << 15;
            struct row {
                std::int64_t sx, sy, ux, uy;
                int count;
            };
            const row rows[] = {
                {far, near, 0, 0, 9},
                {-far, near, 1 << 14, 0, 17},
                {near - 20 * (far / 64), near, far / 64, 1 << 12, 23},
                {near, near, 0, -far / 8, 11},
                {std::int64_t(INT32_MAX) - 3 * 65536, near, 65536, 0, 12},
            };
            for (const row& r : rows) {
                compare(source, r.count, r.sx, r.sy, r.ux, r.uy);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A turned tip's rows as the factory made them one by one: each row's run
// worked out from its own start with divisions, the rest of the row cleared.
void turned_rows_row_by_row(BrushBitmap& out, int w, const BrushBitmap& source, const tip_turn& turn)
{
    const std::int64_t limit = static_cast<std::int64_t>(source.size + 1) << 16;
    const auto narrow = [](std::int64_t start, std::int64_t step, std::int64_t end, double& lo, double& hi) {
        if (step == 0) {
            if (start < 0 || start >= end) {
                lo = 1;
                hi = 0;
            }
            return;
        }
        double a = static_cast<double>(-start) / static_cast<double>(step);
        double b = static_cast<double>(end - start) / static_cast<double>(step);
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    };
    for (int j = 0; j < w; ++j) {
        std::uint16_t* row = out.row(j);
        const std::int64_t row_x = turn.sx + j * turn.vx;
        const std::int64_t row_y = turn.sy + j * turn.vy;
        double lo = 0;
        double hi = w;
        narrow(row_x, turn.ux, limit, lo, hi);
        narrow(row_y, turn.uy, limit, lo, hi);
        int first = lo > hi ? w : std::max(0, static_cast<int>(std::floor(lo)) - 1);
        int last = lo > hi ? w : std::min(w, static_cast<int>(std::ceil(hi)) + 2);
        std::fill(row, row + first, std::uint16_t(0));
        rotate_tip_row_scalar(row + first, source, last - first, row_x + first * turn.ux, row_y + first * turn.uy,
                              turn.ux, turn.uy);
        std::fill(row + last, row + w, std::uint16_t(0));
    }
}

// Whole turned tips on every path against the rows made one by one: the
// factory's own turns of sources of bytes (through their neighbour entries
// and without) and of any 16-bit values, at sizes below and above a
// register's width, at random angles and at the quarter turns, whose rows
// run along an axis, with offsets anywhere in the pixel; every pixel of the
// output block outside the tip, its border included, stays as it was.
TEST(BrushBitmapFactory, TurnedTipRows_EveryPathMatchesTheRowsMadeOneByOne)
{
    struct path {
        const char* name;
        void (*rows)(BrushBitmap&, int, const BrushBitmap&, const tip_neighbours*, const tip_turn&);
        bool entries;
        bool available;
    };
    const auto scalar = [](BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours*,
                           const tip_turn& turn) { rotate_tip_rows_scalar(out, w, source, turn); };
    const path paths[] = {{"scalar", scalar, false, true},
                          {"AVX2", rotate_tip_rows_avx2, false, avx2_available()},
                          {"AVX2 entries", rotate_tip_rows_avx2, true, avx2_available()},
                          {"AVX-512", rotate_tip_rows_avx512, false, avx512_available()},
                          {"AVX-512 entries", rotate_tip_rows_avx512, true, avx512_available()},
                          {"current", rotate_tip_rows, false, true},
                          {"current entries", rotate_tip_rows, true, true}};
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    constexpr std::uint16_t untouched = 0xBEEF;
    const auto blank = [&](int capacity) {
        auto tip = std::make_unique<BrushBitmap>(capacity);
        std::fill(tip->block, tip->block + std::size_t(tip->stride) * std::size_t(tip->stride), untouched);
        return tip;
    };
    for (int n : {1, 3, 9, 16, 17, 40, 67}) {
        for (int highest : {255, 65535}) {
            BrushBitmap source(n);
            std::uniform_int_distribution<int> value(0, highest);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    source.at(x, y) = std::uint16_t(value(random));
            source.clear_border();
            tip_neighbours entries;
            const bool bytes = entries.make(source);
            ASSERT_EQ(bytes, highest == 255);
            // Every path's rows of the turn are the rows made one by one,
            // and the cells around them stay untouched.
            const auto every_path_matches = [&](int w, const tip_turn& turn, const std::string& what) {
                auto expected = blank(w + 3);
                turned_rows_row_by_row(*expected, w, source, turn);
                for (const path& p : paths) {
                    if (!p.available || (p.entries && !bytes))
                        continue;
                    auto got = blank(w + 3);
                    p.rows(*got, w, source, p.entries ? &entries : nullptr, turn);
                    for (int y = -1; y < w + 4; ++y)
                        for (int i = -1; i < w + 4; ++i)
                            ASSERT_EQ(got->at(i, y), expected->at(i, y))
                                << p.name << ", source " << n << " of up to " << highest << ", " << what << ", pixel "
                                << i << ", " << y;
                }
            };
            for (int request = 0; request < 30; ++request) {
                // The factory's turn of a tip of about n pixels (sizes a
                // little off n too), by a random angle or a quarter turn.
                const double x = n * (request % 3 == 0 ? 1.0 : 0.8 + 0.4 * unit(random));
                const double a = request < 8 ? request * std::numbers::pi / 4 : 8 * unit(random) - 4;
                const double fx = unit(random), fy = unit(random);
                const double k = n / x;
                const double w_ = std::max(std::fabs(std::cos(a) - std::sin(a)), std::fabs(std::cos(a) + std::sin(a))) - 1;
                const int g = std::max(0, static_cast<int>(std::ceil(w_ * x * 0.5)));
                const int w = static_cast<int>(x + 3) + 2 * g;
                const double c = n / 2.0, qx = (1 - fx - g - x / 2) * k, qy = (1 - fy - g - x / 2) * k;
                const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536); };
                const tip_turn turn{fixed(c + qx * std::cos(a) - qy * std::sin(a)),
                                    fixed(c + qx * std::sin(a) + qy * std::cos(a)),
                                    fixed(k * std::cos(a)),
                                    fixed(k * std::sin(a)),
                                    fixed(k * std::cos(a + std::numbers::pi / 2)),
                                    fixed(k * std::sin(a + std::numbers::pi / 2))};
                ASSERT_NO_FATAL_FAILURE(
                    every_path_matches(w, turn, "size " + std::to_string(x) + ", angle " + std::to_string(a)));
            }
            // Turns whose steps are so large that the points of some rows,
            // past the source, no longer fit 32 bits (the vector paths take
            // those rows one by one) while other rows' do: each row's first
            // point lies by the source, the next ones far off. A step of
            // just over half the 32-bit range brings a row's third point,
            // wrapped to 32 bits, back by the source.
            for (int request = 0; request < 12; ++request) {
                const int w = 3 + request % 11;
                const auto far = request < 6 ? (std::int64_t(1) << 31) + static_cast<std::int64_t>(65536 * unit(random))
                                             : static_cast<std::int64_t>((0.2 + unit(random)) * 4294967296.0 / w);
                const auto near = static_cast<std::int64_t>(n * 65536 * unit(random));
                const tip_turn turn{near, static_cast<std::int64_t>(n * 65536 * unit(random)),
                                    request % 2 ? far : -far, request % 3 ? 40000 : -far / 3,
                                    static_cast<std::int64_t>(65536 * unit(random)) - 32768,
                                    request % 4 ? far / 7 : 65536};
                ASSERT_NO_FATAL_FAILURE(every_path_matches(w, turn, "far turn " + std::to_string(request)));
            }
        }
    }
}

TEST(BrushBitmapFactory, RotatedTip_SquareTurnedAQuarterTurnLandsCentred)
{
    BrushBitmap_factory factory(max_size);
    auto solid = solid_tip(600);
    factory.set_source(solid.get());
    int margin = 0;
    BrushBitmap* tip = factory.get_rotated_tip(40, 0, 0, std::numbers::pi / 2, factory.work(), margin);
    EXPECT_EQ(margin, 0);
    // The square maps onto itself: its centre and corners stay covered.
    EXPECT_GT(tip->at(20, 20), 250);
    EXPECT_GT(tip->at(2, 2), 250);
    EXPECT_GT(tip->at(37, 37), 250);
    EXPECT_EQ(tip->at(42, 20), 0);
}

TEST(BrushBitmapFactory, OversizeRequests_AreClampedToTheLargestBrush)
{
    BrushBitmap_factory factory(max_size);
    BrushBitmap* tip = factory.get_tip(5000, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->size, 400);

    int margin = 0;
    BrushBitmap* rotated = factory.get_rotated_tip(1e9, 0.5, 0.5, 0.3, factory.work(), margin);
    ASSERT_NE(rotated, nullptr);
    EXPECT_LE(rotated->size, factory.work()->capacity());
    EXPECT_EQ(rotated->size, 403 + 2 * margin);

    EXPECT_EQ(factory.get_tip(NAN, 0, 0), nullptr);
    EXPECT_EQ(factory.get_rotated_tip(NAN, 0, 0, 0, factory.work(), margin), nullptr);
    EXPECT_EQ(factory.get_rotated_tip(0, 0, 0, 0, factory.work(), margin), nullptr);
}

TEST(BrushBitmapFactory, RotatedTip_WithoutOutputReturnsANewTip)
{
    BrushBitmap_factory factory(max_size);
    int margin = 0;
    std::unique_ptr<BrushBitmap> tip(factory.get_rotated_tip(20, 0, 0, 1, nullptr, margin));
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip.get(), factory.work());
    EXPECT_EQ(tip->size, tip->capacity());
}

TEST(BrushBitmap, ClearBorder_ZeroesTheFrameAroundTheCurrentSize)
{
    BrushBitmap tip(6);
    for (int y = -1; y <= 6; ++y)
        for (int x = -1; x <= 6; ++x)
            tip.at(x, y) = 9;
    tip.size = 4;  // reused for a smaller image
    tip.clear_border();
    for (int i = -1; i <= 4; ++i) {
        EXPECT_EQ(tip.at(i, -1), 0);
        EXPECT_EQ(tip.at(i, 4), 0);
        EXPECT_EQ(tip.at(-1, i), 0);
        EXPECT_EQ(tip.at(4, i), 0);
    }
    EXPECT_EQ(tip.at(2, 2), 9);
    EXPECT_EQ(tip.border_cleared, 1);
}

// A 30 x 20 image whose blue bytes are drawn as text: '#' 0 (full paint),
// '+' 128, '.' 255 (none).
TEST(BrushBitmap, FromImage_TakesTheShorterSideAndInvertsBlue)
{
    const char* rows[] = {"#+..", "+#..", "...#"};
    c_dib24 image;
    ASSERT_TRUE(image.create(30, 20));
    image.fill(255, 255, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            BYTE blue = rows[y][x] == '#' ? 0 : rows[y][x] == '+' ? 128 : 255;
            image.pixel_ptr(x, y)[0] = blue;
            image.pixel_ptr(x, y)[1] = 7;  // green and red are not read
            image.pixel_ptr(x, y)[2] = 9;
        }
    BrushBitmap tip(image);
    ASSERT_EQ(tip.size, 20);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            int expected = rows[y][x] == '#' ? 255 : rows[y][x] == '+' ? 127 : 0;
            EXPECT_EQ(tip.at(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(tip.at(19, 19), 0);
    EXPECT_EQ(tip.at(20, 5), 0);  // border
    EXPECT_EQ(tip.at(-1, 0), 0);

    c_dib24 empty;
    EXPECT_EQ(BrushBitmap(empty).size, 0);
}

TEST(BrushBitmapFactory, DefaultFactory_IsSizedByTheMaximumBrushSize)
{
    double saved = max_brush_size;
    max_brush_size = 800;
    BrushBitmap_factory factory;
    EXPECT_EQ(factory.cache_slots(), 1202);
    EXPECT_EQ(factory.largest_dab(), 1200);
    EXPECT_EQ(factory.work()->capacity(), 1202);
    max_brush_size = saved;
}

TEST(BrushBitmapFactory, Holder_CreatesOneFactoryAndHandsItOutInTurn)
{
    BrushBitmapFactory holder(max_size);
    ASSERT_EQ(holder.factories.size(), 1);
    BrushBitmap_factory* first = holder.current_factory();
    EXPECT_EQ(holder.next_factory(), first);
    EXPECT_EQ(holder.next_factory(), first);
    holder.factories.push_back(new BrushBitmap_factory(max_size));
    BrushBitmap_factory* a = holder.next_factory();
    BrushBitmap_factory* b = holder.next_factory();
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

std::vector<std::uint16_t> pixels_of(const BrushBitmap& tip)
{
    std::vector<std::uint16_t> out;
    for (int y = 0; y < tip.size; ++y)
        out.insert(out.end(), tip.row(y), tip.row(y) + tip.size);
    return out;
}

// The tips of a stroke that repeats sizes, offsets and angles, from a factory
// that remembers finished tips (with a roomy and a tight budget) and from
// one that computes every tip: the same pixels each time.
TEST(BrushBitmapFactory, RememberedTipsEqualComputedOnes)
{
    struct request {
        double size, fx, fy;
        bool rotated;
        double angle;
    };
    const request stroke[] = {
        {4, 0, 0, false, 0},        {4, 0.5, 0.25, false, 0},  {16, 0.125, 0.875, false, 0},
        {16.5, 0.3, 0.7, false, 0}, {59, 0.99, 0.01, false, 0}, {30, 0.25, 0.5, true, 0.5},
        {100, 0.6, 0.1, true, 2},   {7.2, 0.4, 0.4, false, 0},  {30, 0.25, 0.5, true, 0.6},
    };
    auto disc = disc_tip(600);
    BrushBitmap_factory computing(max_size);
    BrushBitmap_factory roomy(max_size);
    BrushBitmap_factory tight(max_size);
    computing.memo().set_budget(0);
    const std::size_t tight_budget = 3000;
    tight.memo().set_budget(tight_budget);
    for (BrushBitmap_factory* f : {&computing, &roomy, &tight})
        f->set_source(disc.get());

    for (int pass = 0; pass < 3; ++pass)
        for (const request& r : stroke) {
            SCOPED_TRACE(r.size);
            std::vector<std::uint16_t> expected;
            for (BrushBitmap_factory* f : {&computing, &roomy, &tight}) {
                int margin = 0;
                BrushBitmap* tip = r.rotated ? f->get_rotated_tip(r.size, r.fx, r.fy, r.angle, f->work(), margin)
                                             : f->get_tip(r.size, r.fx, r.fy);
                ASSERT_NE(tip, nullptr);
                if (f == &computing)
                    expected = pixels_of(*tip);
                else
                    EXPECT_EQ(pixels_of(*tip), expected);
            }
        }
    EXPECT_EQ(computing.memo().entries(), 0u);
    EXPECT_EQ(roomy.memo().entries(), std::size(stroke));
    EXPECT_LE(tight.memo().bytes(), tight_budget);
    EXPECT_GT(tight.memo().entries(), 0u);
}

// Area resampling written directly from its definition: each output pixel
// sums every input pixel times the overlap of their footprints (in 1/256 of
// an output pixel, the input pixel h long from t0 + p h), over 65536.
std::vector<std::uint16_t> resampled_directly(const BrushBitmap& input, double x, double fx, double fy)
{
    const int n = input.size;
    const auto h = static_cast<std::int64_t>(x * 256 / n);
    const int len = static_cast<int>(std::ceil(x + std::max(fx, fy)));
    const auto overlap = [h](std::int64_t start, int cell) {
        std::int64_t lo = std::max<std::int64_t>(start, 256 * cell);
        std::int64_t hi = std::min<std::int64_t>(start + h, 256 * (cell + 1));
        return std::max<std::int64_t>(0, hi - lo);
    };
    const auto t0 = static_cast<std::int64_t>(fx * 256);
    const auto u0 = static_cast<std::int64_t>(fy * 256);
    std::vector<std::uint16_t> out;
    for (int k = 0; k < len; ++k)
        for (int j = 0; j < len; ++j) {
            std::int64_t sum = 0;
            for (int m = 0; m < n; ++m) {
                std::int64_t wy = overlap(u0 + m * h, k);
                if (wy == 0)
                    continue;
                for (int p = 0; p < n; ++p)
                    sum += wy * overlap(t0 + p * h, j) * input.at(p, m);
            }
            out.push_back(static_cast<std::uint16_t>(sum >> 16));
        }
    return out;
}

TEST(BrushBitmapFactory, ResampledTipsEqualTheDirectSums)
{
    auto disc = disc_tip(600);
    BrushBitmap_factory factory(max_size);
    factory.memo().set_budget(0);
    factory.set_source(disc.get());
    const double sizes[] = {1, 3.7, 4, 9.5, 16, 23.3, 41, 59.9};
    const double offsets[][2] = {{0, 0}, {0.5, 0.25}, {0.999, 0.1}, {0.3, 0.95}};
    for (double size : sizes)
        for (const auto& f : offsets) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(f[0]);
            const BrushBitmap* input = factory.cached_tip_at_least(static_cast<int>(std::max(2.0, 1.2 * size)));
            ASSERT_NE(input, nullptr);
            std::vector<std::uint16_t> expected = resampled_directly(*input, size, f[0], f[1]);
            BrushBitmap* tip = factory.get_tip(size, f[0], f[1]);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(pixels_of(*tip), expected);
        }
}

// Caller's tips of any 16-bit values at sizes around the resampling's
// groups of four and eight, shrunk by little and by much: the direct sums.
// Each input's border holds values too, which no output may pick up.
TEST(BrushBitmapFactory, ShrunkOverridesEqualTheDirectSums)
{
    std::mt19937 random(20261216);
    const int input_sizes[] = {4, 5, 7, 8, 9, 15, 16, 17, 24, 33, 61};
    const double shrinks[] = {1, 0.97, 0.8, 0.55, 0.3};
    const double offsets[][2] = {{0, 0}, {0.7, 0.2}, {0.999, 0.999}};
    BrushBitmap_factory factory(max_size);
    factory.memo().set_budget(0);
    for (int n : input_sizes) {
        BrushBitmap input(n);
        for (int y = -1; y <= n; ++y)
            for (int x = -1; x <= n; ++x)
                input.at(x, y) = static_cast<std::uint16_t>(random());
        for (double shrink : shrinks)
            for (const auto& f : offsets) {
                const double size = n * shrink;
                for (int y = 0; y < n; ++y)
                    for (int x = -1; x <= n; x += n + 1)
                        input.at(x, y) = static_cast<std::uint16_t>(random());
                factory.set_override(&input, 1);
                BrushBitmap* tip = factory.get_tip(size, f[0], f[1]);
                ASSERT_NE(tip, nullptr);
                EXPECT_EQ(pixels_of(*tip), resampled_directly(input, size, f[0], f[1]))
                    << "input " << n << " size " << size << " offset " << f[0] << ", " << f[1];
            }
    }
}

// Small tips shrunk from column sums kept per horizontal offset, on SSE2,
// AVX2 and AVX-512 (their own column sums and rows): caller's tips of any
// 16-bit values (their borders too), each offset met again with other
// vertical offsets (the kept sums reused) and with another scale (the kept
// sums replaced), row lengths odd and even on either side of 8 and 16: the
// direct sums every time. Each shrink follows the kept sums' fetch ahead,
// as the factory asks for them (and for offsets and sizes it has none of).
TEST(BrushBitmapFactory, ColumnSumsShrinkAsTheDirectSumsOnEveryPath)
{
    std::vector<dab_path> paths{dab_path::sse2};
    if (avx2_available())
        paths.push_back(dab_path::avx2);
    if (avx512_available())
        paths.push_back(dab_path::avx512);
    std::mt19937 random(20261218);
    const int input_sizes[] = {3, 8, 9, 16, 17, 20, 31, 32};
    const double shrinks[] = {1, 0.85, 0.6, 0.45, 0.3};
    const double offsets[][2] = {{0, 0}, {0.5, 0.25}, {0.5, 0.9}, {0.999, 0.999}, {0.5, 0.5}};
    for (dab_path path : paths)
        for (int n : input_sizes) {
            BrushBitmap input(n);
            for (int y = -1; y <= n; ++y)
                for (int x = -1; x <= n; ++x)
                    input.at(x, y) = static_cast<std::uint16_t>(random());
            tip_column_sums sums;
            sums.fetch_ahead(0, n);
            sums.fetch_ahead(256, n);
            sums.fetch_ahead(0, small_tip_limit + 1);
            for (double shrink : shrinks)
                for (const auto& f : offsets) {
                    const double size = n * shrink;
                    const auto h = static_cast<std::uint32_t>(size * 256 / n);
                    const int len = static_cast<int>(std::ceil(size + std::max(f[0], f[1])));
                    if (len > small_tip_limit)
                        continue;  // the factory's own passes take these
                    BrushBitmap output(len);
                    sums.fetch_ahead(static_cast<std::uint32_t>(f[0] * 256), n);
                    ASSERT_TRUE(sums.shrink(input, h, static_cast<std::uint32_t>(f[0] * 256),
                                            static_cast<std::uint32_t>(f[1] * 256), len, path, output));
                    output.size = len;
                    EXPECT_EQ(pixels_of(output), resampled_directly(input, size, f[0], f[1]))
                        << static_cast<int>(path) << " input " << n << " size " << size
                        << " offset " << f[0] << ", " << f[1];
                }
        }
}

// A factory remembering nothing whose tips, made on each wide path, are
// checked against the same tips from its two passes on SSE2. The widest
// path is restored at the end.
struct wide_shrink_check {
    std::vector<dab_path> wide_paths{dab_path::avx2};
    BrushBitmap_factory factory{max_size};

    wide_shrink_check()
    {
        if (avx512_available())
            wide_paths.push_back(dab_path::avx512);
        factory.memo().set_budget(0);
    }
    ~wide_shrink_check() { limit_dab_path(dab_path::avx512); }
    wide_shrink_check(const wide_shrink_check&) = delete;
    wide_shrink_check& operator=(const wide_shrink_check&) = delete;

    // The tip of the size and offset on path, from input (a caller's tip)
    // or, where it is null, from the source's cached tips.
    std::vector<std::uint16_t> tip_on(dab_path path, BrushBitmap* input, double size, double fx, double fy)
    {
        limit_dab_path(path);
        if (input)
            factory.set_override(input, 1);
        BrushBitmap* tip = factory.get_tip(size, fx, fy);
        return tip ? pixels_of(*tip) : std::vector<std::uint16_t>{};
    }

    void compare(BrushBitmap* input, double size, double fx, double fy)
    {
        const std::vector<std::uint16_t> expected = tip_on(dab_path::sse2, input, size, fx, fy);
        ASSERT_FALSE(expected.empty());
        for (dab_path path : wide_paths)
            ASSERT_EQ(tip_on(path, input, size, fx, fy), expected)
                << (path == dab_path::avx2 ? "avx2" : "avx512") << " input " << (input ? input->size : 0) << " size "
                << size << " offset " << fx << ", " << fy;
    }
};

// Tips of up to 32 pixels a side are shrunk with AVX-512 where the
// processor has it, and with AVX2 where that is the widest (up to 8 in one
// register a row, larger ones in four unless shrunk below about half); the
// factory's two passes on SSE2 are the reference: every input size up to
// just past those limits, shrinks from none to a tenth (many input columns
// to one output column) and offsets anywhere in the pixel, on inputs of any
// 16-bit values.
TEST(BrushBitmapFactory, SmallTipsShrinkAlikeOnEveryPath)
{
    if (!avx2_available())
        GTEST_SKIP() << "no AVX2";
    wide_shrink_check check;
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 1; n <= 34; ++n) {
        BrushBitmap input(n);
        for (int y = -1; y <= n; ++y)
            for (int x = -1; x <= n; ++x)
                input.at(x, y) = static_cast<std::uint16_t>(random());
        for (int request = 0; request < 40; ++request) {
            const double shrink = request < 3 ? 1 - request * 0.001 : 0.1 + 0.9 * unit(random);
            const double size = n * shrink, fx = request == 0 ? 0 : unit(random), fy = request == 0 ? 0 : unit(random);
            ASSERT_NO_FATAL_FAILURE(check.compare(&input, size, fx, fy));
        }
    }
}

// Shrinks beyond the small ones' 32 pixels (inputs of up to 128 a side into
// up to 64) are taken sixteen output columns a block with AVX-512 and eight
// with AVX2; the factory's
// two passes on SSE2 are the reference: input sizes on either side of the
// blocks' and registers' widths and at the limits, shrinks from none to
// past where a block's window no longer holds its input columns, offsets
// anywhere in the pixel, inputs of any 16-bit values (their borders too);
// and the stroke's own requests, from the cached tips of a disc.
TEST(BrushBitmapFactory, LargeTipsShrinkAlikeOnEveryPath)
{
    if (!avx2_available())
        GTEST_SKIP() << "no AVX2";
    wide_shrink_check check;
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> unit(0, 1);
    const int input_sizes[] = {32, 33, 40, 47, 48, 49, 60, 63, 64, 65, 80, 90, 97, 127, 128, 129, 150};
    for (int n : input_sizes) {
        BrushBitmap input(n);
        for (int y = -1; y <= n; ++y)
            for (int x = -1; x <= n; ++x)
                input.at(x, y) = static_cast<std::uint16_t>(random());
        for (int request = 0; request < 24; ++request) {
            const double shrink = request < 3 ? 1 - request * 0.001 : 0.3 + 0.7 * unit(random);
            const double size = std::min(60.0, n * shrink);
            ASSERT_NO_FATAL_FAILURE(
                check.compare(&input, size, request == 0 ? 0 : unit(random), request == 0 ? 1 : unit(random)));
        }
    }
    auto disc = disc_tip(600);
    check.factory.set_source(disc.get());
    for (double size = 32.5; size <= 60; size += 0.75)
        ASSERT_NO_FATAL_FAILURE(check.compare(nullptr, size, unit(random), unit(random)));
}

// A larger shrink writes the len x len top-left pixels of its output and
// nothing else, on every wide path, also where a row's last block of output
// columns is only partly inside (len no multiple of the block's width): a
// tip's cells past its size and its border keep what they held.
TEST(BrushBitmapFactory, LargeTipShrinksWriteOnlyTheirOwnPixels)
{
    using shrink_fn = bool (*)(const BrushBitmap&, std::uint32_t, std::uint32_t, std::uint32_t, int, unsigned int*,
                               std::size_t, BrushBitmap&);
    struct path {
        const char* name;
        shrink_fn shrink;
        bool available;
    };
    const path paths[] = {{"AVX2", shrink_large_tip_avx2, avx2_available()},
                          {"AVX-512", shrink_large_tip_avx512, avx512_available()}};
    constexpr std::uint16_t untouched = 0xBEEF;
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const path& p : paths) {
        if (!p.available)
            continue;
        int shrunk = 0;
        for (int n : {33, 47, 52, 90, 128}) {
            BrushBitmap input(n);
            for (int y = -1; y <= n; ++y)
                for (int x = -1; x <= n; ++x)
                    input.at(x, y) = static_cast<std::uint16_t>(random());
            for (int request = 0; request < 24; ++request) {
                const double size = std::min(60.0, n * (0.4 + 0.6 * unit(random)));
                const double fx = unit(random), fy = unit(random);
                const auto h = static_cast<std::uint32_t>(size * 256 / n);
                const int len = static_cast<int>(std::ceil(size + std::max(fx, fy)));
                BrushBitmap output(large_tip_limit);
                for (int y = -1; y <= large_tip_limit; ++y)
                    for (int x = -1; x <= large_tip_limit; ++x)
                        output.at(x, y) = untouched;
                std::vector<unsigned int> scratch(static_cast<std::size_t>(len + 1) * ((n + 15) & ~15));
                if (!p.shrink(input, h, static_cast<std::uint32_t>(fx * 256), static_cast<std::uint32_t>(fy * 256),
                              len, scratch.data(), scratch.size(), output))
                    continue;
                ++shrunk;
                for (int y = -1; y <= large_tip_limit; ++y)
                    for (int x = -1; x <= large_tip_limit; ++x) {
                        if (x >= 0 && y >= 0 && x < len && y < len)
                            continue;
                        ASSERT_EQ(output.at(x, y), untouched)
                            << p.name << " input " << n << " size " << size << " pixel " << x << ", " << y;
                    }
            }
        }
        // Most requests fit the wide shrink (the others go to the factory's
        // passes and prove nothing here).
        EXPECT_GT(shrunk, 60) << p.name;
    }
}

// An override is the caller's tip and may change between requests; a new
// source replaces every tip made from the old one.
TEST(BrushBitmapFactory, OverridesAndNewSourcesAreNotServedFromMemory)
{
    BrushBitmap_factory factory(max_size);
    auto first = solid_tip(600, 100);
    auto second = solid_tip(600, 200);
    factory.set_source(first.get());
    EXPECT_EQ(factory.get_tip(10, 0, 0)->at(5, 5), 100);
    factory.set_source(second.get());
    EXPECT_EQ(factory.get_tip(10, 0, 0)->at(5, 5), 200);

    auto own = solid_tip(20, 50);
    factory.set_override(own.get(), 2);
    EXPECT_EQ(factory.get_tip(10, 0, 0)->at(5, 5), 50);
    own->at(10, 10) = 250;
    own->at(11, 10) = 250;
    own->at(10, 11) = 250;
    own->at(11, 11) = 250;
    EXPECT_EQ(factory.get_tip(10, 0, 0)->at(5, 5), 250);
    EXPECT_EQ(factory.get_tip(10, 0, 0)->at(5, 5), 200);
}

}  // namespace
}  // namespace paint
