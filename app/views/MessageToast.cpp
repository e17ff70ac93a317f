#include "app/views/MessageToast.h"

#include "app/views/UiConstants.h"

MessageToast::MessageToast()
{
    createLabel();
}

MessageToast::~MessageToast()
{
    stopTimer();
    label.reset();
}

void MessageToast::createLabel()
{
    label = std::make_unique<juce::Label>();
    label->setFont(robotoRegular16);
    label->setColour(juce::Label::textColourId, primaryTextColour);
    label->setJustificationType(juce::Justification::centred);
    label->setVisible(true);
    addChildComponent(*label);
}

void MessageToast::show(int milliseconds)
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().fadeIn(this, 200);
    startTimer(milliseconds);
}

void MessageToast::setText(const juce::String& text)
{
    label->setText(text, juce::dontSendNotification);
}

void MessageToast::timerCallback()
{
    juce::Desktop::getInstance().getAnimator().fadeOut(this, 150);
    stopTimer();
}

void MessageToast::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(toastBackgroundColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
}

void MessageToast::resized()
{
    label->setSize(getWidth(), getHeight());
    label->setTopLeftPosition(0, 0);
}
