#include "brush/types/border_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "brush/tip/brush_bitmap.h"
#include "image/blend/composite_kernels.h"

namespace paint {
namespace {

// The blur as the program first had it, a lookup per neighbour and a
// division per channel: what the fast blur must give byte for byte.
void reference_blur(const border_blur_area& area, const BrushBitmap& coverage_map, int s, int left, int top,
                    std::uint32_t a)
{
    const int width = area.width, height = area.height, rows = area.paper_rows, columns = area.paper.stride;
    for (int i = 0; i < s; ++i) {
        int y = top + i;
        if (y < 0 || y >= height)
            continue;
        const std::uint16_t* coverage = coverage_map.row(i);
        for (int k = 0; k < s; ++k) {
            int x = left + k;
            if (x < 0 || x >= width || coverage[k] == 0)
                continue;
            paper_cell& centre = area.paper.at(x, y);
            const paper_cell* around[4] = {
                y > 0 ? &area.paper.at(x, y - 1) : nullptr,
                x > 0 ? &area.paper.at(x - 1, y) : nullptr,
                x + 1 < columns ? &area.paper.at(x + 1, y) : nullptr,
                y + 1 < rows ? &area.paper.at(x, y + 1) : nullptr,
            };
            const bool inside[4] = {y > 0, x > 0, x + 1 < width, y + 1 < height};
            std::uint32_t weight[4];
            std::uint32_t total = centre.a >> 8;
            for (int n = 0; n < 4; ++n) {
                weight[n] = around[n] ? (a * around[n]->a) >> 16 : 0;
                total += weight[n];
            }
            if (total == 0)
                continue;
            std::uint32_t centre_weight = centre.a >> 8;
            std::uint32_t b = centre_weight * centre.b, g = centre_weight * centre.g, r = centre_weight * centre.r;
            std::uint32_t alpha_sum = 0;
            int neighbours = 0;
            for (int n = 0; n < 4; ++n) {
                if (!around[n])
                    continue;
                b += weight[n] * around[n]->b;
                g += weight[n] * around[n]->g;
                r += weight[n] * around[n]->r;
                if (inside[n]) {
                    alpha_sum += around[n]->a;
                    ++neighbours;
                }
            }
            centre.b = static_cast<std::uint16_t>(b / total);
            centre.g = static_cast<std::uint16_t>(g / total);
            centre.r = static_cast<std::uint16_t>(r / total);
            auto k_share = static_cast<std::int64_t>(1024) - static_cast<std::int64_t>(a) * neighbours;
            std::int64_t alpha = (k_share * centre.a + static_cast<std::int64_t>(a) * alpha_sum) / 1024;
            centre.a = static_cast<std::uint16_t>(std::clamp<std::int64_t>(alpha, 0, 65535));
        }
    }
}

// A paper of whole 64-cell tiles over a picture that ends inside its last
// tile column and row, filled at random: clear, opaque and partial alpha,
// colours over the whole 16-bit range.
struct random_paper {
    random_paper(int width, int height, std::mt19937& random)
        : width(width), height(height), stride((width + 63) / 64 * 64), rows((height + 63) / 64 * 64),
          cells(std::size_t(stride) * std::size_t(rows))
    {
        std::uniform_int_distribution<int> any(0, 65535), kind(0, 3);
        for (paper_cell& c : cells) {
            const int k = kind(random);
            c.a = std::uint16_t(k == 0 ? 0 : k == 1 ? 65535 : any(random));
            c.b = std::uint16_t(any(random));
            c.g = std::uint16_t(any(random));
            c.r = std::uint16_t(any(random));
            c.inner = std::uint8_t(any(random));
            c.outer = std::uint8_t(any(random));
            c.reference = std::uint8_t(any(random));
        }
        row_pointers = contiguous_paper_rows(cells.data(), stride, rows);
    }
    border_blur_area area() const { return {paper_view{row_pointers.data(), stride, stride, rows}, width, height, rows}; }

    int width, height, stride, rows;
    std::vector<paper_cell> cells;
    std::vector<paper_cell*> row_pointers;
};

bool same_cells(const random_paper& p, const random_paper& q, int& first_difference)
{
    for (std::size_t i = 0; i < p.cells.size(); ++i)
        if (std::memcmp(&p.cells[i], &q.cells[i], sizeof(paper_cell)) != 0) {
            first_difference = int(i);
            return false;
        }
    return true;
}

// A coverage of s x s with holes (0) among cells of every strength.
void random_coverage(BrushBitmap& coverage, int s, std::mt19937& random)
{
    coverage.size = s;
    std::uniform_int_distribution<int> strength(0, 65535), hole(0, 3);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            coverage.at(x, y) = std::uint16_t(hole(random) == 0 ? 0 : strength(random));
}

struct dab {
    int size, left, top;
    std::uint32_t amount;
};

// The blur's paths, each checked against the reference.
struct blur_path {
    const char* name;
    void (*blur)(const border_blur_area&, const BrushBitmap&, int, int, int, std::uint32_t);
    bool available;
};

std::vector<blur_path> blur_paths()
{
    return {{"cell by cell", blur_dab_cells_scalar, true},
            {"SSE2 wave", blur_dab_cells_sse2, true},
            {"SSE2 row by row", blur_dab_cells_rows_sse2, true},
            {"AVX2 wave", blur_dab_cells_avx2, avx2_available()},
            {"AVX2 row by row", blur_dab_cells_rows_avx2, avx2_available()},
            {"AVX-512 wave", blur_dab_cells_avx512, avx512_available()},
            {"AVX-512 VNNI wave", blur_dab_cells_avx512_vnni, wave_vnni_available()},
            {"current", blur_dab_cells, true}};
}

// Each dab is blurred in turn on copies of one paper, by the reference and
// by every path; the papers stay alike throughout.
using coverage_fill = void (*)(BrushBitmap& coverage, int s, std::mt19937& random);

using paper_fill = std::function<void(random_paper& paper, std::mt19937& random)>;

void expect_like_reference(int width, int height, const std::vector<dab>& dabs, std::mt19937& random,
                           coverage_fill fill = random_coverage, paper_fill paint = nullptr)
{
    random_paper slow(width, height, random);
    if (paint)
        paint(slow, random);
    const std::vector<blur_path> paths = blur_paths();
    std::vector<random_paper> fast(paths.size(), slow);
    for (random_paper& p : fast)
        p.row_pointers = contiguous_paper_rows(p.cells.data(), p.stride, p.rows);
    BrushBitmap coverage(160);
    for (std::size_t n = 0; n < dabs.size(); ++n) {
        const dab& d = dabs[n];
        fill(coverage, d.size, random);
        reference_blur(slow.area(), coverage, d.size, d.left, d.top, d.amount);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            if (!paths[k].available)
                continue;
            paths[k].blur(fast[k].area(), coverage, d.size, d.left, d.top, d.amount);
            int at = 0;
            ASSERT_TRUE(same_cells(slow, fast[k], at))
                << paths[k].name << ", dab " << n << " (size " << d.size << " at " << d.left << ", " << d.top
                << ", amount " << d.amount << "): cell " << at % slow.stride << ", " << at / slow.stride
                << " differs";
        }
    }
}

TEST(BorderBlur, RandomDabsMatchTheReferenceEverywhere)
{
    std::mt19937 random(70);
    // Pictures that end inside a tile and on a tile's edge; dabs anywhere,
    // partly or wholly off the picture, of every amount.
    for (const auto& [width, height] : {std::pair{150, 100}, std::pair{128, 64}, std::pair{1, 70}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::uniform_int_distribution<int> size(1, 160), amount(1, 256);
        std::vector<dab> dabs;
        for (int n = 0; n < 300; ++n) {
            const int s = size(random);
            std::uniform_int_distribution<int> x(-s - 2, width + 2), y(-s - 2, height + 2);
            dabs.push_back({s, x(random), y(random), std::uint32_t(n % 10 == 0 ? 256 : amount(random))});
        }
        expect_like_reference(width, height, dabs, random);
    }
}

TEST(BorderBlur, DabsOnTileBordersAndPictureEdgesMatchTheReference)
{
    std::mt19937 random(204);
    // 150 x 100 on a paper of 192 x 128: the cells right of column 149 and
    // below row 99 are the paper's but not the picture's.
    const int width = 150, height = 100;
    std::vector<dab> dabs;
    for (std::uint32_t amount : {1u, 97u, 255u, 256u})
        for (const auto& [left, top] : {std::pair{60, 60}, std::pair{-3, -3}, std::pair{140, 90}, std::pair{145, 30},
                                        std::pair{30, 95}, std::pair{127, 63}, std::pair{0, 0}, std::pair{148, 98}})
            for (int s : {1, 2, 9, 40})
                dabs.push_back({s, left, top, amount});
    expect_like_reference(width, height, dabs, random);
}

// Pictures wider or taller than a 16-bit value holds: the AVX2 wave keeps
// its columns and rows in 16-bit lanes from the block's first, and the
// picture's last column or row lies far from them.
TEST(BorderBlur, DabsOnTheFarEdgesOfLargePicturesMatchTheReference)
{
    std::mt19937 random(3276);
    for (const auto& [width, height] : {std::pair{32850, 30}, std::pair{30, 32850}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::vector<dab> dabs;
        for (const int far : {0, 32700, 32767, 32790, width > height ? width - 50 : height - 50})
            for (const int s : {20, 50}) {
                const int along = std::min(far, std::max(width, height) - 1);
                dabs.push_back(width > height ? dab{s, along, -5, 200u} : dab{s, -5, along, 200u});
            }
        expect_like_reference(width, height, dabs, random);
    }
}

// Dabs that cover only part of their square: a disc, whose rows start and
// end at different columns, and a comb whose covered rows lie far apart, so
// that runs of eight rows begin, end and pass over rows with nothing covered.
void disc_coverage(BrushBitmap& coverage, int s, std::mt19937& random)
{
    random_coverage(coverage, s, random);
    const double r = s / 2.0;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            if ((x + 0.5 - r) * (x + 0.5 - r) + (y + 0.5 - r) * (y + 0.5 - r) > r * r)
                coverage.at(x, y) = 0;
}

void comb_coverage(BrushBitmap& coverage, int s, std::mt19937& random)
{
    random_coverage(coverage, s, random);
    for (int y = 0; y < s; ++y)
        if (y % 11 != 3 && y % 11 != 4)
            for (int x = 0; x < s; ++x)
                coverage.at(x, y) = 0;
}

// Rows covered in short runs that move left or right down the dab by more
// than a row a column, so that rows taken side by side start and end far
// apart.
void stair_coverage(BrushBitmap& coverage, int s, std::mt19937& random)
{
    random_coverage(coverage, s, random);
    const int run = 1 + s / 4, drift = random() % 2 == 0 ? 3 : -3;
    for (int y = 0; y < s; ++y) {
        const int from = (drift * y % s + s) % s;
        for (int x = 0; x < s; ++x)
            if (x < from || x >= from + run)
                coverage.at(x, y) = 0;
    }
}

TEST(BorderBlur, PartlyCoveredDabsMatchTheReference)
{
    std::mt19937 random(7070);
    const int width = 150, height = 100;
    std::uniform_int_distribution<int> size(1, 60), amount(1, 256);
    for (coverage_fill fill : {disc_coverage, comb_coverage, stair_coverage}) {
        std::vector<dab> dabs;
        for (int n = 0; n < 200; ++n) {
            const int s = size(random);
            std::uniform_int_distribution<int> x(-s, width), y(-s, height);
            dabs.push_back({s, x(random), y(random), std::uint32_t(amount(random))});
        }
        expect_like_reference(width, height, dabs, random, fill);
    }
}

// A paper of flat patches, as a stroke leaves it: one value over the whole
// paper, rectangles of others over it (clear cells of no colour, clear
// cells with colour, opaque and half-covered ones), some running off the
// picture and across tile borders, and a few odd cells among them; so that
// cells meet neighbourhoods of one value, and of one value but for a single
// neighbour on any side.
void flat_patches(random_paper& paper, std::mt19937& random)
{
    std::uniform_int_distribution<int> any(0, 65535), odd(0, 99);
    auto value = [&](int kind) {
        paper_cell c{};
        c.a = std::uint16_t(kind == 0 || kind == 1 ? 0 : kind == 2 ? 65535 : any(random));
        if (kind != 0) {
            c.b = std::uint16_t(any(random));
            c.g = std::uint16_t(any(random));
            c.r = std::uint16_t(any(random));
        }
        return c;
    };
    const paper_cell ground = value(int(random() % 4));
    for (paper_cell& c : paper.cells) {
        const std::uint8_t inner = c.inner, outer = c.outer, reference = c.reference;
        c = ground;
        c.inner = inner, c.outer = outer, c.reference = reference;
    }
    for (int n = 0; n < 12; ++n) {
        const paper_cell v = value(n % 4);
        std::uniform_int_distribution<int> x(-10, paper.stride), y(-10, paper.rows), side(1, 50);
        const int x0 = x(random), y0 = y(random), w = side(random), h = side(random);
        for (int j = std::max(0, y0); j < std::min(paper.rows, y0 + h); ++j)
            for (int i = std::max(0, x0); i < std::min(paper.stride, x0 + w); ++i)
                std::memcpy(&paper.cells[std::size_t(j) * std::size_t(paper.stride) + std::size_t(i)], &v, 8);
    }
    for (paper_cell& c : paper.cells)
        if (odd(random) == 0)
            c.a = std::uint16_t(any(random));
}

// One colour over the paper, as a pen's ink leaves it, and the alpha of a
// stroke's edges: bands of every alpha, clear and opaque runs, a patch of
// another colour and a few odd cells; so that whole steps of the waves meet
// neighbourhoods of one colour but not one alpha, at the picture's and the
// paper's edges and on tile borders.
void one_colour(random_paper& paper, std::mt19937& random)
{
    std::uniform_int_distribution<int> any(0, 65535), odd(0, 199), band(2, 9);
    const std::uint16_t ink[3] = {std::uint16_t(any(random)), std::uint16_t(any(random)), std::uint16_t(any(random))};
    const int width = band(random);
    for (int y = 0; y < paper.rows; ++y)
        for (int x = 0; x < paper.stride; ++x) {
            paper_cell& c = paper.cells[std::size_t(y) * std::size_t(paper.stride) + std::size_t(x)];
            const int across = (x + 2 * y) / width % 4;
            c.a = std::uint16_t(across == 0 ? 0 : across == 1 ? 65535 : any(random));
            c.b = ink[0], c.g = ink[1], c.r = ink[2];
            if (odd(random) == 0)
                c.b = std::uint16_t(any(random));
        }
    std::uniform_int_distribution<int> x(0, paper.stride - 1), y(0, paper.rows - 1);
    const int x0 = x(random), y0 = y(random);
    for (int j = y0; j < std::min(paper.rows, y0 + 12); ++j)
        for (int i = x0; i < std::min(paper.stride, x0 + 12); ++i)
            paper.cells[std::size_t(j) * std::size_t(paper.stride) + std::size_t(i)].g ^= 0x5A5A;
}

// Every cell of the square covered, at strengths of every size.
void solid_coverage(BrushBitmap& coverage, int s, std::mt19937& random)
{
    coverage.size = s;
    std::uniform_int_distribution<int> strength(1, 65535);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            coverage.at(x, y) = std::uint16_t(strength(random));
}

// Dabs laid along a stroke and back, a few cells apart, over a paper that
// paint fills; at the picture's and the paper's edges, where the
// neighbours beyond read as nothing, and on tile borders.
void expect_strokes_like_reference(paper_fill paint, std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (const auto& [width, height] : {std::pair{150, 100}, std::pair{128, 64}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        for (coverage_fill fill : {solid_coverage, disc_coverage}) {
            std::uniform_int_distribution<int> size(12, 60), amount(1, 256);
            std::vector<dab> dabs;
            for (int n = 0; n < 40; ++n) {
                const int s = size(random);
                std::uniform_int_distribution<int> x(-s / 2, width - s / 2), y(-s / 2, height - s / 2);
                const int x0 = x(random), y0 = y(random);
                const std::uint32_t a = n % 4 == 0 ? 256 : std::uint32_t(amount(random));
                // Across and back, a few cells apart.
                for (int k = -2; k <= 2; ++k)
                    dabs.push_back({s, x0 + 3 * k, y0 + 2 * k, a});
                for (int k = 2; k >= -2; --k)
                    dabs.push_back({s, x0 + 3 * k, y0 + 2 * k, a});
            }
            expect_like_reference(width, height, dabs, random, fill, paint);
        }
    }
}

// Over flat patches most of a dab's cells lie among cells of their own
// value, some at the patches' edges, some where the dab before changed a
// neighbour.
TEST(BorderBlur, DabsOverFlatPatchesMatchTheReference)
{
    expect_strokes_like_reference(flat_patches, 2040);
}

// Over one colour whole steps of the waves meet neighbours of the cell's
// colour but not its alpha, which move the alpha alone.
TEST(BorderBlur, DabsOverOneColourMatchTheReference)
{
    expect_strokes_like_reference(one_colour, 2041);
}

// One value over the whole paper but for a single cell: every other cell a
// dab covers reads neighbours alike on the paper as it was, but the odd
// cell's blur changes it, and the cells right of it and below it, blurred
// after it, read the change (the waves pass over steps of alike cells only
// while no step before has changed a cell). The odd cell lies on a dab's
// first row and column, on the first and last rows of the waves' blocks of
// eight and sixteen, and inside them.
TEST(BorderBlur, AChangedCellReachesTheAlikeCellsRightOfAndBelowIt)
{
    std::mt19937 random(4040);
    const int left = 20, top = 10;
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{3, 7}, std::pair{5, 8}, std::pair{1, 15},
                                      std::pair{9, 16}, std::pair{30, 23}, std::pair{44, 40}}) {
        SCOPED_TRACE(testing::Message() << "odd cell at " << column << ", " << row << " of the dab");
        const paper_cell ground{0x9000, 0x1234, 0x5678, 0x9abc, 0, 0, 0, 0};
        const paper_cell odd{0x3000, 0xf000, 0x0100, 0x2000, 0, 0, 0, 0};
        const int x = left + column, y = top + row;
        auto paint = [&](random_paper& paper, std::mt19937&) {
            for (paper_cell& c : paper.cells)
                std::memcpy(&c, &ground, 8);
            std::memcpy(&paper.cells[std::size_t(y) * std::size_t(paper.stride) + std::size_t(x)], &odd, 8);
        };
        expect_like_reference(150, 100, {{48, left, top, 200}, {48, left + 2, top + 1, 97}}, random, solid_coverage,
                              paint);
    }
}

// The waves divide each weighted sum by its total without a divide, and so
// do the AVX2 rows taken a cell at a time. Every total and every quotient
// at both ends of its range of sums (q d and q d + d - 1): each estimate
// grows with the sum, so a quotient right at both ends is right for every
// sum between them.
TEST(BorderBlur, TheWavesQuotientIsTheDivisionForEverySumAndTotal)
{
    struct quotient_path {
        const char* name;
        void (*divide)(const std::int32_t*, const std::int32_t*, std::int32_t*, int);
        bool available;
    };
    const quotient_path paths[] = {{"SSE2 wave", blur_quotients_sse2, true},
                                   {"AVX2 wave", blur_quotients_avx2, avx2_available()},
                                   {"AVX2 wave, 16-bit lanes", blur_quotients_avx2_16, avx2_available()},
                                   {"AVX2 rows", blur_quotients_rows_avx2, avx2_available()},
                                   {"AVX-512 wave", blur_quotients_avx512, avx512_available()}};
    constexpr int largest_total = 5 * 255, quotients = 65536;
    std::vector<std::int32_t> sums(2 * quotients), totals(2 * quotients), got(2 * quotients), middle_sums;
    std::vector<std::pair<std::int32_t, std::int32_t>> middles;  // a sum and its quotient
    for (const quotient_path& path : paths) {
        if (!path.available)
            continue;
        for (std::int32_t d = 1; d <= largest_total; ++d) {
            for (std::int32_t q = 0; q < quotients; ++q) {
                sums[std::size_t(2 * q)] = q * d;
                sums[std::size_t(2 * q + 1)] = q * d + d - 1;
            }
            std::fill(totals.begin(), totals.end(), d);
            path.divide(sums.data(), totals.data(), got.data(), int(sums.size()));
            // Both sums of entry q divide to q.
            for (std::size_t n = 0; n < sums.size(); ++n)
                if (got[n] != std::int32_t(n / 2))
                    FAIL() << path.name << ": " << sums[n] << " / " << d << " gave " << got[n] << ", not " << n / 2;
            // And the sums around the middle of a quotient's range, where the
            // estimate turns from q to q + 1 and the remainder that takes
            // the one off is largest either way (the AVX2 and AVX-512 lanes
            // read it from its low 16 bits), for every 61st quotient and the
            // largest.
            middles.clear();
            for (std::int32_t q = 0; q < quotients; q += q + 61 < quotients ? 61 : 1)
                for (std::int32_t r : {d / 2 - 1, d / 2, d / 2 + 1, (d - 1) / 2})
                    if (r >= 0 && r < d)
                        middles.push_back({q * d + r, q});
            middle_sums.resize(middles.size());
            std::transform(middles.begin(), middles.end(), middle_sums.begin(), [](auto m) { return m.first; });
            std::fill(totals.begin(), totals.end(), d);
            path.divide(middle_sums.data(), totals.data(), got.data(), int(middle_sums.size()));
            for (std::size_t n = 0; n < middles.size(); ++n)
                if (got[n] != middles[n].second)
                    FAIL() << path.name << ": " << middles[n].first << " / " << d << " gave " << got[n] << ", not "
                           << middles[n].second;
        }
    }
}

}  // namespace
}  // namespace paint
