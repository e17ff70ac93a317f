#include "app/states/ConnectingAppState.h"
#include "app/states/ConnectedAppState.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/midi/KXUsbMidiTz.h"
#include "sim/TestClock.h"
#include "tests/app/AppFixture.h"

#include <gtest/gtest.h>

namespace
{
using Strings = std::vector<std::string>;

class ConnectingAppStateTest : public kxtest::AppTest
{
protected:
    bool connectingScreenShows() const
    {
        return mainCaption() == "Connecting..." && !main->initialDeviceInfoView->mainButton->isEnabled();
    }

    // The check ends on a result or on the information screen.
    bool checkEnded() const
    {
        return currentStateIs<UpdateResultAppState>() || main->connectedDeviceInfoView->isVisible();
    }
};

TEST_F(ConnectingAppStateTest, anAmplifierPluggedInUnderTheInitialScreenIsConnectedAndChecked)
{
    open();
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x31));
    manager().pollNow();
    ASSERT_TRUE(currentStateIs<ConnectingAppState>());
    // The worker's rescan needs this thread to list the ports before its probe: its probe wait (the
    // second, after the polling step's) lasts until the test lets it pass.
    clock->stopAutoAdvance();
    ASSERT_TRUE(
        kxtest::pumpUntil([this] { return clock->waits(kxsim::TestClock::Wait::sleep).size() == 2; }));
    kxtest::pumpFor(20);
    EXPECT_TRUE(connectingScreenShows());
    EXPECT_EQ(visibleViews(), Strings{"initial"}) << "the screen stays up while the rescan runs";
    EXPECT_FALSE(manager().isPolling());

    ASSERT_TRUE(midi->waitUntilQuiet());
    EXPECT_TRUE(clock->passWait(kxsim::TestClock::Wait::sleep, 1000));
    ASSERT_TRUE(kxtest::pumpUntil([this] { return checkEnded(); }));
    ASSERT_NE(manager().getCurrentDevice(), nullptr);
    EXPECT_EQ(*manager().getCurrentDevice()->getDeviceKey(), amp.getKey());
    EXPECT_FALSE(main->troubleshootingMode);
}

TEST_F(ConnectingAppStateTest, aListChangeUnderTheButtonPromptAlsoLeadsToConnecting)
{
    open();
    click(*main->initialDeviceInfoView->mainButton);
    ASSERT_TRUE(currentStateIs<VorraTemoButtonPromptAppState>());
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x32));
    manager().pollNow();
    EXPECT_TRUE(currentStateIs<ConnectingAppState>());
    ASSERT_TRUE(kxtest::pumpUntil([this] { return checkEnded(); }));
}

TEST_F(ConnectingAppStateTest, findingNoAmplifierShowsTheToastAndReturnsToAnEnabledInitialScreen)
{
    open();
    main->setState(std::make_unique<ConnectingAppState>(false));
    ASSERT_TRUE(pumpUntilState<InitialAppState>());
    kxtest::pumpFor(20);
    EXPECT_TRUE(main->messageToast->isVisible());
    EXPECT_EQ(main->messageToast->label->getText().toStdString(), textNoDeviceFound);
    EXPECT_EQ(main->messageToast->getTimerInterval(), 3000);
    EXPECT_EQ(mainCaption(), textOkGoNext);
    EXPECT_TRUE(main->initialDeviceInfoView->mainButton->isEnabled());
    EXPECT_TRUE(manager().isPolling());
}

TEST_F(ConnectingAppStateTest, theTroubleshootingFlagKeepsTheCaptionAndFallsBackToTheTroubleshootingPage)
{
    open();
    click(*main->initialDeviceInfoView->troubleshootingButton);
    main->buttonClicked(main->troubleshootingPageView->reinstallButton.get());
    ASSERT_TRUE(currentStateIs<ConnectingAppState>());
    EXPECT_TRUE(dynamic_cast<ConnectingAppState*>(main->getCurrentState())->troubleshooting);
    EXPECT_EQ(mainCaption(), textOkGoNext);
    EXPECT_TRUE(main->initialDeviceInfoView->mainButton->isEnabled());
    ASSERT_TRUE(pumpUntilState<TroubleshootingAppState>());
    kxtest::pumpFor(20);
    EXPECT_EQ(visibleViews(), Strings{"troubleshooting"});
    EXPECT_EQ(mainCaption(), textOkGoNext);
    EXPECT_TRUE(main->messageToast->isVisible());
}

TEST_F(ConnectingAppStateTest, withTheTroubleshootingFlagAFoundAmplifierShowsTheBanner)
{
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x33));
    open();
    main->setState(std::make_unique<ConnectingAppState>(true));
    ASSERT_TRUE(kxtest::pumpUntil([this] { return checkEnded(); }));
    kxtest::pumpFor(20);
    // The simulated amplifier's name is not the model's own: the information screen follows.
    ASSERT_TRUE(main->connectedDeviceInfoView->isVisible());
    EXPECT_TRUE(main->troubleshootingMode);
    EXPECT_TRUE(main->troubleshootingBanner->isVisible());
    EXPECT_EQ(main->troubleshootingBanner->getBounds(), juce::Rectangle<int>(0, 0, 375, 40));
}

TEST_F(ConnectingAppStateTest, ofTwoAmplifiersTheFirstInTheRegistrysOrderIsConnected)
{
    kxsim::SimulatedAmplifier first(*midi, kxtest::makeKey(0x40), "Vorra Temo A");
    kxsim::SimulatedAmplifier second(*midi, kxtest::makeKey(0x50), "Vorra Temo B");
    open();
    main->setState(std::make_unique<ConnectingAppState>(false));
    ASSERT_TRUE(kxtest::pumpUntil([this] { return checkEnded(); }, 15000));
    const std::vector<DeviceKey> found = manager().getDeviceList();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_NE(manager().getCurrentDevice(), nullptr);
    EXPECT_EQ(*manager().getCurrentDevice()->getDeviceKey(), found.front());
}

// The rescan needs the message thread to open ports; replacing the state waits for the rescan.
TEST_F(ConnectingAppStateTest, replacingTheStateDuringItsRescanNeitherHangsNorLetsTheOldResultThrough)
{
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x34));
    open();
    main->setState(std::make_unique<ConnectingAppState>(false));
    // At once, without pumping: the worker is inside its rescan.
    click(*main->connectedDeviceInfoView->cancelButton);
    ASSERT_TRUE(currentStateIs<InitialAppState>());
    kxtest::pumpFor(300);
    EXPECT_TRUE(currentStateIs<InitialAppState>()) << "the old worker's result was dropped";
    EXPECT_EQ(manager().getCurrentDevice(), nullptr);
    EXPECT_EQ(mainCaption(), textOkGoNext);
}

TEST_F(ConnectingAppStateTest, closingTheWindowDuringTheRescanEndsWithoutHanging)
{
    kxsim::SimulatedAmplifier amp(*midi, kxtest::makeKey(0x35));
    open();
    main->setState(std::make_unique<ConnectingAppState>(false));
    main.reset();
    kxtest::pumpFor(100);
    EXPECT_FALSE(manager().isPolling());
}
} // namespace
