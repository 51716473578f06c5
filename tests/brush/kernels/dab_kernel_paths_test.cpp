// The vector paths of the dab kernels against their scalar references:
// random rows of every length up to 18 and a few longer ones (around the
// groups of 4, 8 and 16 cells the paths draw), every brush opacity, every
// colour step, in buffers of exactly the row's size so that a read or write
// past the row is an error under the address sanitizer. The paths of the
// processor's widest set only run where it has that set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "brush/brush.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_reference.h"
#include "brush/kernels/stroke_tags.h"
#include "image/blend/composite_kernels.h"

namespace paint {
namespace {

struct kernel_pair {
    const char* name;
    dab_kernel scalar;
    dab_kernel sse2;
    dab_kernel avx2;
    // The brush whose mix and supplement the wet kernels read.
    const c_brush* brush = nullptr;
    // The AVX-512 path where the kernel has its own (null: it takes AVX2's).
    dab_kernel avx512 = nullptr;
};

// The pressure-erase kernel at a few curve values and strengths, in the
// shape of the others.
template <int E, int S>
void pressure_erase_scalar(dab_span_context& span) { dab_pressure_erase_scalar(span, E, S); }
template <int E, int S>
void pressure_erase_sse2(dab_span_context& span) { dab_pressure_erase_sse2(span, E, S); }
template <int E, int S>
void pressure_erase_avx2(dab_span_context& span) { dab_pressure_erase_avx2(span, E, S); }
template <int E, int S>
void pressure_erase_avx512(dab_span_context& span) { dab_pressure_erase_avx512(span, E, S); }

// The chain of a tagging stroke: the normal kernel, then the stroke tag
// (the vector paths do both in one pass).
void normal_tagged_scalar(dab_span_context& span)
{
    dab_normal_scalar(span);
    dab_stroke_tag_scalar(span);
}

// The paths of a kernel that has them by identity (AVX-512 where it has its
// own).
kernel_pair paths_of(const char* name, dab_kernel_id id, const c_brush* brush = nullptr)
{
    const dab_kernel avx2 = dab_kernel_on_path(id, dab_path::avx2), avx512 = dab_kernel_on_path(id, dab_path::avx512);
    return {name, dab_kernel_on_path(id, dab_path::scalar), dab_kernel_on_path(id, dab_path::sse2), avx2, brush,
            avx512 != avx2 ? avx512 : nullptr};
}

// Wet brushes: mix and supplement in the middle, at their ends and beyond
// the 256 the kernels limit them to.
struct wet_brush : c_brush {
    wet_brush(std::uint32_t mix, std::uint32_t supplement)
    {
        slots[bp_mix].u = mix;
        slots[bp_supplement].u = supplement;
    }
};
const wet_brush wet_middle(128, 200);
const wet_brush wet_ends(256, 0);
const wet_brush wet_beyond(300, 1000);
const wet_brush wet_dry(0, 256);

// Border brushes: the border opacity at its ends, in between and beyond the
// 0 .. 256 the kernel limits it to.
struct border_brush : c_brush {
    explicit border_brush(std::int32_t opacity) { slots[bp_border_opacity].i = opacity; }
};
const border_brush border_clear(0), border_middle(77), border_full(256), border_beyond(300), border_below(-5);

using k = dab_kernel_id;

// The border kernel's AVX-512 path (the normal kernel's, then the rings).
void border_avx512(dab_span_context& span) { dab_kernel_on_path(k::dab_border, dab_path::avx512)(span); }

kernel_pair border_paths(const char* name, const c_brush* brush)
{
    kernel_pair pair = paths_of(name, k::dab_border, brush);
    pair.avx512 = border_avx512;
    return pair;
}

// The chain of a tagging stroke with the border kernel: the kernel, then the
// stroke tag (the vector paths take both in one pass).
void border_then_tag_scalar(dab_span_context& span)
{
    dab_kernel_on_path(k::dab_border, dab_path::scalar)(span);
    dab_stroke_tag_scalar(span);
}

kernel_pair border_tagged_paths(const char* name, const c_brush* brush)
{
    return {name, border_then_tag_scalar, dab_border_tagged_sse2, dab_border_tagged_avx2, brush,
            dab_border_tagged_avx512};
}

const kernel_pair kernel_pairs[] = {
    paths_of("multiply", k::dab_multiply),
    paths_of("screen", k::dab_screen),
    paths_of("linear_burn", k::dab_linear_burn),
    paths_of("darken", k::dab_darken),
    paths_of("lighten", k::dab_lighten),
    paths_of("difference", k::dab_difference),
    paths_of("linear_light", k::dab_linear_light),
    paths_of("add", k::dab_add),
    paths_of("overlay", k::dab_overlay),
    paths_of("hard_light", k::dab_hard_light),
    paths_of("pin_light", k::dab_pin_light),
    paths_of("wet_normal_without_brush", k::dab_wet_normal),
    paths_of("wet_normal_middle", k::dab_wet_normal, &wet_middle),
    paths_of("wet_normal_ends", k::dab_wet_normal, &wet_ends),
    paths_of("wet_normal_beyond", k::dab_wet_normal, &wet_beyond),
    paths_of("wet_multiply_without_brush", k::dab_wet_multiply),
    paths_of("wet_multiply_middle", k::dab_wet_multiply, &wet_middle),
    paths_of("wet_multiply_dry", k::dab_wet_multiply, &wet_dry),
    paths_of("wet_multiply_ends", k::dab_wet_multiply, &wet_ends),
    paths_of("wet_multiply_beyond", k::dab_wet_multiply, &wet_beyond),
    paths_of("wet_screen_middle", k::dab_wet_screen, &wet_middle),
    paths_of("wet_screen_ends", k::dab_wet_screen, &wet_ends),
    paths_of("wet_screen_beyond", k::dab_wet_screen, &wet_beyond),
    paths_of("wet_screen_dry", k::dab_wet_screen, &wet_dry),
    border_paths("border_without_brush", nullptr),
    border_paths("border_clear", &border_clear),
    border_paths("border_middle", &border_middle),
    border_paths("border_full", &border_full),
    border_paths("border_beyond", &border_beyond),
    border_paths("border_below", &border_below),
    border_tagged_paths("border_tagged_middle", &border_middle),
    border_tagged_paths("border_tagged_without_brush", nullptr),
    {"normal", dab_normal_scalar, dab_normal_sse2, dab_normal_avx2, nullptr, dab_normal_avx512},
    {"normal_tagged", normal_tagged_scalar, dab_normal_tagged_sse2, dab_normal_tagged_avx2, nullptr,
     dab_normal_tagged_avx512},
    {"stroke_tag", dab_stroke_tag_scalar, dab_stroke_tag_sse2, dab_stroke_tag_avx2},
    {"erase", dab_erase_scalar, dab_erase_sse2, dab_erase_avx2},
    {"alpha_add", dab_alpha_add_scalar, dab_alpha_add_sse2, dab_alpha_add_avx2},
    {"pressure_erase_512_256", pressure_erase_scalar<512, 256>, pressure_erase_sse2<512, 256>,
     pressure_erase_avx2<512, 256>, nullptr, pressure_erase_avx512<512, 256>},
    {"pressure_erase_4096_100", pressure_erase_scalar<4096, 100>, pressure_erase_sse2<4096, 100>,
     pressure_erase_avx2<4096, 100>, nullptr, pressure_erase_avx512<4096, 100>},
    {"pressure_erase_37_0", pressure_erase_scalar<37, 0>, pressure_erase_sse2<37, 0>, pressure_erase_avx2<37, 0>,
     nullptr, pressure_erase_avx512<37, 0>},
};

const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 23, 31, 32, 33, 47, 64, 67};

// A value that often sits on the edges the formulas branch on.
std::uint16_t edgy_value(std::mt19937& random)
{
    static const std::uint16_t edges[] = {0, 1, 127, 128, 254, 255, 256, 32640, 65279, 65280, 65281, 65535};
    if (random() % 3 == 0)
        return edges[random() % std::size(edges)];
    return static_cast<std::uint16_t>(random());
}

struct random_row {
    random_row(std::mt19937& random, int count, int opacity, int step)
        : cells(static_cast<std::size_t>(count)), coverage(static_cast<std::size_t>(count)),
          color(static_cast<std::size_t>(step == 0 ? 4 : step * count))
    {
        for (paper_cell& cell : cells) {
            cell = paper_cell{};
            cell.a = edgy_value(random);
            cell.b = edgy_value(random);
            cell.g = edgy_value(random);
            cell.r = edgy_value(random);
            cell.inner = static_cast<std::uint8_t>(random());
            cell.outer = static_cast<std::uint8_t>(random());
            cell.reference = static_cast<std::uint8_t>(random());
        }
        for (std::uint16_t& c : coverage) {
            // Tip values: empty, full and everything between, scaled by the
            // brush opacity as the stamp does; now and then any 16-bit value.
            std::uint32_t tip = random() % 4 == 0 ? 0 : random() % 4 == 0 ? 255 : random() % 256;
            c = random() % 16 == 0 ? static_cast<std::uint16_t>(random())
                                   : static_cast<std::uint16_t>(tip * static_cast<std::uint32_t>(opacity));
        }
        for (std::uint16_t& v : color)
            v = edgy_value(random);
    }

    dab_span_context span(int step, const c_brush* brush)
    {
        dab_span_context s;
        s.brush = brush;
        s.paint_color = rgb16{65535, 32640, 1234};
        s.cells = cells.data();
        s.coverage = coverage.data();
        s.count = static_cast<int>(cells.size());
        s.color = color.data();
        s.color_step = step;
        return s;
    }

    std::vector<paper_cell> cells;
    std::vector<std::uint16_t> coverage;
    std::vector<std::uint16_t> color;
};

class DabKernelPaths : public ::testing::TestWithParam<kernel_pair> {};

TEST_P(DabKernelPaths, VectorPathWritesTheScalarReferencesCells)
{
    const kernel_pair& pair = GetParam();
    ASSERT_NE(pair.sse2, pair.scalar) << pair.name << " has no vector path";
    // A tag with its top bit set, put back however the test ends.
    struct tag_guard {
        std::int32_t saved = stroke_tag;
        tag_guard() { stroke_tag = 0xA5; }
        ~tag_guard() { stroke_tag = saved; }
    } tag;
    std::mt19937 random(20261214);
    for (int step : {0, 3, 4})
        for (int length : lengths)
            for (int opacity = 0; opacity <= 256; opacity += (opacity < 8 || opacity > 248) ? 1 : 7) {
                const random_row input(random, length, opacity, step);
                random_row expected = input;
                dab_span_context reference_span = expected.span(step, pair.brush);
                pair.scalar(reference_span);
                for (dab_kernel vector : {pair.sse2, pair.avx2, pair.avx512}) {
                    if (!vector || (vector == pair.avx2 && !avx2_available()) ||
                        (vector == pair.avx512 && !avx512_available()))
                        continue;
                    random_row actual = input;
                    dab_span_context vector_span = actual.span(step, pair.brush);
                    vector(vector_span);
                    // An empty row has no storage: memcmp may not be given null.
                    ASSERT_EQ(0, expected.cells.empty() ? 0
                                                        : std::memcmp(expected.cells.data(), actual.cells.data(),
                                                                      expected.cells.size() * sizeof(paper_cell)))
                        << pair.name << (vector == pair.sse2 ? " sse2" : vector == pair.avx2 ? " avx2" : " avx512")
                        << " step " << step << " length "
                        << length << " opacity " << opacity;
                    ASSERT_EQ(expected.color, actual.color) << pair.name;
                }
            }
}

// The alpha average pulls the cells toward the record's average and adds
// the row's alphas to the record: the records a brush makes on the vector
// paths (a factor of 0 to 256 and an alpha for an average on four lanes,
// factors up to 1024 and averages below 2^20 on AVX-512), others through
// the scalar kernel; the cells and the record's sum and count as the scalar reference
// leaves them, from an empty record and from one near saturation.
TEST(DabAlphaAveragePaths, VectorPathsWriteTheScalarReferencesCellsAndRecord)
{
    struct record_case {
        int q, average, sum, count;
    };
    const record_case records[] = {
        {0, 0, 0, 0},           {256, 0, 0, 0},      {256, 65535, 0, 0},     {1, 40000, 0, 0},
        {177, 12345, 5, 2},     {255, 65535, INT_MAX - 70000, INT_MAX - 20}, {300, 1000, 0, 0},
        {-5, 1000, 0, 0},       {128, -1, 0, 0},     {128, 65536, 0, 0},     {1024, 65535, 0, 0},
        // Factors past 256 pull past the average (the mix may fall below 0
        // or rise past 65535 and is clamped) and averages past an alpha, up
        // to the largest the lanes take, and just past them.
        {1023, 81041, 0, 0},    {1023, 0, 0, 0},     {700, 40000, 3, 1},     {1024, (1 << 20) - 1, 0, 0},
        {257, 65536, 0, 0},     {1025, 40000, 0, 0}, {512, 1 << 20, 0, 0},   {1023, 37007, INT_MAX - 70000, INT_MAX - 20},
    };
    using average_path = void (*)(dab_span_context&, c_running_average&);
    const struct {
        const char* name;
        average_path row;
        bool available;
    } paths[] = {{"sse2", dab_alpha_average_sse2, true},
                 {"avx2", dab_alpha_average_avx2, avx2_available()},
                 {"avx512", dab_alpha_average_avx512, avx512_available()}};
    std::mt19937 random(20261216);
    for (const record_case& r : records)
        for (int length : lengths)
            for (int opacity : {0, 1, 77, 255, 256}) {
                const random_row input(random, length, opacity, 0);
                const auto start = [&r] {
                    c_running_average record;
                    record.q = r.q;
                    record.average = r.average;
                    record.sum = r.sum;
                    record.count = r.count;
                    return record;
                };
                random_row expected = input;
                dab_span_context reference_span = expected.span(0, nullptr);
                c_running_average expected_record = start();
                dab_alpha_average_scalar(reference_span, expected_record);
                for (const auto& path : paths) {
                    if (!path.available)
                        continue;
                    random_row actual = input;
                    dab_span_context span = actual.span(0, nullptr);
                    c_running_average record = start();
                    path.row(span, record);
                    ASSERT_EQ(0, expected.cells.empty() ? 0
                                                        : std::memcmp(expected.cells.data(), actual.cells.data(),
                                                                      expected.cells.size() * sizeof(paper_cell)))
                        << path.name << " q " << r.q << " average " << r.average << " length " << length
                        << " opacity " << opacity;
                    ASSERT_EQ(record.sum, expected_record.sum) << path.name << " q " << r.q << " length " << length;
                    ASSERT_EQ(record.count, expected_record.count) << path.name << " q " << r.q << " length " << length;
                }
            }
}

// An erasing brush that keeps a running average erases each row and then
// pulls it toward the average: the one-pass form leaves the cells and the
// record as the scalar kernels one after the other do, for erase curve
// values and strengths around their clamps and for records inside and
// outside the range the lanes take.
TEST(DabEraseThenAveragePaths, OnePassWritesWhatTheScalarKernelsInTurnWrite)
{
    struct erase_case {
        int e, s;
    };
    const erase_case erases[] = {{512, 256}, {4096, 100}, {37, 0}, {1, 255}, {5000, -3}, {2048, 300}};
    struct record_case {
        int q, average, sum, count;
    };
    const record_case records[] = {
        {1, 40000, 0, 0}, {177, 12345, 5, 2}, {256, 65535, INT_MAX - 70000, INT_MAX - 20}, {300, 1000, 0, 0}, {128, -1, 0, 0},
        {1023, 81041, 0, 0}, {1023, 38069, 0, 0}, {1024, (1 << 20) - 1, 0, 0}, {1025, 40000, 0, 0}, {600, 1 << 20, 0, 0},
    };
    using fused_path = void (*)(dab_span_context&, int, int, c_running_average&);
    const struct {
        const char* name;
        fused_path row;
        bool available;
    } paths[] = {{"chosen", dab_erase_then_average, true},
                 {"sse2", dab_erase_then_average_sse2, true},
                 {"avx2", dab_erase_then_average_avx2, avx2_available()},
                 {"avx512", dab_erase_then_average_avx512, avx512_available()}};
    std::mt19937 random(20261217);
    for (const erase_case& erase : erases)
        for (const record_case& r : records)
            for (int length : lengths)
                for (int opacity : {0, 1, 77, 255, 256}) {
                    const random_row input(random, length, opacity, 0);
                    const auto start = [&r] {
                        c_running_average record;
                        record.q = r.q;
                        record.average = r.average;
                        record.sum = r.sum;
                        record.count = r.count;
                        return record;
                    };
                    random_row expected = input;
                    dab_span_context reference_span = expected.span(0, nullptr);
                    c_running_average expected_record = start();
                    dab_pressure_erase_scalar(reference_span, erase.e, erase.s);
                    dab_alpha_average_scalar(reference_span, expected_record);
                    for (const auto& path : paths) {
                        if (!path.available)
                            continue;
                        random_row actual = input;
                        dab_span_context span = actual.span(0, nullptr);
                        c_running_average record = start();
                        path.row(span, erase.e, erase.s, record);
                        const std::string where = std::string(path.name) + " e " + std::to_string(erase.e) + " s " +
                                                  std::to_string(erase.s) + " q " + std::to_string(r.q) + " length " +
                                                  std::to_string(length) + " opacity " + std::to_string(opacity);
                        ASSERT_EQ(0, expected.cells.empty() ? 0
                                                            : std::memcmp(expected.cells.data(), actual.cells.data(),
                                                                          expected.cells.size() * sizeof(paper_cell)))
                            << where;
                        ASSERT_EQ(record.sum, expected_record.sum) << where;
                        ASSERT_EQ(record.count, expected_record.count) << where;
                    }
                }
}

// The normal kernels divide by n = (m + k) 256 - w for cell level m and
// coverage level k. One row holds every pair of levels; its three channels
// carry sources and cell values that give the largest sums (65535 n + 65534),
// the smallest, and quotients that land just below or on a whole number.
struct level_pair_channels {
    std::uint16_t source[3];
    std::uint16_t cell[3];
};

const level_pair_channels level_pair_rows[] = {
    {{65535, 65535, 0}, {65535, 0, 65535}},
    {{65534, 1, 32768}, {65535, 65534, 32767}},
    {{0, 256, 65280}, {0, 65280, 255}},
    {{1, 65279, 127}, {1, 65281, 128}},
};

// One row's cells at every pair of levels m and k (1-255): alpha m, the
// row's colour, coverage k. Alpha and coverage stay below 65536 together,
// so the new alpha is never 0.
void add_level_pairs(const level_pair_channels& row, std::vector<paper_cell>& cells,
                     std::vector<std::uint16_t>& coverage)
{
    for (std::uint32_t m = 1; m <= 255; ++m)
        for (std::uint32_t k = 1; k <= 255; ++k) {
            paper_cell cell{};
            cell.a = static_cast<std::uint16_t>(m * 256);
            cell.b = row.cell[0];
            cell.g = row.cell[1];
            cell.r = row.cell[2];
            cells.push_back(cell);
            coverage.push_back(static_cast<std::uint16_t>(k * 256));
        }
}

// The wet normal kernel lays its paint over the cell with the normal
// kernel's division. With no mix and a full supplement the cell takes that
// paint as it is, so a row of every pair of levels shows every quotient.
TEST(DabWetPaths, EveryLevelPairDividesAsTheScalarReference)
{
    if (!avx2_available())
        GTEST_SKIP() << "no AVX2";
    for (const level_pair_channels& row : level_pair_rows) {
        std::vector<paper_cell> start;
        std::vector<std::uint16_t> coverage;
        add_level_pairs(row, start, coverage);
        struct result {
            std::vector<paper_cell> cells;
            std::vector<std::uint16_t> entries;
        };
        auto run = [&](dab_path path) {
            result out{start, std::vector<std::uint16_t>(start.size() * 4, 4321)};
            dab_span_context span;
            span.brush = &wet_dry;
            span.paint_color = rgb16{row.source[2], row.source[1], row.source[0]};
            span.cells = out.cells.data();
            span.coverage = coverage.data();
            span.count = static_cast<int>(out.cells.size());
            span.color = out.entries.data();
            span.color_step = 4;
            dab_kernel_on_path(k::dab_wet_normal, path)(span);
            return out;
        };
        const result expected = run(dab_path::scalar);
        for (dab_path path : {dab_path::avx2, dab_path::avx512}) {
            if (path == dab_path::avx512 && !avx512_available())
                continue;
            const result actual = run(path);
            for (std::size_t i = 0; i < expected.cells.size(); ++i)
                ASSERT_EQ(0, std::memcmp(&expected.cells[i], &actual.cells[i], sizeof(paper_cell)))
                    << "levels " << i / 255 + 1 << ", " << i % 255 + 1 << (path == dab_path::avx512 ? " avx512" : "");
            ASSERT_EQ(expected.entries, actual.entries);
        }
    }
}

TEST(DabNormalPaths, EveryLevelPairDividesAsTheReference)
{
    std::vector<paper_cell> start;
    std::vector<std::uint16_t> coverage;
    std::vector<std::uint16_t> colour;
    for (const level_pair_channels& row : level_pair_rows) {
        add_level_pairs(row, start, coverage);
        for (int i = 0; i < 255 * 255; ++i)
            colour.insert(colour.end(), {row.source[0], row.source[1], row.source[2], 65535});
    }
    auto run = [&](dab_kernel kernel) {
        std::vector<paper_cell> cells = start;
        std::vector<std::uint16_t> entries = colour;
        dab_span_context span;
        span.cells = cells.data();
        span.coverage = coverage.data();
        span.count = static_cast<int>(cells.size());
        span.color = entries.data();
        span.color_step = 4;
        kernel(span);
        return cells;
    };
    const std::vector<paper_cell> expected = run(dab_normal_scalar);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t pair = i % (255 * 255);
        const std::int64_t a = start[i].a, c = coverage[i];
        ASSERT_EQ(dab_ref::normal_channel(colour[i * 4], start[i].b, c, a) & 0xffff, expected[i].b)
            << "levels " << pair / 255 + 1 << ", " << pair % 255 + 1;
        ASSERT_EQ(dab_ref::normal_channel(colour[i * 4 + 2], start[i].r, c, a) & 0xffff, expected[i].r);
    }
    for (dab_kernel vector : {dab_normal_sse2, dab_normal_avx2, dab_normal_avx512}) {
        if ((vector == dab_normal_avx2 && !avx2_available()) || (vector == dab_normal_avx512 && !avx512_available()))
            continue;
        const std::vector<paper_cell> actual = run(vector);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::size_t pair = i % (255 * 255);
            ASSERT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(paper_cell)))
                << (vector == dab_normal_sse2 ? "sse2" : vector == dab_normal_avx2 ? "avx2" : "avx512") << " levels " << pair / 255 + 1 << ", "
                << pair % 255 + 1 << " row " << i / (255 * 255);
        }
    }
}

// The separable kernels divide c y + (a - q) d by c + a - q, q = a c /
// 65280, in single precision on the wider paths, whose quotients stay below
// 2^17. Alpha and coverage where q passes a (coverage above 65280, the sum
// then wrapping) or equals it, and around a full channel, with cell values
// and sources at their edges, blended by every separable kernel, dry and
// wet.
TEST(DabSeparablePaths, LargestQuotientsAsTheScalarReference)
{
    const std::uint16_t alphas[] = {1, 255, 256, 258, 1000, 32640, 65023, 65279, 65280, 65535};
    const std::uint16_t coverages[] = {255, 256, 32640, 65279, 65280, 65281, 65400, 65534, 65535};
    const std::uint16_t values[] = {0, 1, 255, 32639, 65279, 65280, 65281, 65535};
    std::vector<paper_cell> start;
    std::vector<std::uint16_t> coverage, entries;
    for (std::uint16_t a : alphas)
        for (std::uint16_t c : coverages)
            for (std::uint16_t d : values)
                for (std::uint16_t source : values) {
                    paper_cell cell{};
                    cell.a = a;
                    cell.b = d;
                    cell.g = source;
                    cell.r = static_cast<std::uint16_t>(65535 - d);
                    start.push_back(cell);
                    coverage.push_back(c);
                    entries.insert(entries.end(), {source, d, static_cast<std::uint16_t>(65535 - source), 40000});
                }
    for (const kernel_pair& pair : kernel_pairs) {
        if (pair.name != std::string_view("screen") && pair.name != std::string_view("multiply") &&
            pair.name != std::string_view("overlay") && pair.name != std::string_view("add") &&
            pair.name != std::string_view("difference") && pair.name != std::string_view("wet_screen_middle") &&
            pair.name != std::string_view("wet_multiply_middle"))
            continue;
        struct result {
            std::vector<paper_cell> cells;
            std::vector<std::uint16_t> entries;
        };
        auto run = [&](dab_kernel kernel) {
            result out{start, entries};
            dab_span_context span;
            span.brush = pair.brush;
            span.cells = out.cells.data();
            span.coverage = coverage.data();
            span.count = static_cast<int>(out.cells.size());
            span.color = out.entries.data();
            span.color_step = 4;
            kernel(span);
            return out;
        };
        const result expected = run(pair.scalar);
        for (dab_kernel vector : {pair.sse2, pair.avx2, pair.avx512}) {
            if (!vector || (vector == pair.avx2 && !avx2_available()) || (vector == pair.avx512 && !avx512_available()))
                continue;
            const result actual = run(vector);
            for (std::size_t i = 0; i < start.size(); ++i)
                ASSERT_EQ(0, std::memcmp(&expected.cells[i], &actual.cells[i], sizeof(paper_cell)))
                    << pair.name << (vector == pair.sse2 ? " sse2" : vector == pair.avx2 ? " avx2" : " avx512")
                    << " alpha " << start[i].a << " coverage " << coverage[i] << " cell " << start[i].b << " source "
                    << entries[4 * i];
            ASSERT_EQ(expected.entries, actual.entries) << pair.name;
        }
    }
}

// Rows of one colour (every plain dab) take the vector paths' own division:
// the cell value plus a single-precision quotient of g (s - x) + 65534 by n,
// exact while that numerator stays below about 2^22, the whole 32-bit sums
// beyond it (and on SSE2 for coverage above 65280, whose level does not fit
// its 16-bit lanes). Cells at every edge of alpha, coverage at every level and
// its edges, and cell values from on the paint colour to as far from it as
// they go, on both sides of the bound (with g = 255 x 256 a difference of 63
// stays below it, 64 does not; 65 below the colour stays below it, 66 does
// not), and every pair of levels just around the colour, in rows of 37 cells
// (four groups and a last group that overlaps them).
TEST(DabNormalPaths, OneColourRowsNearAndFarFromThePaintAsTheReference)
{
    struct tag_guard {
        std::int32_t saved = stroke_tag;
        tag_guard() { stroke_tag = 0x3C; }
        ~tag_guard() { stroke_tag = saved; }
    } tag;
    const std::uint16_t alphas[] = {0, 1, 128, 255, 256, 4000, 32768, 65279, 65280, 65281, 65535};
    const int differences[] = {-65535, -40000, -4097, -300, -129, -67, -66, -65, -64, -63, -32, -1, 0,
                               1,      2,      31,    62,   63,   64,  65,  128, 300, 4096, 40000, 65535};
    const std::uint16_t sources[] = {0, 1, 255, 32768, 65280, 65535};
    std::vector<std::uint16_t> coverage;
    for (std::uint32_t level = 0; level < 256; ++level)
        for (std::uint32_t low : {0u, 127u, 128u, 255u})
            coverage.push_back(static_cast<std::uint16_t>(level * 256 + low));
    coverage.insert(coverage.end(), {65281, 65408, 65534, 65535});
    // Rows whose last group holds five and four cells of their own.
    for (const int row : {37, 36}) {
        for (std::uint16_t source : sources) {
            std::uint16_t colour[3] = {source, static_cast<std::uint16_t>(65535 - source),
                                       static_cast<std::uint16_t>(source ^ 0x5555)};
            std::vector<paper_cell> start;
            std::vector<std::uint16_t> covers;
            std::size_t turn = 0;
            for (std::uint16_t alpha : alphas)
                for (std::uint16_t c : coverage)
                    for (int difference : differences) {
                        paper_cell cell{};
                        cell.a = alpha;
                        std::uint16_t* channel[3] = {&cell.b, &cell.g, &cell.r};
                        for (int ch = 0; ch < 3; ++ch) {
                            // Each channel its own difference, so that one far
                            // channel sends a group beyond the bound alone.
                            const int d = ch == 0 ? difference : differences[(turn + 7 * ch) % std::size(differences)];
                            *channel[ch] = static_cast<std::uint16_t>(std::clamp(colour[ch] - d, 0, 65535));
                        }
                        cell.reference = static_cast<std::uint8_t>(turn);
                        start.push_back(cell);
                        covers.push_back(c);
                        ++turn;
                    }
            // Every pair of levels with cell values just around the colour,
            // where quotients land on whole numbers.
            for (std::uint32_t m = 1; m <= 255; ++m)
                for (std::uint32_t k = 1; k <= 255; ++k)
                    for (int difference = -6; difference <= 6; ++difference) {
                        paper_cell cell{};
                        cell.a = static_cast<std::uint16_t>(m * 256);
                        cell.b = static_cast<std::uint16_t>(std::clamp(colour[0] - difference, 0, 65535));
                        cell.g = static_cast<std::uint16_t>(std::clamp(colour[1] + difference, 0, 65535));
                        cell.r = static_cast<std::uint16_t>(std::clamp(colour[2] - 3 * difference, 0, 65535));
                        start.push_back(cell);
                        covers.push_back(static_cast<std::uint16_t>(k * 256));
                    }
            // Empty cells (alpha level 0) and cells of every level near the
            // colour by turns, so that one group blends some of its cells and
            // gives the others the paint colour.
            for (std::uint32_t m = 1; m <= 255; ++m)
                for (std::uint32_t k = 1; k <= 255; k += 3) {
                    paper_cell empty{};
                    empty.a = static_cast<std::uint16_t>(k % 3 == 0 ? 0 : k % 3 == 1 ? 1 : 128);
                    empty.b = static_cast<std::uint16_t>(m * 97);
                    empty.r = static_cast<std::uint16_t>(k * 211);
                    start.push_back(empty);
                    covers.push_back(static_cast<std::uint16_t>(k * 256 + 127));
                    paper_cell cell{};
                    const int difference = static_cast<int>(k % 13) - 6;
                    cell.a = static_cast<std::uint16_t>(m * 256);
                    cell.b = static_cast<std::uint16_t>(std::clamp(colour[0] + difference, 0, 65535));
                    cell.g = static_cast<std::uint16_t>(std::clamp(colour[1] - difference, 0, 65535));
                    cell.r = static_cast<std::uint16_t>(std::clamp(colour[2] + 2 * difference, 0, 65535));
                    start.push_back(cell);
                    covers.push_back(static_cast<std::uint16_t>((256 - k) * 256));
                }
            while (start.size() % row != 0) {
                start.push_back(paper_cell{});
                covers.push_back(0);
            }
            auto run = [&](dab_kernel kernel, bool tagged) {
                std::vector<paper_cell> cells = start;
                for (std::size_t first = 0; first < cells.size(); first += row) {
                    // Each row in a buffer of its own size, so that a read past it
                    // is an error under the address sanitizer.
                    std::vector<paper_cell> own(cells.begin() + std::ptrdiff_t(first), cells.begin() + std::ptrdiff_t(first + row));
                    std::vector<std::uint16_t> own_coverage(covers.begin() + std::ptrdiff_t(first),
                                                            covers.begin() + std::ptrdiff_t(first + row));
                    dab_span_context span;
                    span.cells = own.data();
                    span.coverage = own_coverage.data();
                    span.count = row;
                    span.color = colour;
                    span.color_step = 0;
                    kernel(span);
                    if (tagged)
                        dab_stroke_tag_scalar(span);
                    std::copy(own.begin(), own.end(), cells.begin() + std::ptrdiff_t(first));
                }
                return cells;
            };
            const std::vector<paper_cell> expected = run(dab_normal_scalar, false);
            const std::vector<paper_cell> expected_tagged = run(dab_normal_scalar, true);
            struct path {
                const char* name;
                dab_kernel plain, tagged;
            };
            std::vector<path> paths{{"sse2", dab_normal_sse2, dab_normal_tagged_sse2}};
            if (avx2_available())
                paths.push_back({"avx2", dab_normal_avx2, dab_normal_tagged_avx2});
            if (avx512_available())
                paths.push_back({"avx512", dab_normal_avx512, dab_normal_tagged_avx512});
            for (const path& p : paths) {
                const std::vector<paper_cell> actual = run(p.plain, false);
                const std::vector<paper_cell> actual_tagged = run(p.tagged, false);
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    ASSERT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(paper_cell)))
                        << p.name << " row " << row << ", source " << source << " alpha " << start[i].a
                        << " coverage " << covers[i]
                        << " cell " << start[i].b << " " << start[i].g << " " << start[i].r << ": " << expected[i].b
                        << " " << expected[i].g << " " << expected[i].r << " against " << actual[i].b << " "
                        << actual[i].g << " " << actual[i].r;
                    ASSERT_EQ(0, std::memcmp(&expected_tagged[i], &actual_tagged[i], sizeof(paper_cell)))
                        << p.name << " tagged, row " << row << ", source " << source << " alpha " << start[i].a
                        << " coverage " << covers[i];
                }
            }
        }
    }
}

// Cells the same distance from the paint colour in every channel (each
// cell a stroke of one colour painted), which the SSE2 path draws with one
// quotient for the three channels: distances on both sides of the bound,
// beyond 16 bits, at 2^15 and beyond it (where a plain 16-bit difference
// wraps around to a small one), at every alpha and coverage level, and now
// and then a cell whose green or red lies one further, so that some groups
// mix both kinds. Rows of 37 and 36 cells, against the scalar kernel.
TEST(DabNormalPaths, CellsOneDistanceFromThePaintInEveryChannelAsTheReference)
{
    const int differences[] = {-65535, -60000, -40000, -32769, -32768, -32767, -32766, -16384, -16111,
                               -16110, -16109, -4097,  -300,   -65,    -64,    -63,    -1,     0,
                               1,      62,     63,     64,     65,     300,    4096,   16109,  16110,
                               16111,  16384,  32766,  32767,  32768,  32769,  40000,  60000,  65535};
    const std::uint16_t colours[][3] = {{32768, 32768, 32768}, {65535, 65535, 65535}, {0, 0, 0}, {1000, 30000, 33000}};
    const std::uint16_t alphas[] = {0, 1, 255, 256, 4000, 32768, 65280, 65535};
    for (const int row : {37, 36})
        for (const auto& colour : colours) {
            std::vector<paper_cell> start;
            std::vector<std::uint16_t> covers;
            std::size_t turn = 0;
            for (std::uint16_t alpha : alphas)
                for (std::uint32_t level = 0; level < 256; ++level)
                    for (std::uint32_t low : {0u, 255u})
                        for (int difference : differences) {
                            paper_cell cell{};
                            cell.a = alpha;
                            std::uint16_t* channel[3] = {&cell.b, &cell.g, &cell.r};
                            bool fits = true;
                            for (int ch = 0; ch < 3; ++ch) {
                                const int x = colour[ch] - difference + ((ch == 1 && turn % 61 == 0) || (ch == 2 && turn % 61 == 30) ? 1 : 0);
                                fits = fits && x >= 0 && x <= 65535;
                                *channel[ch] = static_cast<std::uint16_t>(x);
                            }
                            if (!fits)
                                continue;
                            cell.reference = static_cast<std::uint8_t>(turn++);
                            start.push_back(cell);
                            covers.push_back(static_cast<std::uint16_t>(level * 256 + low));
                        }
            while (start.size() % row != 0) {
                start.push_back(paper_cell{});
                covers.push_back(0);
            }
            auto run = [&](dab_kernel kernel) {
                std::vector<paper_cell> cells = start;
                std::uint16_t paint[3] = {colour[0], colour[1], colour[2]};
                for (std::size_t first = 0; first < cells.size(); first += row) {
                    dab_span_context span;
                    span.cells = cells.data() + first;
                    span.coverage = covers.data() + first;
                    span.count = row;
                    span.color = paint;
                    span.color_step = 0;
                    kernel(span);
                }
                return cells;
            };
            const std::vector<paper_cell> expected_normal = run(dab_normal_scalar);
            const std::vector<paper_cell> expected_border = run(dab_kernel_on_path(k::dab_border, dab_path::scalar));
            struct path {
                const char* name;
                dab_kernel kernel;
                bool runs;
                bool border = false;
            };
            // The border kernel's SSE2 groups take the same division.
            const path paths[] = {{"sse2", dab_normal_sse2, true},
                                  {"avx2", dab_normal_avx2, avx2_available()},
                                  {"avx512", dab_normal_avx512, avx512_available()},
                                  {"border sse2", dab_kernel_on_path(k::dab_border, dab_path::sse2), true, true}};
            for (const path& p : paths) {
                if (!p.runs)
                    continue;
                const std::vector<paper_cell>& expected = p.border ? expected_border : expected_normal;
                const std::vector<paper_cell> actual = run(p.kernel);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(0, std::memcmp(&expected[i], &actual[i], sizeof(paper_cell)))
                        << p.name << " row " << row << ", colour " << colour[0] << " " << colour[1] << " "
                        << colour[2] << " alpha " << start[i].a << " coverage " << covers[i] << " cell "
                        << start[i].b << " " << start[i].g << " " << start[i].r << ": " << expected[i].b << " "
                        << expected[i].g << " " << expected[i].r << " against " << actual[i].b << " "
                        << actual[i].g << " " << actual[i].r;
            }
        }
}

// A row inside a longer paper row and a longer coverage row, with full
// coverage, colour entries and painted cells on both sides of it: the
// masked groups of a path must neither paint nor rewrite a cell outside
// the row, nor read an entry past it into the row's result. The separable
// blends' wide groups (screen for them all) and the border kernel's are held
// to the same, and the wet kernels, which write their entries back, must
// leave the entries beside the row as they were too.
TEST(DabNormalPaths, CellsBesideTheRowStayAsTheyWere)
{
    constexpr int guard = 16;
    struct tag_guard {
        std::int32_t saved = stroke_tag;
        tag_guard() { stroke_tag = 0x5A; }
        ~tag_guard() { stroke_tag = saved; }
    } tag;
    struct path {
        const char* name;
        dab_kernel kernel;
        bool runs;
        // The scalar kernel the row is checked against (null: the normal one).
        dab_kernel reference = nullptr;
        // The brush whose mix and supplement the wet kernels read.
        const c_brush* brush = nullptr;
    };
    const path paths[] = {
        {"sse2", dab_normal_sse2, true},
        {"sse2 tagged", dab_normal_tagged_sse2, true},
        {"avx2", dab_normal_avx2, avx2_available()},
        {"avx2 tagged", dab_normal_tagged_avx2, avx2_available()},
        {"avx512", dab_normal_avx512, avx512_available()},
        {"avx512 tagged", dab_normal_tagged_avx512, avx512_available()},
        {"screen avx2", dab_kernel_on_path(k::dab_screen, dab_path::avx2), avx2_available(),
         dab_kernel_on_path(k::dab_screen, dab_path::scalar)},
        {"screen avx512", dab_kernel_on_path(k::dab_screen, dab_path::avx512), avx512_available(),
         dab_kernel_on_path(k::dab_screen, dab_path::scalar)},
        // The border kernel's groups write their cells whole.
        {"border sse2", dab_kernel_on_path(k::dab_border, dab_path::sse2), true,
         dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"border sse2 tagged", dab_border_tagged_sse2, true, dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"border avx2", dab_kernel_on_path(k::dab_border, dab_path::avx2), avx2_available(),
         dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"border avx2 tagged", dab_border_tagged_avx2, avx2_available(),
         dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"border avx512", border_avx512, avx512_available(), dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"border avx512 tagged", dab_border_tagged_avx512, avx512_available(),
         dab_kernel_on_path(k::dab_border, dab_path::scalar)},
        {"wet screen avx2", dab_kernel_on_path(k::dab_wet_screen, dab_path::avx2), avx2_available(),
         dab_kernel_on_path(k::dab_wet_screen, dab_path::scalar), &wet_middle},
        {"wet screen avx512", dab_kernel_on_path(k::dab_wet_screen, dab_path::avx512), avx512_available(),
         dab_kernel_on_path(k::dab_wet_screen, dab_path::scalar), &wet_middle},
        {"wet normal avx2", dab_kernel_on_path(k::dab_wet_normal, dab_path::avx2), avx2_available(),
         dab_kernel_on_path(k::dab_wet_normal, dab_path::scalar), &wet_middle},
    };
    std::mt19937 random(20261216);
    for (int step : {0, 3, 4})
        for (int length = 0; length <= 40; ++length) {
            const int total = length + 2 * guard;
            std::vector<paper_cell> start(static_cast<std::size_t>(total));
            for (paper_cell& cell : start) {
                cell = paper_cell{};
                cell.a = static_cast<std::uint16_t>(random());
                cell.b = static_cast<std::uint16_t>(random());
                cell.g = static_cast<std::uint16_t>(random());
                cell.r = static_cast<std::uint16_t>(random());
                cell.inner = static_cast<std::uint8_t>(random());
                cell.outer = static_cast<std::uint8_t>(random());
                cell.reference = static_cast<std::uint8_t>(random());
                cell.reference_alpha = static_cast<std::uint8_t>(random());
            }
            const std::vector<std::uint16_t> coverage(static_cast<std::size_t>(total), 65280);
            std::vector<std::uint16_t> colour(static_cast<std::size_t>(4 * total));
            for (std::uint16_t& v : colour)
                v = static_cast<std::uint16_t>(random());
            for (const path& p : paths) {
                if (!p.runs)
                    continue;
                std::vector<paper_cell> cells = start;
                std::vector<std::uint16_t> entries = colour;
                const int first_entry = step == 0 ? 0 : guard * step;
                dab_span_context span;
                span.cells = cells.data() + guard;
                span.coverage = coverage.data() + guard;
                span.count = length;
                span.color_step = step;
                span.color = entries.data() + first_entry;
                span.brush = p.brush;
                span.paint_color = rgb16{1234, 40000, 65535};
                p.kernel(span);
                for (int i = 0; i < total; ++i) {
                    if (i >= guard && i < guard + length)
                        continue;
                    ASSERT_EQ(0, std::memcmp(&start[std::size_t(i)], &cells[std::size_t(i)], sizeof(paper_cell)))
                        << p.name << " step " << step << " length " << length << " cell " << i - guard;
                }
                // The row itself as the reference draws it from the same entries.
                std::vector<paper_cell> expected = start;
                std::vector<std::uint16_t> expected_entries = colour;
                dab_span_context reference = span;
                reference.cells = expected.data() + guard;
                reference.color = expected_entries.data() + first_entry;
                (p.reference ? p.reference : dab_normal_scalar)(reference);
                if (std::string(p.name).find("tagged") != std::string::npos)
                    dab_stroke_tag_scalar(reference);
                ASSERT_EQ(0, std::memcmp(expected.data(), cells.data(), cells.size() * sizeof(paper_cell)))
                    << p.name << " step " << step << " length " << length;
                // The entries beside the row as they were, the row's as the
                // reference leaves them.
                ASSERT_EQ(expected_entries, entries) << p.name << " step " << step << " length " << length;
            }
        }
}

// The rows of a small dab drawn together (dab_normal_rows_sse2 and, where
// the processor has it, dab_normal_rows_avx2) against
// each row drawn alone by the scalar reference, the rows lying in one
// paper with painted cells between them that must stay as they were: round
// dabs, rows whose last cells fill the gathered groups exactly, leave the
// last one part filled or spread one group over several rows, rows of whole
// groups alone, and random dabs of up to 32 rows of up to 32 cells.
TEST(DabNormalPaths, RowsOfADabDrawnTogetherAsRowByRow)
{
    using rows_kernel = void (*)(const dab_row_cells*, int, const std::uint16_t*, bool);
    struct rows_path {
        const char* name;
        rows_kernel draw;
    };
    std::vector<rows_path> paths = {{"sse2", dab_normal_rows_sse2}};
    if (avx2_available())
        paths.push_back({"avx2", dab_normal_rows_avx2});
    struct tag_guard {
        std::int32_t saved = stroke_tag;
        tag_guard() { stroke_tag = 0xC3; }
        ~tag_guard() { stroke_tag = saved; }
    } tag;
    struct dab_case {
        std::string name;
        std::vector<int> lengths;
    };
    std::vector<dab_case> cases = {
        {"round 17", {5, 9, 11, 13, 15, 15, 17, 17, 17, 17, 17, 15, 15, 13, 11, 9, 5}},
        {"short rows", {1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1}},
        {"groups filled exactly", {12, 12, 3, 5, 7, 1}},
        {"whole groups", {8, 16, 24, 32, 8}},
        {"one cell", {1}},
        {"empty rows between", {9, 0, 7, 0, 0, 33}},
        {"no rows", {}},
    };
    std::mt19937 random(20261217);
    for (int d = 0; d < 60; ++d) {
        std::vector<int> lengths(1 + random() % 32);
        for (int& length : lengths)
            length = static_cast<int>(random() % 33);
        cases.push_back({"random " + std::to_string(d), lengths});
    }
    constexpr int gap = 5;
    for (const rows_path& path : paths)
        for (const dab_case& c : cases)
            for (bool tagged : {false, true})
                for (int opacity : {256, 200, 37}) {
                    // The rows one after the other in one paper, a gap of
                    // painted cells before each and after the last.
                    int total = gap;
                    for (int length : c.lengths)
                        total += length + gap;
                    const random_row paper(random, total, opacity, 0);
                    std::uint16_t colour[3] = {static_cast<std::uint16_t>(random()),
                                               static_cast<std::uint16_t>(random()), 65535};
                    std::vector<paper_cell> expected = paper.cells, actual = paper.cells;
                    std::vector<dab_row_cells> rows;
                    int at = gap;
                    for (int length : c.lengths) {
                        dab_span_context span;
                        span.cells = expected.data() + at;
                        span.coverage = paper.coverage.data() + at;
                        span.count = length;
                        span.color = colour;
                        span.color_step = 0;
                        dab_normal_scalar(span);
                        if (tagged)
                            dab_stroke_tag_scalar(span);
                        rows.push_back({actual.data() + at, paper.coverage.data() + at, length});
                        at += length + gap;
                    }
                    path.draw(rows.data(), static_cast<int>(rows.size()), colour, tagged);
                    for (int i = 0; i < total; ++i)
                        ASSERT_EQ(0, std::memcmp(&expected[std::size_t(i)], &actual[std::size_t(i)], sizeof(paper_cell)))
                            << path.name << " " << c.name << (tagged ? " tagged" : "") << " opacity " << opacity << " cell " << i;
                }
}

INSTANTIATE_TEST_SUITE_P(Kernels, DabKernelPaths, ::testing::ValuesIn(kernel_pairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace paint
