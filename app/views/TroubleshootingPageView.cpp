#include "app/views/TroubleshootingPageView.h"

#include "app/views/UiConstants.h"
#include "app/views/ViewParts.h"
#include "app/views/ViewTexts.h"

namespace
{
const juce::Colour bulletColour{0xff646464};
}

TroubleshootingPageView::TroubleshootingPageView()
{
    titleLabel = makeViewLabel(textTroubleshootingTitle, robotoMedium30, primaryTextColour,
                               juce::Justification::centred);
    addAndMakeVisible(*titleLabel);

    for (const auto& tip : troubleshootingTips)
    {
        tipLabels.push_back(makeViewLabel(tip, robotoMedium14, primaryTextColour, juce::Justification::left));
        addAndMakeVisible(*tipLabels.back());
    }

    footerLabel = makeViewLabel(textTroubleshootingFooter, robotoMedium14, primaryTextColour,
                                juce::Justification::centred);
    addAndMakeVisible(*footerLabel);

    // The off-state caption colour stays the look-and-feel's own.
    goBackButton = std::make_unique<juce::TextButton>();
    goBackButton->setButtonText(textGoBackAndRetry);
    goBackButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0xffe4af09));
    goBackButton->setColour(juce::TextButton::textColourOnId, juce::Colour(0xff282828));
    goBackButton->setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*goBackButton);

    reinstallOutline = std::make_unique<juce::TextButton>();
    reinstallOutline->setColour(juce::TextButton::buttonColourId, accentColour);
    reinstallOutline->setColour(juce::TextButton::buttonOnColourId, accentColour);
    reinstallOutline->setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*reinstallOutline);

    reinstallButton = makeViewButton(textReinstallInTroubleshootingMode, juce::Colour(0xff111111),
                                     accentColour, lookAndFeel);
    reinstallButton->setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible(*reinstallButton);
}

TroubleshootingPageView::~TroubleshootingPageView()
{
    reinstallButton.reset();
    reinstallOutline.reset();
    goBackButton.reset();
    footerLabel.reset();
    tipLabels.clear();
    titleLabel.reset();
}

void TroubleshootingPageView::paint(juce::Graphics& g)
{
    g.setColour(bulletColour);
    for (const auto& tip : tipLabels)
    {
        juce::Path bullet;
        bullet.addEllipse(0.0f, static_cast<float>(tip->getY() + 10), 10.0f, 10.0f);
        g.fillPath(bullet);
    }

    g.setColour(bulletColour);
    const int middle = (footerLabel->getY() + goBackButton->getY() + goBackButton->getHeight()) / 2;
    g.drawLine(0.0f, static_cast<float>(middle), static_cast<float>(getWidth()), static_cast<float>(middle));
}

void TroubleshootingPageView::resized()
{
    const int w = getWidth();
    titleLabel->setBounds(0, 10, w, 80);

    int y = titleLabel->getHeight() + 40;
    for (auto& tip : tipLabels)
    {
        tip->setBounds(16, y, w - 16, 40);
        y += 55;
    }

    goBackButton->setBounds(0, y + 20, w, 40);
    footerLabel->setBounds(0, y + 100, w, 40);
    reinstallOutline->setBounds(0, y + 150, w, 40);
    reinstallButton->setBounds(1, y + 151, w - 2, 38);
}
