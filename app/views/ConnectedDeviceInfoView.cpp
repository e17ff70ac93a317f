#include "app/views/ConnectedDeviceInfoView.h"

#include "app/views/UiConstants.h"
#include "app/views/ViewParts.h"

namespace
{
const juce::String deviceInfoLabels[] = {"Serial Number", "MCU Firmware Version", "BT Version"};
// Replaced by the connected-device check before the view is first shown.
const char* const placeholderValues[] = {"Vorra Temo", "123-456789-10111-21", "0.41533.3232"};
} // namespace

ConnectedDeviceInfoView::ConnectedDeviceInfoView()
{
    for (int i = 0; i < 3; ++i)
    {
        auto row = std::make_unique<DeviceInfoEditView>();
        row->captionLabel->setText(deviceInfoLabels[i], juce::dontSendNotification);
        row->valueLabel->setText(placeholderValues[i], juce::dontSendNotification);
        addAndMakeVisible(*row);
        infoRows.push_back(std::move(row));
    }

    updateButton = makeViewButton("Update Firmware", accentColour, juce::Colours::white, lookAndFeel);
    addAndMakeVisible(*updateButton);
    cancelButton = makeViewButton("Cancel", juce::Colour(0xff505050), juce::Colours::white, lookAndFeel);
    addAndMakeVisible(*cancelButton);

    for (int i = 0; i < 3; ++i)
        layout.setItemLayout(i, 70, 70, 70);
    for (int i = 3; i < 5; ++i)
        layout.setItemLayout(i, 0, 40, 40);
}

ConnectedDeviceInfoView::~ConnectedDeviceInfoView()
{
    cancelButton.reset();
    updateButton.reset();
    infoRows.clear();
}

void ConnectedDeviceInfoView::resized()
{
    juce::Component* rows[] = {infoRows[0].get(), infoRows[1].get(), infoRows[2].get()};
    layout.layOutComponents(rows, 3, 0, 20, getWidth(), getHeight() / 2, true, true);

    placeActionButtons(*this, *updateButton, *cancelButton);
}
