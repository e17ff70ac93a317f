#pragma once

#include "app/views/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The screen of a running update: a title with the percentage, a striped bar and an unplug warning.
class FirmwareUpdateProgressView : public juce::Component
{
public:
    FirmwareUpdateProgressView();
    ~FirmwareUpdateProgressView() override;

    // Shows the fraction in the title (rounded half to even, never clamped) and lets the bar follow it.
    void setProgress(double fraction);

    void resized() override;

    // Declared first so that it outlives the bar that draws with it.
    lookandfeel::ProgressBarLookAndFeel lookAndFeel;

    // The bar reads this on its own timer.
    double progress = 0.0;
    bool isInstallingPython = false;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> noticeLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
};
