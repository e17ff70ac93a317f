#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A short message over the lower part of the window: fades in on show, fades out when its time is up.
class MessageToast : public juce::Component, public juce::Timer
{
public:
    MessageToast();
    ~MessageToast() override;

    // The time runs from the start of the fade-in; a show while up restarts it.
    void show(int milliseconds);
    void setText(const juce::String& text);
    void createLabel();

    void timerCallback() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<juce::Label> label;
};
