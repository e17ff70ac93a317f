#include "app/views/ViewParts.h"

std::unique_ptr<juce::Label> makeViewLabel(const juce::String& text, const juce::Font& font,
                                           juce::Colour colour, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>();
    label->setFont(font);
    label->setText(text, juce::dontSendNotification);
    label->setJustificationType(justification);
    label->setColour(juce::Label::textColourId, colour);
    return label;
}

std::unique_ptr<juce::TextButton> makeViewButton(const juce::String& caption, juce::Colour buttonColour,
                                                 juce::Colour captionColour, juce::LookAndFeel& lookAndFeel)
{
    // The caption only: a button built from a name would carry it as its component name too.
    auto button = std::make_unique<juce::TextButton>();
    button->setButtonText(caption);
    button->setColour(juce::TextButton::buttonColourId, buttonColour);
    button->setColour(juce::TextButton::textColourOffId, captionColour);
    button->setLookAndFeel(&lookAndFeel);
    return button;
}

void placeActionButtons(const juce::Component& view, juce::Component& first, juce::Component& second)
{
    first.setBounds(40, (2 * view.getHeight()) / 3, view.getWidth() - 80, 40);
    second.setBounds(40, first.getBottom() + 5, view.getWidth() - 80, 40);
}
