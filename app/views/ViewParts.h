#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Builders for the labels and text buttons that the views share; the caller adds them.
std::unique_ptr<juce::Label> makeViewLabel(const juce::String& text, const juce::Font& font,
                                           juce::Colour colour, juce::Justification justification);

std::unique_ptr<juce::TextButton> makeViewButton(const juce::String& caption, juce::Colour buttonColour,
                                                 juce::Colour captionColour, juce::LookAndFeel& lookAndFeel);

// The primary/secondary button pair of a view: two thirds down, 40 pixels from each side, 5 apart.
void placeActionButtons(const juce::Component& view, juce::Component& first, juce::Component& second);
