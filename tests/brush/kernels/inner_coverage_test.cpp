#include "brush/kernels/inner_coverage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/kernels/dab_kernels.h"
#include "image/blend/composite_kernels.h"
#include "image/paper/paper_cell.h"

namespace paint {
namespace {

// The wide inner dabs against the cell-by-cell pass on rows of every length
// up to three groups and a part, cells of random bytes, coverage full,
// zero, below the first level (1-127 give level 0), on either side of it
// (254 gives level 0, 255 level 1) and random: only the covered cells'
// inner flags change, to the same values, and the row's neighbours stay
// untouched.
TEST(InnerCoverage, TheWidePathsMatchTheCellByCellPassOnEveryRow)
{
    struct path {
        const char* name;
        void (*run)(dab_span_context&);
        bool available;
    };
    const path paths[] = {{"AVX-512", dab_inner_coverage_avx512, avx512_available()},
                          {"AVX2", dab_inner_coverage_avx2, avx2_available()}};
    std::mt19937 random(71);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 4), any(0, 65535), faint(1, 127), first_level(250, 259);
    for (int count = 0; count <= 53; ++count) {
        for (int trial = 0; trial < 6; ++trial) {
            // One guard cell either side of the row.
            std::vector<paper_cell> cells(std::size_t(count) + 2);
            for (paper_cell& cell : cells) {
                auto* bytes = reinterpret_cast<std::uint8_t*>(&cell);
                for (std::size_t b = 0; b < sizeof cell; ++b)
                    bytes[b] = std::uint8_t(byte(random));
            }
            std::vector<std::uint16_t> coverage(std::size_t(count) + 1);
            for (std::uint16_t& c : coverage) {
                const int k = kind(random);
                c = std::uint16_t(k == 0   ? 65280
                                  : k == 1 ? 0
                                  : k == 2 ? faint(random)
                                  : k == 3 ? any(random)
                                           : first_level(random));
            }
            std::vector<paper_cell> expected = cells;
            dab_span_context reference;
            reference.cells = expected.data() + 1;
            reference.coverage = coverage.data();
            reference.count = count;
            dab_inner_coverage_scalar(reference);
            for (const path& p : paths) {
                if (!p.available)
                    continue;
                std::vector<paper_cell> actual = cells;
                dab_span_context wide = reference;
                wide.cells = actual.data() + 1;
                p.run(wide);
                ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), actual.size() * sizeof(paper_cell)))
                    << p.name << ", " << count << " cells, trial " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace paint
