#pragma once

#include "app/views/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Notice that additional software is needed, with Proceed and Cancel.
class PythonInstallInfoView : public juce::Component
{
public:
    PythonInstallInfoView();
    ~PythonInstallInfoView() override;

    void resized() override;

    // Declared first so that it outlives the buttons that draw with it.
    lookandfeel::ConnectButtonLookAndFeel lookAndFeel;

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> noticeLabel;
    std::unique_ptr<juce::TextButton> proceedButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    juce::StretchableLayoutManager layout;
};
