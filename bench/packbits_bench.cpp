// PackBits encode and decode throughput (bytes per second of unpacked rows)
// on three kinds of rows: photographic (smooth tones with sensor noise, few
// runs), flat (one value) and noise (random bytes, no runs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/streams/packbits.h"

namespace {

constexpr int row_width = 4096;
constexpr int row_count = 64;  // 256 KiB per iteration

// The values double as benchmark arguments: row_kinds passes them as 0, 1 and 2, and each
// benchmark casts state.range(0) back.
enum row_kind { photographic, flat, noise };

std::vector<unsigned char> make_rows(row_kind kind)
{
    std::vector<unsigned char> rows(std::size_t(row_width) * row_count);
    // The fixed seed gives the same bytes on every call, so the size, encode and decode figures
    // for one kind of row refer to identical data.
    std::mt19937 rng(42);
    for (int y = 0; y < row_count; ++y)
        for (int x = 0; x < row_width; ++x) {
            int v;
            switch (kind) {
            case photographic:
                // The two waves stay within 128 ± 90 and the noise adds -2 to 2, so values run
                // from 36 to 220 and the clamp below never flattens them into runs.
                v = int(128 + 70 * std::sin(x / 90.0 + y / 13.0) + 20 * std::sin(x / 7.0)) + int(rng() % 5) - 2;
                break;
            case flat: v = 200; break;
            default: v = int(rng() & 0xFF); break;
            }
            rows[std::size_t(y) * row_width + x] = static_cast<unsigned char>(std::clamp(v, 0, 255));
        }
    return rows;
}

void BM_PackBitsSize(benchmark::State& state)
{
    const auto rows = make_rows(row_kind(state.range(0)));
    for (auto _ : state) {
        int total = 0;
        for (int y = 0; y < row_count; ++y)
            total += packbits_size(rows.data() + std::size_t(y) * row_width, row_width);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rows.size()));
}

void BM_PackBitsEncode(benchmark::State& state)
{
    const auto rows = make_rows(row_kind(state.range(0)));
    // What is written here is discarded, so the figure holds no disk writes.
    c_write_stream out(new TFileStream("/dev/null", fmOpenWrite));
    for (auto _ : state) {
        int total = 0;
        for (int y = 0; y < row_count; ++y)
            total += write_packbits(out, rows.data() + std::size_t(y) * row_width, row_width);
        // Flushed inside the timing, so that each iteration also pays for handing on what the
        // stream still holds.
        out.flush();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rows.size()));
}

void BM_PackBitsDecode(benchmark::State& state)
{
    const auto rows = make_rows(row_kind(state.range(0)));
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/fp-packbits-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    // Packed rows differ in length and lie back to back in the file, so the decoder needs each
    // row's length from here.
    std::vector<int> packed_sizes;
    {
        c_write_stream out(new TFileStream(path, fmCreate));
        for (int y = 0; y < row_count; ++y)
            packed_sizes.push_back(write_packbits(out, rows.data() + std::size_t(y) * row_width, row_width));
    }
    std::vector<unsigned char> dest(rows.size());
    {
        c_read_stream in(new TFileStream(path, fmOpenRead));
        for (auto _ : state) {
            // Back to the start by skipping minus the current position: 0 on the first pass, the
            // sum of the packed sizes afterwards.
            in.skip(-in.get_position());
            for (int y = 0; y < row_count; ++y)
                read_packbits(in, dest.data() + std::size_t(y) * row_width, row_width, packed_sizes[y]);
            benchmark::DoNotOptimize(dest.data());
        }
    }
    std::remove(path);
    // Compared once, outside the timing, so only the last pass's output is checked.
    if (dest != rows)
        state.SkipWithError("decoded rows differ");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rows.size()));
}

void row_kinds(benchmark::internal::Benchmark* b)
{
    // Names the argument in the results, as in rows:0 for photographic.
    b->ArgName("rows");
    b->Arg(photographic)->Arg(flat)->Arg(noise);
}

}  // namespace

BENCHMARK(BM_PackBitsSize)->Apply(row_kinds);
BENCHMARK(BM_PackBitsEncode)->Apply(row_kinds);
BENCHMARK(BM_PackBitsDecode)->Apply(row_kinds);
