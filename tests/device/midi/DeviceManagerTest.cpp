#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"
#include "sim/TestClock.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

using kxsim::SimulatedAmplifier;
using kxtest::makeKey;

namespace
{
// A manager of its own per test: the singleton would carry its caches from test to test. The probe
// waits pass on the test clock once the amplifiers have answered.
class DeviceManagerTest : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        midi->addInput("USB Keyboard");
        decoyOut = midi->addOutput("USB Keyboard");
        clock->autoAdvance(kxsim::TestClock::Auto::sleeps, [this] { midi->waitUntilQuiet(); });
    }

    void countCallbacks()
    {
        manager.setDevicesChangedCallback(
            [this](kx::DeviceManager* calledWith)
            {
                ++callbacks;
                EXPECT_EQ(calledWith, &manager);
            });
    }

    int probesSent(const SimulatedAmplifier& amp) const
    {
        return static_cast<int>(amp.receivedMessages().size());
    }

    kxsim::ScopedTestClock clock;
    int decoyOut = 0;
    int callbacks = 0;
    kx::DeviceManager manager;
};
} // namespace

TEST_F(DeviceManagerTest, theFirstTickWithPortsButNoAmplifierRescansAndPrintsTheInputsWithoutACallback)
{
    countCallbacks();
    midi->addInput("Other Synth");
    ::testing::internal::CaptureStdout();
    manager.pollNow();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "USB Keyboard\nOther Synth\n");
    EXPECT_EQ(callbacks, 0);

    ::testing::internal::CaptureStdout();
    manager.pollNow();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no rescan while the port list stays";
}

TEST_F(DeviceManagerTest, aCallbackComesOncePerChangeOfTheFoundKeysAndOnlyAfterThePortListChanged)
{
    countCallbacks();
    manager.pollNow();
    ASSERT_EQ(callbacks, 0);

    SimulatedAmplifier amp(*midi, makeKey(0x10));
    manager.pollNow();
    EXPECT_EQ(callbacks, 1) << "plugged in";
    EXPECT_EQ(manager.getDeviceList(), std::vector<DeviceKey>{amp.getKey()});

    manager.pollNow();
    EXPECT_EQ(probesSent(amp), 1) << "unchanged ports: no scan";

    midi->addInput("Another Keyboard");
    manager.pollNow();
    EXPECT_EQ(probesSent(amp), 2) << "changed ports: a scan";
    EXPECT_EQ(callbacks, 1) << "same keys: no callback";

    amp.unplug();
    manager.pollNow();
    EXPECT_EQ(callbacks, 2) << "unplugged";
    EXPECT_TRUE(manager.getDeviceList().empty());
}

// The application installs its callback before polling; a tick without one must not throw on the
// message thread.
TEST_F(DeviceManagerTest, aChangeWithoutACallbackIsRecordedQuietly)
{
    SimulatedAmplifier amp(*midi, makeKey(0x20));
    manager.setDevicesChangedCallback(nullptr);
    EXPECT_NO_THROW(manager.pollNow());
    EXPECT_EQ(manager.getDeviceList().size(), 1u);

    countCallbacks();
    midi->addInput("Another Keyboard");
    manager.pollNow();
    EXPECT_EQ(callbacks, 0) << "the change was already recorded";
}

// A screen's listener may hand over to the next screen's from inside the call; the running one must
// stay alive to its end (its captures live in the std::function's heap block).
TEST_F(DeviceManagerTest, aCallbackThatInstallsAnotherRunsToItsEnd)
{
    SimulatedAmplifier amp(*midi, makeKey(0x28));
    std::vector<std::string> calls;
    const std::string name = "the listener of the first screen, longer than any small buffer";
    manager.setDevicesChangedCallback(
        [this, &calls, name](kx::DeviceManager*)
        {
            manager.setDevicesChangedCallback([&calls](kx::DeviceManager*) { calls.push_back("second"); });
            calls.push_back(name);
        });
    manager.pollNow();
    ASSERT_EQ(calls, std::vector<std::string>{name});

    amp.unplug();
    manager.pollNow();
    EXPECT_EQ(calls.back(), "second");
}

// Polling compares with its last record: an amplifier that left and came back on the same ports
// between two steps looks unchanged until the record is forgotten.
TEST_F(DeviceManagerTest, anAmplifierBackOnTheSamePortsIsReportedOnceTheRecordIsForgotten)
{
    countCallbacks();
    SimulatedAmplifier amp(*midi, makeKey(0x30));
    manager.pollNow();
    ASSERT_EQ(callbacks, 1);

    amp.unplug();
    amp.plug();
    manager.pollNow();
    EXPECT_EQ(callbacks, 1) << "same port names: no scan";

    manager.forgetFoundDevices();
    manager.pollNow();
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(manager.getDeviceList(), std::vector<DeviceKey>{amp.getKey()});

    manager.forgetFoundDevices();
    amp.unplug();
    manager.pollNow();
    EXPECT_EQ(callbacks, 2) << "nothing found, nothing recorded: no change";
}

// The steps themselves are driven through pollNow above.
TEST_F(DeviceManagerTest, pollingRunsOnATimerEvery2000Ms)
{
    EXPECT_EQ(manager.getPollingIntervalMs(), 0);
    manager.startPolling();
    EXPECT_TRUE(manager.isPolling());
    EXPECT_EQ(manager.getPollingIntervalMs(), 2000);
    manager.stopPolling();
    EXPECT_FALSE(manager.isPolling());
    EXPECT_EQ(manager.getPollingIntervalMs(), 0);
}

TEST_F(DeviceManagerTest, aWorkerRescansAndConnectsTheFirstAmplifierFound)
{
    SimulatedAmplifier amp(*midi, makeKey(0x40));
    auto connected = std::async(std::launch::async,
                                [&]() -> KXUsbMidiTz*
                                {
                                    if (manager.rescan() != 1)
                                        return nullptr;
                                    return manager.connect(manager.getDeviceList().front());
                                });
    ASSERT_TRUE(kxtest::pumpUntil(
        [&] { return connected.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    KXUsbMidiTz* device = connected.get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(manager.getCurrentDevice(), device);
    EXPECT_EQ(*device->getDeviceKey(), amp.getKey());
    EXPECT_EQ(midi->openHandleCount(amp.outputPortId()), 1);
}

TEST_F(DeviceManagerTest, connectWithAKeyNoScanFoundGivesNoDevice)
{
    EXPECT_EQ(manager.connect(makeKey(0x50)), nullptr);
    EXPECT_EQ(manager.getCurrentDevice(), nullptr);
}

TEST_F(DeviceManagerTest, connectDeletesTheOldDeviceEvenWhenTheNewOneFails)
{
    SimulatedAmplifier amp(*midi, makeKey(0x60));
    kxtest::setRegistry({entryFor(amp)});
    ASSERT_NE(manager.connect(amp.getKey()), nullptr);
    ASSERT_EQ(midi->openHandleCount(amp.inputPortId()), 1);

    EXPECT_EQ(manager.connect(makeKey(0x68)), nullptr);
    EXPECT_EQ(manager.getCurrentDevice(), nullptr);
    EXPECT_EQ(midi->openHandleCount(amp.inputPortId()), 0);
}

// With exclusive ports the new device can only open once the old one has let go.
TEST_F(DeviceManagerTest, reconnectingTheSameAmplifierWorksOnExclusivePorts)
{
    midi->setExclusiveOpens(true);
    SimulatedAmplifier amp(*midi, makeKey(0x70));
    kxtest::setRegistry({entryFor(amp)});
    ASSERT_NE(manager.connect(amp.getKey()), nullptr);
    EXPECT_NE(manager.connect(amp.getKey()), nullptr);
}

TEST_F(DeviceManagerTest, disconnectClosesTheCurrentDeviceAndWithoutOneDoesNothing)
{
    manager.disconnect();
    EXPECT_EQ(manager.getCurrentDevice(), nullptr);

    SimulatedAmplifier amp(*midi, makeKey(0x78));
    kxtest::setRegistry({entryFor(amp)});
    ASSERT_NE(manager.connect(amp.getKey()), nullptr);
    manager.disconnect();
    EXPECT_EQ(manager.getCurrentDevice(), nullptr);
    EXPECT_EQ(midi->openHandleCount(amp.inputPortId()) + midi->openHandleCount(amp.outputPortId()), 0);
}

// After the application has asked to quit, JUCE refuses every call onto the message thread: a
// connecting worker must come back at once with nothing found and nothing opened. Runs in a child
// process because the quit request cannot be taken back.
TEST_F(DeviceManagerTest, afterQuitAWorkerFindsNothingOpensNothingAndReturns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SimulatedAmplifier amp(*midi, makeKey(0x88));
            juce::MessageManager::getInstance()->stopDispatchLoop();
            const bool quiet = std::async(std::launch::async,
                                          [&]
                                          {
                                              ::testing::internal::CaptureStdout();
                                              const int32_t found = manager.rescan();
                                              ::testing::internal::GetCapturedStdout();
                                              // As if an earlier scan had found it.
                                              kxtest::setRegistry({entryFor(amp)});
                                              const KXUsbMidiTz* device = manager.connect(amp.getKey());
                                              return found == 0 && device == nullptr &&
                                                     manager.getCurrentDevice() == nullptr;
                                          })
                                   .get();
            const bool untouched = amp.receivedMessages().empty() &&
                                   midi->successfulOpenCount(amp.inputPortId()) == 0 &&
                                   midi->successfulOpenCount(amp.outputPortId()) == 0;
            std::_Exit(quiet && untouched ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DeviceManagerInstance, everyThreadGetsTheSameManager)
{
    std::vector<std::future<kx::DeviceManager*>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(std::async(std::launch::async, [] { return kx::DeviceManager::getInstance(); }));
    std::set<kx::DeviceManager*> seen{kx::DeviceManager::getInstance()};
    for (auto& call : calls)
        seen.insert(call.get());
    EXPECT_EQ(seen.size(), 1u);
}
