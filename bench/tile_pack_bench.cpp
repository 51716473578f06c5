// Packing and unpacking of four-channel tiles: MB/s of raw tile bytes and
// the compression ratio (raw bytes / packed bytes; 1 for tiles that stay
// raw) on photographic, flat line-art, noise and solid tiles.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/image/tiles/tile_fixtures.h"
#include "image/tiles/tile_mgr.h"
#include "image/tiles/tile_pack.h"

namespace {

using namespace paint;

std::vector<unsigned char> sample(int which)
{
    switch (which) {
    case 0:
        return tile_fixture::photo(1);
    case 1:
        return tile_fixture::line_art(1);
    case 2:
        return tile_fixture::noise(tile_fixture::tile_bytes4, 1);
    default:
        return tile_fixture::solid(200, 180, 160, 255);
    }
}

const char* const names[] = {"photo", "line_art", "noise", "solid"};

void bytes_rate(benchmark::State& state)
{
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 16384 / 1e6,
        benchmark::Counter::kIsRate);
}

// The whole of pack_tile: the size pass, then (when it pays) the encoding
// into a fresh buffer. The raw tile is refilled each time, as idle packing
// meets a freshly painted tile.
void pack(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = sample(static_cast<int>(state.range(0)));
    TileMgr mgr;
    int packed_size = 16384;
    for (auto _ : state) {
        t_tile<64, 4> t;
        mgr.alloc(&t);
        std::memcpy(t.data, pixels.data(), 16384);
        pack_tile(&t);
        packed_size = t.kind == tile_kind_plane_runs ? t.data_size : 16384;
        benchmark::DoNotOptimize(t.data);
        mgr.release(&t);
    }
    bytes_rate(state);
    state.counters["ratio"] = 16384.0 / packed_size;
    state.SetLabel(names[state.range(0)]);
}

// Decoding a packed tile into a scratch buffer, as a reader does.
void unpack(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = sample(static_cast<int>(state.range(0)));
    TileMgr mgr;
    t_tile<64, 4> t;
    mgr.alloc(&t);
    std::memcpy(t.data, pixels.data(), 16384);
    pack_tile(&t);
    if (t.kind != tile_kind_plane_runs) {
        state.SkipWithError("stays raw: nothing to unpack");
        mgr.release(&t);
        return;
    }
    std::vector<unsigned char> dest(16384);
    for (auto _ : state) {
        unpack_tile(&t, dest.data());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    bytes_rate(state);
    state.counters["ratio"] = 16384.0 / t.data_size;
    state.SetLabel(names[state.range(0)]);
    mgr.release(&t);
}

}  // namespace

BENCHMARK(pack)->DenseRange(0, 3);
BENCHMARK(unpack)->DenseRange(0, 3);
