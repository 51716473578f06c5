// Brush sources: the manager's start-up scan of 500 tip files and 200
// textures (which decodes nothing), reading a 2000 x 2000 tip and the planes
// of a 1024 x 1024 texture. Times in milliseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brush/brush_mgr.h"
#include "platform/core/program_folder.h"
#include "support/bench_services.h"
#include "tests/support/image_files.h"

namespace {

namespace fs = std::filesystem;

// A program folder in /tmp for the whole run, removed at exit.
struct program_folder {
    program_folder()
    {
        std::string pattern = (fs::temp_directory_path() / "fp_bench_XXXXXX").string();
        path = mkdtemp(pattern.data());
        for (const char* sub : {"/config", "/brush_bitmap/a", "/texture/a"})
            fs::create_directories(path + sub);
        paint::bench::installed_services();
        platform::set_program_folder(path.c_str());
    }
    ~program_folder()
    {
        platform::set_program_folder("");
        fs::remove_all(path);
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
    std::string path;
};

program_folder& folder()
{
    static program_folder f;
    return f;
}

// Grey pixels that vary, so the PNG is not trivially small.
std::string pattern_png(int w, int h)
{
    std::vector<unsigned char> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[std::size_t(y) * w + x] = static_cast<unsigned char>((x * 7 + y * 13 + (x ^ y)) & 255);
    return test::png_bytes(w, h, PNG_FORMAT_GRAY, px.data());
}

void BM_ManagerInit500Tips200Textures(benchmark::State& state)
{
    static const bool made = [] {
        const std::string tip = pattern_png(64, 64);
        for (int i = 0; i < 500; ++i)
            folder().write((i % 2 ? "brush_bitmap/a/t" : "brush_bitmap/t") + std::to_string(i) + ".png", tip);
        for (int i = 0; i < 200; ++i)
            folder().write((i % 2 ? "texture/a/x" : "texture/x") + std::to_string(i) + ".png", tip);
        return true;
    }();
    (void)made;
    const std::string tool_brush_file = folder().path + "/config/brush.cfg";
    for (auto _ : state) {
        auto* manager = new paint::c_brush_mgr();
        manager->init();
        state.PauseTiming();
        const char* fault = nullptr;
        if (manager->tip_sources.size() != 500 || manager->textures.size() != 200)
            fault = "scan missed files";
        for (const auto& source : manager->tip_sources)
            if (source->tip)
                fault = "the scan decoded a tip";
        for (const auto& texture : manager->textures)
            if (texture->loaded())
                fault = "the scan decoded a texture";
        delete manager;  // writes brush.cfg and the brush sets: not timed
        // A brush.cfg naming the tool brushes' tips would have init load
        // them; every run starts as the first one.
        fs::remove(tool_brush_file);
        state.ResumeTiming();
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
}
BENCHMARK(BM_ManagerInit500Tips200Textures)->Unit(benchmark::kMillisecond);

void BM_LoadTip2000(benchmark::State& state)
{
    static const bool made = (folder().write("big.png", pattern_png(2000, 2000)), true);
    (void)made;
    paint::BrushBitmapSource source;
    source.path = folder().path + "/big.png";
    source.folder = "/";
    for (auto _ : state) {
        source.load_tip();
        benchmark::DoNotOptimize(source.tip);
    }
}
BENCHMARK(BM_LoadTip2000)->Unit(benchmark::kMillisecond);

void BM_LoadPlanes1024(benchmark::State& state)
{
    static const bool made = (folder().write("texture.png", pattern_png(1024, 1024)), true);
    (void)made;
    paint::c_texture_bitmap texture;
    texture.path = folder().path + "/texture.png";
    texture.folder = "/";
    for (auto _ : state) {
        texture.load_planes();
        benchmark::DoNotOptimize(texture.negative_plane);
    }
}
BENCHMARK(BM_LoadPlanes1024)->Unit(benchmark::kMillisecond);

}  // namespace
