#pragma once

#include "app/views/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Five troubleshooting tips, a go-back button and a reinstall button framed by a thin accent rim.
class TroubleshootingPageView : public juce::Component
{
public:
    TroubleshootingPageView();
    ~TroubleshootingPageView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Declared first so that it outlives the buttons that draw with it.
    lookandfeel::ConnectButtonLookAndFeel lookAndFeel;

    std::unique_ptr<juce::Label> titleLabel;
    std::vector<std::unique_ptr<juce::Label>> tipLabels;
    std::unique_ptr<juce::Label> footerLabel;
    std::unique_ptr<juce::TextButton> goBackButton;
    // Drawn under the reinstall button and one pixel larger all round; nobody listens to it.
    std::unique_ptr<juce::TextButton> reinstallOutline;
    std::unique_ptr<juce::TextButton> reinstallButton;
};
