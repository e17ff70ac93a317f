#include "app/views/ConnectedDeviceInfoView.h"
#include "app/views/DeviceInfoEditView.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/UiConstants.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

struct InitialLayoutCase
{
    int width;
    int height;
    Rect title, description, mainButton, troubleshooting, learnMore, helpCenter;
};

void PrintTo(const InitialLayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class InitialDeviceInfoLayout : public ::testing::TestWithParam<InitialLayoutCase>
{
};

TEST_P(InitialDeviceInfoLayout, placesItsChildrenAsTheStretchableLayoutDoes)
{
    const auto& c = GetParam();
    InitialDeviceInfoView view;
    view.setSize(c.width, c.height);
    EXPECT_EQ(view.titleLabel->getBounds(), c.title);
    EXPECT_EQ(view.descriptionLabel->getBounds(), c.description);
    EXPECT_EQ(view.mainButton->getBounds(), c.mainButton);
    EXPECT_EQ(view.troubleshootingButton->getBounds(), c.troubleshooting);
    EXPECT_EQ(view.learnMoreButton->getBounds(), c.learnMore);
    EXPECT_EQ(view.helpCenterButton->getBounds(), c.helpCenter);
}

INSTANTIATE_TEST_SUITE_P(
    Views, InitialDeviceInfoLayout,
    ::testing::Values(
        // The window's initial size.
        InitialLayoutCase{375,
                          445,
                          {0, 38, 375, 80},
                          {0, 118, 375, 60},
                          {62, 178, 251, 40},
                          {0, 261, 375, 61},
                          {0, 298, 375, 61},
                          {0, 359, 375, 50}},
        // H - 294 of 80 or less: the learn-more link collapses, the help-centre link keeps 40.
        InitialLayoutCase{375,
                          374,
                          {0, 38, 375, 80},
                          {0, 118, 375, 60},
                          {62, 178, 251, 40},
                          {0, 261, 375, 0},
                          {0, 298, 375, 0},
                          {0, 298, 375, 40}}));

TEST(Views, theTroubleshootingButtonOfTheInitialViewIsNeverAChild)
{
    InitialDeviceInfoView view;
    view.setSize(375, 445);
    EXPECT_EQ(view.troubleshootingButton->getParentComponent(), nullptr);
    EXPECT_EQ(view.getNumChildComponents(), 5);
    EXPECT_EQ(view.getIndexOfChildComponent(view.titleLabel.get()), 0);
    EXPECT_EQ(view.getIndexOfChildComponent(view.helpCenterButton.get()), 4);
}

TEST(Views, initialViewChildrenCarryTheirTextsColoursAndLookAndFeels)
{
    InitialDeviceInfoView view;
    EXPECT_EQ(view.titleLabel->findColour(juce::Label::textColourId), primaryTextColour);
    EXPECT_EQ(view.descriptionLabel->findColour(juce::Label::textColourId), secondaryTextColour);
    EXPECT_EQ(view.titleLabel->getFont().getHeight(), 30.0f);
    EXPECT_EQ(view.mainButton->findColour(juce::TextButton::buttonColourId).getARGB(), 0xffe02020u);
    EXPECT_EQ(&view.mainButton->getLookAndFeel(), &view.connectLookAndFeel);
    EXPECT_EQ(&view.learnMoreButton->getLookAndFeel(), &view.urlLookAndFeel);
    EXPECT_EQ(kxtest::bytes(view.learnMoreButton->getButtonText()), "Learn more about Vorra TEMO");
    EXPECT_EQ(kxtest::bytes(view.helpCenterButton->getButtonText()), "Help Center");
    EXPECT_TRUE(view.mainButton->getName().isEmpty()) << "components carry no name";
}

TEST(Views, aDisabledMainButtonKeepsItsPlainPill)
{
    InitialDeviceInfoView view;
    view.setSize(375, 445);
    view.mainButton->setEnabled(false);
    const auto image = kxtest::render(view);
    EXPECT_EQ(image.getPixelAt(62 + 22, 178 + 20).getARGB(), 0xffe02020u);
    EXPECT_EQ(image.getPixelAt(62, 178).getAlpha(), 0) << "rounded corner";
}

TEST(Views, linkButtonsDrawTheirDividersOnTheirLastRow)
{
    InitialDeviceInfoView view;
    view.setSize(375, 445);
    const auto image = kxtest::render(view);
    for (int y : {298 + 61 - 1, 359 + 50 - 1})
    {
        EXPECT_TRUE(kxtest::nearlyEqual(image.getPixelAt(38, y), dividerColour)) << y;
        EXPECT_TRUE(kxtest::nearlyEqual(image.getPixelAt(375 - 39, y), dividerColour)) << y;
        EXPECT_EQ(image.getPixelAt(37, y).getAlpha(), 0) << y;
        EXPECT_EQ(image.getPixelAt(375 - 38, y).getAlpha(), 0) << y;
    }
}

struct ConnectedLayoutCase
{
    int width;
    int height;
    int lastRowHeight;
    Rect update, cancel;
};

void PrintTo(const ConnectedLayoutCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class ConnectedDeviceInfoLayout : public ::testing::TestWithParam<ConnectedLayoutCase>
{
};

TEST_P(ConnectedDeviceInfoLayout, stacksThreeRowsAndPlacesTheButtonsTwoThirdsDown)
{
    const auto& c = GetParam();
    ConnectedDeviceInfoView view;
    view.setSize(c.width, c.height);
    ASSERT_EQ(view.infoRows.size(), 3u);
    EXPECT_EQ(view.infoRows[0]->getBounds(), Rect(0, 20, c.width, 70));
    EXPECT_EQ(view.infoRows[1]->getBounds(), Rect(0, 90, c.width, 70));
    EXPECT_EQ(view.infoRows[2]->getBounds(), Rect(0, 160, c.width, c.lastRowHeight));
    EXPECT_EQ(view.updateButton->getBounds(), c.update);
    EXPECT_EQ(view.cancelButton->getBounds(), c.cancel);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ConnectedDeviceInfoLayout,
    ::testing::Values(ConnectedLayoutCase{375, 445, 70, {40, 296, 295, 40}, {40, 341, 295, 40}},
                      // Rows never shrink below 70.
                      ConnectedLayoutCase{375, 200, 70, {40, 133, 295, 40}, {40, 178, 295, 40}},
                      // From H 462 on the last row grows.
                      ConnectedLayoutCase{375, 500, 90, {40, 333, 295, 40}, {40, 378, 295, 40}}));

TEST(Views, connectedViewRowsCarryTheirCaptionsAndButtonsTheirColours)
{
    ConnectedDeviceInfoView view;
    const char* captions[] = {"Serial Number", "MCU Firmware Version", "BT Version"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(kxtest::bytes(view.infoRows[i]->captionLabel->getText()), captions[i]);
    EXPECT_EQ(kxtest::bytes(view.updateButton->getButtonText()), "Update Firmware");
    EXPECT_EQ(view.updateButton->findColour(juce::TextButton::buttonColourId), accentColour);
    EXPECT_EQ(kxtest::bytes(view.cancelButton->getButtonText()), "Cancel");
    EXPECT_EQ(view.cancelButton->findColour(juce::TextButton::buttonColourId).getARGB(), 0xff505050u);
}

struct RowCase
{
    int width;
    int height;
    bool divider;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class InfoRowDivider : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(InfoRowDivider, liesSixtyThreePixelsBelowTheTopInsetBy21)
{
    const auto [width, height, divider] = GetParam();
    DeviceInfoEditView row("Serial Number");
    row.setValue({});
    row.setSize(width, height);
    EXPECT_EQ(row.captionLabel->getBounds(), Rect(0, 0, width, 19));
    EXPECT_EQ(row.valueLabel->getBounds(), Rect(0, 24, width, 25));

    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(image);
        row.paint(g);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool onDivider = divider && y == 63 && x >= 21 && x < width - 21;
            if (onDivider)
                EXPECT_TRUE(kxtest::nearlyEqual(image.getPixelAt(x, y), dividerColour)) << x;
            else
                ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << ", " << y;
        }
}

TEST_P(InfoRowDivider, neverFillsANegativeWidth)
{
    DeviceInfoEditView row("Serial Number");
    row.setSize(GetParam().width, GetParam().height);
    const auto filled =
        kxtest::filledRectangles(row.getWidth(), row.getHeight(), [&](juce::Graphics& g) { row.paint(g); });
    EXPECT_FALSE(kxtest::hasNegativeSize(filled)) << ::testing::PrintToString(filled);
}

INSTANTIATE_TEST_SUITE_P(Views, InfoRowDivider,
                         ::testing::Values(RowCase{375, 70, true}, RowCase{375, 90, true},
                                           RowCase{43, 70, true}, RowCase{42, 70, false},
                                           RowCase{20, 70, false}));
} // namespace
