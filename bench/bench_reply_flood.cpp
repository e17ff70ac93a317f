// What a peer that keeps sending answers nobody reads costs: each flood goes into the default slot
// of a device, one MIDI message per call as the input thread delivers them, and the heap growth
// while the device still holds what was queued is reported (heap_MB, from mallinfo2).
#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class FloodedDevice : public KXDevice
{
public:
    bool open() override { return true; }
    void close() override {}
    int32_t sendRaw(const uint8_t*, int32_t len) override { return len; }
};

double heapMegabytes()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

std::vector<uint8_t> retFwStatus()
{
    const std::string name = "RetFwStatus";
    std::vector<uint8_t> message{0xF0};
    message.insert(message.end(), name.begin(), name.end());
    message.insert(message.end(), {0x01, 0xF7});
    return message;
}

// The longest frame on slot 0 of at most maxLength bytes.
std::vector<uint8_t> slotZeroFrame(int32_t maxLength)
{
    std::vector<uint8_t> payload(static_cast<size_t>(maxLength), 0x5A);
    std::vector<uint8_t> frame(static_cast<size_t>(maxLength) * 2);
    for (auto n = static_cast<int32_t>(payload.size()); n > 0; --n)
    {
        const int32_t length = buildSysExFrame(0, 0x03, 0x11, payload.data(), n, frame.data());
        if (length <= maxLength)
        {
            frame.resize(static_cast<size_t>(length));
            break;
        }
    }
    return frame;
}

void flood(benchmark::State& state, const std::vector<uint8_t>& message)
{
    const int64_t count = state.range(0);
    for (auto _ : state)
    {
        FloodedDevice device;
        const double before = heapMegabytes();
        for (int64_t i = 0; i < count; ++i)
            device.handleIncomingData(message.data(), static_cast<int32_t>(message.size()));
        state.counters["heap_MB"] = heapMegabytes() - before;
    }
    state.counters["message_bytes"] = static_cast<double>(message.size());
    state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(message.size()));
}

void BM_FloodOfRetFwStatus(benchmark::State& state)
{
    flood(state, retFwStatus());
}

void BM_FloodOfSlotZeroFrames(benchmark::State& state)
{
    flood(state, slotZeroFrame(1000));
}

// One SysEx far longer than any answer, delivered whole, as a port may hand it over.
void BM_FloodOfLongSlotZeroFrames(benchmark::State& state)
{
    flood(state, slotZeroFrame(64 * 1024));
}
} // namespace

BENCHMARK(BM_FloodOfRetFwStatus)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfSlotZeroFrames)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOfLongSlotZeroFrames)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
