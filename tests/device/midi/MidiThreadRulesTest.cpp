#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"
#include "support/CaseName.h"
#include "support/ThreadRuleRecorder.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

namespace
{
using kxtest::runOnOtherThread;

// What a case calls: a manager of its own and a device that is never opened.
struct MidiParts
{
    kx::DeviceManager& manager;
    KXUsbMidiTz& device;
};

void deliverNoteOff(KXUsbMidiTz& device)
{
    const uint8_t message[] = {0x80, 0x40, 0x00};
    device.handleIncomingMidiMessage(nullptr, message, 3);
}

// One rule: a call from the wrong thread, the same call from a thread the rule allows, and the rule.
struct ThreadRuleCase : kxtest::NamedCase
{
    void (*wrongThread)(MidiParts&);
    void (*rightThread)(MidiParts&);
    const char* rule;
};

const ThreadRuleCase threadRuleCases[] = {
    {{"pollingStepOffTheMessageThread"},
     [](MidiParts& parts) { kxtest::runOnOtherThreadPumping([&] { parts.manager.pollNow(); }); },
     [](MidiParts& parts) { parts.manager.pollNow(); },
     "message thread only"},
    {{"portsOpenedOffTheMessageThread"},
     [](MidiParts& parts) { runOnOtherThread([&] { parts.device.openPorts(0, 0); }); },
     [](MidiParts& parts) { parts.device.openPorts(0, 0); },
     "message thread only"},
    {{"managerUsedElsewhereWhilePolling"},
     [](MidiParts& parts)
     {
         parts.manager.startPolling();
         runOnOtherThread([&] { parts.manager.getCurrentDevice(); });
         parts.manager.stopPolling();
     },
     [](MidiParts& parts) { runOnOtherThread([&] { parts.manager.getCurrentDevice(); }); },
     "message thread, or while polling is stopped"},
    {{"inputDeliveredOnTheMessageThread"},
     [](MidiParts& parts) { deliverNoteOff(parts.device); },
     [](MidiParts& parts) { runOnOtherThread([&] { deliverNoteOff(parts.device); }); },
     "input thread, never the message thread"},
};

class MidiThreadRules : public kxtest::VirtualMidiTest, public ::testing::WithParamInterface<ThreadRuleCase>
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        if (!kxtest::threadRulesChecked())
            GTEST_SKIP() << "Release builds do not check thread rules";
    }

    kx::DeviceManager manager;
    KXUsbMidiTz device{kxtest::makeKey(0x10)};
    MidiParts parts{manager, device};
};
} // namespace

TEST_P(MidiThreadRules, aCallFromTheWrongThreadIsReportedWithItsRule)
{
    kxtest::ScopedThreadRuleRecorder recorder;
    GetParam().wrongThread(parts);
    EXPECT_EQ(recorder.brokenRules(), std::vector<std::string>{GetParam().rule});
}

TEST_P(MidiThreadRules, theSameCallFromAThreadTheRuleAllowsIsNot)
{
    kxtest::ScopedThreadRuleRecorder recorder;
    GetParam().rightThread(parts);
    EXPECT_TRUE(recorder.brokenRules().empty());
}

INSTANTIATE_TEST_SUITE_P(Midi, MidiThreadRules, ::testing::ValuesIn(threadRuleCases), kxtest::CaseName{});
