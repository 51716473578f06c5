#include "brush/stamp/colour_entry_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/blend/composite_kernels.h"

namespace paint {
namespace {

// A value that often sits where the formulas turn: 0, 255, 256, 65535 ...
std::uint16_t edgy(std::mt19937& random)
{
    static const std::uint16_t edges[] = {0, 1, 255, 256, 32768, 65279, 65280, 65535};
    return random() % 3 == 0 ? edges[random() % 8] : static_cast<std::uint16_t>(random());
}

// One row of cells, entries and samples; about half the samples carry the
// stroke counter (taken already in this stroke).
struct entry_rows {
    entry_rows(std::mt19937& random, int count, std::uint16_t counter)
        : cells(std::size_t(count)), entries(std::size_t(count) * 4), samples(std::size_t(count) * 4)
    {
        for (paper_cell& c : cells)
            c = paper_cell{edgy(random), edgy(random), edgy(random), edgy(random), std::uint8_t(random()),
                           std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
        for (std::uint16_t& v : entries)
            v = edgy(random);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 4 == 3 && random() % 2 ? counter : edgy(random);
    }
    colour_entry_row row(std::uint16_t counter, const std::uint32_t* paint)
    {
        colour_entry_row r;
        r.cells = cells.data();
        r.entries = entries.data();
        r.samples = samples.data();
        r.count = int(cells.size());
        for (int k = 0; k < 3; ++k)
            r.paint[k] = paint[k];
        r.counter = counter;
        return r;
    }
    bool operator==(const entry_rows& o) const { return entries == o.entries && samples == o.samples; }

    std::vector<paper_cell> cells;
    std::vector<std::uint16_t> entries, samples;
};

// The vector rows write what the scalar rows write, on rows of every length
// up to a few groups and weights over their whole range: samples partly
// taken, then all taken (a sample after a replenish).
TEST(ColourEntryRows, VectorRowsMatchTheScalarRows)
{
    struct path {
        const char* name;
        void (*sample)(const colour_entry_row&, std::uint32_t, std::uint32_t);
        void (*replenish)(const colour_entry_row&, std::uint32_t, std::uint32_t);
        bool available;
    };
    const path paths[] = {{"SSE2", sample_entries_sse2, replenish_entries_sse2, true},
                          {"AVX2", sample_entries_avx2, replenish_entries_avx2, avx2_available()},
                          {"AVX-512", sample_entries_avx512, replenish_entries_avx512, avx512_available()}};
    for (const path& p : paths) {
        if (!p.available)
            continue;
        std::mt19937 random(2);
        const std::uint32_t weights[] = {0, 1, 77, 128, 255, 256};
        for (int count = 0; count <= 35; ++count)
            for (std::uint32_t mix : weights)
                for (std::uint32_t supplement : weights) {
                    const auto counter = static_cast<std::uint16_t>(random());
                    const std::uint32_t paint[3] = {edgy(random), edgy(random), edgy(random)};
                    const entry_rows start(random, count, counter);
                    entry_rows slow = start, fast = start;
                    sample_entries(slow.row(counter, paint), mix, supplement);
                    p.sample(fast.row(counter, paint), mix, supplement);
                    ASSERT_TRUE(slow == fast) << p.name << " sample, " << count << " entries, mix " << mix
                                              << ", supplement " << supplement;
                    replenish_entries(slow.row(counter, paint), mix, supplement);
                    p.replenish(fast.row(counter, paint), mix, supplement);
                    ASSERT_TRUE(slow == fast) << p.name << " replenish, " << count << " entries, mix " << mix
                                              << ", supplement " << supplement;
                    // The next dab's sample over the same row: every sample
                    // is marked taken now, as in a stroke after its first dab.
                    for (paper_cell& c : slow.cells)
                        c.a = edgy(random);
                    fast.cells = slow.cells;
                    sample_entries(slow.row(counter, paint), mix, supplement);
                    p.sample(fast.row(counter, paint), mix, supplement);
                    ASSERT_TRUE(slow == fast) << p.name << " sample of taken samples, " << count << " entries, mix "
                                              << mix << ", supplement " << supplement;
                }
    }
}

// A sample row whose samples are all taken but one, at every place of rows
// up to a few groups long: the one entry moves as the scalar row moves it,
// whichever part of a round (or of a row's last, overlapping round) holds
// it; a round where every sample is taken keeps its entries. The samples'
// other slots may hold the counter too.
TEST(ColourEntryRows, SampleMovesTheOneUntakenEntryAsTheScalarRow)
{
    struct path {
        const char* name;
        void (*sample)(const colour_entry_row&, std::uint32_t, std::uint32_t);
        bool available;
    };
    const path paths[] = {{"SSE2", sample_entries_sse2, true},
                          {"AVX2", sample_entries_avx2, avx2_available()},
                          {"AVX-512", sample_entries_avx512, avx512_available()}};
    for (const path& p : paths) {
        if (!p.available)
            continue;
        std::mt19937 random(3);
        for (int count = 1; count <= 35; ++count)
            for (int untaken = -1; untaken < count; ++untaken) {
                const auto counter = static_cast<std::uint16_t>(random() % 2 ? 0 : random());
                const std::uint32_t paint[3] = {edgy(random), edgy(random), edgy(random)};
                entry_rows start(random, count, counter);
                for (std::size_t i = 0; i < start.samples.size(); ++i)
                    if (i % 4 == 3 || random() % 4 == 0)
                        start.samples[i] = counter;
                if (untaken >= 0) {
                    const auto other = static_cast<std::uint16_t>(counter ^ (1u << (random() % 16)));
                    start.samples[4 * std::size_t(untaken) + 3] = other;
                }
                entry_rows slow = start, fast = start;
                sample_entries(slow.row(counter, paint), 200, 30);
                p.sample(fast.row(counter, paint), 200, 30);
                ASSERT_TRUE(slow == fast) << p.name << ", " << count << " entries, untaken " << untaken;
            }
    }
}

}  // namespace
}  // namespace paint
