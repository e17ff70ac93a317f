// Throughput of the 7-bit packers against memcpy of the same bytes.
#include "device/link/SysExFrame.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> makeInput(size_t n)
{
    std::vector<uint8_t> in(n);
    uint32_t x = 0x12345678;
    for (auto& b : in)
    {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return in;
}

void BM_pack7Bit(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const auto in = makeInput(n);
    std::vector<uint8_t> out(n + n / 7 + 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pack7Bit(out.data(), in.data(), static_cast<int32_t>(n)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_unpack7Bit(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const auto raw = makeInput(n);
    std::vector<uint8_t> packed(n + n / 7 + 1);
    packed.resize(static_cast<size_t>(pack7Bit(packed.data(), raw.data(), static_cast<int32_t>(n))));
    std::vector<uint8_t> out(n);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(unpack7Bit(packed.data(), out.data(), static_cast<uint32_t>(packed.size())));
        benchmark::ClobberMemory();
    }
    // Counted in unpacked bytes, the same amount as the packer's input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_memcpy(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const auto in = makeInput(n);
    std::vector<uint8_t> out(n);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
} // namespace

BENCHMARK(BM_pack7Bit)->Arg(256)->Arg(64 * 1024);
BENCHMARK(BM_unpack7Bit)->Arg(256)->Arg(64 * 1024);
BENCHMARK(BM_memcpy)->Arg(256)->Arg(64 * 1024);

BENCHMARK_MAIN();
