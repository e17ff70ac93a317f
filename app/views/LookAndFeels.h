#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lookandfeel
{
// Every caption on a button that uses one of the button look-and-feels is Roboto Medium 14.
class AmbrelGenericButtonLookAndFeel : public juce::LookAndFeel_V3
{
public:
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
};

// Pill-shaped primary buttons that darken once under the mouse and twice while pressed.
class ConnectButtonLookAndFeel : public AmbrelGenericButtonLookAndFeel
{
public:
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
};

// Flat link buttons with a thin divider along their bottom edge.
class UrlButtonLookAndFeel : public AmbrelGenericButtonLookAndFeel
{
public:
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
};

// A rounded track with diagonal stripes that drift towards the start of the bar.
class ProgressBarLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& textToShow) override;
    // The rounded track leaves its corners unpainted, so the bar is never opaque.
    bool isProgressBarOpaque(juce::ProgressBar& bar) override;
};
} // namespace lookandfeel
