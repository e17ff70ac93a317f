#include "app/views/MessageToast.h"
#include "app/views/UiConstants.h"

#include "ViewTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class MessageToastTest : public ::testing::Test
{
protected:
    MessageToastTest() { toast.setBounds(32, 550, 311, 60); }

    MessageToast toast;
};

TEST_F(MessageToastTest, startsHiddenWithACentredLabelOverItsWholeArea)
{
    EXPECT_FALSE(toast.isVisible());
    ASSERT_NE(toast.label, nullptr);
    EXPECT_TRUE(toast.label->isVisible());
    EXPECT_EQ(toast.label->getParentComponent(), &toast);
    EXPECT_EQ(toast.label->getBounds(), toast.getLocalBounds());
    EXPECT_EQ(toast.label->findColour(juce::Label::textColourId), primaryTextColour);
    EXPECT_EQ(toast.label->getFont().getHeight(), 16.0f);
    EXPECT_EQ(toast.label->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(toast.label->getText().isEmpty());
}

TEST_F(MessageToastTest, paintsADarkRoundedBox)
{
    const auto image = kxtest::render(toast);
    EXPECT_EQ(image.getPixelAt(155, 30), toastBackgroundColour);
    EXPECT_EQ(image.getPixelAt(10, 30), toastBackgroundColour);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ(image.getPixelAt(310, 59).getAlpha(), 0) << "rounded corner";
}

TEST_F(MessageToastTest, showFadesInAndArmsTheTimerWithTheGivenTime)
{
    toast.setText("Can't detect any Vorra Amp.");
    toast.show(3000);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_TRUE(toast.isTimerRunning());
    EXPECT_EQ(toast.getTimerInterval(), 3000);
    EXPECT_EQ(kxtest::bytes(toast.label->getText()), "Can't detect any Vorra Amp.");
    EXPECT_TRUE(kxtest::pumpUntil([&] { return toast.getAlpha() == 1.0f; }, 5000)) << "faded in";
}

TEST_F(MessageToastTest, theTimerHidesTheToastOnceAndStops)
{
    toast.show(3000);
    toast.timerCallback();
    EXPECT_FALSE(toast.isVisible()) << "hidden at once when not on screen";
    EXPECT_FALSE(toast.isTimerRunning());
}

TEST_F(MessageToastTest, aSecondShowRestartsTheTimeWithoutFlicker)
{
    toast.show(3000);
    ASSERT_TRUE(kxtest::pumpUntil([&] { return toast.getAlpha() == 1.0f; }, 5000));
    toast.label->setText("Firmware updated", juce::dontSendNotification);
    toast.show(4000);
    EXPECT_EQ(toast.getAlpha(), 1.0f) << "no new fade-in while fully up";
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.getTimerInterval(), 4000);
}

// JUCE's timers may fire early by as much as their thread's last wait (up to some 300 ms while the
// message thread is busy), so the times below keep wide margins.
constexpr int timerSlackMs = 500;

TEST_F(MessageToastTest, hidesAfterItsTimeOnTheMessageLoop)
{
    const auto start = Clock::now();
    toast.show(1500);
    ASSERT_TRUE(kxtest::pumpUntil([&] { return !toast.isVisible(); }, 10000));
    EXPECT_GE(msSince(start), 1500 - timerSlackMs);
    EXPECT_FALSE(toast.isTimerRunning());
}

TEST_F(MessageToastTest, aShowWhileUpKeepsItUpUntilItsOwnTimeIsOver)
{
    toast.show(400);
    kxtest::pumpFor(200);
    const auto second = Clock::now();
    toast.show(2500);
    // Well past the first time: still up.
    kxtest::pumpUntil([&] { return !toast.isVisible() || msSince(second) >= 400 + timerSlackMs; }, 10000);
    EXPECT_TRUE(toast.isVisible());
    ASSERT_TRUE(kxtest::pumpUntil([&] { return !toast.isVisible(); }, 10000));
    EXPECT_GE(msSince(second), 2500 - timerSlackMs);
}

TEST_F(MessageToastTest, createLabelReplacesTheLabel)
{
    toast.label->setText("old", juce::dontSendNotification);
    toast.createLabel();
    EXPECT_TRUE(toast.label->getText().isEmpty());
    EXPECT_EQ(toast.getNumChildComponents(), 1);
}
} // namespace
