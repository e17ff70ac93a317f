#include "app/views/FirmwareUpdateProgressView.h"
#include "app/views/PythonInstallInfoView.h"
#include "app/views/TroubleshootingPageView.h"
#include "app/views/UiConstants.h"
#include "app/views/ViewTexts.h"

#include "ViewTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

TEST(Views, progressViewPlacesTitleBarAndNoticeFortyPixelsApart)
{
    FirmwareUpdateProgressView view;
    view.setSize(375, 445);
    EXPECT_EQ(view.titleLabel->getBounds(), Rect(40, 40, 295, 40));
    EXPECT_EQ(view.progressBar->getBounds(), Rect(40, 120, 295, 5));
    EXPECT_EQ(view.noticeLabel->getBounds(), Rect(40, 165, 295, 40));
    EXPECT_EQ(kxtest::bytes(view.titleLabel->getText()), "Updating Firmware... 0%");
    EXPECT_EQ(view.titleLabel->findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(view.noticeLabel->findColour(juce::Label::textColourId).getARGB(), 0xff646464u);
    EXPECT_EQ(view.progressBar->findColour(juce::ProgressBar::foregroundColourId), accentColour);
    EXPECT_FALSE(view.progressBar->isOpaque());
}

struct TitleCase
{
    double fraction;
    bool python;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.fraction << (c.python ? " python" : "");
}

class ProgressTitle : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(ProgressTitle, showsThePercentRoundedHalfToEvenAndUnclamped)
{
    const auto& c = GetParam();
    FirmwareUpdateProgressView view;
    view.setSize(375, 445);
    view.isInstallingPython = c.python;
    view.setProgress(c.fraction);
    EXPECT_EQ(kxtest::bytes(view.titleLabel->getText()), c.title);
    EXPECT_EQ(view.progress, c.fraction);
    EXPECT_EQ(view.progressBar->getBounds(), Rect(40, 120, 295, 5)) << "placed again as on a resize";
}

INSTANTIATE_TEST_SUITE_P(Views, ProgressTitle,
                         ::testing::Values(TitleCase{0.0, false, "Updating Firmware... 0%"},
                                           TitleCase{0.5, false, "Updating Firmware... 50%"},
                                           TitleCase{0.5, true, "Installing Python... 50%"},
                                           TitleCase{0.125, false, "Updating Firmware... 12%"},
                                           TitleCase{0.135, false, "Updating Firmware... 14%"},
                                           TitleCase{0.375, false, "Updating Firmware... 38%"},
                                           TitleCase{1.0, true, "Installing Python... 100%"},
                                           TitleCase{1.5, false, "Updating Firmware... 150%"},
                                           TitleCase{-0.2, false, "Updating Firmware... -20%"}));

TEST(Views, theProgressBarFollowsTheStoredFractionOnItsOwnTimer)
{
    FirmwareUpdateProgressView view;
    view.setSize(375, 445);
    view.setVisible(true);
    view.setProgress(1.0);
    // The bar drifts towards the value in steps; once there the track is striped to its end.
    const bool full = kxtest::pumpUntil(
        [&]
        {
            const auto image = kxtest::render(*view.progressBar);
            int striped = 0;
            for (int x = 200; x < 295; ++x)
                striped += image.getPixelAt(x, 2).getRed() > 0xa4 ? 1 : 0;
            return striped > 20;
        },
        10000);
    EXPECT_TRUE(full);
}

TEST(Views, troubleshootingPageStacksTipsEvery55PixelsThenItsButtons)
{
    TroubleshootingPageView view;
    view.setSize(275, 647);
    EXPECT_EQ(view.titleLabel->getBounds(), Rect(0, 10, 275, 80));
    ASSERT_EQ(view.tipLabels.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(view.tipLabels[i]->getBounds(), Rect(16, 120 + 55 * static_cast<int>(i), 259, 40));
        EXPECT_EQ(kxtest::bytes(view.tipLabels[i]->getText()), troubleshootingTips[i]);
    }
    EXPECT_EQ(view.goBackButton->getBounds(), Rect(0, 415, 275, 40));
    EXPECT_EQ(view.footerLabel->getBounds(), Rect(0, 495, 275, 40));
    EXPECT_EQ(view.reinstallOutline->getBounds(), Rect(0, 545, 275, 40));
    EXPECT_EQ(view.reinstallButton->getBounds(), Rect(1, 546, 273, 38));
    EXPECT_GT(view.getIndexOfChildComponent(view.reinstallButton.get()),
              view.getIndexOfChildComponent(view.reinstallOutline.get()))
        << "the reinstall button lies over its outline";
}

TEST(Views, troubleshootingPagePaintsBulletsDividerAndAnAccentRim)
{
    TroubleshootingPageView view;
    view.setSize(275, 647);
    const auto image = kxtest::render(view);
    const juce::Colour grey{0xff646464};
    for (int y = 120; y <= 340; y += 55)
        EXPECT_EQ(image.getPixelAt(5, y + 15), grey) << "bullet of the tip at " << y;
    EXPECT_EQ(image.getPixelAt(5, 120 + 5).getAlpha(), 0) << "above the first bullet";

    // The 1-pixel line straddles y 475, halfway between the go-back button and the footer.
    const auto line = image.getPixelAt(137, 475).getAlpha() + image.getPixelAt(137, 474).getAlpha();
    EXPECT_GT(line, 200);
    EXPECT_EQ(image.getPixelAt(137, 472).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(137, 477).getAlpha(), 0);

    EXPECT_EQ(image.getPixelAt(137, 545), accentColour) << "outline rim above the button";
    EXPECT_EQ(image.getPixelAt(137, 584), accentColour) << "outline rim below the button";
    EXPECT_EQ(image.getPixelAt(60, 547).getARGB(), 0xff111111u) << "reinstall button inside the rim";
    EXPECT_EQ(image.getPixelAt(40, 420).getARGB(), 0xffe4af09u) << "go-back pill";
}

TEST(Views, aClickOnTheReinstallRimMissesTheButtonAndOneInsideReachesIt)
{
    TroubleshootingPageView view;
    view.setSize(275, 647);
    view.setVisible(true);
    for (auto [x, y] : {std::pair{0, 545}, std::pair{137, 545}, std::pair{274, 565}, std::pair{137, 584}})
        EXPECT_EQ(view.getComponentAt(x, y), view.reinstallOutline.get()) << x << ", " << y;
    for (auto [x, y] : {std::pair{1, 546}, std::pair{137, 565}, std::pair{273, 583}})
        EXPECT_EQ(view.getComponentAt(x, y), view.reinstallButton.get()) << x << ", " << y;
}

TEST(Views, goBackCaptionStaysInTheLookAndFeelsOffColourUntilToggledOn)
{
    TroubleshootingPageView view;
    EXPECT_FALSE(view.goBackButton->isColourSpecified(juce::TextButton::textColourOffId));
    EXPECT_EQ(view.goBackButton->findColour(juce::TextButton::textColourOnId).getARGB(), 0xff282828u);
    EXPECT_EQ(view.reinstallButton->findColour(juce::TextButton::textColourOffId), accentColour);
    EXPECT_EQ(view.reinstallButton->findColour(juce::TextButton::textColourOnId), juce::Colours::white);
}

TEST(Views, additionalSoftwareViewLaysOutTextsThenButtonsTwoThirdsDown)
{
    const struct
    {
        int height;
        Rect notice, proceed, cancel;
    } cases[] = {
        {445, {0, 108, 375, 70}, {40, 296, 295, 40}, {40, 341, 295, 40}},
        // The notice stretches to a third of the height once that exceeds its 70 pixels.
        {667, {0, 108, 375, 114}, {40, 444, 295, 40}, {40, 489, 295, 40}},
    };
    for (const auto& c : cases)
    {
        PythonInstallInfoView view;
        view.setSize(375, c.height);
        EXPECT_EQ(view.titleLabel->getBounds(), Rect(0, 38, 375, 70)) << c.height;
        EXPECT_EQ(view.noticeLabel->getBounds(), c.notice) << c.height;
        EXPECT_EQ(view.proceedButton->getBounds(), c.proceed) << c.height;
        EXPECT_EQ(view.cancelButton->getBounds(), c.cancel) << c.height;
        EXPECT_EQ(kxtest::bytes(view.noticeLabel->getText()).size(), textPythonRequiredNotice.size());
    }
}
} // namespace
