#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"
#include "sim/BootloaderMessages.h"
#include "sim/RecordingDevice.h"
#include "support/CaseName.h"
#include "tests/device/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using kxtest::concat;
using kxtest::RecordingDevice;
using Bytes = RecordingDevice::Bytes;

namespace
{
Bytes frame(uint8_t slot, const Bytes& payload = {0x10, 0x20})
{
    Bytes out(payload.size() * 2 + 8);
    out.resize(static_cast<size_t>(
        buildSysExFrame(slot, 0x03, 0x11, payload.data(), static_cast<int32_t>(payload.size()), out.data())));
    return out;
}

Bytes raw(const std::string& name, const Bytes& tail)
{
    Bytes out{0xF0};
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Everything currently queued on a slot, without waiting.
std::vector<Bytes> drain(KXDevice& device, int32_t slot)
{
    std::vector<Bytes> packets;
    Bytes buf(2048);
    for (int32_t n; (n = device.receive(static_cast<uint32_t>(slot), buf.data(), 2048, 1)) >= 0;)
        packets.emplace_back(buf.begin(), buf.begin() + n);
    return packets;
}
} // namespace

TEST(ReplySlots, NewDeviceOwnsSlotZeroAndHandsOutTheNextOnesInTurn)
{
    RecordingDevice device;
    EXPECT_EQ(device.getDefaultSlot(), 0);
    EXPECT_EQ(device.allocateSlot(), 1);
    EXPECT_EQ(device.allocateSlot(), 2);
    EXPECT_EQ(device.allocateSlot(), 3);
    for (int i = 4; i < 64; ++i)
        ASSERT_EQ(device.allocateSlot(), i);
    EXPECT_EQ(device.allocateSlot(), -1);
}

TEST(ReplySlots, ReleasedSlotComesBackOnlyAfterTheOthersHadTheirTurn)
{
    RecordingDevice device;
    for (int i = 1; i <= 5; ++i)
        device.allocateSlot();
    device.releaseSlot(5);
    EXPECT_EQ(device.allocateSlot(), 6);
    for (int i = 7; i < 64; ++i)
        ASSERT_EQ(device.allocateSlot(), i);
    EXPECT_EQ(device.allocateSlot(), 5);
}

TEST(ReplySlots, OutOfRangeIndexesChangeNothing)
{
    RecordingDevice device;
    device.releaseSlot(64);
    device.releaseSlot(static_cast<uint32_t>(-1));
    uint8_t buf[8];
    EXPECT_EQ(device.receive(64, buf, sizeof(buf), 1), -1);
    EXPECT_EQ(device.receive(5, buf, sizeof(buf), 1), -1); // free slot
    EXPECT_EQ(device.allocateSlot(), 1);
}

TEST(ReplySlots, ReceiveCutsAnswersLongerThanTheBuffer)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes longFrame = frame(static_cast<uint8_t>(slot), Bytes(1500, 0x5A));
    ASSERT_GT(longFrame.size(), 1024u);
    device.feed(longFrame);

    Bytes buf(1100, 0xEE);
    EXPECT_EQ(device.receive(static_cast<uint32_t>(slot), buf.data(), 1024, 100), 1024);
    EXPECT_EQ(buf[1024], 0xEE);
}

TEST(Send, OneWriteUnlessAPacketSizeIsSet)
{
    RecordingDevice device;
    const Bytes message(10, 0x42);
    EXPECT_EQ(device.send(message.data(), 10), 10);
    EXPECT_EQ(device.sentMessages().size(), 1u);

    RecordingDevice chunked;
    chunked.maxPacketSize = 4;
    EXPECT_EQ(chunked.send(message.data(), 10), 10);
    const auto pieces = chunked.sentMessages();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].size(), 2u);
}

TEST(StreamReassembly, SysExSplitOverTwoCallsIsDispatchedOnceWhenItsEndArrives)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes f = frame(static_cast<uint8_t>(slot));
    device.feed(Bytes(f.begin(), f.begin() + 4));
    EXPECT_TRUE(drain(device, slot).empty());
    device.feed(Bytes(f.begin() + 4, f.end()));
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});
}

TEST(StreamReassembly, TwoFramesInOneCallAreBothDispatchedInOrder)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes a = frame(static_cast<uint8_t>(slot), {1});
    const Bytes b = frame(static_cast<uint8_t>(slot), {2});
    device.feed(concat({a, b}));
    EXPECT_EQ(drain(device, slot), (std::vector<Bytes>{a, b}));

    // Nothing is left over: a following frame comes through alone.
    device.feed(a);
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{a});
}

TEST(StreamReassembly, NoiseAndALoneStartBeforeAFrameYieldOnlyTheFrame)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes f = frame(static_cast<uint8_t>(slot));
    device.feed(concat({{0x12, 0x34, 0x90, 0x40}, {0xF0, 0x01, 0x02}, f}));
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});
}

TEST(StreamReassembly, ControlChangeIsCutAsThreeBytesAndWaitsWhenIncomplete)
{
    // With no delegate the control change is dropped, but the frame after it still arrives.
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes f = frame(static_cast<uint8_t>(slot));
    device.feed({0xB0, 0x07});
    EXPECT_TRUE(drain(device, slot).empty());
    device.feed(concat({{0x64}, f}));
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});

    // Program change: two bytes, then the rest of the stream.
    device.feed(concat({{0xC0, 0x05}, f}));
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});
}

TEST(StreamReassembly, NoiseThatNeverFormsAMessageDoesNotGrowWithoutLimit)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    const Bytes noise(1000, 0x55);
    size_t mostBuffered = 0;
    const auto feedNoise = [&]
    {
        for (int i = 0; i < 100; ++i)
        {
            device.feed(noise);
            mostBuffered = std::max(mostBuffered, device.getBufferedByteCount());
        }
    };
    feedNoise();
    // An unterminated SysEx that keeps growing is bounded too.
    device.feed({0xF0});
    feedNoise();
    EXPECT_LE(mostBuffered, KXDevice::receiveBufferLimit);
    EXPECT_GT(mostBuffered, KXDevice::receiveBufferLimit - noise.size()); // it did fill up to the limit

    // The device still works afterwards.
    const Bytes f = frame(static_cast<uint8_t>(slot));
    device.feed(f);
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});
}

TEST(StreamReassembly, PastTheLimitOnlyTheTailThatCouldStillBecomeAMessageIsKept)
{
    RecordingDevice device;
    const int32_t slot = device.allocateSlot();
    device.feed(Bytes(8000, 0x55));
    EXPECT_EQ(device.getBufferedByteCount(), 8000u); // below the limit: kept whole

    const Bytes f = frame(static_cast<uint8_t>(slot), Bytes(300, 0x11));
    device.feed(Bytes(f.begin(), f.end() - 1));
    EXPECT_EQ(device.getBufferedByteCount(), f.size() - 1); // the noise before the frame's start is gone
    device.feed({0xF7});
    EXPECT_EQ(device.getBufferedByteCount(), 0u);
    EXPECT_EQ(drain(device, slot), std::vector<Bytes>{f});

    // A start whose tail alone is over the limit is longer than any answer: nothing is kept.
    device.feed(concat({{0xF0}, Bytes(KXDevice::receiveBufferLimit, 0x22)}));
    EXPECT_EQ(device.getBufferedByteCount(), 0u);
}

TEST(StreamReassembly, AMessageLongerThanTheLimitIsDroppedEvenWhenItArrivesWhole)
{
    RecordingDevice device;
    for (const size_t length : {KXDevice::receiveBufferLimit, KXDevice::receiveBufferLimit + 1})
    {
        Bytes message = raw("RetFwStatus", Bytes(length - 12, 0x01));
        message.back() = 0xF7;
        ASSERT_EQ(message.size(), length);
        device.feed(message);
        const auto queued = drain(device, device.getDefaultSlot());
        EXPECT_EQ(queued.size(), length <= KXDevice::receiveBufferLimit ? 1u : 0u) << length;
    }
}

TEST(StreamReassembly, FindsTheLastStartBeforeTheEnd)
{
    const Bytes buffer{0x00, 0xF0, 0x01, 0xF0, 0x02, 0xF7, 0xB0, 0x01};
    EXPECT_EQ(findMidiMessageSpan(buffer, 0), std::make_pair(3, 5));
    EXPECT_EQ(findMidiMessageSpan(buffer, 5), std::make_pair(-1, -1)); // B0 01 waits for its third byte
    EXPECT_EQ(findMidiMessageSpan({}, 0), std::make_pair(-1, -1));
    EXPECT_EQ(findMidiMessageSpan({0xB1, 0x01, 0x02, 0xC1, 0x03}, 0), std::make_pair(-1, -1));
}

TEST(Routing, BootloaderAnswersGoToTheDefaultSlot)
{
    RecordingDevice device;
    const Bytes names[] = {raw("RetFwStatus", {0x01, 0xF7}), raw("RetFwInfo", {0x00, 0xF7}),
                           raw("RetBattStatus", {0x05, 0xF7}), raw("RetWriteFlash", {0x01, 0xF7})};
    for (const Bytes& message : names)
    {
        device.feed(message);
        EXPECT_EQ(drain(device, device.getDefaultSlot()), std::vector<Bytes>{message});
    }
}

TEST(Routing, BootloaderNameWithNothingAfterItIsDropped)
{
    RecordingDevice device;
    const Bytes bare = raw("RetFwStatus", {});
    device.dispatchMessage(bare.data(), static_cast<int32_t>(bare.size()));
    EXPECT_TRUE(drain(device, device.getDefaultSlot()).empty());
}

TEST(Routing, ValidFrameReachesItsSlotOnlyWhileTheSlotIsAllocated)
{
    RecordingDevice device;
    const Bytes toSeven = frame(7);
    device.feed(toSeven);
    for (int i = 1; i <= 7; ++i)
        device.allocateSlot();
    EXPECT_TRUE(drain(device, 7).empty());

    device.feed(toSeven);
    EXPECT_EQ(drain(device, 7), std::vector<Bytes>{toSeven});

    Bytes corrupted = toSeven;
    corrupted[6] ^= 0x01;
    device.feed(corrupted);
    EXPECT_TRUE(drain(device, 7).empty());

    device.feed(frame(70)); // slot byte beyond the table, no delegate: dropped
    EXPECT_TRUE(drain(device, 7).empty());
}

// --- floods of answers nobody reads ----------------------------------------------------------------

struct FloodCase : kxtest::NamedCase
{
    Bytes message;
    int count;
};

class DefaultSlotFlood : public ::testing::TestWithParam<FloodCase>
{
};

// Both floods go to the default slot, which exists as long as the device and is read only by
// bootloader exchanges.
TEST_P(DefaultSlotFlood, HoldsAtMostTheQueueLimitAndTheNextAnswerStillArrives)
{
    RecordingDevice device;
    for (int i = 0; i < GetParam().count; ++i)
        device.feed(GetParam().message);
    const Bytes answer = kxtest::retFwStatus(2);
    device.feed(answer);

    const auto queued = drain(device, device.getDefaultSlot());
    size_t queuedBytes = 0;
    for (const Bytes& packet : queued)
        queuedBytes += packet.size();
    EXPECT_LE(queued.size(), KXQueue::packetLimit);
    EXPECT_LE(queuedBytes, size_t{16} << 20);
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back(), answer); // the oldest make room, never the newest
}

// Each flood overruns both limits without the bound: 17,000 frames of 999 bytes (868 bytes of payload)
// are over 16 MB. The heap that the full floods of a million answers claim is measured by
// bench_reply_flood.
INSTANTIATE_TEST_SUITE_P(Floods, DefaultSlotFlood,
                         ::testing::Values(FloodCase{{"RetFwStatus"}, kxtest::retFwStatus(1), 100000},
                                           FloodCase{
                                               {"FramesOnSlotZero"}, frame(0, Bytes(868, 0x5A)), 17000}),
                         kxtest::CaseName{});
