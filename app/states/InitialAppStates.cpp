#include "app/states/InitialAppStates.h"

#include "app/states/ConnectingAppState.h"
#include "app/states/StateHost.h"
#include "app/views/UiConstants.h"
#include "device/midi/DeviceManager.h"

namespace
{
void post(StateHost* mainComponent, std::function<void()> task)
{
    mainComponent->postUiTask(task);
    mainComponent->triggerAsyncUpdate();
}

// The initial view with its texts, caption and picture, as the initial and button-prompt screens show it.
void showInitialView(StateHost* main, const std::string& title, const std::string& description,
                     const char* picture, int pictureSize, const std::string& caption)
{
    main->troubleshootingMode = false;
    main->initialDeviceInfoView->setVisible(true);
    main->connectedDeviceInfoView->setVisible(false);
    main->progressView->setVisible(false);
    main->pythonInstallInfoView->setVisible(false);
    main->initialDeviceInfoView->titleLabel->setText(title, juce::dontSendNotification);
    main->initialDeviceInfoView->descriptionLabel->setText(description, juce::dontSendNotification);
    main->setDevicePicture(picture, pictureSize);
    main->initialDeviceInfoView->mainButton->setButtonText(caption);
    main->initialDeviceInfoView->mainButton->setEnabled(true);
}
} // namespace

void InitialAppState::enter(StateHost* mainComponent)
{
    auto* manager = kx::DeviceManager::getInstance();
    manager->disconnect();
    manager->startPolling();
    juce::WeakReference<StateHost> main(mainComponent);
    manager->setDevicesChangedCallback(
        [main](kx::DeviceManager* changed)
        {
            // The callback outlives the window when nothing replaces it.
            if (StateHost* host = main.get())
                onInitialDevicesChanged(host, changed);
        });
    post(mainComponent, [mainComponent] { showInitialScreen(mainComponent); });
}

void VorraTemoButtonPromptAppState::enter(StateHost* mainComponent)
{
    post(mainComponent, [mainComponent] { showButtonPromptScreen(mainComponent); });
}

void TroubleshootingAppState::enter(StateHost* mainComponent)
{
    post(mainComponent, [mainComponent] { showTroubleshootingScreen(mainComponent); });
}

void onInitialDevicesChanged(StateHost* mainComponent, kx::DeviceManager*)
{
    mainComponent->setState(std::make_unique<ConnectingAppState>(false));
}

void showInitialScreen(StateHost* mainComponent)
{
    mainComponent->troubleshootingPageView->setVisible(false);
    mainComponent->statusBadge = 0;
    showInitialView(mainComponent, textConnectTitle, textTurnOffNotice, BinaryData::pexilStep1_png,
                    BinaryData::pexilStep1_pngSize, textOkGoNext);
    mainComponent->resized();
}

void showButtonPromptScreen(StateHost* mainComponent)
{
    showInitialView(mainComponent, textLongPressTitle, textPressAndHoldNotice, BinaryData::pexilStep2_png,
                    BinaryData::pexilStep2_pngSize, textGoBack);
    mainComponent->resized();
}

void showTroubleshootingScreen(StateHost* mainComponent)
{
    mainComponent->showOnlyView(*mainComponent->troubleshootingPageView);
    mainComponent->resized();
}
