#include "app/views/PythonInstallInfoView.h"

#include "app/views/UiConstants.h"
#include "app/views/ViewParts.h"
#include "app/views/ViewTexts.h"

PythonInstallInfoView::PythonInstallInfoView()
{
    titleLabel = makeViewLabel(textAdditionalSoftwareTitle, robotoMedium30, primaryTextColour,
                               juce::Justification::horizontallyCentred);
    addAndMakeVisible(*titleLabel);
    noticeLabel = makeViewLabel(textPythonRequiredNotice, robotoMedium14, secondaryTextColour,
                                juce::Justification::horizontallyCentred);
    addAndMakeVisible(*noticeLabel);

    proceedButton = makeViewButton("Proceed", accentColour, juce::Colours::white, lookAndFeel);
    addAndMakeVisible(*proceedButton);
    cancelButton = makeViewButton("Cancel", juce::Colour(0xff505050), juce::Colours::white, lookAndFeel);
    addAndMakeVisible(*cancelButton);

    for (int i = 0; i < 2; ++i)
        layout.setItemLayout(i, 70, 70, 70);
    for (int i = 2; i < 4; ++i)
        layout.setItemLayout(i, 0, 40, 40);
}

PythonInstallInfoView::~PythonInstallInfoView()
{
    cancelButton.reset();
    proceedButton.reset();
    noticeLabel.reset();
    titleLabel.reset();
}

void PythonInstallInfoView::resized()
{
    juce::Component* texts[] = {titleLabel.get(), noticeLabel.get()};
    layout.layOutComponents(texts, 2, 0, 38, getWidth(), getHeight() / 3, true, true);

    placeActionButtons(*this, *proceedButton, *cancelButton);
}
