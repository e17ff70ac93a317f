#include "device/midi/KXUsbMidiTz.h"
#include "device/link/SysExFrame.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <future>

using kxsim::MidiBytes;
using kxsim::SimulatedAmplifier;
using kxtest::makeKey;

namespace
{
const MidiBytes probe = {0xF0, 0x01, 0x00, 0x00, 0x02, 0x12, 0xF7};

// The waits run on the test clock: one that nothing answers ends once the amplifier has delivered
// everything it answers.
class KXUsbMidiTzTest : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        clock->autoAdvance(kxsim::TestClock::Auto::allWaits, [this] { midi->waitUntilQuiet(); });
        midi->addInput("Decoy In");
        midi->addOutput("Decoy Out");
        amp = std::make_unique<SimulatedAmplifier>(*midi, makeKey(0x10));
        kxtest::setRegistry({entryFor(*amp)});
    }

    int ampHandles() const
    {
        return midi->openHandleCount(amp->inputPortId()) + midi->openHandleCount(amp->outputPortId());
    }

    kxsim::ScopedTestClock clock;
    std::unique_ptr<SimulatedAmplifier> amp;
};
} // namespace

TEST_F(KXUsbMidiTzTest, openUsesThePortsOfTheRegistryEntryAndCloseLetsThemGo)
{
    KXUsbMidiTz device(amp->getKey());
    EXPECT_EQ(*device.getDeviceKey(), amp->getKey());
    ASSERT_TRUE(device.open());
    EXPECT_EQ(midi->openHandleCount(amp->inputPortId()), 1);
    EXPECT_EQ(midi->openHandleCount(amp->outputPortId()), 1);
    device.close();
    EXPECT_EQ(ampHandles(), 0);
}

TEST_F(KXUsbMidiTzTest, openOnAnOpenDeviceIsTrueWithoutTouchingThePorts)
{
    KXUsbMidiTz device(amp->getKey());
    ASSERT_TRUE(device.open());
    ASSERT_TRUE(device.open());
    EXPECT_EQ(midi->successfulOpenCount(amp->inputPortId()), 1);
    EXPECT_EQ(midi->successfulOpenCount(amp->outputPortId()), 1);
}

TEST_F(KXUsbMidiTzTest, aKeyNeverFoundDoesNotOpenAndTouchesNoPort)
{
    KXUsbMidiTz device(makeKey(0x70));
    EXPECT_FALSE(device.open());
    EXPECT_EQ(midi->successfulOpenCount(amp->inputPortId()), 0);
}

TEST_F(KXUsbMidiTzTest, anOutputThatFailsToOpenClosesTheInputAgain)
{
    midi->setOpenFails(amp->outputPortId(), true);
    KXUsbMidiTz device(amp->getKey());
    EXPECT_FALSE(device.open());
    EXPECT_EQ(midi->successfulOpenCount(amp->inputPortId()), 1);
    EXPECT_EQ(ampHandles(), 0);
}

TEST_F(KXUsbMidiTzTest, aDeviceFoundOnceReopensOnItsOldPortsAfterTheRegistryIsCleared)
{
    KXUsbMidiTz device(amp->getKey());
    ASSERT_TRUE(device.open());
    device.close();
    kxtest::setRegistry({});
    ASSERT_TRUE(device.open());
    EXPECT_EQ(midi->successfulOpenCount(amp->outputPortId()), 2);
}

TEST_F(KXUsbMidiTzTest, everyCloseAndTheDestructorLeaveOneEmptyPacketInTheCloseQueue)
{
    KXUsbMidiTz device(amp->getKey());
    device.close();
    device.close();
    uint8_t buf[4];
    EXPECT_EQ(device.getCloseQueue().pop(buf, sizeof(buf), 100), 0);
    EXPECT_EQ(device.getCloseQueue().pop(buf, sizeof(buf), 100), 0);
    EXPECT_EQ(device.getCloseQueue().pop(buf, sizeof(buf), 10), -1);
}

TEST_F(KXUsbMidiTzTest, sendRawSendsTheBytesAsOneMessage)
{
    KXUsbMidiTz device(amp->getKey());
    ASSERT_TRUE(device.open());
    const MidiBytes message = {0xF0, 'S', 'e', 't', 'F', 'w', 'S', 't', 'a', 't', 'u', 's', 0x01, 0xF7};
    EXPECT_EQ(device.sendRaw(message.data(), static_cast<int32_t>(message.size())), 14);
    EXPECT_EQ(midi->sentMessages(amp->outputPortId()), std::vector<MidiBytes>{message});
}

// Close paths send through devices whose reopen failed; this used to dereference a null output.
TEST_F(KXUsbMidiTzTest, sendRawWithoutAnOpenOutputSendsNothingAndFails)
{
    KXUsbMidiTz neverOpened(amp->getKey());
    EXPECT_EQ(neverOpened.sendRaw(probe.data(), 7), -1);

    KXUsbMidiTz closed(amp->getKey());
    ASSERT_TRUE(closed.open());
    closed.close();
    EXPECT_EQ(closed.send(probe.data(), 7), -1);

    midi->setOpenFails(amp->outputPortId(), true);
    KXUsbMidiTz halfOpen(amp->getKey());
    EXPECT_FALSE(halfOpen.open());
    EXPECT_EQ(halfOpen.sendRaw(probe.data(), 7), -1);

    EXPECT_EQ(midi->sentCount(amp->outputPortId()), 0u);
}

TEST_F(KXUsbMidiTzTest, openFromAWorkerRunsOnTheMessageThread)
{
    KXUsbMidiTz device(amp->getKey());
    auto opened = std::async(std::launch::async, [&] { return device.open(); });
    ASSERT_TRUE(kxtest::pumpUntil(
        [&] { return opened.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(opened.get());
}

// Once the application has asked to quit, JUCE refuses calls onto the message thread.
TEST_F(KXUsbMidiTzTest, openFromAWorkerAfterQuitFailsWithoutACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            KXUsbMidiTz device(amp->getKey());
            const bool opened = std::async(std::launch::async, [&] { return device.open(); }).get();
            std::_Exit(opened ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
struct AnswerCase
{
    const char* name;
    SimulatedAmplifier::Faults faults;
    int answers; // frames expected on slot 0
    bool intact; // the first one carries the key
};

SimulatedAmplifier::Faults with(void (*change)(SimulatedAmplifier::Faults&))
{
    SimulatedAmplifier::Faults faults;
    change(faults);
    return faults;
}

const AnswerCase answerCases[] = {
    {"plain", {}, 1, true},
    {"inPieces", with([](auto& f) { f.answerPieces = 3; }), 1, true},
    {"afterNoise", with([](auto& f) { f.noiseBefore = true; }), 1, true},
    {"afterALoneStart", with([](auto& f) { f.loneStartBefore = true; }), 1, true},
    {"twice", with([](auto& f) { f.answerCopies = 2; }), 2, true},
    {"badChecksum", with([](auto& f) { f.badChecksum = true; }), 0, false},
    {"toAnotherSlot", with([](auto& f) { f.slotOffset = 1; }), 0, false},
    {"silent", with([](auto& f) { f.silent = true; }), 0, false},
    // A cut answer fails its own frame check later: its F7 is gone.
    {"longerThanTheBuffer", with([](auto& f) { f.answerPadding = 1000; }), 1, false},
};

class AmplifierAnswerTest : public KXUsbMidiTzTest, public ::testing::WithParamInterface<AnswerCase>
{
};
} // namespace

TEST_P(AmplifierAnswerTest, theDeviceRoutesWhatTheAmplifierAnswersToTheSlotItNames)
{
    const AnswerCase& c = GetParam();
    amp->setFaults(c.faults);
    KXUsbMidiTz device(amp->getKey());
    ASSERT_TRUE(device.open());
    ASSERT_EQ(device.send(probe.data(), 7), 7);
    ASSERT_TRUE(amp->waitForHandled(1));

    uint8_t buf[1024];
    int answers = 0;
    int32_t firstLen = -1;
    for (int32_t len; (len = device.receive(0, buf, sizeof(buf), 150)) >= 0; ++answers)
    {
        if (answers == 0)
            firstLen = len;
        if (answers == 0 && c.intact)
        {
            ASSERT_TRUE(isValidSysExFrame(buf, static_cast<uint32_t>(len)));
            EXPECT_EQ(getSysExCommand(buf), 0x03);
            uint8_t payload[1024];
            ASSERT_GE(unpackSysExPayload(buf, len, payload), 8);
            EXPECT_EQ(DeviceKey::fromBytes(payload), amp->getKey());
        }
    }
    EXPECT_EQ(answers, c.answers);
    if (c.answers > 0 && !c.intact)
    {
        EXPECT_FALSE(isValidSysExFrame(buf, static_cast<uint32_t>(firstLen)));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AmplifierAnswerTest, ::testing::ValuesIn(answerCases), kxtest::CaseName{});
