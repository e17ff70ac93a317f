// Flashing image A into the simulated amplifier with zero answer latency: the updater's own cost per
// acknowledged record (framing, packing, sending, reassembling the answer, the queue hand-off, the
// answer check, the progress report) and the whole image's time. A USB round trip costs at least
// 1 ms, so at <= 20 us a record the updater is never the bottleneck.
#include "device/bootloader/FirmwareImages.h"
#include "device/bootloader/FirmwareUpdateSession.h"
#include "device/midi/DeviceRegistry.h"
#include "device/midi/KXUsbMidiTz.h"
#include "sim/SimulatedAmplifier.h"
#include "sim/VirtualMidiBackend.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <ctime>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void recordProgress(KXDevice*, FirmwareUpdateSession*, int percent, void* user)
{
    *static_cast<int*>(user) = percent;
}

const int64_t recordsPerImage = (firmwareImageA().size + FirmwareUpdateSession::recordDataSize - 1) /
                                FirmwareUpdateSession::recordDataSize;

// One flash of image A, as the update flow runs it; false (with the reason set on state) when it failed.
bool flashImageA(benchmark::State& state, KXDevice& device)
{
    const FirmwareImage image = firmwareImageA();
    int lastPercent = 0;
    FirmwareUpdateSession session;
    session.image = image.data;
    session.imageSize = image.size;
    session.progressCallback = recordProgress;
    session.progressUser = &lastPercent;
    if (session.run(&device) && lastPercent == 100)
        return true;
    state.SkipWithError(("the flash failed with code " + std::to_string(session.error)).c_str());
    return false;
}

void setPerRecordCounter(benchmark::State& state, const char* name, double seconds)
{
    const auto records = static_cast<double>(state.iterations() * recordsPerImage);
    state.counters[name] = records > 0 ? seconds * 1e6 / records : 0;
}

// The amplifier's bootloader answering inside the send, on the updater's own thread: no thread hand-off
// and no transport, so what remains besides the bootloader's own work (timed and left out) is the
// updater's: framing, packing, reassembly of the answer, the queue push and pop, the answer check and
// the progress report.
class InlineAmplifier : public KXDevice
{
public:
    bool open() override { return true; }
    void close() override {}

    int32_t sendRaw(const uint8_t* bytes, int32_t len) override
    {
        const auto start = Clock::now();
        const kxsim::SimulatedBootloader::Reaction reaction =
            bootloader.handle(kxsim::MidiBytes(bytes, bytes + len));
        bootloaderSeconds += secondsSince(start);
        for (const auto& answer : reaction.answers)
            handleIncomingData(answer.data(), static_cast<int32_t>(answer.size()));
        return len;
    }

    kxsim::SimulatedBootloader bootloader;
    double bootloaderSeconds = 0;
};

void BM_FlashImageA_HostWork(benchmark::State& state)
{
    InlineAmplifier amp;
    double hostSeconds = 0;
    for (auto _ : state)
    {
        // Already in update mode, as each flash leaves it in normal operation: no restart, only records.
        amp.bootloader.setStatus(0);
        amp.bootloaderSeconds = 0;
        const auto start = Clock::now();
        if (!flashImageA(state, amp))
            break;
        hostSeconds += secondsSince(start) - amp.bootloaderSeconds;
    }
    setPerRecordCounter(state, "host_us_per_record", hostSeconds);
}

// The same over the virtual MIDI ports, with the simulated amplifier on its own thread and the ports'
// input thread between: the whole image's time, per record, and the session thread's CPU time per record
// (which now includes the operating system's cost of waking the other threads and being woken).
void BM_FlashImageA_VirtualPorts(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    kxsim::ScopedVirtualMidi midi;
    DeviceKey key;
    for (size_t i = 0; i < DeviceKey::size; ++i)
        key.bytes[i] = static_cast<uint8_t>(0x50 + i);
    kxsim::SimulatedAmplifier amp(*midi, key);
    {
        std::lock_guard<std::recursive_mutex> lock(registryMutex);
        foundDevices = {{key, midi->indexOf(amp.inputPortId()), midi->indexOf(amp.outputPortId())}};
    }
    KXUsbMidiTz device(key);
    if (!device.open())
    {
        state.SkipWithError("the simulated amplifier's ports do not open");
        return;
    }

    double wallSeconds = 0;
    double sessionCpuSeconds = 0;
    for (auto _ : state)
    {
        // Each flash ends with SetFwStatus 1, which goes unanswered: once the amplifier has seen it, put it
        // back into update mode, so that no flash waits for a restart.
        state.PauseTiming();
        amp.waitForHandled(midi->sentCount(amp.outputPortId()));
        amp.bootloader().setStatus(0);
        state.ResumeTiming();

        const auto start = Clock::now();
        const double cpuBefore = threadCpuSeconds();
        if (!flashImageA(state, device))
            break;
        sessionCpuSeconds += threadCpuSeconds() - cpuBefore;
        wallSeconds += secondsSince(start);
    }
    device.close();
    {
        std::lock_guard<std::recursive_mutex> lock(registryMutex);
        foundDevices.clear();
    }
    setPerRecordCounter(state, "wall_us_per_record", wallSeconds);
    setPerRecordCounter(state, "session_cpu_us_per_record", sessionCpuSeconds);
}
} // namespace

// Time per iteration is the whole image (2904 records).
BENCHMARK(BM_FlashImageA_HostWork)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FlashImageA_VirtualPorts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
