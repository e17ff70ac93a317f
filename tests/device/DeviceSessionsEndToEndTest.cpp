#include "device/DeviceInfoSessions.h"
#include "device/FactoryResetSession.h"
#include "device/KXUsbMidiTz.h"
#include "device/PresetSessions.h"
#include "device/PresetTransferSessions.h"
#include "device/TextSessions.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using kxsim::MidiBytes;
using kxsim::SimulatedAmplifier;

namespace
{
// Long enough for the amplifier's thread to answer on a loaded machine, short enough for silence.
constexpr int32_t silenceTimeoutMs = 300;

class DeviceSessionsEndToEnd : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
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
        EXPECT_EQ(readText<kx::DeviceNameSession>(silenceTimeoutMs), "threw: Device reading timeout")
            << "fault " << i;
    }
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
    silent.replyTimeoutMs = silenceTimeoutMs;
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
    unknown.replyTimeoutMs = silenceTimeoutMs;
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
