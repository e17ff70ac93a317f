// LZW coding and decoding of 1 MiB of preset text. The coder should keep up with the classic Unix
// compress program: at least 30 MB/s.

#include "preset/Lzw.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr size_t textSize = size_t(1) << 20;

// Preset documents one after another, with the varied numbers that real presets carry.
std::string presetText()
{
    static const char* const modules[] = {"trel.noisegate", "trel.crunchpreamp",  "trel.tonestack",
                                          "trel.cab",       "trel.standardDelay", "trel.reverb",
                                          "trel.chorusMod", "trel.IRLoader"};
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> level(0.0, 1.0);
    std::string text;
    char number[32];
    while (text.size() < textSize)
    {
        text += "{\n   \"sigPath\" : {\n      \"blocks\" : {\n         \"items\" : [\n";
        for (const char* module : modules)
        {
            text += "            {\n               \"id\" : \"";
            text += module;
            text += "\",\n               \"isActive\" : ";
            text += level(random) < 0.5 ? "true" : "false";
            text += ",\n               \"name\" : \"Untitled\",\n               \"params\" : [\n";
            const int params = 2 + int(level(random) * 10);
            for (int p = 0; p < params; ++p)
            {
                std::snprintf(number, sizeof number, "%.6g", level(random));
                text +=
                    "                  { \"id\" : " + std::to_string(p) + ", \"value\" : " + number + " },\n";
            }
            text += "               ]\n            },\n";
        }
        text += "         ]\n      }\n   }\n}\n";
    }
    text.resize(textSize);
    return text;
}

const std::vector<uint8_t>& input()
{
    static const std::string text = presetText();
    static const std::vector<uint8_t> bytes(text.begin(), text.end());
    return bytes;
}

void BM_LzwCompress(benchmark::State& state)
{
    const auto maxBits = uint32_t(state.range(0));
    std::vector<uint8_t> stream;
    for (auto _ : state)
    {
        kxpreset::lzwCompressWithMaxBits(input(), stream, maxBits);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input().size()));
    state.counters["ratio"] = double(input().size()) / double(stream.size());
}
BENCHMARK(BM_LzwCompress)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

// The entry point: the same coding at width 16 plus the framing.
void BM_CompressTextLzw(benchmark::State& state)
{
    const std::string text(input().begin(), input().end());
    for (auto _ : state)
        benchmark::DoNotOptimize(kxpreset::compressTextLzw(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompressTextLzw)->Unit(benchmark::kMillisecond);

void BM_LzwExpand(benchmark::State& state)
{
    std::vector<uint8_t> stream;
    kxpreset::lzwCompressWithMaxBits(input(), stream, uint32_t(state.range(0)));
    std::vector<uint8_t> output;
    for (auto _ : state)
    {
        kxpreset::lzwDecompress(stream, output);
        benchmark::DoNotOptimize(output.data());
    }
    if (output != input())
        state.SkipWithError("the expanded text differs from the input");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input().size()));
}
BENCHMARK(BM_LzwExpand)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
