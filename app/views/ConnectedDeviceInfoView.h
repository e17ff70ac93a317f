#pragma once

#include "app/views/DeviceInfoEditView.h"
#include "app/views/LookAndFeels.h"

#include <memory>
#include <vector>

// The connected amplifier's serial number, firmware and Bluetooth lines, with Update and Cancel.
class ConnectedDeviceInfoView : public juce::Component
{
public:
    ConnectedDeviceInfoView();
    ~ConnectedDeviceInfoView() override;

    void resized() override;

    // Declared first so that it outlives the buttons that draw with it.
    lookandfeel::ConnectButtonLookAndFeel lookAndFeel;

    std::vector<std::unique_ptr<DeviceInfoEditView>> infoRows;
    std::unique_ptr<juce::TextButton> updateButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    juce::StretchableLayoutManager layout;
};
