#include "device/catalogue/PresetSessions.h"
#include "device/catalogue/PresetTransferSessions.h"
#include "device/catalogue/TextSessions.h"
#include "device/midi/KXUsbMidiTz.h"
#include "device/sessions/DeviceInfoSessions.h"
#include "device/sessions/FactoryResetSession.h"
#include "sim/TestClock.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using kxsim::MidiBytes;
using kxsim::SimulatedAmplifier;

namespace
{
constexpr auto answerWait = kxsim::TestClock::Wait::answer;

// The waits run on the test clock; one that nothing answers passes once the amplifier has dealt with
// everything sent to it, however long its thread took.
class DeviceSessionsEndToEnd : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        clock->autoAdvance(kxsim::TestClock::Auto::allWaits, [this] { midi->waitUntilQuiet(); });
        amp = std::make_unique<SimulatedAmplifier>(*midi, kxtest::makeKey(0x30));
        kxtest::setRegistry({entryFor(*amp)});
        device = std::make_unique<KXUsbMidiTz>(amp->getKey());
        ASSERT_TRUE(device->open());
    }

    void TearDown() override
    {
        device->close();
        device.reset();
        amp.reset();
        VirtualMidiTest::TearDown();
    }

    void setFaults(void (*change)(SimulatedAmplifier::Faults&))
    {
        SimulatedAmplifier::Faults faults;
        change(faults);
        amp->setFaults(faults);
    }

    template <typename Session>
    std::string readText(int32_t timeoutMs = 3000)
    {
        auto session = std::make_shared<Session>();
        session->replyTimeoutMs = timeoutMs;
        try
        {
            session->run(device.get());
        }
        catch (const std::runtime_error& e)
        {
            return std::string("threw: ") + e.what();
        }
        return session->response.value;
    }

    kxsim::ScopedTestClock clock;
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<KXUsbMidiTz> device;
};
} // namespace

TEST_F(DeviceSessionsEndToEnd, TheNameAndSerialReadsReturnTheAmplifiersTexts)
{
    amp->setIdentity("Vorra Temo", "VT-0042");
    EXPECT_EQ(readText<kx::DeviceNameSession>(), "Vorra Temo");
    EXPECT_EQ(readText<kx::SerialNumberSession>(), "VT-0042");

    const auto received = amp->receivedMessages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (MidiBytes{0xF0, 0x01, 0x01, 0x00, 0x02, 0x11, 0xF7}));
    EXPECT_EQ(received[1], (MidiBytes{0xF0, 0x01, 0x02, 0x00, 0x02, 0x23, 0xF7}));
}

TEST_F(DeviceSessionsEndToEnd, AnAnswerInPiecesAfterNoiseStillGivesTheWholeName)
{
    setFaults(
        [](SimulatedAmplifier::Faults& f)
        {
            f.noiseBefore = true;
            f.loneStartBefore = true;
            f.answerPieces = 3;
        });
    amp->setIdentity("A name of some length", "unused");
    EXPECT_EQ(readText<kx::DeviceNameSession>(), "A name of some length");
}

TEST_F(DeviceSessionsEndToEnd, TheSerialReadTakesAnAnswerWithOtherCommandBytes)
{
    setFaults(
        [](SimulatedAmplifier::Faults& f)
        {
            f.answerCommand = 0x07;
            f.answerSubCommand = 0x44;
        });
    amp->setIdentity("unused", "SN1");
    EXPECT_EQ(readText<kx::SerialNumberSession>(), "SN1");
}

TEST_F(DeviceSessionsEndToEnd, AnswersThatNeverReachTheSlotEndInAReadingTimeout)
{
    // A bad checksum is dropped by the device, so the codec's checksum error cannot surface here.
    const std::vector<void (*)(SimulatedAmplifier::Faults&)> faults = {
        [](SimulatedAmplifier::Faults& f) { f.silent = true; },
        [](SimulatedAmplifier::Faults& f) { f.badChecksum = true; },
        [](SimulatedAmplifier::Faults& f) { f.slotOffset = 5; }};
    for (size_t i = 0; i < faults.size(); ++i)
    {
        setFaults(faults[i]);
        EXPECT_EQ(readText<kx::DeviceNameSession>(), "threw: Device reading timeout") << "fault " << i;
    }
    EXPECT_EQ(clock->waits(answerWait), (std::vector<int>{3000, 3000, 3000}));
}

TEST_F(DeviceSessionsEndToEnd, FactoryResetsOfBothTargetsAreAcknowledged)
{
    FactoryResetSession bluetooth(FactoryResetSession::bluetoothModule);
    FactoryResetSession mainController(FactoryResetSession::mainController);
    EXPECT_TRUE(bluetooth.run(device.get()));
    EXPECT_TRUE(mainController.run(device.get()));
    EXPECT_EQ(amp->factoryResets(), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(bluetooth.error, 0);
    EXPECT_EQ(mainController.error, 0);
}

TEST_F(DeviceSessionsEndToEnd, AFactoryResetFailsWithNoReplyOnSilenceAndWrongCommandOnAnotherAnswer)
{
    setFaults([](SimulatedAmplifier::Faults& f) { f.silent = true; });
    FactoryResetSession silent(FactoryResetSession::mainController);
    EXPECT_FALSE(silent.run(device.get()));
    EXPECT_EQ(silent.error, static_cast<int32_t>(SessionError::NoReply));

    setFaults([](SimulatedAmplifier::Faults& f) { f.answerCommand = 0x03; });
    FactoryResetSession wrong(FactoryResetSession::mainController);
    EXPECT_FALSE(wrong.run(device.get()));
    EXPECT_EQ(wrong.error, static_cast<int32_t>(SessionError::WrongReplyCommand));
}

TEST_F(DeviceSessionsEndToEnd, AWrittenDeviceNameIsWhatTheNameReadReturns)
{
    SetDeviceNameSession write("Stage Left");
    EXPECT_TRUE(write.run(device.get())) << write.error;
    EXPECT_EQ(readText<kx::DeviceNameSession>(), "Stage Left");
}

TEST_F(DeviceSessionsEndToEnd, APresetSentInChunksComesBackWhole)
{
    std::vector<uint8_t> preset(600);
    for (size_t i = 0; i < preset.size(); ++i)
        preset[i] = static_cast<uint8_t>(i * 7);
    SendPresetSession send(3, 4, preset, 255, 3);
    EXPECT_TRUE(send.run(device.get())) << send.error;

    ReadPresetSession read(3, 4);
    EXPECT_TRUE(read.run(device.get())) << read.error;
    EXPECT_EQ(read.presetBytes, preset);

    ReadPresetSession unknown(5, 6);
    EXPECT_FALSE(unknown.run(device.get()));
    EXPECT_EQ(unknown.error, static_cast<int32_t>(SessionError::NoReply));
}

TEST_F(DeviceSessionsEndToEnd, APresetSwitchArrivesAsAProgramChange)
{
    SwitchPresetSession session(3, 2);
    EXPECT_TRUE(session.run(device.get()));
    ASSERT_TRUE(amp->waitForHandled(1));
    EXPECT_EQ(amp->receivedMessages().back(), (MidiBytes{0xc0, 0x0d}));
}

// An answer that comes after its session gave up finds its slot released and is dropped: the session
// that gets that slot next reads its own answer.
TEST_F(DeviceSessionsEndToEnd, ANameThatComesAfterItsSessionGaveUpReachesNoLaterSession)
{
    clock->stopAutoAdvance();
    amp->setIdentity("Late Name", "unused");
    setFaults([](SimulatedAmplifier::Faults& f) { f.answerDelayMs = 3500; });
    // The answer is on its way from the moment the amplifier has the request.
    std::thread passer = kxsim::passUnansweredWait(*clock, *amp, 1);
    EXPECT_EQ(readText<kx::DeviceNameSession>(), "threw: Device reading timeout");
    passer.join();
    clock->advance(500);
    ASSERT_TRUE(midi->waitUntilQuiet());
    ASSERT_EQ(amp->sentAnswers().size(), 1u);

    // Slots are handed out round the table: take the others once so that the next session gets slot 1.
    std::vector<int32_t> others;
    for (int i = 2; i < KXDevice::slotCount; ++i)
        others.push_back(device->allocateSlot());
    for (const int32_t slot : others)
        device->releaseSlot(static_cast<uint32_t>(slot));
    setFaults([](SimulatedAmplifier::Faults&) {});
    amp->setIdentity("On Time", "unused");
    EXPECT_EQ(readText<kx::DeviceNameSession>(), "On Time");
    const auto received = amp->receivedMessages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0][2], received[1][2]) << "both on the same slot";
}

// The cut keeps the frame valid: only the preset chunk inside it is short of its own length.
TEST_F(DeviceSessionsEndToEnd, APresetChunkCutShortOfItsLengthFailsTheRead)
{
    const std::vector<uint8_t> preset(100, 0x21);
    SendPresetSession send(1, 2, preset, 255, 1);
    ASSERT_TRUE(send.run(device.get())) << send.error;

    setFaults([](SimulatedAmplifier::Faults& f) { f.answerPayloadLimit = 50; });
    ReadPresetSession read(1, 2);
    EXPECT_FALSE(read.run(device.get()));
    EXPECT_EQ(read.error, static_cast<int32_t>(SessionError::ReplySizeMismatch));
    EXPECT_TRUE(read.presetBytes.empty());
}
