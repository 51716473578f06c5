// Reading settings and text files: line decoding (UTF-8 lines and CP932
// lines) and key=value parsing, in megabytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/settings/config_file.h"
#include "platform/core/text_encoding.h"

namespace {

// Line i reads n(10000 + i)=(7 * i) and a Japanese word, so i = 3 gives n10003=21; the keys are
// distinct and all five digits long.
std::string settings_text(bool cp932)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "n" + std::to_string(10000 + i) + "=" + std::to_string(i * 7);
        text += cp932 ? " \x93\xFA\x96\x7B" : " 日本";
        text += "\r\n";
    }
    return text;
}

void decode_lines(benchmark::State& state, bool cp932)
{
    // Built before the loop, so the timing covers decoding alone.
    const std::string text = settings_text(cp932);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::decode_text_lines(text));
    // Counts encoded bytes, and the CP932 word is shorter than the UTF-8 one, so equal line rates
    // give different byte rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_DecodeUtf8Lines(benchmark::State& state) { decode_lines(state, false); }
void BM_DecodeCp932Lines(benchmark::State& state) { decode_lines(state, true); }

void BM_ParseConfigLines(benchmark::State& state)
{
    const auto lines = platform::decode_text_lines(settings_text(false));
    std::int64_t bytes = 0;
    // The 2 stands for the CR LF that ended each line in the text.
    for (const auto& line : lines)
        bytes += static_cast<std::int64_t>(line.size()) + 2;
    for (auto _ : state) {
        // A fresh object each pass keeps earlier keys out of the parse; its construction and
        // destruction are timed too.
        paint::c_config_file file;
        for (const auto& line : lines)
            file.parse_line(line);
        benchmark::DoNotOptimize(file.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

}  // namespace

BENCHMARK(BM_DecodeUtf8Lines);
BENCHMARK(BM_DecodeCp932Lines);
BENCHMARK(BM_ParseConfigLines);
