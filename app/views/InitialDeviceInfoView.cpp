#include "app/views/InitialDeviceInfoView.h"

#include "app/views/UiConstants.h"
#include "app/views/ViewParts.h"

InitialDeviceInfoView::InitialDeviceInfoView()
{
    titleLabel = makeViewLabel(textConnectTitle, robotoMedium30, primaryTextColour,
                               juce::Justification::horizontallyCentred);
    addAndMakeVisible(*titleLabel);

    mainButton =
        makeViewButton(textOkGoNext, juce::Colour(0xffe02020), juce::Colours::white, connectLookAndFeel);
    mainButton->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*mainButton);

    descriptionLabel = makeViewLabel(textTurnOffNotice, robotoMedium14, secondaryTextColour,
                                     juce::Justification::horizontallyCentred);
    addAndMakeVisible(*descriptionLabel);

    auto makeLink = [this](const juce::String& caption)
    {
        auto link =
            makeViewButton(caption, juce::Colours::transparentBlack, primaryTextColour, urlLookAndFeel);
        link->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(*link);
        return link;
    };
    learnMoreButton = makeLink("Learn more about Vorra TEMO");
    helpCenterButton = makeLink("Help Center");

    troubleshootingButton = std::make_unique<juce::TextButton>();
}

InitialDeviceInfoView::~InitialDeviceInfoView()
{
    troubleshootingButton.reset();
    helpCenterButton.reset();
    learnMoreButton.reset();
    descriptionLabel.reset();
    mainButton.reset();
    titleLabel.reset();
}

void InitialDeviceInfoView::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    titleLabel->setSize(w, 80);
    descriptionLabel->setSize(w, 80);
    mainButton->setSize(w, mainButton->getHeight());
    mainButton->setTopLeftPosition(62, mainButton->getY());
    mainButton->setSize(w - 124, mainButton->getHeight());

    juce::StretchableLayoutManager titleRow;
    titleRow.setItemLayout(0, w, w, w);
    juce::Component* title[] = {titleLabel.get()};
    titleRow.layOutComponents(title, 1, 0, 0, w, 80, false, true);

    layout.setItemLayout(0, 0, 80, 80);
    layout.setItemLayout(1, 40, 60, 60);
    layout.setItemLayout(2, 40, 40, 40);
    juce::Component* upper[] = {titleLabel.get(), descriptionLabel.get(), mainButton.get()};
    layout.layOutComponents(upper, 3, 0, 38, w, 180, true, false);

    const int linkHeight = helpCenterButton->getHeight();
    for (auto* button : {troubleshootingButton.get(), learnMoreButton.get(), helpCenterButton.get()})
        button->setSize(w, linkHeight);

    // The lower area's height is measured from the view's top, as the layout manager does.
    const int lowerHeight = h - mainButton->getBottom() - 76;
    juce::Component* hidden[] = {troubleshootingButton.get()};
    layout.layOutComponents(hidden, 1, 0, mainButton->getBottom() + 43, w, lowerHeight, true, false);
    juce::Component* links[] = {learnMoreButton.get(), helpCenterButton.get()};
    layout.layOutComponents(links, 2, 0, mainButton->getBottom() + 80, w, lowerHeight, true, false);
}
