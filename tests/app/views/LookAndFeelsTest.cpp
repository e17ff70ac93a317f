#include "app/views/LookAndFeels.h"
#include "app/views/UiConstants.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kxtest::draw;

struct PillCase
{
    juce::uint32 colour;
    bool mouseOver;
    bool pressed;
    juce::uint32 expected;
};

void PrintTo(const PillCase& c, std::ostream* os)
{
    *os << std::hex << c.colour << (c.mouseOver ? " over" : "") << (c.pressed ? " pressed" : "");
}

class ConnectButtonPill : public ::testing::TestWithParam<PillCase>
{
};

TEST_P(ConnectButtonPill, darkensOnceUnderTheMouseAndTwiceWhenPressed)
{
    const auto& c = GetParam();
    lookandfeel::ConnectButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize(200, 40);
    const auto image =
        draw(200, 40,
             [&](juce::Graphics& g) {
                 lookAndFeel.drawButtonBackground(g, button, juce::Colour(c.colour), c.mouseOver, c.pressed);
             });
    EXPECT_EQ(image.getPixelAt(100, 20).getARGB(), c.expected);
    EXPECT_EQ(image.getPixelAt(22, 20).getARGB(), c.expected) << "inside the left cap";
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ(image.getPixelAt(199, 39).getAlpha(), 0) << "rounded corner";
}

INSTANTIATE_TEST_SUITE_P(LookAndFeels, ConnectButtonPill,
                         ::testing::Values(PillCase{0xffe02020, false, false, 0xffe02020},
                                           PillCase{0xffe02020, true, false, 0xffa01616},
                                           PillCase{0xffe02020, false, true, 0xff720f0f},
                                           PillCase{0xffe02020, true, true, 0xff720f0f},
                                           PillCase{0xff000000, true, true, 0xff000000},
                                           PillCase{0x00000000, true, true, 0x00000000}));

TEST(LookAndFeels, buttonCaptionsAreRobotoMedium14WhateverTheButtonHeight)
{
    lookandfeel::ConnectButtonLookAndFeel connect;
    lookandfeel::UrlButtonLookAndFeel url;
    juce::TextButton button;
    for (auto* lookAndFeel : {static_cast<lookandfeel::AmbrelGenericButtonLookAndFeel*>(&connect),
                              static_cast<lookandfeel::AmbrelGenericButtonLookAndFeel*>(&url)})
        for (int height : {20, 40})
        {
            const auto font = lookAndFeel->getTextButtonFont(button, height);
            EXPECT_EQ(font.getHeight(), 14.0f);
            EXPECT_EQ(font.getTypefacePtr()->getStyle(), "Medium");
        }
}

struct DividerCase
{
    int width;
    bool drawn;
};

void PrintTo(const DividerCase& c, std::ostream* os)
{
    *os << "width " << c.width;
}

class UrlButtonDivider : public ::testing::TestWithParam<DividerCase>
{
};

TEST_P(UrlButtonDivider, runsAlongTheLastRowInsetBy38PixelsAndVanishesAt76OrNarrower)
{
    const auto [width, drawn] = GetParam();
    lookandfeel::UrlButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize(width, 40);
    for (bool over : {false, true})
    {
        const auto image =
            draw(width, 40,
                 [&](juce::Graphics& g) {
                     lookAndFeel.drawButtonBackground(g, button, juce::Colours::transparentBlack, over, over);
                 });
        for (int x = 0; x < width; ++x)
        {
            const bool onDivider = drawn && x >= 38 && x <= width - 39;
            if (onDivider)
                EXPECT_TRUE(kxtest::nearlyEqual(image.getPixelAt(x, 39), dividerColour)) << "x " << x;
            else
                EXPECT_EQ(image.getPixelAt(x, 39).getAlpha(), 0) << "x " << x;
            EXPECT_EQ(image.getPixelAt(x, 38).getAlpha(), 0) << "x " << x;
        }
    }
}

TEST_P(UrlButtonDivider, neverFillsANegativeWidth)
{
    lookandfeel::UrlButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize(GetParam().width, 40);
    const auto filled = kxtest::filledRectangles(
        GetParam().width, 40,
        [&](juce::Graphics& g)
        { lookAndFeel.drawButtonBackground(g, button, juce::Colours::transparentBlack, false, false); });
    EXPECT_FALSE(kxtest::hasNegativeSize(filled)) << ::testing::PrintToString(filled);
}

INSTANTIATE_TEST_SUITE_P(LookAndFeels, UrlButtonDivider,
                         ::testing::Values(DividerCase{375, true}, DividerCase{78, true},
                                           DividerCase{77, true}, DividerCase{76, false},
                                           DividerCase{40, false}));

class ProgressStripes : public ::testing::Test
{
protected:
    static constexpr int width = 295;
    static constexpr int height = 5;
    const juce::Colour background{0xff646464};

    ProgressStripes()
    {
        bar.setColour(juce::ProgressBar::backgroundColourId, background);
        bar.setColour(juce::ProgressBar::foregroundColourId, accentColour);
        bar.setLookAndFeel(&lookAndFeel);
        bar.setSize(width, height);
    }
    ~ProgressStripes() override { bar.setLookAndFeel(nullptr); }

    juce::Image drawBar(double progress, int w = width, int h = height, const juce::String& text = {})
    {
        return draw(width, height,
                    [&](juce::Graphics& g) { lookAndFeel.drawProgressBar(g, bar, w, h, progress, text); });
    }

    // How much of the middle row from x on the stripes cover, in pixels (edge pixels count in part).
    double stripePixelsFrom(const juce::Image& image, int x)
    {
        const double range = accentColour.getRed() - background.getRed();
        double covered = 0.0;
        for (; x < width; ++x)
            covered += juce::jlimit(0.0, 1.0,
                                    (image.getPixelAt(x, height / 2).getRed() - background.getRed()) / range);
        return covered;
    }

    lookandfeel::ProgressBarLookAndFeel lookAndFeel;
    double value = 0.0;
    juce::ProgressBar bar{value};
};

TEST_F(ProgressStripes, anEmptyBarShowsStripesOnlyAtItsStart)
{
    const auto image = drawBar(0.0);
    EXPECT_GT(stripePixelsFrom(image, 0), 0);
    EXPECT_EQ(stripePixelsFrom(image, 16), 0.0) << "stripes end within one and a half periods";
    EXPECT_EQ(image.getPixelAt(150, 2), background);
}

TEST_F(ProgressStripes, stripesReachOneAndAHalfPeriodsPastTheProgressPoint)
{
    const auto image = drawBar(0.5);
    const int progressPoint = width / 2;
    EXPECT_EQ(stripePixelsFrom(image, progressPoint + 16), 0.0);
    // Half of every period is stripe: the striped part holds about half accent pixels.
    EXPECT_NEAR(stripePixelsFrom(image, 0) - stripePixelsFrom(image, progressPoint), progressPoint / 2.0,
                6.0);
}

TEST_F(ProgressStripes, aFullBarIsStripedThroughout)
{
    const auto image = drawBar(1.0);
    EXPECT_NEAR(stripePixelsFrom(image, 0), width / 2.0, 6.0);
    EXPECT_GT(stripePixelsFrom(image, width - 10), 0);
}

TEST_F(ProgressStripes, theTrackIsRoundedAndTheBarNeverClaimsToBeOpaque)
{
    const auto image = drawBar(0.0);
    EXPECT_LT(image.getPixelAt(width - 1, 0).getAlpha(), 255) << "corner left to the parent";
    EXPECT_FALSE(lookAndFeel.isProgressBarOpaque(bar));
    EXPECT_FALSE(bar.isOpaque()) << "an opaque bar would leave stale pixels in its corners";
}

TEST_F(ProgressStripes, textIsDrawnInTheContrastingColourOnlyWhenGiven)
{
    bar.setSize(200, 40);
    auto count = [](const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y) == colour ? 1 : 0;
        return n;
    };
    const auto textColour = juce::Colour::contrasting(background, accentColour);
    auto drawTall = [&](const juce::String& text)
    {
        return draw(200, 40,
                    [&](juce::Graphics& g) { lookAndFeel.drawProgressBar(g, bar, 200, 40, 0.0, text); });
    };
    EXPECT_EQ(count(drawTall({}), textColour), 0);
    EXPECT_GT(count(drawTall("50%"), textColour), 10);
}

TEST_F(ProgressStripes, aBarWithoutHeightOrWidthDrawsNothingAndReturns)
{
    for (auto [w, h] : {std::pair{width, 0}, std::pair{0, height}, std::pair{0, 0}, std::pair{width, -3}})
    {
        const auto image = drawBar(0.5, w, h);
        EXPECT_EQ(stripePixelsFrom(image, 0), 0.0);
        EXPECT_EQ(image.getPixelAt(150, 2).getAlpha(), 0);
    }
}

TEST_F(ProgressStripes, aHugeProgressStillEnds)
{
    const auto image = drawBar(1.0e12);
    EXPECT_NEAR(stripePixelsFrom(image, 0), width / 2.0, 6.0);
}
} // namespace
