#include "app/states/ConnectingAppState.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "tests/app/AppFixture.h"
#include "tests/app/views/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using MainComponentTest = kxtest::AppTest;
using Strings = std::vector<std::string>;

TEST_F(MainComponentTest, rightAfterConstructionOnlyTheInitialScreenShowsWithThePictureAboveIt)
{
    open();
    EXPECT_TRUE(currentStateIs<InitialAppState>());
    EXPECT_EQ(visibleViews(), Strings{"initial"});
    EXPECT_EQ(main->getWidth(), 375);
    EXPECT_EQ(main->getHeight(), 667);
    EXPECT_EQ(main->devicePicture->getBounds(), juce::Rectangle<int>(75, 40, 225, 182));
    EXPECT_EQ(main->initialDeviceInfoView->getBounds(), juce::Rectangle<int>(0, 222, 375, 445));
    EXPECT_TRUE(main->devicePicture->isVisible());
    EXPECT_FALSE(main->badgeButton->isVisible());
    EXPECT_FALSE(main->troubleshootingBanner->isVisible());
    EXPECT_FALSE(main->messageToast->isVisible());
    EXPECT_EQ(main->messageToast->getBounds(), juce::Rectangle<int>(32, 550, 311, 60));
    EXPECT_EQ(main->statusBadge, 0);
    EXPECT_EQ(main->deviceKind, 0);
    EXPECT_EQ(mainCaption(), textOkGoNext);
    EXPECT_EQ(title(), textConnectTitle);
    EXPECT_EQ(description(), textTurnOffNotice);
    EXPECT_TRUE(manager().isPolling());
}

TEST_F(MainComponentTest, theChildrenLieInTheirFixedOrder)
{
    open();
    const juce::Component* expected[] = {main->devicePicture.get(),
                                         main->badgeButton.get(),
                                         main->initialDeviceInfoView.get(),
                                         main->connectedDeviceInfoView.get(),
                                         main->troubleshootingPageView.get(),
                                         main->pythonInstallInfoView.get(),
                                         main->progressView.get(),
                                         main->messageToast.get(),
                                         main->troubleshootingBanner.get()};
    ASSERT_EQ(main->getNumChildComponents(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(main->getChildComponent(i), expected[i]) << "child " << i;
    EXPECT_EQ(main->troubleshootingBanner->getText(), "Troubleshooting Mode");
}

TEST_F(MainComponentTest, aWiderLowerWindowStretchesPictureAndViewButNotTheToastHeight)
{
    open();
    main->setSize(800, 600);
    EXPECT_EQ(main->devicePicture->getBounds(), juce::Rectangle<int>(75, 40, 650, 172));
    EXPECT_EQ(main->initialDeviceInfoView->getBounds(), juce::Rectangle<int>(0, 212, 800, 388));
    EXPECT_EQ(main->messageToast->getBounds(), juce::Rectangle<int>(32, 550, 736, 60));
}

TEST_F(MainComponentTest, theTroubleshootingPageHidesThePictureAndFillsTheWindowBelowItsMargins)
{
    open();
    click(*main->initialDeviceInfoView->troubleshootingButton);
    ASSERT_TRUE(currentStateIs<TroubleshootingAppState>());
    EXPECT_EQ(visibleViews(), Strings{"troubleshooting"});
    EXPECT_FALSE(main->devicePicture->isVisible());
    EXPECT_EQ(main->troubleshootingPageView->getBounds(), juce::Rectangle<int>(50, 20, 275, 647));
    main->setSize(500, 700);
    EXPECT_EQ(main->troubleshootingPageView->getBounds(), juce::Rectangle<int>(50, 20, 400, 680));
}

TEST_F(MainComponentTest, aWindowNarrowerThanItsMarginsLaysOutWithoutNegativeSizes)
{
    open();
    main->setSize(90, 300);
    EXPECT_GE(main->devicePicture->getWidth(), 0);
    EXPECT_GE(main->messageToast->getWidth(), 0);
}

TEST_F(MainComponentTest, eachStatusBadgeShowsItsPictureAtThePicturesLowerRight)
{
    open();
    const char* pictures[] = {BinaryData::badgeUpd_png, BinaryData::badgeOk_png, BinaryData::badgeErr_png};
    const int sizes[] = {BinaryData::badgeUpd_pngSize, BinaryData::badgeOk_pngSize,
                         BinaryData::badgeErr_pngSize};
    for (int badge = 1; badge <= 3; ++badge)
    {
        main->statusBadge = badge;
        main->resized();
        EXPECT_TRUE(main->badgeButton->isVisible()) << badge;
        EXPECT_EQ(main->badgeButton->getBounds(), juce::Rectangle<int>(240, 172, 48, 48)) << badge;
        const juce::Image expected = MainComponent::loadEmbeddedImage(pictures[badge - 1], sizes[badge - 1]);
        const juce::Image shown = main->badgeButton->getNormalImage();
        ASSERT_EQ(shown.getBounds(), expected.getBounds());
        EXPECT_EQ(shown.getPixelAt(24, 24), expected.getPixelAt(24, 24)) << badge;
    }
    main->statusBadge = 0;
    main->resized();
    EXPECT_FALSE(main->badgeButton->isVisible());
}

TEST_F(MainComponentTest, postedTasksRunOnceEachInPostingOrderInOneUpdate)
{
    open();
    std::vector<int> ran;
    for (int i = 1; i <= 3; ++i)
        main->postUiTask([&ran, i] { ran.push_back(i); });
    main->handleAsyncUpdate();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    main->triggerAsyncUpdate();
    kxtest::pumpFor(20);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(MainComponentTest, aThrowingTaskLeavesTheLaterTasksQueuedAndTheMutexFree)
{
    open();
    int later = 0;
    main->postUiTask([] { throw std::runtime_error("task failed"); });
    main->postUiTask([&later] { ++later; });
    EXPECT_THROW(main->handleAsyncUpdate(), std::runtime_error);
    EXPECT_EQ(later, 0);
    main->handleAsyncUpdate();
    EXPECT_EQ(later, 1);
}

TEST_F(MainComponentTest, aTaskThatPostsATaskQueuesItBehindTheOthersInsteadOfHanging)
{
    open();
    std::vector<int> ran;
    main->postUiTask(
        [&]
        {
            ran.push_back(1);
            main->postUiTask([&ran] { ran.push_back(3); });
        });
    main->postUiTask([&ran] { ran.push_back(2); });
    main->handleAsyncUpdate();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainComponentTest, okGoNextThenGoBackReturnsToAFreshInitialScreenWithPollingOn)
{
    open();
    click(*main->initialDeviceInfoView->mainButton);
    ASSERT_TRUE(currentStateIs<VorraTemoButtonPromptAppState>());
    EXPECT_EQ(mainCaption(), textGoBack);
    EXPECT_EQ(title(), textLongPressTitle);
    EXPECT_EQ(description(), textPressAndHoldNotice);
    EXPECT_EQ(main->devicePicture->getNormalImage().getBounds(), juce::Rectangle<int>(290, 552));
    EXPECT_TRUE(manager().isPolling());

    click(*main->initialDeviceInfoView->mainButton);
    ASSERT_TRUE(currentStateIs<InitialAppState>());
    EXPECT_EQ(mainCaption(), textOkGoNext);
    EXPECT_EQ(title(), textConnectTitle);
    EXPECT_EQ(main->devicePicture->getNormalImage().getBounds(), juce::Rectangle<int>(342, 552));
    EXPECT_TRUE(manager().isPolling());
}

TEST_F(MainComponentTest, captionsThatEndTheProgramOnlyRequestTheQuit)
{
    open();
    for (const std::string& caption : {textDone, textExitAndTryAgain})
    {
        main->initialDeviceInfoView->mainButton->setButtonText(caption);
        AppState* before = main->getCurrentState();
        click(*main->initialDeviceInfoView->mainButton);
        EXPECT_EQ(main->getCurrentState(), before) << caption;
    }
    EXPECT_EQ(quitRequests, 2);
    EXPECT_TRUE(manager().isPolling()) << "the quit leaves polling alone";
    EXPECT_TRUE(openedUrls.empty());
}

TEST_F(MainComponentTest, eachLinkOpensItsOwnPageAndTheStateStays)
{
    open();
    main->initialDeviceInfoView->mainButton->setButtonText(textDownloadDuro);
    click(*main->initialDeviceInfoView->mainButton);
    main->initialDeviceInfoView->mainButton->setButtonText(textDownloadFen);
    click(*main->initialDeviceInfoView->mainButton);
    click(*main->initialDeviceInfoView->learnMoreButton);
    click(*main->initialDeviceInfoView->helpCenterButton);
    EXPECT_EQ(openedUrls, (Strings{MainComponent::duroFirmwareUpdateUrl, MainComponent::fenFirmwareUpdateUrl,
                                   MainComponent::learnMoreUrl, MainComponent::helpCenterUrl}));
    EXPECT_TRUE(currentStateIs<InitialAppState>());
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(MainComponentTest, anUnknownCaptionChangesNothing)
{
    open();
    main->initialDeviceInfoView->mainButton->setButtonText("Connecting...");
    AppState* before = main->getCurrentState();
    click(*main->initialDeviceInfoView->mainButton);
    EXPECT_EQ(main->getCurrentState(), before);
    EXPECT_EQ(quitRequests, 0);
    EXPECT_TRUE(openedUrls.empty());
}

TEST_F(MainComponentTest, cancellingTheAdditionalSoftwareShowsTheCancelledError)
{
    open();
    click(*main->pythonInstallInfoView->cancelButton);
    auto* result = dynamic_cast<UpdateResultAppState*>(main->getCurrentState());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, 2);
    EXPECT_EQ(result->code, -10);
    EXPECT_EQ(title(), "Error Code: -10");
    EXPECT_EQ(description(), textInstallCancelled);
}

TEST_F(MainComponentTest, cancelOnTheInformationScreenWithoutADeviceSendsNothingAndStartsAgain)
{
    open();
    click(*main->connectedDeviceInfoView->cancelButton);
    EXPECT_TRUE(currentStateIs<InitialAppState>());
    EXPECT_EQ(visibleViews(), Strings{"initial"});
}

TEST_F(MainComponentTest, theBackgroundGradientKeepsTheGeometryOfTheFirstPaint)
{
    open();
    const juce::Image first = kxtest::render(*main);
    main->setSize(600, 900);
    main->setSize(375, 667);
    const juce::Image again = kxtest::render(*main);
    EXPECT_EQ(first.getPixelAt(5, 5), again.getPixelAt(5, 5));
    EXPECT_EQ(first.getPixelAt(370, 660), again.getPixelAt(370, 660));
    EXPECT_EQ(again.getPixelAt(0, 0), juce::Colour(0xff3c3c3c));
}
} // namespace
