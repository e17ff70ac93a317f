// LZW coding and decoding of 1 MiB of preset text. The coder should keep up with the classic Unix
// compress program: at least 30 MB/s; expansion should be at least as fast as compress's own, which
// runs on the same text here.

#include "preset/Lzw.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    state.counters["ratio"] = double(input().size()) / double(stream.size());
}

// A folder of its own in the temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_lzw.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;
};

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The classic compress program (Debian's ncompress, which scripts/run-bench.sh installs) expanding
// the same text coded at the same maximum width. One run expands the file several times over, so that
// starting the program weighs little.
void BM_CompressToolExpand(benchmark::State& state)
{
    constexpr int copies = 16;
    const ScratchFolder folder;
    if (folder.path.empty() || !run("command -v compress > /dev/null"))
    {
        state.SkipWithError(
            "compress is not installed (Debian package ncompress; scripts/run-bench.sh installs it)");
        return;
    }
    const std::string text = (folder.path / "text").string();
    const std::string coded = text + ".Z";
    std::ofstream(text, std::ios::binary)
        .write(reinterpret_cast<const char*>(input().data()), std::streamsize(input().size()));
    std::string expand = "compress -d -c";
    for (int i = 0; i < copies; ++i)
        expand += " '" + coded + "'";
    expand += " > /dev/null";
    if (!run("compress -b" + std::to_string(state.range(0)) + " -c '" + text + "' > '" + coded + "'") ||
        !run("compress -d -c '" + coded + "' | cmp -s - '" + text + "'"))
    {
        state.SkipWithError("compress did not give the text back");
        return;
    }
    for (auto _ : state)
        if (!run(expand))
        {
            state.SkipWithError("compress failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * copies * int64_t(input().size()));
    state.counters["ratio"] = double(input().size()) / double(std::filesystem::file_size(coded));
}

// Both expansions side by side at each width, timed on the wall clock: compress runs as a process
// of its own.
BENCHMARK(BM_LzwExpand)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompressToolExpand)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LzwExpand)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompressToolExpand)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
