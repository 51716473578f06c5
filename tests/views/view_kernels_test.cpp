// Every view kernel's vector path against its scalar reference: random
// sources and masks, zooms, angles, mirror flags, odd widths, positions
// outside the source and positions beyond 32 bits.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "image/blend/composite_kernels.h"
#include "image/paper/paper_cell.h"
#include "views/view_kernels.h"

namespace paint {
namespace {

using std::numbers::pi;

// The supersampling paths checked against the scalar one: the chosen set,
// the AVX2 one, and the path without VBMI where the chosen one has it; each
// with what a failure adds to its message.
struct supersampling_path {
    const view_kernel_set* set;
    const char* label;
};
std::vector<supersampling_path> supersampling_paths()
{
    std::vector<supersampling_path> paths{{&view_kernels(), ""}};
    if (avx2_available())
        paths.push_back({&view_kernels_avx2(), " (AVX2)"});
    if (view_avx512bw_available())
        paths.push_back({&view_kernels_avx512bw(), " (AVX-512 without VBMI)"});
    return paths;
}

// Supersamples the job into a 24-bit destination of random bytes with the
// scalar kernels and with every vector path; each path must leave the
// scalar bytes.
::testing::AssertionResult supersampling_matches_scalar(view_super_job& sj, const view_image& source, std::mt19937& rng)
{
    std::vector<view_accumulator> acc(64);
    sj.acc = acc.data();
    std::vector<BYTE> first(std::size_t(64 * 3) * 3), second;
    for (BYTE& b : first)
        b = BYTE(rng());
    const std::vector<BYTE> before = first;
    auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
        sj.job.dest = view_image{bytes.data(), 64 * 3, 64, 3};
        k.supersample(sj, source);
    };
    run(view_kernels_scalar(), first);
    for (const supersampling_path& path : supersampling_paths()) {
        second = before;
        run(*path.set, second);
        if (first != second) {
            std::size_t i = 0;
            while (first[i] == second[i])
                ++i;
            return ::testing::AssertionFailure() << "byte " << i << " differs" << path.label << ":";
        }
    }
    return ::testing::AssertionSuccess();
}

// A 24-bit bottom-up image with its own pixels.
struct owned_image {
    std::vector<BYTE> bytes;
    view_image image;
    owned_image(int w, int h, std::mt19937& rng)
    {
        image.width = w;
        image.height = h;
        image.stride = (w * 3 + 3) & ~3;
        bytes.resize(std::size_t(image.stride) * h);
        for (BYTE& b : bytes)
            b = BYTE(rng());
        image.bits = bytes.data();
    }
};

// An image whose bytes touch an unreadable page, after its last byte or
// before its first, so a kernel that reads past either end of the source
// stops the test.
class guarded_image {
public:
    guarded_image(int w, int h, std::mt19937& rng, bool flush_end)
    {
        image.width = w;
        image.height = h;
        image.stride = (w * 3 + 3) & ~3;
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), bytes = std::size_t(image.stride) * h;
        const std::size_t inner = (bytes + page - 1) / page * page;
        size_ = inner + 2 * page;
        void* at = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        base_ = static_cast<BYTE*>(at);
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + page + inner, page, PROT_NONE);
        image.bits = flush_end ? base_ + page + inner - bytes : base_ + page;
        for (std::size_t i = 0; i < bytes; ++i)
            image.bits[i] = BYTE(rng());
    }
    ~guarded_image() { munmap(base_, size_); }
    guarded_image(const guarded_image&) = delete;
    guarded_image& operator=(const guarded_image&) = delete;
    view_image image;

private:
    BYTE* base_ = nullptr;
    std::size_t size_ = 0;
};

struct owned_mask {
    std::vector<BYTE> bytes;
    view_mask mask;
    owned_mask(int w, int h, std::mt19937& rng)
    {
        bytes.resize(std::size_t(w) * h);
        for (BYTE& b : bytes)
            b = (rng() & 3) ? BYTE(rng()) : 0;
        mask.data = bytes.data();
        mask.stride = w;
        mask.width = w;
        mask.height = h;
    }
};

struct owned_paper {
    std::vector<paper_cell> cells;
    std::vector<paper_cell*> rows;
    view_paper paper;
    owned_paper(int w, int h, std::mt19937& rng)
    {
        // Picture w x h, cells -1..w and -1..h.
        cells.resize(std::size_t(w + 2) * (h + 2));
        for (paper_cell& c : cells) {
            c.a = std::uint16_t(rng() & 1 ? rng() : 0);
            c.b = std::uint16_t(rng());
            c.g = std::uint16_t(rng());
            c.r = std::uint16_t(rng());
        }
        for (int y = -1; y <= h; ++y)
            rows.push_back(cells.data() + std::size_t(y + 1) * (w + 2) + 1);
        paper.rows = rows.data() + 1;
        paper.width = w + 2;
        paper.height = h + 2;
    }
};

struct random_case {
    double s, a;
    bool mh, mv;
    int w, h;
    double sx, sy;
};

random_case make_case(std::mt19937& rng, bool far)
{
    std::uniform_real_distribution<double> unit(0, 1);
    random_case c;
    c.s = std::exp(unit(rng) * 5 - 2.5);
    c.a = unit(rng) < 0.3 ? 0 : unit(rng) * 2 * pi;
    c.mh = rng() & 1;
    c.mv = rng() & 1;
    c.w = 1 + int(rng() % 71);
    c.h = 1 + int(rng() % 9);
    c.sx = unit(rng) * 140 - 20;
    c.sy = unit(rng) * 100 - 20;
    if (far)
        c.sx += (rng() & 1 ? 1 : -1) * 1e5;  // beyond 32-bit 16.16 positions
    return c;
}

view_job job_for(const random_case& c, view_image dest, const std::int32_t* weights)
{
    view_job j;
    j.dest = dest;
    j.x = 1;
    j.y = 2;
    j.w = c.w;
    j.h = c.h;
    j.px = to_fixed(c.sx);
    j.py = to_fixed(c.sy);
    j.xsx = to_fixed(c.s * std::cos(c.a)) * (c.mh ? -1 : 1);
    j.xsy = to_fixed(c.s * std::sin(c.a)) * (c.mh ? -1 : 1);
    j.ysx = to_fixed(c.s * std::cos(c.a + pi / 2)) * (c.mv ? -1 : 1);
    j.ysy = to_fixed(c.s * std::sin(c.a + pi / 2)) * (c.mv ? -1 : 1);
    j.weights = weights;
    return j;
}

class ViewKernels : public ::testing::TestWithParam<bool> {
protected:
    std::mt19937 rng{GetParam() ? 99u : 17u};
    std::int32_t weights[256];
    void SetUp() override
    {
        for (int i = 0; i < 256; ++i)
            weights[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    }
    // Runs one kernel through both sets on copies of the same destination.
    template <class Run>
    void compare(const char* name, Run run)
    {
        std::mt19937 local(rng());
        owned_image a(80, 16, local);
        std::vector<BYTE> before = a.bytes;
        view_image b_image = a.image;
        std::vector<BYTE> b_bytes = before;
        b_image.bits = b_bytes.data();
        run(view_kernels_scalar(), a.image);
        run(view_kernels_sse2(), b_image);
        ASSERT_EQ(a.bytes, b_bytes) << name << " (SSE2)";
        if (avx2_available()) {
            b_bytes = before;
            run(view_kernels_avx2(), b_image);
            ASSERT_EQ(a.bytes, b_bytes) << name << " (AVX2)";
        }
        if (view_avx512_available()) {
            b_bytes = before;
            run(view_kernels_avx512(), b_image);
            ASSERT_EQ(a.bytes, b_bytes) << name << " (AVX-512)";
        }
        if (view_avx512bw_available()) {
            b_bytes = before;
            run(view_kernels_avx512bw(), b_image);
            ASSERT_EQ(a.bytes, b_bytes) << name << " (AVX-512 without VBMI)";
        }
    }
};

TEST_P(ViewKernels, VectorPathsGiveTheScalarBytes)
{
    const bool far = GetParam();
    owned_image source(123, 87, rng);
    owned_image finer(246, 174, rng);
    owned_mask mask(130, 95, rng);
    owned_paper paper(121, 85, rng);
    std::vector<view_accumulator> acc_a(80), acc_b(80);
    owned_image tiny_1x1(1, 1, rng), tiny_2x2(2, 2, rng), tiny_4x3(4, 3, rng);
    for (int i = 0; i < 300; ++i) {
        random_case c = make_case(rng, far);
        const bool tint = rng() & 1;
        auto with_tint = [&](view_job j, int g) {
            if (tint) {
                j.tint.mask = &mask.mask;
                j.tint.g = g;
            }
            return j;
        };
        compare("nearest", [&](const view_kernel_set& k, view_image d) {
            k.nearest(with_tint(job_for(c, d, weights), 1 + int(i % 2)), source.image);
        });
        compare("copy", [&](const view_kernel_set& k, view_image d) {
            view_job j = with_tint(job_for(c, d, weights), 1);
            j.px = std::int64_t(std::floor(c.sx)) << 16;
            j.xsx = c.mh ? -65536 : 65536, j.xsy = 0, j.ysx = 0, j.ysy = c.mv ? -65536 : 65536;
            k.copy(j, source.image);
        });
        compare("bilinear", [&](const view_kernel_set& k, view_image d) {
            k.bilinear(with_tint(job_for(c, d, weights), 2), source.image);
        });
        for (int n : {2, 4}) {
            compare(n == 2 ? "2x2" : "4x4", [&](const view_kernel_set& k, view_image d) {
                view_super_job sj;
                sj.job = with_tint(job_for(c, d, weights), 1);
                sj.job.xsx /= n, sj.job.xsy /= n, sj.job.ysx /= n, sj.job.ysy /= n;
                sj.n = n;
                sj.shift = n == 2 ? 2 : 4;
                sj.acc = (&k == &view_kernels_scalar() ? acc_a : acc_b).data();
                k.supersample(sj, finer.image);
            });
        }
        // Sources down to one pixel, and rows without padding, whose last
        // pixel ends the buffer.
        if (i % 10 == 0)
            for (const owned_image* tiny : {&tiny_1x1, &tiny_2x2, &tiny_4x3}) {
                compare("bilinear, tiny source", [&](const view_kernel_set& k, view_image d) {
                    k.bilinear(with_tint(job_for(c, d, weights), 1), tiny->image);
                });
                compare("4x4, tiny source", [&](const view_kernel_set& k, view_image d) {
                    view_super_job sj;
                    sj.job = with_tint(job_for(c, d, weights), 1);
                    sj.job.xsx /= 40, sj.job.xsy /= 40, sj.job.ysx /= 40, sj.job.ysy /= 40;
                    sj.job.px /= 40, sj.job.py /= 40;
                    sj.n = 4;
                    sj.shift = 4;
                    sj.acc = (&k == &view_kernels_scalar() ? acc_a : acc_b).data();
                    k.supersample(sj, tiny->image);
                });
            }
        compare("paper nearest", [&](const view_kernel_set& k, view_image d) {
            k.paper_nearest(job_for(c, d, weights), paper.paper);
        });
        compare("paper bilinear", [&](const view_kernel_set& k, view_image d) {
            k.paper_bilinear(job_for(c, d, weights), paper.paper);
        });
        compare("outline", [&](const view_kernel_set& k, view_image d) {
            view_job j = job_for(c, d, weights);
            view_outline_job o;
            o.dest = d;
            o.x = 1, o.y = 2, o.w = c.w, o.h = c.h;
            o.px = j.px, o.py = j.py, o.xsx = j.xsx, o.xsy = j.xsy, o.ysx = j.ysx, o.ysy = j.ysy;
            o.source_width = 123, o.source_height = 87;
            o.mask = &mask.mask;
            o.phase = i;
            k.outline(o);
        });
        for (int n : {1, 2, 3, 4, 5, 7, 30}) {
            std::vector<BYTE> m(static_cast<std::size_t>(n));
            for (BYTE& v : m)
                v = BYTE(rng());
            const int rgb[3] = {int(rng() & 255), int(rng() & 255), int(rng() & 255)};
            compare("tint halved", [&](const view_kernel_set& k, view_image d) {
                k.tint_halved(d.bits + 5, m.data(), n, rgb);
            });
            compare("tint blended", [&](const view_kernel_set& k, view_image d) {
                std::vector<BYTE> half(m);
                for (BYTE& v : half)
                    v >>= 1;
                k.tint_blended(d.bits + 5, half.data(), n, rgb);
            });
        }
    }
}

// Without a turn the supersampling kernels blend each source row once for
// all the sub-rows that read it; strips of sub-columns, row windows read one
// or two per four sub-columns, and the gathers for wider steps must all give
// the scalar bytes, whatever the step, mirroring, width and source.
TEST_P(ViewKernels, UnturnedSupersamplingGivesTheScalarBytes)
{
    const bool far = GetParam();
    owned_image finer(246, 174, rng), narrow(5, 40, rng), six(6, 7, rng), unpadded(8, 9, rng), tiny(2, 2, rng),
        single(1, 1, rng);
    struct source_case {
        const owned_image* image;
        const char* name;
    };
    const source_case sources[] = {{&finer, "246 x 174"}, {&narrow, "5 x 40, rows under 16 bytes"},
        {&six, "6 x 7"}, {&unpadded, "8 x 9, rows end the buffer"}, {&tiny, "2 x 2"}, {&single, "1 x 1"}};
    // Sub-steps in source pixels: one window per four sub-columns up to
    // about 1, two up to about 2, gathers beyond.
    const double steps[] = {0.1, 0.25, 0.33, 0.7576, 0.99, 1.0, 1.3, 1.515, 1.99, 2.5, 7.0};
    std::int32_t sharp[256];  // the table of zooms from 1.2: a ramp in the middle
    for (int i = 0; i < 256; ++i)
        sharp[i] = i < 100 ? 0 : i > 155 ? 255 : (i - 100) * 255 / 55;
    std::uniform_real_distribution<double> unit(0, 1);
    owned_mask mask(250, 180, rng);
    for (int i = 0; i < 400; ++i) {
        const source_case& src = sources[i % 6 == 5 ? rng() % 6 : 0];
        const int n = i % 7 == 0 ? 8 : (rng() & 1) ? 4 : 2;
        const double step = steps[rng() % std::size(steps)] * (1 + (unit(rng) - 0.5) * 0.02);
        const bool mh = rng() & 1, mv = rng() & 1, tint = (rng() % 4) == 0;
        const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 5);
        const int width = src.image->image.width, height = src.image->image.height;
        double sx = unit(rng) * (width + 40) - 20, sy = unit(rng) * (height + 20) - 10;
        if (far)
            sx += (rng() & 1 ? 1 : -1) * 1e5;
        std::vector<BYTE> first(std::size_t(304 * 3 + 4) * 8), second;
        for (BYTE& b : first)
            b = BYTE(rng());
        second = first;
        std::vector<view_accumulator> acc(304);
        auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
            view_super_job sj;
            sj.job.dest = view_image{bytes.data(), 304 * 3 + 4, 304, 8};
            sj.job.x = 3, sj.job.y = 1, sj.job.w = w, sj.job.h = h;
            sj.job.px = to_fixed(sx), sj.job.py = to_fixed(sy);
            sj.job.xsx = to_fixed(step) * (mh ? -1 : 1), sj.job.ysy = to_fixed(step) * (mv ? -1 : 1);
            sj.job.weights = i % 2 ? sharp : weights;
            if (tint) {
                sj.job.tint.mask = &mask.mask;
                sj.job.tint.g = 1;
            }
            sj.n = n;
            sj.shift = n == 2 ? 2 : n == 4 ? 4 : 6;
            sj.acc = acc.data();
            k.supersample(sj, src.image->image);
        };
        run(view_kernels_scalar(), first);
        run(view_kernels(), second);
        ASSERT_EQ(first, second) << n << " x " << n << ", step " << step << ", " << w << " x " << h << " from " << sx
                                 << ", " << sy << (mh ? ", mirrored across" : "") << (mv ? ", mirrored down" : "")
                                 << (tint ? ", tinted" : "") << ", source " << src.name;
    }
}

// Without a turn, 2 x 2 and 4 x 4 make a row of pixels from all its
// sub-rows at once and keep the source rows they blended for the rows of
// pixels below: in a ring while the sub-rows' spread stays within it (up to
// two source pixels a sub-step), else in the slots read longest ago. Tall
// jobs at sub-steps on both sides of that limit, over the source's top and
// bottom rows, mirrored or not, must give the scalar bytes.
TEST_P(ViewKernels, UnturnedSupersamplingKeepsTheRowsItBlends)
{
    const bool far = GetParam();
    owned_image source(120, 90, rng);
    const double steps[] = {0.26, 0.5, 0.9, 1.0, 1.0526, 1.5, 1.999, 2.0, 2.001, 2.3, 2.67, 3.0, 4.0, 5.5};
    // From above the source's top, across its middle and to past its
    // bottom (mirrored jobs walk up from there).
    const double starts[] = {-9.3, 0.0, 0.4, 37.77, 70.2, 88.6};
    std::uniform_real_distribution<double> unit(0, 1);
    for (const int n : {2, 4})
        for (const double step : steps)
            for (const double sy : starts)
                for (const bool mv : {false, true}) {
                    const int w = 1 + int(rng() % 90), h = 8 + int(rng() % 24);
                    const double sx = unit(rng) * 130 - 10 + (far ? 1e5 : 0);
                    view_super_job sj;
                    sj.job.x = 2, sj.job.y = 1, sj.job.w = w, sj.job.h = h;
                    sj.job.px = to_fixed(sx);
                    sj.job.py = to_fixed(mv ? sy + (h * n - 1) * step : sy);
                    sj.job.xsx = to_fixed(step);
                    sj.job.ysy = to_fixed(step) * (mv ? -1 : 1);
                    sj.job.weights = weights;
                    sj.n = n;
                    sj.shift = n == 2 ? 2 : 4;
                    std::vector<view_accumulator> acc(96);
                    sj.acc = acc.data();
                    std::vector<BYTE> first(std::size_t(96 * 3) * 34);
                    for (BYTE& b : first)
                        b = BYTE(rng());
                    const std::vector<BYTE> before = first;
                    sj.job.dest = view_image{first.data(), 96 * 3, 96, 34};
                    view_kernels_scalar().supersample(sj, source.image);
                    for (const supersampling_path& path : supersampling_paths()) {
                        std::vector<BYTE> got = before;
                        sj.job.dest = view_image{got.data(), 96 * 3, 96, 34};
                        path.set->supersample(sj, source.image);
                        ASSERT_EQ(first, got) << n << " x " << n << ", step " << step << " from row " << sy
                                              << (mv ? ", mirrored down" : "") << ", " << w << " x " << h
                                              << path.label;
                    }
                }
}

// Zoomed in without a turn, the bilinear kernel's rows that read the same
// source row with the same weight are the same pixels; with the weights of
// zooms from 1.2 (0 or 255) a row weighted 255 on one source row is the row
// weighted 0 on the next, except against the source's last row. Tall jobs
// over the source's top and bottom edges, mirrored or not, tinted or not,
// must give the scalar bytes.
TEST_P(ViewKernels, ZoomedInRowsThatReadTheSameSourceRowGiveTheScalarBytes)
{
    const bool far = GetParam();
    owned_image source(40, 12, rng);
    owned_mask mask(45, 16, rng);
    std::int32_t step_like[256];
    for (int i = 0; i < 256; ++i)
        step_like[i] = i < 128 ? 0 : 255;
    const double steps[] = {1.0 / 16, 0.125, 0.25, 0.3, 1.0 / 3, 0.5, 0.9};
    // Rows from above the source's top, across its middle and past its
    // bottom (rows 10 and 11 are its last two).
    const double starts[] = {-1.7, 0.05, 4.4, 9.6, 10.3, 10.9};
    std::uniform_real_distribution<double> unit(0, 1);
    for (const double step : steps)
        for (const double sy : starts)
            for (int variant = 0; variant < 8; ++variant) {
                const bool sharp = variant & 1, mv = variant & 2, tint = variant & 4;
                const int w = 1 + int(rng() % 70);
                const double sx = unit(rng) * 44 - 2 + (far ? 1e5 : 0);
                std::vector<BYTE> first(std::size_t(72 * 3) * 18), second;
                for (BYTE& b : first)
                    b = BYTE(rng());
                second = first;
                auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
                    view_job j;
                    j.dest = view_image{bytes.data(), 72 * 3, 72, 18};
                    j.x = 1, j.y = 1, j.w = w, j.h = 16;
                    j.px = to_fixed(sx), j.py = to_fixed(mv ? sy + 16 * step : sy);
                    j.xsx = to_fixed(step), j.ysy = to_fixed(step) * (mv ? -1 : 1);
                    j.weights = sharp ? step_like : weights;
                    if (tint) {
                        j.tint.mask = &mask.mask;
                        j.tint.g = 1;
                    }
                    k.bilinear(j, source.image);
                };
                run(view_kernels_scalar(), first);
                for (const supersampling_path& path : supersampling_paths()) {
                    std::vector<BYTE> got = second;
                    run(*path.set, got);
                    ASSERT_EQ(first, got) << "step " << step << " from row " << sy << (sharp ? ", weights 0 or 255" : "")
                                          << (mv ? ", mirrored down" : "") << (tint ? ", tinted" : "") << ", " << w
                                          << " wide" << path.label;
                }
            }
}

// Turned 4 x 4 (and 2 x 2) supersampling with small sub-steps reads each
// pixel's sub-samples from one window of four or eight source rows, clamped
// inside the source at its edges; pixels go eight at a time into one sum. Every
// turn, mirroring, step and width must give the scalar bytes, at the
// source's edges, wholly outside it and on sources the window barely fits.
TEST_P(ViewKernels, TurnedSupersamplingGivesTheScalarBytes)
{
    const bool far = GetParam();
    owned_image finer(246, 174, rng), narrow(5, 40, rng), tiny(2, 2, rng);
    guarded_image six(6, 7, rng, true), unpadded_end(8, 9, rng, true), unpadded_start(8, 9, rng, false),
        exact_end(6, 4, rng, true), exact_start(6, 4, rng, false), tall(6, 12, rng, false),
        wide_end(7, 6, rng, true), wide_start(7, 6, rng, false);
    struct source_case {
        const view_image* image;
        const char* name;
    };
    const source_case sources[] = {{&finer.image, "246 x 174"}, {&narrow.image, "5 x 40, rows under 16 bytes"},
        {&six.image, "6 x 7"}, {&unpadded_end.image, "8 x 9, its last row ends the memory"},
        {&unpadded_start.image, "8 x 9, its top row starts the memory"},
        {&exact_end.image, "6 x 4, one window, its last row ends the memory"},
        {&exact_start.image, "6 x 4, one window, its top row starts the memory"},
        {&tall.image, "6 x 12, its top row starts the memory"},
        {&wide_end.image, "7 x 6, one wide window, its last row ends the memory"},
        {&wide_start.image, "7 x 6, one wide window, its top row starts the memory"}, {&tiny.image, "2 x 2"}};
    // Sub-steps in source pixels: at 30 degrees a window of four rows up to
    // about 0.49, eight rows up to about 0.73, six wider rows up to about
    // 0.98, the AVX2 path beyond; 0.7576 and 1.515 are those of the
    // smoothing and the direct pass at zoom 0.33, which walk a lane a pixel.
    const double steps[] = {0.05, 0.2, 0.25, 0.33, 0.45, 0.5, 0.6, 0.7, 0.75, 0.7576, 0.8, 0.9, 0.97, 1.0, 1.3, 1.515, 2.0};
    const double angles[] = {30, 45, 60, 90, 120, 180, 210, 270, 315, 0.05, 2, 89.9};
    std::int32_t sharp[256];
    for (int i = 0; i < 256; ++i)
        sharp[i] = i < 100 ? 0 : i > 155 ? 255 : (i - 100) * 255 / 55;
    std::uniform_real_distribution<double> unit(0, 1);
    owned_mask mask(250, 180, rng);
    for (int i = 0; i < 500; ++i) {
        const source_case& src = sources[i % 3 == 2 ? rng() % std::size(sources) : 0];
        const double step = steps[rng() % std::size(steps)] * (1 + (unit(rng) - 0.5) * 0.02);
        const double a = (i % 3 ? angles[rng() % std::size(angles)] : unit(rng) * 360) * pi / 180;
        const bool mh = rng() & 1, mv = rng() & 1, tint = (rng() % 4) == 0;
        // Mostly 4 x 4 (the smoothing pass), some 2 x 2 (the direct pass).
        const int n = i % 4 == 1 ? 2 : 4;
        // Some steps across longer or shorter than down, so the sub-samples
        // spread further one way than the other.
        const double stretch = i % 4 == 3 ? 0.5 + unit(rng) * 1.5 : 1;
        const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 5);
        const int width = src.image->width, height = src.image->height;
        // Mostly inside, some across an edge, a few far outside.
        double sx = unit(rng) * (width + 16) - 8, sy = unit(rng) * (height + 16) - 8;
        if (i % 17 == 0)
            sx -= 400;
        if (far)
            sx += (rng() & 1 ? 1 : -1) * 1e5;
        std::vector<BYTE> first(std::size_t(304 * 3 + 4) * 8), second;
        for (BYTE& b : first)
            b = BYTE(rng());
        std::vector<view_accumulator> acc(304);
        auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
            view_super_job sj;
            sj.job.dest = view_image{bytes.data(), 304 * 3 + 4, 304, 8};
            sj.job.x = 304 - w, sj.job.y = 1, sj.job.w = w, sj.job.h = h;  // rows end at the row's end
            sj.job.px = to_fixed(sx), sj.job.py = to_fixed(sy);
            sj.job.xsx = to_fixed(stretch * step * std::cos(a)) * (mh ? -1 : 1);
            sj.job.xsy = to_fixed(stretch * step * std::sin(a)) * (mh ? -1 : 1);
            sj.job.ysx = to_fixed(step * std::cos(a + pi / 2)) * (mv ? -1 : 1);
            sj.job.ysy = to_fixed(step * std::sin(a + pi / 2)) * (mv ? -1 : 1);
            sj.job.weights = i % 2 ? sharp : weights;
            if (tint) {
                sj.job.tint.mask = &mask.mask;
                sj.job.tint.g = 1;
            }
            sj.n = n;
            sj.shift = n == 2 ? 2 : 4;
            sj.acc = acc.data();
            k.supersample(sj, *src.image);
        };
        const std::vector<BYTE> before = first;
        run(view_kernels_scalar(), first);
        struct path {
            const view_kernel_set* set;
            bool available;
            const char* name;
        };
        for (const path& p : {path{&view_kernels(), true, "chosen"}, path{&view_kernels_sse2(), true, "SSE2"},
                 path{&view_kernels_avx2(), avx2_available(), "AVX2"},
                 path{&view_kernels_avx512(), view_avx512_available(), "AVX-512"},
                 path{&view_kernels_avx512bw(), view_avx512bw_available(), "AVX-512 without VBMI"}}) {
            if (!p.available)
                continue;
            second = before;
            run(*p.set, second);
            ASSERT_EQ(first, second) << p.name << ": " << n << " x " << n << ", step " << step << " (" << stretch << " across) at "
                                     << a * 180 / pi << " degrees, " << w
                                     << " x " << h << " from " << sx << ", " << sy << (mh ? ", mirrored across" : "")
                                     << (mv ? ", mirrored down" : "") << (tint ? ", tinted" : "") << ", source "
                                     << src.name;
        }
    }
}

// The window the turned 4 x 4 path takes depends on how far a pixel's
// sub-samples spread across and down; steps that spread them to just under
// and just over each window's reach must all give the scalar bytes.
TEST_P(ViewKernels, TurnedSupersamplingAtTheEdgesOfEachWindow)
{
    const bool far = GetParam();
    owned_image source(200, 120, rng);
    std::uniform_real_distribution<double> unit(0, 1);
    // Spread across and down, in source pixels.
    // Just under a whole pixel past a reach, most pixels have a lane that
    // needs the pixel beyond it.
    const double spreads[][2] = {{1.99, 1.99}, {2.01, 1.0}, {1.0, 2.01}, {0.75, 0.75}, {2.99, 1.99}, {3.99, 1.5},
        {2.5, 2.99}, {2.99, 5.99}, {2.99, 6.99}, {3.3, 2.5}, {4.99, 3.99}, {5.99, 3.0}, {4.5, 4.99}, {1.0, 6.99},
        {5.99, 1.0}, {1.5, 2.99}};
    // 4 x 4 pixels (the smoothing pass), and 2 x 2 ones (the direct pass),
    // whose window is the same up to a spread of two pixels.
    for (const auto& spread : spreads)
        for (int i = 0; i < 16; ++i) {
            const int n = i % 4 == 3 ? 2 : 4;
            // The spread is n - 1 sub-steps across plus n - 1 down, each
            // way; how it splits between them, and their signs, vary. Two
            // neighbouring 2 x 2 pixels share a window: for them the spread
            // is that of both, three sub-steps across and one down. So do
            // two neighbouring 4 x 4 pixels whose sub-samples fit one
            // window together: some cases spread those, seven sub-steps
            // across and three down.
            const bool both = n == 2 || i % 4 == 2;
            auto split = [&](double v, std::int64_t& along, std::int64_t& other) {
                const std::int64_t total = std::int64_t(v * 65536) / (n - 1);
                along = std::int64_t(double(total) * (0.2 + unit(rng) * 0.6));
                other = total - along;
                if (both)
                    along = n == 2 ? along / 3 : along * 3 / 7;
                along *= rng() & 1 ? 1 : -1;
                other *= rng() & 1 ? 1 : -1;
            };
            std::vector<BYTE> first(std::size_t(64 * 3) * 4), second;
            for (BYTE& b : first)
                b = BYTE(rng());
            const std::vector<BYTE> before = first;
            view_super_job sj;
            sj.job.x = 0, sj.job.y = 0, sj.job.w = 1 + int(rng() % 64), sj.job.h = 1 + int(rng() % 4);
            split(spread[0], sj.job.xsx, sj.job.ysx);
            split(spread[1], sj.job.xsy, sj.job.ysy);
            sj.job.px = to_fixed(unit(rng) * 220 - 10 + (far ? 1e5 : 0)), sj.job.py = to_fixed(unit(rng) * 140 - 10);
            sj.job.weights = weights;
            sj.n = n;
            sj.shift = n == 2 ? 2 : 4;
            std::vector<view_accumulator> acc(64);
            sj.acc = acc.data();
            auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
                sj.job.dest = view_image{bytes.data(), 64 * 3, 64, 4};
                k.supersample(sj, source.image);
            };
            run(view_kernels_scalar(), first);
            for (const supersampling_path& path : supersampling_paths()) {
                second = before;
                run(*path.set, second);
                ASSERT_EQ(first, second) << n << " x " << n << ", spread " << spread[0] << " x " << spread[1]
                                         << (both ? " over two pixels" : "") << ", steps " << sj.job.xsx
                                         << ", " << sj.job.xsy << " and " << sj.job.ysx << ", " << sj.job.ysy << path.label;
            }
        }
}

// The turned window walk takes a group of pixels without clamping its
// windows when the group's first and last pixel lie deep inside the source,
// and the lane walk of wider sub-steps reads a group of eight or sixteen
// pixels without bounds when all their sub-samples do: rows of pixels that
// run along, into and out of each side of a source in guarded memory, in
// every direction and at the sub-steps of each walk, close to each bound of
// those tests, give the scalar bytes and read nothing outside the source.
TEST_P(ViewKernels, TurnedSupersamplingRowsAcrossTheSourceEdges)
{
    std::uniform_real_distribution<double> unit(0, 1);
    for (const bool flush_end : {false, true}) {
        // Rows without padding at the end of memory: a read past a row's
        // last pixel there stops the test.
        guarded_image source(flush_end ? 40 : 37 + int(rng() % 8), 23 + int(rng() % 8), rng, flush_end);
        const double w = source.image.width, h = source.image.height;
        for (int i = 0; i < 320; ++i) {
            const int n = i % 4 == 3 ? 2 : 4;
            // A sub-step that keeps the pixel's sub-samples within the
            // window's reach (zoom 0.55 and up for 4 x 4), then one past it
            // (the smoothing pass's 4 x 4 and the direct pass's 2 x 2 at
            // zooms down to 0.25).
            const bool wide = i >= 160;
            const double step = wide ? (n == 4 ? 0.7 + unit(rng) * 0.4 : 0.8 + unit(rng) * 1.2)
                                     : (0.1 + unit(rng) * 0.55) * (n == 4 ? 1 : 0.6),
                         turn = unit(rng) * 2 * pi;
            view_super_job sj;
            sj.job.x = 0, sj.job.y = 0, sj.job.w = 9 + int(rng() % 56), sj.job.h = 1 + int(rng() % 3);
            sj.job.xsx = to_fixed(step * std::cos(turn)), sj.job.xsy = to_fixed(step * std::sin(turn));
            sj.job.ysx = to_fixed(-step * std::sin(turn)), sj.job.ysy = to_fixed(step * std::cos(turn));
            // Across and down, within six source pixels of the first or
            // last pixel, or anywhere: sides and corners.
            auto place = [&](double size) {
                const double near = unit(rng) * 12 - 6;
                const unsigned which = rng() % 3;
                return which == 0 ? near : which == 1 ? size - 1 + near : unit(rng) * size;
            };
            const double x = place(w), y = place(h);
            sj.job.px = to_fixed(x - sj.job.w * step * n * std::cos(turn) * unit(rng));
            sj.job.py = to_fixed(y - sj.job.w * step * n * std::sin(turn) * unit(rng));
            sj.job.weights = weights;
            sj.n = n;
            sj.shift = n == 2 ? 2 : 4;
            ASSERT_TRUE(supersampling_matches_scalar(sj, source.image, rng))
                << n << " x " << n << ", step " << step << ", turn " << turn << ", from " << x << ", " << y;
        }
    }
}

// The turned walks read a group of pixels (eight or sixteen) without bounds
// when all its sub-samples stay inside: the lane walk of wide sub-steps when
// the outermost lies left of column width - 1 and from column 0 on, the
// same down; the window walk of small ones when, besides, each pixel's
// window of four rows and 16 bytes a row starts inside. Rows whose
// outermost sub-sample of a group's first or last pixel, or whose first
// sub-sample, lies exactly on such a bound, one unit before or one past it,
// on each side, must give the scalar bytes (the grey of a sub-sample on the
// bound's outside, not a pixel read past it).
TEST_P(ViewKernels, TurnedGroupsOnEachBoundOfTheSource)
{
    // Rows without padding: the top row ends the memory of one, the bottom
    // row starts the other's, so a window read past the top row's end or
    // below the bottom row stops the test.
    guarded_image top_last(160, 150, rng, true), bottom_first(160, 150, rng, false);
    const std::int64_t width = 160, height = 150;
    std::uniform_real_distribution<double> unit(0, 1);
    const int lanes[] = {0, 7, 8, 15, 16, 31};
    for (int i = 0; i < 1200; ++i) {
        const int n = i % 2 ? 2 : 4;
        // The lane walk's sub-steps, then the window walk's.
        const bool wide = i < 600;
        const double step = wide ? (n == 4 ? 0.7 + unit(rng) * 0.4 : 0.8 + unit(rng) * 1.2)
                                 : (0.1 + unit(rng) * 0.55) * (n == 4 ? 1 : 0.6),
                     turn = unit(rng) * 2 * pi;
        view_super_job sj;
        sj.job.x = 0, sj.job.y = 0, sj.job.w = 1 + int(rng() % 64), sj.job.h = 1;
        sj.job.xsx = to_fixed(step * std::cos(turn)), sj.job.xsy = to_fixed(step * std::sin(turn));
        sj.job.ysx = to_fixed(-step * std::sin(turn)), sj.job.ysy = to_fixed(step * std::cos(turn));
        sj.job.weights = weights;
        sj.n = n;
        sj.shift = n == 2 ? 2 : 4;
        // Pixel p's sub-sample furthest toward the side, or on the far
        // sides its first (the one furthest back): its offset from the
        // pixel's position along the axis.
        const int p = lanes[rng() % std::size(lanes)], side = int(rng() % 4), nudge = int(rng() % 3) - 1;
        const bool across = side < 2, toward_end = side % 2 == 1, first = toward_end && rng() % 2;
        const std::int64_t along = across ? sj.job.xsx : sj.job.xsy, down = across ? sj.job.ysx : sj.job.ysy;
        std::int64_t furthest = 0;
        for (int k = 0; k < n * n; ++k) {
            const std::int64_t o = (k % n) * along + (k / n) * down;
            furthest = toward_end && !first ? std::max(furthest, o) : std::min(furthest, o);
        }
        // The first position out of the source on that side (read with its
        // right or lower neighbour, column width - 1 is out) or the last in;
        // for a first sub-sample the first position whose window would not
        // fit: its four rows past the last, or 16 bytes from its column past
        // the row's end.
        const std::int64_t size = across ? width : height;
        const std::int64_t bound = !toward_end ? 0
                                   : !first    ? (size - 1) * 65536
                                   : across    ? ((3 * width - 17) / 3 + 1) * 65536
                                               : (height - 3) * 65536;
        const std::int64_t at = bound + nudge - p * n * along - furthest;
        // The other axis through the middle, so the group's other sub-samples
        // stay inside; for a window's first row read across, pixel p's
        // first sub-sample on the top row, so its read past the row's end
        // stops the test.
        std::int64_t up = 0;
        for (int k = 0; k < n * n; ++k)
            up = std::min(up, (k % n) * sj.job.xsy + (k / n) * sj.job.ysy);
        const std::int64_t middle = (across && first ? to_fixed(0.5 * unit(rng)) - up
                                                     : to_fixed((across ? height : width) / 2.0)) -
                                    p * n * (across ? sj.job.xsy : sj.job.xsx);
        sj.job.px = across ? at : middle;
        sj.job.py = across ? middle : at;
        const view_image& source = across || !first ? top_last.image : bottom_first.image;
        ASSERT_TRUE(supersampling_matches_scalar(sj, source, rng))
            << n << " x " << n << ", step " << step << ", turn " << turn << ", pixel " << p << ", side " << side
            << (first ? ", its first sub-sample" : "") << ", nudge " << nudge;
    }
}

// The tiles of a view share their steps and weight table, so the vector
// paths may keep what they work out from them between calls; a table
// changed in place (the view's own, rebuilt at a new zoom) must give the new
// table's bytes, as must the same table after other steps and back.
TEST_P(ViewKernels, SupersamplingFollowsAWeightTableChangedInPlace)
{
    const bool far = GetParam();
    owned_image source(120, 90, rng);
    std::int32_t smooth[256], sharp[256], step_like[256];
    for (int i = 0; i < 256; ++i) {
        smooth[i] = weights[i];
        sharp[i] = i < 100 ? 0 : i > 155 ? 255 : (i - 100) * 255 / 55;
        step_like[i] = i < 128 ? 0 : 255;
    }
    std::int32_t table[256];
    std::vector<view_accumulator> acc(64);
    // Sub-steps of the smoothing pass at zoom 1 and of a wider one, turned,
    // and 4 x 4 and 2 x 2 sub-steps too wide for a window (the lane walk,
    // whose weight tables follow the steps between pixels).
    const double angles[] = {30, 150, 250};
    const double steps[] = {0.25, 0.45, 1.6};
    struct call {
        const std::int32_t* contents;
        int angle, step;
        int n = 4;
    };
    const call calls[] = {{smooth, 0, 0}, {sharp, 0, 0}, {step_like, 0, 0}, {sharp, 1, 0}, {sharp, 0, 0},
        {smooth, 2, 1}, {smooth, 0, 0}, {step_like, 0, 1}, {smooth, 0, 1}, {smooth, 0, 2}, {sharp, 0, 2},
        {sharp, 0, 2, 2}, {smooth, 0, 2, 2}, {smooth, 1, 2, 2}, {step_like, 1, 2}, {smooth, 0, 2}};
    for (const call& c : calls) {
        std::memcpy(table, c.contents, sizeof table);
        const double a = angles[c.angle] * pi / 180, step = steps[c.step];
        std::vector<BYTE> first(std::size_t(64 * 3) * 4, 0), second;
        view_super_job sj;
        sj.job.x = 0, sj.job.y = 0, sj.job.w = 61, sj.job.h = 3;
        sj.job.px = to_fixed(40.3 + (far ? 1e5 : 0)), sj.job.py = to_fixed(30.7);
        sj.job.xsx = to_fixed(step * std::cos(a)), sj.job.xsy = to_fixed(step * std::sin(a));
        sj.job.ysx = to_fixed(step * std::cos(a + pi / 2)), sj.job.ysy = to_fixed(step * std::sin(a + pi / 2));
        sj.job.weights = table;
        sj.n = c.n;
        sj.shift = c.n == 2 ? 2 : 4;
        sj.acc = acc.data();
        auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
            sj.job.dest = view_image{bytes.data(), 64 * 3, 64, 4};
            k.supersample(sj, source.image);
        };
        run(view_kernels_scalar(), first);
        for (const supersampling_path& path : supersampling_paths()) {
            second.assign(first.size(), 0);
            run(*path.set, second);
            ASSERT_EQ(first, second) << "table " << (c.contents == smooth ? "smooth" : c.contents == sharp ? "sharp" : "step")
                                     << " at " << angles[c.angle] << " degrees, step " << step << ", " << c.n << " x "
                                     << c.n << path.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, ViewKernels, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "BeyondThirtyTwoBits" : "Near"; });

// The turned window walks set up a row's 4 x 4 pixels, one or two to a
// window, and its 2 x 2 pixels, a stretch of 256 pixels at a time before
// reading them: rows deep inside a wide source that end just before, on
// and just past a stretch's end, or run on over two or three stretches, in
// every direction and mirrored, must give the scalar bytes all along.
TEST(ViewKernels, TurnedRowsLongerThanAStretch)
{
    std::mt19937 rng(11);
    std::int32_t weights[256];
    for (int i = 0; i < 256; ++i)
        weights[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    owned_image source(900, 900, rng);
    const int widths[] = {255, 256, 257, 263, 511, 513, 700};
    // The smoothing pass's 4 x 4 sub-step at zoom 1 and the direct pass's 2
    // x 2 one, and either side of each: two neighbouring pixels share a
    // window up to about 0.26 and 0.6 at 30 degrees; then 4 x 4 pixels a
    // window each (zoom 0.55 to 0.95).
    struct pass {
        int n;
        double steps[3];
    };
    const pass passes[] = {{4, {0.2, 0.25, 0.26}}, {2, {0.45, 0.5, 0.55}}, {4, {0.3, 0.4, 0.45}}};
    const double angles[] = {30, 45, 120, 200, 330, 3};
    for (const pass& pass_case : passes)
        for (const int w : widths)
            for (const double step : pass_case.steps)
                for (const double degrees : angles) {
                    const int n = pass_case.n;
                    const double a = degrees * pi / 180;
                    const bool mh = rng() & 1, mv = rng() & 1;
                    const int h = 2;
                    view_super_job sj;
                    sj.job.x = 0, sj.job.y = 0, sj.job.w = w, sj.job.h = h;
                    sj.job.xsx = to_fixed(step * std::cos(a)) * (mh ? -1 : 1);
                    sj.job.xsy = to_fixed(step * std::sin(a)) * (mh ? -1 : 1);
                    sj.job.ysx = to_fixed(step * std::cos(a + pi / 2)) * (mv ? -1 : 1);
                    sj.job.ysy = to_fixed(step * std::sin(a + pi / 2)) * (mv ? -1 : 1);
                    // The row's middle at the source's centre.
                    const double half = w / 2.0 * n;
                    sj.job.px = to_fixed(450) - std::int64_t(half * double(sj.job.xsx));
                    sj.job.py = to_fixed(450) - std::int64_t(half * double(sj.job.xsy));
                    sj.job.weights = weights;
                    sj.n = n;
                    sj.shift = n == 4 ? 4 : 2;
                    std::vector<view_accumulator> acc(static_cast<std::size_t>(w));
                    sj.acc = acc.data();
                    const int stride = w * 3 + 4;
                    std::vector<BYTE> first(std::size_t(stride) * h), second;
                    for (BYTE& b : first)
                        b = BYTE(rng());
                    const std::vector<BYTE> before = first;
                    auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
                        sj.job.dest = view_image{bytes.data(), stride, w, h};
                        k.supersample(sj, source.image);
                    };
                    run(view_kernels_scalar(), first);
                    for (const supersampling_path& path : supersampling_paths()) {
                        second = before;
                        run(*path.set, second);
                        ASSERT_EQ(first, second) << n << " x " << n << ", " << w << " pixels, step " << step << " at "
                                                 << degrees << " degrees"
                                                 << (mh ? ", mirrored across" : "") << (mv ? ", mirrored down" : "")
                                                 << path.label;
                    }
                }
}

// The lane walk of wide turned steps finds a lane's pixels by rows under
// 32768 bytes apart one way and by rows further apart another; rows just
// under and just over that, with pixels far along them, must both give the
// scalar bytes.
TEST(ViewKernels, TurnedSupersamplingOfRowsFarApartInMemory)
{
    std::mt19937 rng(7);
    std::int32_t weights[256];
    for (int i = 0; i < 256; ++i)
        weights[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    std::uniform_real_distribution<double> unit(0, 1);
    struct source_case {
        int width;
        const char* name;
    };
    const source_case sources[] = {{10921, "rows 32764 bytes apart"}, {10923, "rows 32772 bytes apart"}};
    for (const source_case& c : sources) {
        owned_image source(c.width, 60, rng);
        for (int i = 0; i < 40; ++i) {
            const int n = i % 2 ? 2 : 4;
            const double step = n == 4 ? 0.76 + unit(rng) * 0.3 : 1.0 + unit(rng) * 1.0, turn = unit(rng) * 2 * pi;
            view_super_job sj;
            sj.job.x = 0, sj.job.y = 0, sj.job.w = 9 + int(rng() % 56), sj.job.h = 1 + int(rng() % 3);
            sj.job.xsx = to_fixed(step * std::cos(turn)), sj.job.xsy = to_fixed(step * std::sin(turn));
            sj.job.ysx = to_fixed(-step * std::sin(turn)), sj.job.ysy = to_fixed(step * std::cos(turn));
            // Mostly far along the rows, some near their ends; down the
            // middle, so most groups of pixels lie wholly inside.
            const double x = i % 5 == 4 ? unit(rng) * 40 : c.width - 400 + unit(rng) * 380;
            const double y = 24 + unit(rng) * 12;
            sj.job.px = to_fixed(x - sj.job.w * step * n * std::cos(turn) * 0.5);
            sj.job.py = to_fixed(y - sj.job.w * step * n * std::sin(turn) * 0.5);
            sj.job.weights = weights;
            sj.n = n;
            sj.shift = n == 2 ? 2 : 4;
            ASSERT_TRUE(supersampling_matches_scalar(sj, source.image, rng))
                << n << " x " << n << ", step " << step << ", turn " << turn << ", from " << x << ", " << y << ", "
                << c.name;
        }
    }
}

// The lane walks read each lane's pair of source pixels as one 8-byte word;
// a pair at the very end of the source's memory is read two bytes earlier
// and shifted into place, lane by lane. Each lane of a group in turn reads
// that last pair (a row of turned 2 x 2 pixels, too far apart for a
// window, whose pixel p lies on the top row's last pair), and must give the
// scalar bytes.
TEST(ViewKernels, TurnedSupersamplingReadsTheLastPairFromEveryLane)
{
    std::mt19937 rng(5);
    // 40 pixels are 120 bytes a row, so the top row ends the memory.
    guarded_image source(40, 6, rng, true);
    std::int32_t weights[256];
    for (int i = 0; i < 256; ++i)
        weights[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    std::vector<view_accumulator> acc(16);
    for (int p = 0; p < 16; ++p) {
        view_super_job sj;
        sj.job.x = 0, sj.job.y = 0, sj.job.w = 16, sj.job.h = 1;
        // A whole source pixel a sub-step, barely turned.
        sj.job.xsx = 65536, sj.job.xsy = 1, sj.job.ysx = 0, sj.job.ysy = 65536;
        sj.job.px = to_fixed(38.25 - 2 * p), sj.job.py = to_fixed(0.5);
        sj.job.weights = weights;
        sj.n = 2;
        sj.shift = 2;
        sj.acc = acc.data();
        std::vector<BYTE> first(16 * 3, 0), second;
        auto run = [&](const view_kernel_set& k, std::vector<BYTE>& bytes) {
            sj.job.dest = view_image{bytes.data(), 16 * 3, 16, 1};
            k.supersample(sj, source.image);
        };
        run(view_kernels_scalar(), first);
        for (const supersampling_path& path : supersampling_paths()) {
            second.assign(first.size(), 0);
            run(*path.set, second);
            ASSERT_EQ(first, second) << "the last pair in lane " << p << path.label;
        }
    }
}

TEST(ViewKernels, TintRowsGiveTheScalarBytes)
{
    // Every row length around the four-pixel step, over random colours,
    // mask values (with the extremes) and targets.
    std::mt19937 rng(61);
    std::vector<const view_kernel_set*> sets{&view_kernels_sse2()};
    if (avx2_available())
        sets.push_back(&view_kernels_avx2());
    if (view_avx512_available())
        sets.push_back(&view_kernels_avx512());
    if (view_avx512bw_available())
        sets.push_back(&view_kernels_avx512bw());
    for (int n = 0; n <= 19; ++n)
        for (int round = 0; round < 20; ++round) {
            std::vector<BYTE> row(std::size_t(n) * 3 + 5), m(std::size_t(n) + 1);
            for (BYTE& b : row)
                b = BYTE(rng());
            for (BYTE& b : m)
                b = round == 0 ? 255 : round == 1 ? 0 : BYTE(rng());
            const int rgb[3] = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
            for (const view_kernel_set* k : sets)
                for (bool halved : {true, false}) {
                    std::vector<BYTE> expected = row, got = row;
                    (halved ? view_kernels_scalar().tint_halved : view_kernels_scalar().tint_blended)(
                        expected.data(), m.data(), n, rgb);
                    (halved ? k->tint_halved : k->tint_blended)(got.data(), m.data(), n, rgb);
                    ASSERT_EQ(got, expected) << n << " pixels, " << (halved ? "halved" : "blended");
                }
        }
}

TEST(ViewFixedPoint, SaturatesAndTruncates)
{
    EXPECT_EQ(to_fixed(1.5), 98304);
    EXPECT_EQ(to_fixed(-1.5), -98304);
    EXPECT_EQ(to_fixed(-0.00001), 0);
    EXPECT_EQ(to_fixed(std::nan("")), 0);
    EXPECT_EQ(to_fixed(1e300), std::int64_t(1) << 47);
    EXPECT_EQ(to_fixed(-INFINITY), -(std::int64_t(1) << 47));
}

}  // namespace
}  // namespace paint
