#pragma once

#include "app/shell/MainComponent.h"
#include "app/states/UpdateResultAppState.h"
#include "device/ble/VendorSeams.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/MessageThread.h"
#include "sim/FakeProduction.h"
#include "sim/SimulatedAmplifier.h"
#include "sim/TestClock.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"
#include "tests/device/ble/BLEDownloadFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace flowtest
{
constexpr auto sleepWait = kxsim::TestClock::Wait::sleep;

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// One simulated amplifier on the virtual MIDI ports, a test clock whose sleeps pass by themselves
// once the amplifier has dealt with what was sent to it, and the vendor library's seam ready for a
// scripted fake; everything is put back at the end. A wait for an answer that nothing answers is
// passed by the test (passUnansweredWait).
class AmplifierFlowTest : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        clock->autoAdvance(kxsim::TestClock::Auto::sleeps, [this] { midi->waitUntilQuiet(); });
    }

    void TearDown() override
    {
        kx::DeviceManager::getInstance()->stopPolling();
        kx::DeviceManager::getInstance()->disconnect();
        kx::DeviceManager::getInstance()->setDevicesChangedCallback({});
        kx::DeviceManager::getInstance()->forgetFoundDevices();
        setProductionFactory({});
        clock->setOnSleep({});
        for (std::thread& passer : passers)
            passer.join();
        amp.reset();
        VirtualMidiTest::TearDown();
    }

    void plugAmplifier() { amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x40)); }

    // The amplifier leaves USB.
    void unplugAmplifier() { amp->unplug(); }

    // For hooks on the test clock: the simulated parts have dealt with everything sent to them.
    void letAmplifierCatchUp() { midi->waitUntilQuiet(); }

    // The next vendor object runs this script on the test clock.
    void scriptVendorLibrary(kxsim::FakeProduction::Script script)
    {
        fake = bletest::installFakeProduction(std::move(script), clock.get());
    }

    // Passes the 3000-ms wait for the answer to the amplifier's message-th message (from 1; the
    // discovery probe included), which it leaves unanswered; joined at the end of the test.
    void passUnansweredWait(size_t message)
    {
        passers.push_back(kxsim::passUnansweredWait(*clock, *amp, message));
    }

    void setAmplifierFaults(void (*change)(kxsim::SimulatedAmplifier::Faults&))
    {
        kxsim::SimulatedAmplifier::Faults faults;
        change(faults);
        amp->setFaults(faults);
    }

    kxsim::ScopedTestClock clock;
    std::vector<std::thread> passers;
    std::unique_ptr<kxsim::SimulatedAmplifier> amp;
    kxsim::FakeProduction* fake = nullptr;
    bletest::ScopedTempDir temp;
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
