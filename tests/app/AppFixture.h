#pragma once

#include "app/shell/MainComponent.h"
#include "device/midi/DeviceManager.h"
#include "sim/TestClock.h"
#include "support/MessageLoop.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kxtest
{
// A main component on the virtual MIDI system, with the browser and the quit caught. The device
// manager is the process's singleton, as in the product: each test leaves it stopped, empty and with
// no record of ports or amplifiers. Sleeps pass on the test clock once the simulated amplifiers have
// dealt with what was sent to them.
class AppTest : public VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        clock->autoAdvance(kxsim::TestClock::Auto::sleeps, [this] { midi->waitUntilQuiet(); });
        resetManager();
        MainComponent::setUrlOpener([this](const juce::String& url)
                                    { openedUrls.push_back(url.toStdString()); });
        MainComponent::setQuitRequester([this] { ++quitRequests; });
    }

    void TearDown() override
    {
        main.reset();
        // Results still queued for the deleted component must find nothing to touch.
        pumpFor(20);
        resetManager();
        MainComponent::setUrlOpener({});
        MainComponent::setQuitRequester({});
        VirtualMidiTest::TearDown();
    }

    static void resetManager()
    {
        auto* manager = kx::DeviceManager::getInstance();
        manager->stopPolling();
        manager->setDevicesChangedCallback({});
        manager->disconnect();
        // Fresh, as in a new process: a record of this test's ports would hide the next test's
        // amplifier, which comes on ports of the same names.
        manager->forgetFoundDevices();
    }

    static kx::DeviceManager& manager() { return *kx::DeviceManager::getInstance(); }

    // Builds the component and lets its first screen task run.
    void open()
    {
        main = std::make_unique<MainComponent>();
        pumpFor(20);
    }

    template <typename State>
    bool currentStateIs() const
    {
        return dynamic_cast<State*>(main->getCurrentState()) != nullptr;
    }

    // Pumps until the current state is of the given type.
    template <typename State>
    bool pumpUntilState(int timeoutMs = 10000)
    {
        return pumpUntil([this] { return currentStateIs<State>(); }, timeoutMs);
    }

    void click(juce::Button& button)
    {
        main->buttonClicked(&button);
        pumpFor(20);
    }

    std::string mainCaption() const
    {
        return main->initialDeviceInfoView->mainButton->getButtonText().toStdString();
    }
    std::string title() const { return main->initialDeviceInfoView->titleLabel->getText().toStdString(); }
    std::string description() const
    {
        return main->initialDeviceInfoView->descriptionLabel->getText().toStdString();
    }

    // The views that are visible now, by name.
    std::vector<std::string> visibleViews() const
    {
        std::vector<std::string> names;
        const std::pair<const char*, juce::Component*> views[] = {
            {"initial", main->initialDeviceInfoView.get()},
            {"connected", main->connectedDeviceInfoView.get()},
            {"troubleshooting", main->troubleshootingPageView.get()},
            {"progress", main->progressView.get()},
            {"python", main->pythonInstallInfoView.get()}};
        for (const auto& [name, view] : views)
            if (view->isVisible())
                names.emplace_back(name);
        return names;
    }

    kxsim::ScopedTestClock clock;
    std::unique_ptr<MainComponent> main;
    std::vector<std::string> openedUrls;
    int quitRequests = 0;
};
} // namespace kxtest
