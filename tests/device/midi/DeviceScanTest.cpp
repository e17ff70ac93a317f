#include "device/midi/DeviceScan.h"
#include "device/link/SysExFrame.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

using kxsim::SimulatedAmplifier;
using kxtest::makeKey;

namespace
{
constexpr auto sleeps = kxsim::TestClock::Wait::sleep;

// Runs fn on a worker while this (the message) thread keeps pumping.
template <typename Fn>
auto onWorker(Fn fn)
{
    auto result = std::async(std::launch::async, fn);
    EXPECT_TRUE(kxtest::pumpUntil(
        [&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000));
    return result.get();
}

// The probe waits pass on the test clock once the amplifiers have answered what reached them.
class DeviceScanTest : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        decoyOut = midi->addOutput("Microsoft GS Wavetable Synth");
        decoyIn = midi->addInput("USB Keyboard");
        clock->autoAdvance(kxsim::TestClock::Auto::sleeps, [this] { midi->waitUntilQuiet(); });
    }

    // The scan, and the time it took on the clock.
    int64_t timedScan()
    {
        const int64_t start = clock->nowMs();
        scanForDevices("Vorra");
        return clock->nowMs() - start;
    }

    int decoyOut = 0;
    int decoyIn = 0;
    kxsim::ScopedTestClock clock;
};
} // namespace

TEST(AmplifierPortName, matchesVorraOrTzAnywhereAndOnlyInThatCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"Vorra Temo", true}, {"2- Vorra Temo MIDI 1", true},
        {"MyVorra", true},    {"Temo Tz", true},
        {"Tz", true},         {"vorra temo", false},
        {"VORRA", false},     {"tz", false},
        {"TZ", false},        {"USB MIDI", false},
        {"", false},
    };
    for (const auto& [name, matches] : cases)
        EXPECT_EQ(isAmplifierPortName(name), matches) << name;
}

TEST_F(DeviceScanTest, withoutAMatchingOutputNoProbeIsSentAndTheScanDoesNotWait)
{
    const int ampLookalikeIn = midi->addInput("vorra temo");
    midi->addOutput("VORRA TEMO");
    EXPECT_EQ(timedScan(), 0);
    EXPECT_TRUE(clock->waits(sleeps).empty());
    EXPECT_EQ(midi->sentCount(decoyOut), 0u);
    EXPECT_EQ(midi->successfulOpenCount(ampLookalikeIn), 0);
    EXPECT_TRUE(copyDeviceEntries().empty());
}

TEST_F(DeviceScanTest, anOutputThatFailsToOpenIsSkippedWithoutAWait)
{
    SimulatedAmplifier amp(*midi, makeKey(0x20));
    midi->setOpenFails(amp.outputPortId(), true);
    EXPECT_EQ(timedScan(), 0);
    EXPECT_TRUE(clock->waits(sleeps).empty());
    EXPECT_TRUE(copyDeviceEntries().empty());
}

namespace
{
class ScanOpensTest : public DeviceScanTest, public ::testing::WithParamInterface<bool>
{
};
} // namespace

// Exclusive ports (usual on Windows) open again for the check only if the scan let them go first.
TEST_P(ScanOpensTest, anAmplifierAmongDecoysIsFoundOnItsPortsAndNoPortStaysOpen)
{
    midi->setExclusiveOpens(GetParam());
    SimulatedAmplifier amp(*midi, makeKey(0x30));
    EXPECT_EQ(timedScan(), 1000);
    EXPECT_EQ(clock->waits(sleeps), std::vector<int>{1000});
    EXPECT_EQ(amp.receivedMessages(),
              std::vector<kxsim::MidiBytes>({{0xF0, 0x01, 0x00, 0x00, 0x02, 0x12, 0xF7}}));
    const auto entries = copyDeviceEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, amp.getKey());
    EXPECT_EQ(entries[0].midiInputIndex, 1);
    EXPECT_EQ(entries[0].midiOutputIndex, 1);
    EXPECT_EQ(midi->openHandleCount(amp.inputPortId()) + midi->openHandleCount(amp.outputPortId()), 0);
    EXPECT_EQ(midi->successfulOpenCount(decoyIn), 0);
    EXPECT_EQ(midi->sentCount(decoyOut), 0u);
}

INSTANTIATE_TEST_SUITE_P(Opens, ScanOpensTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "exclusive" : "shared"; });

TEST_F(DeviceScanTest, twoOutputsTakeTwoWaitsAndEachAnswerGetsTheOutputProbedLast)
{
    SimulatedAmplifier late(*midi, makeKey(0x40), "Vorra Temo A");
    SimulatedAmplifier prompt(*midi, makeKey(0x50), "Temo Tz B");
    SimulatedAmplifier::Faults delayed;
    delayed.answerDelayMs = 1200;
    late.setFaults(delayed);

    EXPECT_EQ(timedScan(), 2000);
    EXPECT_EQ(clock->waits(sleeps), (std::vector<int>{1000, 1000}));
    const auto entries = copyDeviceEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, prompt.getKey());
    EXPECT_EQ(entries[0].midiInputIndex, midi->indexOf(prompt.inputPortId()));
    EXPECT_EQ(entries[0].midiOutputIndex, midi->indexOf(prompt.outputPortId()));
    // The late answer came while the second output was being probed.
    EXPECT_EQ(entries[1].key, late.getKey());
    EXPECT_EQ(entries[1].midiInputIndex, midi->indexOf(late.inputPortId()));
    EXPECT_EQ(entries[1].midiOutputIndex, midi->indexOf(prompt.outputPortId()));
}

namespace
{
struct IgnoredAnswer
{
    const char* name;
    void (*fault)(SimulatedAmplifier::Faults&);
    size_t entries;
};

// Each case runs a whole scan; the answer rules themselves are checked on the handler below.
const IgnoredAnswer answerCases[] = {
    {"pastTheProbeWait", [](auto& f) { f.answerDelayMs = 1300; }, 0},
    {"subCommand11", [](auto& f) { f.answerSubCommand = 0x11; }, 0},
    {"wrongCommand", [](auto& f) { f.answerCommand = 0x04; }, 0},
    {"afterNoise", [](auto& f) { f.noiseBefore = true; }, 1},
    {"afterALoneStart", [](auto& f) { f.loneStartBefore = true; }, 1},
    {"duplicateAnswer", [](auto& f) { f.answerCopies = 2; }, 1},
    {"longerThan1024Bytes", [](auto& f) { f.answerPadding = 1000; }, 1},
};

class ScanAnswerTest : public DeviceScanTest, public ::testing::WithParamInterface<IgnoredAnswer>
{
};
} // namespace

TEST_P(ScanAnswerTest, onlyOneValidDiscoveryAnswerWithAWholeKeyIsRecordedPerInput)
{
    SimulatedAmplifier amp(*midi, makeKey(0x60));
    SimulatedAmplifier::Faults faults;
    GetParam().fault(faults);
    amp.setFaults(faults);

    scanForDevices("Vorra");

    const auto entries = copyDeviceEntries();
    ASSERT_EQ(entries.size(), GetParam().entries);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.key, amp.getKey());
}

INSTANTIATE_TEST_SUITE_P(Answers, ScanAnswerTest, ::testing::ValuesIn(answerCases), kxtest::CaseName{});

namespace
{
kxsim::VirtualMidiBackend* backendToBreak = nullptr;
int portToBreak = 0;
DeviceKey keyToBreak;

void breakPortOnAnswer(DeviceEntry* entry)
{
    if (entry->key == keyToBreak)
        backendToBreak->setOpenFails(portToBreak, true);
}

// Which of the amplifier's ports stops opening once it has answered.
class ScanCheckTest : public DeviceScanTest, public ::testing::WithParamInterface<bool>
{
};
} // namespace

TEST_P(ScanCheckTest, anAmplifierWhosePortsNoLongerOpenIsDroppedByTheCheck)
{
    const bool breakOutput = GetParam();
    SimulatedAmplifier kept(*midi, makeKey(0x70), "Vorra Temo 1");
    SimulatedAmplifier dropped(*midi, makeKey(0x78), "Vorra Temo 2");
    backendToBreak = &*midi;
    portToBreak = breakOutput ? dropped.outputPortId() : dropped.inputPortId();
    keyToBreak = dropped.getKey();
    deviceManagerCallback.deviceFoundHook = breakPortOnAnswer;

    scanForDevices("Vorra");
    deviceManagerCallback.deviceFoundHook = nullptr;

    const auto entries = copyDeviceEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, kept.getKey());
    EXPECT_EQ(midi->successfulOpenCount(portToBreak), 1) << "opened by the scan only";
    EXPECT_EQ(midi->openHandleCount(dropped.inputPortId()) + midi->openHandleCount(dropped.outputPortId()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Check, ScanCheckTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "output" : "input"; });

TEST_F(DeviceScanTest, aScanFromAWorkerWaitsForOneInProgress)
{
    SimulatedAmplifier amp(*midi, makeKey(0x80));
    std::mutex startsMutex;
    std::vector<int64_t> probeWaitStarts;
    clock->setOnSleep(
        [&](int)
        {
            std::lock_guard<std::mutex> lock(startsMutex);
            probeWaitStarts.push_back(clock->nowMs());
        });
    const int64_t start = clock->nowMs();
    auto first = std::async(std::launch::async, [] { scanForDevices("Vorra"); });
    ASSERT_TRUE(kxtest::pumpUntil([&] { return amp.receivedMessages().size() == 1; }));
    onWorker([] { scanForDevices("Vorra"); });
    first.get();

    // The second probe went out when the first scan's wait was over.
    EXPECT_EQ(probeWaitStarts, (std::vector<int64_t>{start, start + 1000}));
    EXPECT_EQ(amp.receivedMessages().size(), 2u);
    EXPECT_EQ(copyDeviceEntries().size(), 1u);
}

namespace
{
class FakeInput : public kx::midi::MidiInputPort
{
public:
    void start() override {}
    void stop() override { ++stops; }
    int stops = 0;
};

kxsim::MidiBytes frame(uint8_t command, uint8_t subCommand, std::vector<uint8_t> payload)
{
    kxsim::MidiBytes out(1200);
    out.resize(static_cast<size_t>(buildSysExFrame(0, command, subCommand, payload.data(),
                                                   static_cast<int32_t>(payload.size()), out.data())));
    return out;
}

std::vector<uint8_t> bytes(size_t n)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(0x81 + i);
    return out;
}

struct HandlerCase
{
    const char* name;
    kxsim::MidiBytes message;
    bool recorded;
};

kxsim::MidiBytes withBadChecksum(kxsim::MidiBytes m)
{
    m[3] ^= 0x01;
    return m;
}

class AnswerHandlerTest : public kxtest::VirtualMidiTest, public ::testing::WithParamInterface<HandlerCase>
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs.clear();
        probeInputs[&input] = 3;
        currentProbeOutputIndex = 5;
    }

    void TearDown() override
    {
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs.clear();
        VirtualMidiTest::TearDown();
    }

    void deliver(kx::midi::MidiInputPort* source, const kxsim::MidiBytes& m)
    {
        deviceManagerCallback.handleIncomingMidiMessage(source, m.data(), static_cast<int32_t>(m.size()));
    }

    FakeInput input;
};

const HandlerCase handlerCases[] = {
    {"discoveryAnswer", frame(0x03, 0x12, bytes(8)), true},
    {"keyFollowedByMore", frame(0x03, 0x12, bytes(12)), true},
    {"answerLongerThan1024Bytes", frame(0x03, 0x12, bytes(1000)), true},
    {"keyOf7Bytes", frame(0x03, 0x12, bytes(7)), false},
    {"emptyPayload", frame(0x03, 0x12, {}), false},
    {"subCommand11", frame(0x03, 0x11, bytes(8)), false},
    {"probeEcho", frame(0x02, 0x12, {}), false},
    {"badChecksum", withBadChecksum(frame(0x03, 0x12, bytes(8))), false},
    {"loneStart", {0xF0, 0x01, 0x00}, false},
    {"programChange", {0xC0, 0x01}, false},
};
} // namespace

TEST_P(AnswerHandlerTest, aWholeDiscoveryAnswerIsRecordedWithItsInputAndTheOutputProbedLast)
{
    deliver(&input, GetParam().message);
    const auto entries = copyDeviceEntries();
    ASSERT_EQ(entries.size(), GetParam().recorded ? 1u : 0u);
    EXPECT_EQ(input.stops, GetParam().recorded ? 1 : 0);
    if (GetParam().recorded)
    {
        EXPECT_EQ(entries[0].key, DeviceKey::fromBytes(bytes(8).data()));
        EXPECT_EQ(entries[0].midiInputIndex, 3);
        EXPECT_EQ(entries[0].midiOutputIndex, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, AnswerHandlerTest, ::testing::ValuesIn(handlerCases), kxtest::CaseName{});

TEST_F(AnswerHandlerTest, anAnswerThroughAPortTheScanDidNotOpenIsIgnored)
{
    FakeInput stranger;
    deliver(&stranger, frame(0x03, 0x12, bytes(8)));
    EXPECT_TRUE(copyDeviceEntries().empty());
}
