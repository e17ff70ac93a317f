#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One caption/value row of the connected-device screen, with a divider under it.
class DeviceInfoEditView : public juce::Component
{
public:
    DeviceInfoEditView();
    explicit DeviceInfoEditView(const juce::String& caption);
    ~DeviceInfoEditView() override;

    void setCaption(const juce::String& text);
    void setValue(const juce::String& text);

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<juce::Label> valueLabel;
};
