#include "app/views/DeviceInfoEditView.h"

#include "app/views/UiConstants.h"

DeviceInfoEditView::DeviceInfoEditView()
{
    captionLabel = std::make_unique<juce::Label>();
    captionLabel->setColour(juce::Label::textColourId, secondaryTextColour);
    captionLabel->setFont(robotoBold14);
    captionLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(*captionLabel);

    valueLabel = std::make_unique<juce::Label>();
    valueLabel->setColour(juce::Label::textColourId, primaryTextColour);
    valueLabel->setColour(juce::Label::textWhenEditingColourId, primaryTextColour);
    valueLabel->setFont(robotoRegular16);
    valueLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(*valueLabel);
}

DeviceInfoEditView::DeviceInfoEditView(const juce::String& caption) : DeviceInfoEditView()
{
    setCaption(caption);
}

DeviceInfoEditView::~DeviceInfoEditView()
{
    valueLabel.reset();
    captionLabel.reset();
}

void DeviceInfoEditView::setCaption(const juce::String& text)
{
    captionLabel->setText(text, juce::dontSendNotification);
}

void DeviceInfoEditView::setValue(const juce::String& text)
{
    valueLabel->setText(text, juce::dontSendNotification);
}

void DeviceInfoEditView::paint(juce::Graphics& g)
{
    // Inset by 21 on each side: a row of 42 pixels or less has no room for it.
    const int dividerWidth = getWidth() - 42;
    if (dividerWidth <= 0)
        return;
    g.setColour(dividerColour);
    g.fillRect(21, valueLabel->getBottom() + 14, dividerWidth, 1);
}

void DeviceInfoEditView::resized()
{
    captionLabel->setBounds(0, 0, getWidth(), 19);
    valueLabel->setBounds(0, 24, getWidth(), 25);
}
