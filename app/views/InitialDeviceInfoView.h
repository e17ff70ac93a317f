#pragma once

#include "app/views/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The general screen: title, description, one main action and two links. The screens change its texts.
class InitialDeviceInfoView : public juce::Component
{
public:
    InitialDeviceInfoView();
    ~InitialDeviceInfoView() override;

    void resized() override;

    // Declared first so that they outlive the buttons that draw with them.
    lookandfeel::ConnectButtonLookAndFeel connectLookAndFeel;
    lookandfeel::UrlButtonLookAndFeel urlLookAndFeel;

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> mainButton;
    std::unique_ptr<juce::Label> descriptionLabel;
    std::unique_ptr<juce::TextButton> learnMoreButton;
    std::unique_ptr<juce::TextButton> helpCenterButton;
    // Never added to the view: it is laid out but never shown nor clicked.
    std::unique_ptr<juce::TextButton> troubleshootingButton;
    juce::StretchableLayoutManager layout;
};
