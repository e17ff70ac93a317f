#include "app/views/FirmwareUpdateProgressView.h"

#include "app/views/UiConstants.h"
#include "app/views/ViewParts.h"
#include "app/views/ViewTexts.h"

#include <cmath>

FirmwareUpdateProgressView::FirmwareUpdateProgressView()
{
    titleLabel = makeViewLabel(textUpdatingFirmwarePrefix + "0%", robotoMedium30, juce::Colours::white,
                               juce::Justification::centred);
    addAndMakeVisible(*titleLabel);

    noticeLabel = makeViewLabel(textUnplugNotice, robotoMedium14, juce::Colour(0xff646464),
                                juce::Justification::centred);
    addAndMakeVisible(*noticeLabel);

    progressBar = std::make_unique<juce::ProgressBar>(progress);
    progressBar->setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0xff646464));
    progressBar->setColour(juce::ProgressBar::foregroundColourId, accentColour);
    progressBar->setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*progressBar);
}

FirmwareUpdateProgressView::~FirmwareUpdateProgressView()
{
    progressBar.reset();
    noticeLabel.reset();
    titleLabel.reset();
}

void FirmwareUpdateProgressView::setProgress(double fraction)
{
    progress = fraction;
    const auto& prefix = isInstallingPython ? textInstallingPythonPrefix : textUpdatingFirmwarePrefix;
    titleLabel->setText(prefix + std::to_string(std::lrint(fraction * 100.0)) + "%",
                        juce::dontSendNotification);
    resized();
}

void FirmwareUpdateProgressView::resized()
{
    const int width = getWidth() - 80;
    titleLabel->setBounds(40, 40, width, 40);
    progressBar->setBounds(40, titleLabel->getBottom() + 40, width, 5);
    noticeLabel->setBounds(40, progressBar->getBottom() + 40, width, 40);
}
