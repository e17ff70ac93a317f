#include "app/states/UpdateResultAppState.h"
#include "app/states/ConnectingAppState.h"
#include "app/views/UiConstants.h"
#include "sim/BootloaderMessages.h"
#include "tests/app/AppFixture.h"
#include "tests/app/views/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ResultCase
{
    int kind;
    int code;
    int badge;
    std::string title;
    std::string description;
    std::string caption;
};

void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << "kind " << c.kind << ", code " << c.code;
}

class UpdateResultScreen : public kxtest::AppTest, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(UpdateResultScreen, showsTheTextsCaptionAndBadgeOfItsKindAndCode)
{
    const ResultCase& c = GetParam();
    open();
    // The connecting state leaves the main button disabled.
    main->initialDeviceInfoView->mainButton->setEnabled(false);
    main->troubleshootingMode = true;
    main->setState(std::make_unique<UpdateResultAppState>(c.kind, c.code));
    kxtest::pumpFor(20);

    EXPECT_EQ(visibleViews(), std::vector<std::string>{"initial"});
    EXPECT_EQ(main->statusBadge, c.badge);
    EXPECT_EQ(main->badgeButton->isVisible(), c.badge != 0);
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(description(), c.description);
    EXPECT_EQ(mainCaption(), c.caption);
    EXPECT_TRUE(main->initialDeviceInfoView->mainButton->isEnabled());
    EXPECT_FALSE(main->troubleshootingMode);
    EXPECT_FALSE(main->troubleshootingBanner->isVisible());
    EXPECT_EQ(main->devicePicture->getNormalImage().getBounds(), juce::Rectangle<int>(238, 278));
}

const std::string generalFailure = textUpdateFailedDescription;

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateResultScreen,
    ::testing::Values(ResultCase{0, 0, 2, textFirmwareUpdated, textUpdatedDescription, textDone},
                      ResultCase{1, 0, 2, textUpToDateTitle, textUpToDateDescription, textDone},
                      ResultCase{2, 16, 3, "Error Code: 16", generalFailure, textExitAndTryAgain},
                      ResultCase{2, -4, 3, "Bluetooth Firmware\nUpdate Incomplete", textBluetoothIncomplete,
                                 textExitAndTryAgain},
                      ResultCase{2, -10, 3, "Error Code: -10", textInstallCancelled, textExitAndTryAgain},
                      ResultCase{2, -11, 3, "Error Code: -11", textPythonTimeout, textExitAndTryAgain},
                      ResultCase{2, -13, 3, "Error Code: -13", textPythonFailed, textExitAndTryAgain},
                      ResultCase{2, -14, 3, "Error Code: -14", textPythonFailed, textExitAndTryAgain},
                      ResultCase{2, -15, 3, "Error Code: -15", textFirmwareTimeout, textExitAndTryAgain},
                      ResultCase{2, -12, 3, "Error Code: -12", generalFailure, textExitAndTryAgain},
                      ResultCase{2, -9, 3, "Error Code: -9", generalFailure, textExitAndTryAgain},
                      ResultCase{2, -5, 3, "Error Code: -5", generalFailure, textExitAndTryAgain},
                      ResultCase{2, -65535, 3, "Error Code: -65535", generalFailure, textExitAndTryAgain},
                      ResultCase{3, 1, 3, textWrongDevice, textWrongDeviceDuro, textDownloadDuro},
                      ResultCase{3, 2, 3, textWrongDevice, textWrongDeviceFen, textDownloadFen},
                      ResultCase{3, 7, 3, textWrongDevice, textWrongDeviceFen, textDownloadFen},
                      // Nothing failed and nothing can be tried again: the updater carries no firmware.
                      ResultCase{4, 0, 3, textNoFirmwareTitle, textNoFirmwareDescription, textDone},
                      // An unknown kind changes no text, caption nor badge.
                      ResultCase{9, 0, 0, textConnectTitle, textTurnOffNotice, textOkGoNext}));

class UpdateResultAppStateTest : public kxtest::AppTest
{
protected:
    // An amplifier connected as the connecting state leaves it.
    void connect()
    {
        amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x71));
        kxtest::setRegistry({entryFor(*amp)});
        open();
        ASSERT_NE(manager().connect(amp->getKey()), nullptr);
    }

    std::unique_ptr<kxsim::SimulatedAmplifier> amp;
};

TEST_F(UpdateResultAppStateTest, upToDateTellsTheConnectedAmplifierOnceToReturnToNormalOperation)
{
    connect();
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::UpToDate, 0));
    kxtest::pumpFor(20);
    ASSERT_TRUE(amp->waitForHandled(1));
    kxtest::pumpFor(100);
    const auto received = amp->receivedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<uint8_t>{0xF0, 0x53, 0x65, 0x74, 0x46, 0x77, 0x53, 0x74, 0x61, 0x74,
                                                 0x75, 0x73, 0x01, 0xF7}));
}

TEST_F(UpdateResultAppStateTest, otherOutcomesSendNothingToTheAmplifier)
{
    connect();
    for (const auto& [kind, code] : {std::pair<int, int>{0, 0}, {2, 16}, {3, 1}, {4, 0}})
    {
        main->setState(std::make_unique<UpdateResultAppState>(kind, code));
        kxtest::pumpFor(20);
    }
    kxtest::pumpFor(100);
    EXPECT_TRUE(amp->receivedMessages().empty());
}

TEST_F(UpdateResultAppStateTest, upToDateWithoutADeviceShowsTheSameScreen)
{
    open();
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::UpToDate, 0));
    kxtest::pumpFor(20);
    EXPECT_EQ(title(), textUpToDateTitle);
}

TEST_F(UpdateResultAppStateTest, theDownloadCaptionsOpenTheSiblingPagesAndTheScreenStays)
{
    open();
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::WrongDevice, 1));
    kxtest::pumpFor(20);
    click(*main->initialDeviceInfoView->mainButton);
    EXPECT_EQ(openedUrls, std::vector<std::string>{MainComponent::duroFirmwareUpdateUrl});
    EXPECT_TRUE(currentStateIs<UpdateResultAppState>());
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(UpdateResultAppStateTest, aResultReplacedBeforeItsTaskRanLeavesTheScreenToTheNewState)
{
    open();
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::Failed, 16));
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::UpToDate, 0));
    kxtest::pumpFor(20);
    EXPECT_EQ(title(), textUpToDateTitle);
    EXPECT_EQ(main->statusBadge, 2);
}

// What the window shows: the tick badge lies over the lower right of the speaker picture.
TEST_F(UpdateResultAppStateTest, theRenderedResultShowsTheBadgeOverThePicture)
{
    open();
    const juce::Image before = kxtest::render(*main);
    main->setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::FirmwareUpdated, 0));
    kxtest::pumpFor(20);
    const juce::Image after = kxtest::render(*main);
    const juce::Rectangle<int> badge = main->badgeButton->getBounds();
    const juce::Image badgePicture =
        MainComponent::loadEmbeddedImage(BinaryData::badgeOk_png, BinaryData::badgeOk_pngSize);
    const juce::Point<int> centre = badge.getCentre();
    EXPECT_TRUE(kxtest::nearlyEqual(after.getPixelAt(centre.x, centre.y),
                                    badgePicture.getPixelAt(badge.getWidth() / 2, badge.getHeight() / 2)));
    EXPECT_NE(before.getPixelAt(centre.x, centre.y), after.getPixelAt(centre.x, centre.y));
}
} // namespace
