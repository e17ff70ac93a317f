#include "device/bootloader/Bootloader.h"
#include "device/link/SysExFrame.h"

#include "sim/BootloaderMessages.h"
#include "sim/ScriptedDevice.h"
#include "sim/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

using kxtest::Bytes;
using kxtest::ScriptedDevice;
using namespace bootloader;

namespace
{
Bytes ascii(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

FirmwareInfo sampleInfo()
{
    FirmwareInfo info;
    std::memcpy(info.tag, "TEMO", 4);
    const uint8_t version[4] = {0x01, 0x0B, 0x02, 0x4B};
    std::memcpy(info.version, version, 4);
    info.imageWords = 185812;
    info.totalSum = 0xF1E2D3C4;
    for (uint32_t k = 0; k < FirmwareInfo::regionCount; ++k)
        info.regions[k] = {0x1000u << k, 0x80808080u + k};
    info.deviceKind = 21;
    std::memcpy(info.bluetoothVersion, "1.2a", 4);
    return info;
}

Bytes infoBytes(const FirmwareInfo& info)
{
    Bytes bytes(FirmwareInfo::size);
    info.toBytes(bytes.data());
    return bytes;
}

constexpr auto answerWait = kxsim::TestClock::Wait::answer;
constexpr auto farBeyond = std::chrono::seconds(20);

// Every exchange waits on the test clock: none spends its waits in wall time.
struct Exchange
{
    kxsim::ScopedTestClock clock;
    ScriptedDevice device;
    MessageBuffer sendBuffer{};
    MessageBuffer replyBuffer{};
    int32_t slot = device.getDefaultSlot();
};
} // namespace

TEST(BootloaderMessages, RequestsAreTheExactAsciiBytes)
{
    struct Case
    {
        const char* what;
        Bytes expected;
        int32_t (*build)(uint8_t*);
    };
    const Case cases[] = {
        {"GetFwStatus",
         {0xF0, 0x47, 0x65, 0x74, 0x46, 0x77, 0x53, 0x74, 0x61, 0x74, 0x75, 0x73, 0xF7},
         buildGetFwStatus},
        {"SetFwStatus 1",
         {0xF0, 0x53, 0x65, 0x74, 0x46, 0x77, 0x53, 0x74, 0x61, 0x74, 0x75, 0x73, 0x01, 0xF7},
         [](uint8_t* out) { return buildSetFwStatus(out, 1); }},
        {"GetFwInfo", {0xF0, 0x47, 0x65, 0x74, 0x46, 0x77, 0x49, 0x6E, 0x66, 0x6F, 0xF7}, buildGetFwInfo},
    };
    for (const auto& c : cases)
    {
        MessageBuffer buffer{};
        const int32_t len = c.build(buffer.data());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + len), c.expected) << c.what;
    }
}

TEST(BootloaderMessages, SetFwStatusSendsItsValueWithoutWaiting)
{
    Exchange x;
    ASSERT_TRUE(setFwStatus(&x.device, 2, x.sendBuffer));
    ASSERT_EQ(x.device.sentMessages().size(), 1u);
    EXPECT_EQ(x.device.sentMessages()[0], kxtest::rawMessage("SetFwStatus", {2}));

    x.device.failSend(2);
    EXPECT_FALSE(setFwStatus(&x.device, 1, x.sendBuffer));
}

TEST(FirmwareInfoRecord, FieldsSitAtTheirLittleEndianOffsets)
{
    const Bytes bytes = infoBytes(sampleInfo());
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'T', 'E', 'M', 'O', 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), (Bytes{0x01, 0x0B, 0x02, 0x4B}));
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), (Bytes{0xD4, 0xD5, 0x02, 0x00}));
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 20), (Bytes{0xC4, 0xD3, 0xE2, 0xF1}));
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 28),
              (Bytes{0x00, 0x10, 0, 0, 0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(Bytes(bytes.begin() + 76, bytes.begin() + 84),
              (Bytes{0x00, 0x00, 0x08, 0, 0x87, 0x80, 0x80, 0x80}));
    EXPECT_EQ(Bytes(bytes.begin() + 84, bytes.begin() + 88), (Bytes{21, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 88, bytes.end()), ascii("1.2a"));
    EXPECT_EQ(infoBytes(FirmwareInfo::fromBytes(bytes.data())), bytes);
}

TEST(GetFwStatus, SkipsOtherAnswersAndShortStatusMessagesUntilARealStatusArrives)
{
    Exchange x;
    // A 13-byte "F0 RetFwStatus F7" has no status byte: its F7 must not be read as one.
    x.device.on("GetFwStatus", {kxtest::retFwInfo(sampleInfo()), kxtest::rawMessage("RetFwStatus"),
                                kxtest::retWriteFlash(1), kxtest::retFwStatus(1)});
    uint8_t status = 0xAA;
    ASSERT_TRUE(getFwStatus(&x.device, x.slot, x.sendBuffer, x.replyBuffer, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x.device.sentMessages(), std::vector<Bytes>{kxtest::rawMessage("GetFwStatus")});
}

TEST(GetFwStatus, FailsAtOnceWhenTheRequestCannotBeSent)
{
    Exchange x;
    x.device.failSend(1);
    x.device.on("GetFwStatus", {kxtest::retFwStatus(1)});
    uint8_t status = 0;
    EXPECT_FALSE(getFwStatus(&x.device, x.slot, x.sendBuffer, x.replyBuffer, status));
    EXPECT_TRUE(x.clock->waits(answerWait).empty());
}

TEST(GetFwStatus, FailsWhenNoStatusArrivesWithinThreeSeconds)
{
    Exchange x;
    x.device.on("GetFwStatus", {kxtest::rawMessage("RetFwStatus")});
    uint8_t status = 0;
    auto read = std::async(std::launch::async, [&]
                           { return getFwStatus(&x.device, x.slot, x.sendBuffer, x.replyBuffer, status); });
    // The short status is skipped; the wait that follows is the whole 3000 ms.
    EXPECT_TRUE(x.clock->passWait(answerWait, 3000));
    ASSERT_EQ(read.wait_for(farBeyond), std::future_status::ready);
    EXPECT_FALSE(read.get());
}

// The answer to a read that gave up may still come; the next read must wait for the answer to its own
// request.
TEST(GetFwStatus, AnAnswerThatComesAfterItsWaitGaveUpIsNotTakenByTheNextRead)
{
    Exchange x;
    uint8_t status = 0xAA;
    auto read = std::async(std::launch::async, [&]
                           { return getFwStatus(&x.device, x.slot, x.sendBuffer, x.replyBuffer, status); });
    EXPECT_TRUE(x.clock->passWait(answerWait, 3000));
    ASSERT_EQ(read.wait_for(farBeyond), std::future_status::ready);
    EXPECT_FALSE(read.get());
    x.device.feed(kxtest::retFwStatus(1));

    x.device.on("GetFwStatus", {kxtest::retFwStatus(0)});
    ASSERT_TRUE(getFwStatus(&x.device, x.slot, x.sendBuffer, x.replyBuffer, status));
    EXPECT_EQ(status, 0);
}

TEST(GetFwInfo, ARecordLeftFromAnEarlierReadIsNotTakenForTheAnswer)
{
    Exchange x;
    FirmwareInfo earlier = sampleInfo();
    earlier.deviceKind = 20;
    x.device.feed(kxtest::retFwInfo(earlier));
    x.device.on("GetFwInfo", {kxtest::retFwInfo(sampleInfo())});
    FirmwareInfo info;
    ASSERT_TRUE(getFwInfo(&x.device, x.slot, x.sendBuffer, x.replyBuffer, info));
    EXPECT_EQ(infoBytes(info), infoBytes(sampleInfo()));
}

// Each unrelated message starts a new wait of 3000 ms, but a device that never stops sending them
// cannot hold an exchange for more than ten waits' worth of time: 30 s.
TEST(ReceiveAnswer, UnrelatedMessagesRestartTheWaitOnlyUpToItsOverallBound)
{
    constexpr int waitMs = 3000;
    constexpr int boundMs = 30000;
    constexpr int chatterEveryMs = 2000;
    for (const bool answerAfterChatter : {true, false})
    {
        SCOPED_TRACE(answerAfterChatter ? "answer after chatter" : "chatter past the bound");
        Exchange x;
        auto received = std::async(
            std::launch::async, [&]
            { return receiveAnswer(x.device, x.slot, x.replyBuffer, "RetFwStatus", retFwStatusMinLength); });
        int waited = 0;
        size_t wait = 1;
        for (; waited + chatterEveryMs < boundMs; ++wait)
        {
            // Each wait is a whole one, or what is left of the bound.
            ASSERT_EQ(x.clock->leftOfWait(answerWait, wait), waitMs);
            x.clock->advance(chatterEveryMs);
            waited += chatterEveryMs;
            x.device.feed(kxtest::retFwInfo(sampleInfo()));
        }
        ASSERT_EQ(x.clock->leftOfWait(answerWait, wait), boundMs - waited);
        if (answerAfterChatter)
            x.device.feed(kxtest::retFwStatus(1));
        else
            EXPECT_TRUE(x.clock->passWait(answerWait, boundMs - waited));
        ASSERT_EQ(received.wait_for(farBeyond), std::future_status::ready);
        const int32_t len = received.get();
        if (answerAfterChatter)
        {
            EXPECT_EQ(len, retFwStatusMinLength);
            EXPECT_EQ(x.replyBuffer[retFwStatusValueIndex], 1);
        }
        else
            EXPECT_LE(len, 0);
        EXPECT_EQ(x.clock->waits(answerWait).size(), wait);
    }
}

TEST(GetFwInfo, ReadsTheRecordAndSkipsAStatusAnswerBeforeIt)
{
    Exchange x;
    x.device.on("GetFwInfo", {kxtest::retFwStatus(0), kxtest::retFwInfo(sampleInfo())});
    FirmwareInfo info;
    ASSERT_TRUE(getFwInfo(&x.device, x.slot, x.sendBuffer, x.replyBuffer, info));
    EXPECT_EQ(infoBytes(info), infoBytes(sampleInfo()));
    EXPECT_EQ(kxtest::retFwInfo(sampleInfo()).size(), 117u);
}

TEST(GetFwInfo, AShortRecordLeavesTheMissingBytesZero)
{
    Exchange x;
    const Bytes full = kxtest::retFwInfo(sampleInfo());
    // 24 packed bytes: the first 21 bytes of the record (tag, version, imageWords, totalSum, one byte more).
    Bytes shortAnswer(full.begin(), full.begin() + 10 + 24);
    shortAnswer.push_back(0xF7);
    x.device.on("GetFwInfo", {shortAnswer});

    Bytes garbage(FirmwareInfo::size, 0xAA);
    FirmwareInfo info = FirmwareInfo::fromBytes(garbage.data());
    ASSERT_TRUE(getFwInfo(&x.device, x.slot, x.sendBuffer, x.replyBuffer, info));
    Bytes expected = infoBytes(sampleInfo());
    std::fill(expected.begin() + 21, expected.end(), 0);
    EXPECT_EQ(infoBytes(info), expected);
}

TEST(GetFwInfo, AnAnswerWithNoF7InItsFirst600BytesIsUnpackedFromItsFirst502)
{
    Exchange x;
    Bytes longAnswer = kxtest::retFwInfo(sampleInfo());
    longAnswer.pop_back();
    longAnswer.resize(700, 0x11);
    longAnswer.push_back(0xF7);
    x.device.on("GetFwInfo", {longAnswer});

    FirmwareInfo info;
    ASSERT_TRUE(getFwInfo(&x.device, x.slot, x.sendBuffer, x.replyBuffer, info));
    EXPECT_EQ(infoBytes(info), infoBytes(sampleInfo()));
}

TEST(GetFwInfo, FailsWhenTheRequestCannotBeSentOrNothingAnswers)
{
    Exchange x;
    x.device.failSend(1);
    FirmwareInfo info;
    EXPECT_FALSE(getFwInfo(&x.device, x.slot, x.sendBuffer, x.replyBuffer, info));
    EXPECT_FALSE(getFwInfo(nullptr, x.slot, x.sendBuffer, x.replyBuffer, info));
}
