#pragma once

#include "app/FlowClock.h"
#include "app/MainComponent.h"
#include "app/UpdateResultAppState.h"
#include "device/DeviceManager.h"
#include "device/MessageThread.h"
#include "device/ble/VendorSeams.h"
#include "sim/FakeProduction.h"
#include "sim/SimulatedAmplifier.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"
#include "tests/device/ble/BLEDownloadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace flowtest
{
// The flows' clock for tests: every sleep is recorded and moves a virtual millisecond counter on at
// once; a hook may let the simulated amplifier catch up meanwhile, as the real pause would.
class FakeFlowClock : public FlowClock
{
public:
    uint32_t getMillisecondCounter() override { return now(); }
    uint32_t getApproximateMillisecondCounter() override { return now(); }

    void sleep(int milliseconds) override
    {
        std::function<void(int)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sleepLog.push_back(milliseconds);
            nowMs += static_cast<uint32_t>(milliseconds);
            hook = onSleep;
        }
        if (hook)
            hook(milliseconds);
    }

    uint32_t now() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nowMs;
    }
    std::vector<int> sleeps() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sleepLog;
    }
    int sleepsOf(int milliseconds) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(sleepLog.begin(), sleepLog.end(), milliseconds));
    }
    void setOnSleep(std::function<void(int)> hook)
    {
        std::lock_guard<std::mutex> lock(mutex);
        onSleep = std::move(hook);
    }

private:
    mutable std::mutex mutex;
    uint32_t nowMs = 100000;
    std::vector<int> sleepLog;
    std::function<void(int)> onSleep;
};

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// One simulated amplifier on the virtual MIDI ports, the fake clock installed, and the vendor
// library's seams ready for a scripted fake; everything is put back at the end.
class AmplifierFlowTest : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        clock = std::make_shared<FakeFlowClock>();
        FlowClock::install(clock);
        clock->setOnSleep([this](int) { letAmplifierCatchUp(); });
    }

    void TearDown() override
    {
        kx::DeviceManager::getInstance()->stopPolling();
        kx::DeviceManager::getInstance()->disconnect();
        kx::DeviceManager::getInstance()->setDevicesChangedCallback({});
        kx::DeviceManager::getInstance()->forgetFoundDevices();
        setProductionFactory({});
        setBLESleepFunction({});
        FlowClock::install(nullptr);
        amp.reset();
        VirtualMidiTest::TearDown();
    }

    void plugAmplifier() { amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x40)); }

    // The amplifier leaves USB; what was sent to its ports so far stays counted.
    void unplugAmplifier()
    {
        const int port = amp->outputPortId();
        if (port >= 0)
            sentToEarlierPorts += midi->sentCount(port);
        amp->unplug();
    }

    // Waits until the amplifier has handled everything sent to it (a restart included), on its
    // current ports and on those it had before it was last unplugged.
    void letAmplifierCatchUp()
    {
        if (amp == nullptr)
            return;
        const int port = amp->outputPortId();
        amp->waitForHandled(sentToEarlierPorts + (port >= 0 ? midi->sentCount(port) : 0));
    }

    // The next vendor object runs this script; the download's sleeps run on its virtual clock.
    void scriptVendorLibrary(kxsim::FakeProduction::Script script)
    {
        fake = bletest::installFakeProduction(std::move(script));
    }

    void setAmplifierFaults(void (*change)(kxsim::SimulatedAmplifier::Faults&))
    {
        kxsim::SimulatedAmplifier::Faults faults;
        change(faults);
        amp->setFaults(faults);
    }

    std::shared_ptr<FakeFlowClock> clock;
    std::unique_ptr<kxsim::SimulatedAmplifier> amp;
    kxsim::FakeProduction* fake = nullptr;
    bletest::ScopedTempDir temp;
    size_t sentToEarlierPorts = 0;
};
// A flow state in a main component, with the amplifier plugged in and connected. The initial
// screen's polling is stopped at once (it would see the amplifier and start connecting). While a flow
// waits for a returning amplifier, the amplifier comes back at the check counted by returnAtCheck,
// and that check also makes the polling step that sees it.
class MainComponentFlowTest : public AmplifierFlowTest
{
protected:
    void SetUp() override
    {
        AmplifierFlowTest::SetUp();
        plugAmplifier();
        mainComponent = std::make_unique<MainComponent>();
        component = mainComponent.get();
        kx::DeviceManager::getInstance()->stopPolling();
        kxtest::setRegistry({entryFor(*amp)});
        ASSERT_NE(kx::DeviceManager::getInstance()->connect(amp->getKey()), nullptr);
    }

    void TearDown() override
    {
        mainComponent.reset();
        AmplifierFlowTest::TearDown();
    }

    // Enters state and pumps until a result screen shows; the console lines are kept in lines.
    UpdateResultAppState* runUntilResult(std::unique_ptr<AppState> state)
    {
        testing::internal::CaptureStdout();
        mainComponent->setState(std::move(state));
        kxtest::pumpUntil([this] { return currentResult() != nullptr; }, 60000);
        lines = splitLines(testing::internal::GetCapturedStdout());
        return currentResult();
    }

    UpdateResultAppState* currentResult() const
    {
        return dynamic_cast<UpdateResultAppState*>(mainComponent->getCurrentState());
    }

    // On the worker, in the flow's sleep: the progress that the ticks posted so far left (read on
    // the message thread, after them); (through the component itself: the owning pointer is already
    // null while the window closes).
    void recordProgress()
    {
        kx::runOnMessageThread([this] { progressAtSleeps.push_back(component->progressView->progress); });
    }

    // On the worker: holds it until the window has begun to close (10 s at the most).
    void holdUntilClosing()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (!component->isClosing() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep(1);
    }

    // On the worker, in a 4000-ms check of a wait for the amplifier.
    void countCheck()
    {
        if (++checks != returnAtCheck)
            return;
        amp->plug();
        kx::runOnMessageThread([] { kx::DeviceManager::getInstance()->pollNow(); });
    }

    std::unique_ptr<MainComponent> mainComponent;
    MainComponent* component = nullptr;
    std::vector<std::string> lines;
    std::vector<double> progressAtSleeps;
    int checks = 0;
    int returnAtCheck = -1;
};
} // namespace flowtest
