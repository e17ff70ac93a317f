#include "device/link/SysExFrame.h"
#include "device/sessions/DeviceInfoSessions.h"
#include "device/sessions/FactoryResetSession.h"
#include "device/sessions/KXDeviceSession.h"
#include "device/sessions/SessionFailures.h"

#include "sim/RecordingDevice.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "tests/device/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace kxtest::framing;

namespace
{
// Takes every free reply slot and gives them back: shows whether a session left one taken.
int countFreeSlots(KXDevice& device)
{
    std::vector<int32_t> taken;
    for (int32_t slot = device.allocateSlot(); slot >= 0; slot = device.allocateSlot())
        taken.push_back(slot);
    for (const int32_t slot : taken)
        device.releaseSlot(static_cast<uint32_t>(slot));
    return static_cast<int>(taken.size());
}

void takeAllSlots(KXDevice& device)
{
    while (device.allocateSlot() >= 0)
    {
    }
}

const int allButDefaultSlot = KXDevice::slotCount - 1;

class CountingSession : public KXDeviceSession
{
public:
    int executions = 0;
    int32_t lastSlot = -1;
    bool throws = false;

protected:
    bool execute(KXDevice*, int32_t slot) override
    {
        ++executions;
        lastSlot = slot;
        if (throws)
            throw std::runtime_error("boom");
        return true;
    }
};

std::string runExpectingThrow(KXDeviceSession& session, KXDevice& device)
{
    try
    {
        session.run(&device);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "no exception";
}
} // namespace

TEST(KXDeviceSession, StartsWithTheStandardTimeoutAndNoError)
{
    const CountingSession session;
    EXPECT_EQ(session.replyTimeoutMs, 3000);
    EXPECT_EQ(session.error, 0);
    EXPECT_EQ(FactoryResetSession(1).replyTimeoutMs, 3000);
}

TEST(KXDeviceSession, WithoutADeviceRunFailsWithNoDeviceAndExecutesNothing)
{
    CountingSession session;
    EXPECT_FALSE(session.run(nullptr));
    EXPECT_EQ(session.error, static_cast<int32_t>(SessionError::NoDevice));
    EXPECT_EQ(session.executions, 0);
}

TEST(KXDeviceSession, WithAllSlotsTakenRunFailsWithNoReplySlotAndExecutesNothing)
{
    RecordingDevice device;
    takeAllSlots(device);
    CountingSession session;
    EXPECT_FALSE(session.run(&device));
    EXPECT_EQ(session.error, static_cast<int32_t>(SessionError::NoReplySlot));
    EXPECT_EQ(session.executions, 0);
}

TEST(KXDeviceSession, TheReplySlotIsReleasedOnEveryPathIncludingExceptions)
{
    RecordingDevice device;
    CountingSession session;
    EXPECT_TRUE(session.run(&device));
    EXPECT_EQ(session.lastSlot, 1);
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);

    session.throws = true;
    EXPECT_EQ(runExpectingThrow(session, device), "boom");
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
    EXPECT_EQ(session.error, 0);
}

TEST(DeviceNameSession, AFreshDeviceSendsTheEmptyNameRequestOnSlotOne)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x11, {'T', 'e', 'm', 'o'}));
    auto session = std::make_shared<kx::DeviceNameSession>();
    EXPECT_TRUE(session->run(&device));
    ASSERT_EQ(device.sentMessages().size(), 1u);
    EXPECT_EQ(device.sentMessages()[0], (Bytes{0xF0, 0x01, 0x01, 0x00, 0x02, 0x11, 0xF7}));
    EXPECT_EQ(session->response.value, "Temo");
    EXPECT_EQ(session->error, 0);
}

TEST(SerialNumberSession, AcceptsAnAnswerOfAnyCommandAndKeepsThePayloadBytesUnchanged)
{
    const Bytes serial = {'S', 'N', 0x00, 0x9a, '7'};
    RecordingDevice device;
    device.setResponder(answerWith(0x7e, 0x01, serial));
    auto session = std::make_shared<kx::SerialNumberSession>();
    EXPECT_TRUE(session->run(&device));
    EXPECT_EQ(device.sentMessages().at(0), (Bytes{0xF0, 0x01, 0x01, 0x00, 0x02, 0x23, 0xF7}));
    EXPECT_EQ(session->response.value, std::string(serial.begin(), serial.end()));
}

TEST(DeviceNameSession, SilenceThrowsReadingTimeoutAfterTheReplyTimeoutAndFreesTheSlot)
{
    // Nothing can answer: the wait passes on the test clock once it has begun.
    kxsim::ScopedTestClock clock;
    clock->autoAdvance(kxsim::TestClock::Auto::allWaits);
    RecordingDevice device;
    auto session = std::make_shared<kx::DeviceNameSession>();
    EXPECT_EQ(runExpectingThrow(*session, device), "Device reading timeout");
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::answer), std::vector<int>{3000});
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
    EXPECT_EQ(session->response.value, "");
}

TEST(DeviceNameSession, AnAnswerWithABadChecksumNeverReachesTheSlotSoTheReadTimesOut)
{
    RecordingDevice device;
    device.setResponder(
        [](RecordingDevice& d, const Bytes& sent)
        {
            Bytes answer = frame(getSysExSlot(sent.data()), 0x03, 0x11, {'x'});
            answer[3] ^= 0x01;
            d.feed(answer);
        });
    auto session = std::make_shared<kx::DeviceNameSession>();
    session->replyTimeoutMs = shortTimeoutMs;
    EXPECT_EQ(runExpectingThrow(*session, device), "Device reading timeout");
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
}

TEST(DeviceNameSession, AnAnswerForAnotherSlotIsNotTaken)
{
    RecordingDevice device;
    device.setResponder([](RecordingDevice& d, const Bytes&) { d.feed(frame(40, 0x03, 0x11, {'x'})); });
    auto session = std::make_shared<kx::DeviceNameSession>();
    session->replyTimeoutMs = shortTimeoutMs;
    EXPECT_EQ(runExpectingThrow(*session, device), "Device reading timeout");
}

// An answer longer than the 1024-byte answer buffer arrives cut. This name is chosen so that the
// packed bytes cut off XOR to 0: the cut frame's checksum still matches, and only its lost F7 shows
// that the name is incomplete.
TEST(DeviceNameSession, AnAnswerLongerThanTheAnswerBufferIsAFailureNotACutName)
{
    const Bytes longName(1001, 'a');
    ASSERT_GT(frame(1, 0x03, 0x11, longName).size(), static_cast<size_t>(sysExFrameBufferSize()));
    RecordingDevice device;
    device.setResponder(answerWith(0x03, 0x11, longName));
    auto session = std::make_shared<kx::DeviceNameSession>();
    EXPECT_EQ(runExpectingThrow(*session, device), "Message unpack failed");
    EXPECT_EQ(session->response.value.size(), 0u);
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
}

TEST(DeviceNameSession, WithAllSlotsTakenNothingIsSentAndTheNameStaysEmpty)
{
    RecordingDevice device;
    takeAllSlots(device);
    auto session = std::make_shared<kx::DeviceNameSession>();
    EXPECT_FALSE(session->run(&device));
    EXPECT_EQ(session->error, static_cast<int32_t>(SessionError::NoReplySlot));
    EXPECT_TRUE(device.sentMessages().empty());
    EXPECT_EQ(session->response.value, "");
}

namespace
{
// A MessagePack request and answer, to reach the pack and unpack failures the live reads cannot.
using SetDspParamSession =
    kx::GenericDeviceSession<kx::SessionOperationCode<0x01, 0x30>, kxmsgpack::CSetDspParam,
                             kx::SessionOperationCode<0x04, 0x30>, kxmsgpack::CBool, 1>;
} // namespace

TEST(GenericDeviceSession, APackedRequestTravelsSevenBitPackedAndTheAnswerIsUnpacked)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x30, {0xc3}));
    auto session = std::make_shared<SetDspParamSession>();
    kxmsgpack::setStringField(session->request.value.nameLength, session->request.value.name, "abc", 3);
    session->request.value.index = 2;
    session->request.value.value = 0.5f;
    EXPECT_TRUE(session->run(&device));
    EXPECT_TRUE(session->response.value);

    const Bytes body = {0x04, 0xa4, 'a', 'b', 'c', 0x00, 0x02, 0xca, 0x3f, 0x00, 0x00, 0x00};
    EXPECT_EQ(device.sentMessages().at(0), frame(1, 0x01, 0x30, body));
}

TEST(GenericDeviceSession, ARequestThatDoesNotPackThrowsAndSendsNothing)
{
    RecordingDevice device;
    auto session = std::make_shared<SetDspParamSession>();
    session->request.value.nameLength = 200;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runExpectingThrow(*session, device), "Message pack failed");
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(device.sentMessages().empty());
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
}

TEST(GenericDeviceSession, AnAnswerThatDoesNotUnpackThrows)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x30, {0xc1}));
    auto session = std::make_shared<SetDspParamSession>();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runExpectingThrow(*session, device), "Message unpack failed");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
}

TEST(GenericDeviceSession, AnEmptyAnswerPayloadIsAnUnpackFailureNotAStaleValue)
{
    RecordingDevice device;
    device.setResponder(answerWith(0x04, 0x30));
    auto session = std::make_shared<SetDspParamSession>();
    EXPECT_EQ(runExpectingThrow(*session, device), "Message unpack failed");
}

// Callers tell the failures apart by type: each keeps its text and is still a std::runtime_error.
TEST(GenericDeviceSession, EachFailureIsThrownAsItsOwnType)
{
    kxsim::ScopedTestClock clock;
    clock->autoAdvance(kxsim::TestClock::Auto::allWaits);
    RecordingDevice silent;
    EXPECT_THROW(std::make_shared<kx::DeviceNameSession>()->run(&silent), kx::DeviceReadingTimeout);

    RecordingDevice emptyAnswer;
    emptyAnswer.setResponder(answerWith(0x04, 0x30));
    EXPECT_THROW(std::make_shared<SetDspParamSession>()->run(&emptyAnswer), kx::MessageUnpackFailed);

    RecordingDevice device;
    auto tooLong = std::make_shared<SetDspParamSession>();
    tooLong->request.value.nameLength = 200;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(tooLong->run(&device), kx::MessagePackFailed);
    ::testing::internal::GetCapturedStdout();
}

struct ResetCase : kxtest::NamedCase
{
    uint8_t target;
    bool answers;
    uint8_t answerCommand;
    uint8_t answerSubCommand;
    bool succeeds;
    SessionError error;
};

class FactoryReset : public ::testing::TestWithParam<ResetCase>
{
};

TEST_P(FactoryReset, SucceedsExactlyOnAnAcknowledgementWithCommand0x10)
{
    const ResetCase& c = GetParam();
    RecordingDevice device;
    if (c.answers)
        device.setResponder(answerWith(c.answerCommand, c.answerSubCommand));
    FactoryResetSession session(c.target);
    session.replyTimeoutMs = shortTimeoutMs;
    EXPECT_EQ(session.run(&device), c.succeeds);
    EXPECT_EQ(session.error, static_cast<int32_t>(c.error));
    EXPECT_EQ(device.sentMessages().at(0), (Bytes{0xF0, 0x01, 0x01, 0x00, 0x09, c.target, 0xF7}));
    EXPECT_EQ(countFreeSlots(device), allButDefaultSlot);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FactoryReset,
    ::testing::Values(ResetCase{"MainController", 0, true, 0x10, 0x00, true, SessionError::None},
                      ResetCase{"BluetoothModule", 1, true, 0x10, 0x01, true, SessionError::None},
                      ResetCase{"AnySubCommand", 1, true, 0x10, 0x55, true, SessionError::None},
                      ResetCase{"WrongCommand", 0, true, 0x03, 0x00, false, SessionError::WrongReplyCommand},
                      ResetCase{"Silence", 0, false, 0, 0, false, SessionError::NoReply}),
    kxtest::CaseName{});
